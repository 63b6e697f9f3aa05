#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include "cli/cli_platform.h"

namespace veltrane::cli {

// The production line: one command on many drives at once.
//
// "--port 1,2,5-8 write FILE" runs the program once per port with that single --port (the
// link's waits block, so each drive gets its own process and its own line), shows one
// progress line per port, keeps a report per drive (--report FILE.csv|FILE.json, the error
// records with --with-errors) and ends with the worst of the drives' exit codes. A failing
// drive never stops the others. --retry-failed REPORT runs the command again on the ports
// that failed in that report.

// Whether the arguments ask for a production-line run: a list or range in --port, "all",
// or one of --report, --with-errors, --retry-failed.
bool IsFleetRun(const QStringList& arguments);

// program: this executable, started once per port. errIsTerminal: progress lines are
// rewritten in place, otherwise each drive's end is one plain line. When the platform is
// interrupted (a stop signal), every drive's run is ended, recorded as stopped (exit code 1),
// and the report is still written.
int RunFleet(const QStringList& arguments, const QString& program, CliPlatform& platform,
             QIODevice& out, QIODevice& err, bool errIsTerminal);

// The part of --help about several ports.
QString FleetHelpText();

// Set in the environment of the program started per port: it then writes its progress to
// standard error although that is a pipe, for the line of its port.
inline constexpr char kFleetProgressVariable[] = "VELTRANE_FLEET_PROGRESS";

}  // namespace veltrane::cli
