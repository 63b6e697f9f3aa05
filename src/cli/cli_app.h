#pragma once

#include <QIODevice>
#include <QStringList>

#include "cli/cli_platform.h"

namespace veltrane::cli {

// veltrane-cli as a function: arguments (without the program name), the platform, standard
// output and standard error. Returns the exit code (exit_codes.h).
// resultFile: where the run's result goes for the many-drives front end (its exit code and
// errors, fleet_report.h); empty for none.
int RunCli(const QStringList& arguments, CliPlatform& platform, QIODevice& out, QIODevice& err,
           bool errIsTerminal, const QString& resultFile = {});

// What the program sets up before the command runs, read from the arguments by the commands'
// own parser (so "-png" counts as it does for the command): a GUI application object for a
// PNG's text, and stop signals caught for the commands that stop at a safe point.
struct StartupNeeds {
    bool guiApplication = false;
    bool catchStopSignals = false;
};
StartupNeeds StartupNeedsOf(const QStringList& arguments);

// The program's options, for the many-drives front end that passes them on to a run per
// port: whether an option (by any of its names) takes a value, and whether arguments set it,
// read as the program itself reads them ("-by-position" as "--by-position").
bool OptionTakesValue(const QString& name);
bool OptionIsSet(const QStringList& arguments, const QString& name);
// The value arguments give the option (the last one given); empty when none.
QString OptionValue(const QStringList& arguments, const QString& name);

// The commands that run on many drives at once, in the order the texts about several drives
// name them.
QStringList ManyDrivesCommands();

// factory-reset goes ahead only with --yes: empty when it may, otherwise the usage error (for
// one drive or for several).
QString FactoryResetRefusal(bool yesGiven, bool severalDrives);

// The text of --help.
QString HelpText();
// The text of "help COMMAND" and "COMMAND --help": synopsis, options, an example. Empty for
// an unknown command.
QString CommandHelpText(const QString& name);

}  // namespace veltrane::cli
