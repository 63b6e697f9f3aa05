#pragma once

#include "cli/cli_output.h"
#include "cli/cli_platform.h"
#include "cli/invocation.h"
#include "link/platform_advice.h"

namespace veltrane::cli {

// ports: the serial ports the system has, with the number that reaches each (as --port and the
// connection dialog take it), device, /dev/serial/by-id name, description, USB vendor:product
// and whether this user may open them, with this system's advice when not.
struct PortsOptions {
    // --probe: each listed port is asked for register 0, all at once, and a column says what
    // it answered; exit code 4 (silent) when the drive answered on none.
    bool probe = false;
    // Whose advice a port that cannot be opened gets.
    link::OsFamily os = link::kThisOs;
};
int PortsCommand(CliPlatform& platform, CliOutput& output, const PortsOptions& options = {});

// ports' preparation (command_table.h): it needs no drive and is done in full here.
Prepared PreparePorts(const Invocation& call);

}  // namespace veltrane::cli
