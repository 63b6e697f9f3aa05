#pragma once

namespace veltrane::cli {

// The exit codes of veltrane-cli, as its help text, the manual (docs/veltrane-cli.1, EXIT
// STATUS) and the user guide's command-line page list them.
enum ExitCode : int {
    kExitOk = 0,
    kExitMismatch = 1,     // diff found differences; a written value read back differently;
                           // tune met no target; step or tune was interrupted
    kExitUsage = 2,        // unknown command or option, missing or bad argument
    kExitPort = 3,         // the port does not exist, cannot be opened, or went away
    kExitSilent = 4,       // the drive did not answer within the attempts
    kExitCheckFailed = 5,  // bytes came but no good reply: a failed check (CRC, device,
                           // echo), a short or overlong reply, another framing
    kExitFileInvalid = 6,  // the parameter file cannot be read, has a bad line or a value
                           // the windows refuse or its register cannot hold
    kExitOutput = 7,       // standard output or an output file could not be written
};

}  // namespace veltrane::cli
