#pragma once

#include "cli/cli_output.h"
#include "cli/cli_platform.h"

namespace veltrane::cli {

// ports: the serial ports with the number 1..12 the connection dialog gives them, device,
// /dev/serial/by-id name, description, USB vendor:product and whether this user may open
// them, with the dialout hint when not.
int PortsCommand(CliPlatform& platform, CliOutput& output);

}  // namespace veltrane::cli
