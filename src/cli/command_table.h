#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "cli/cli_options.h"
#include "cli/invocation.h"

namespace veltrane::cli {

// What a command's row says it needs, by name.
enum CommandTrait : unsigned {
    kNoTraits = 0,
    // The port is opened for it; without this the preparation does it all.
    kNeedsDrive = 1U << 0,
    // Ctrl+C, SIGTERM, SIGHUP stop it at its next safe point (test mode off, old gains back)
    // instead of ending the program.
    kStopsAtSafePoint = 1U << 1,
    // It runs on a list of ports, one process per drive (fleet.h).
    kOnManyDrives = 1U << 2,
};

// How many positional arguments a command takes after its name: a number, or least..most.
struct ArgumentCount {
    int least = 0;
    int most = 0;
    constexpr ArgumentCount(int n) : least(n), most(n) {}  // NOLINT: a plain count reads best
    constexpr ArgumentCount(int low, int high) : least(low), most(high) {}
    bool allows(qsizetype n) const { return n >= least && n <= most; }
};

// What an example names where a device of the user's system goes.
inline constexpr char kExampleDevice[] = "{device}";

// One command of veltrane-cli. Its preparation lives with the command (parameter_set_commands.h,
// current_loop_commands.h, ...).
struct CommandInfo {
    QString name;
    QString synopsis;
    // What it does, in English (QT_TRANSLATE_NOOP in context "cli"), without a capital or a
    // full stop: purposeText() in the user's language.
    const char* purpose;
    // A command line as a user types it; kExampleDevice in it stands for a device of the
    // system the help is for ("/dev/ttyUSB0", "COM3").
    QString example;
    // The command's own options, rows of the option table: the one place that says which
    // commands an option goes with.
    std::vector<Opt> options;
    ArgumentCount arguments = 0;  // positional arguments after the command
    Prepared (*prepare)(const Invocation&) = nullptr;
    unsigned traits = kNoTraits;
    // The figures that fill the purpose's %1, worded when the help is shown.
    QStringList (*purposeArguments)() = nullptr;

    QString purposeText() const;
    bool has(CommandTrait trait) const { return (traits & trait) != 0; }
    bool takes(Opt option) const;
};

// One row per command. The help lists them by name; the texts about several drives name
// the commands that run on them in this order.
const std::vector<CommandInfo>& commandTable();
// The command of that name, or nullptr.
const CommandInfo* commandNamed(const QString& name);
// The names of the commands an option goes with, in the table's order ("step", "tune").
QStringList commandsTaking(Opt option);

// The commands that run on many drives at once, in the order the texts about several drives
// name them.
QStringList ManyDrivesCommands();

}  // namespace veltrane::cli
