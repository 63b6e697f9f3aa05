#pragma once

#include <QIODevice>
#include <QStringList>

#include "cli/cli_help.h"
#include "cli/cli_options.h"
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
bool OptionIsSet(const QStringList& arguments, Opt option);
// The value arguments give the option (the last one given); empty when none.
QString OptionValue(const QStringList& arguments, Opt option);

}  // namespace veltrane::cli
