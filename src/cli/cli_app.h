#pragma once

#include <QIODevice>
#include <QStringList>

#include "cli/cli_platform.h"

namespace veltrane::cli {

// veltrane-cli as a function: arguments (without the program name), the platform, standard
// output and standard error. Returns the exit code (exit_codes.h).
int RunCli(const QStringList& arguments, CliPlatform& platform, QIODevice& out, QIODevice& err,
           bool errIsTerminal);

// The text of --help.
QString HelpText();
// The text of "help COMMAND" and "COMMAND --help": synopsis, options, an example. Empty for
// an unknown command.
QString CommandHelpText(const QString& name);

}  // namespace veltrane::cli
