#pragma once

#include <QString>

#include "link/platform_advice.h"

namespace veltrane::cli {

// The text of --help: the options (a command's option after the commands it goes with,
// "write, diff: ..."), the commands, examples, exit codes, several drives, the user guide.
// os: whose devices the examples name, which stop requests the text lists and where it says
// the guide is; the program's own system unless a test asks for the other.
QString HelpText(link::OsFamily os = link::kThisOs);
// The text of "help COMMAND" and "COMMAND --help": synopsis, options, an example. Empty for
// an unknown command.
QString CommandHelpText(const QString& name, link::OsFamily os = link::kThisOs);

}  // namespace veltrane::cli
