#pragma once

#include <QString>

namespace veltrane::cli {

// The text of --help: the options (a command's option after the commands it goes with,
// "write, diff: ..."), the commands, examples, exit codes, several drives, the user guide.
QString HelpText();
// The text of "help COMMAND" and "COMMAND --help": synopsis, options, an example. Empty for
// an unknown command.
QString CommandHelpText(const QString& name);

}  // namespace veltrane::cli
