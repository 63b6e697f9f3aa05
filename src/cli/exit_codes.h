#pragma once

namespace veltrane::cli {

// The exit codes of veltrane-cli, as the help text and the README list them.
enum ExitCode : int {
    kExitOk = 0,
    kExitMismatch = 1,     // diff found differences; a written value read back differently;
                           // tune met no target or was interrupted
    kExitUsage = 2,        // unknown command or option, missing or bad argument
    kExitPort = 3,         // the port does not exist, cannot be opened, or went away
    kExitSilent = 4,       // the drive did not answer within the attempts
    kExitCheckFailed = 5,  // replies came but failed their check (CRC, device, echo)
    kExitFileInvalid = 6,  // the parameter file cannot be read or has a bad line; an output
                           // file cannot be written
};

}  // namespace veltrane::cli
