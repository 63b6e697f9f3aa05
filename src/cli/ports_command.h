#pragma once

#include "cli/cli_output.h"
#include "cli/cli_platform.h"

namespace veltrane::cli {

// ports: the serial ports the system has, with the number that reaches each (as --port and the
// connection dialog take it), device, /dev/serial/by-id name, description, USB vendor:product
// and whether this user may open them, with the dialout hint when not.
int PortsCommand(CliPlatform& platform, CliOutput& output);

}  // namespace veltrane::cli
