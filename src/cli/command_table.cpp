/*
 * Keeps the command line's commands as rows of one constant table and answers questions about
 * them. A row joins what the help shows with what running needs: the options, the argument count,
 * the preparation function and the traits. Lookups by name, by option and by trait walk the same
 * rows, so a new command takes part in them once its row is added, and their lists follow the
 * table's order.
 */
#include "cli/command_table.h"

#include <algorithm>

#include "cli/current_loop_commands.h"
#include "cli/diagnostics_commands.h"
#include "cli/parameter_set_commands.h"
#include "cli/ports_command.h"
#include "cli/watch_options.h"
#include "link/translation.h"
#include "parameters/register_map.h"
#include "recorder/recorded_registers.h"

namespace veltrane::cli {

// The row holds the English text and it is translated on each call, because the table is built
// only once and would otherwise keep the language of that moment.
QString CommandInfo::purposeText() const {
    QString text = link::translated("cli", purpose);
    if (purposeArguments != nullptr) {
        // QString::arg fills the lowest-numbered marker left, so the first argument goes to %1,
        // the next to %2. The order of the list therefore matters.
        for (const QString& argument : purposeArguments()) text = text.arg(argument);
    }
    return text;
}

bool CommandInfo::takes(Opt option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
}

// Built on the first call and never changed afterwards, so the reference, and pointers to its
// rows, stay good until the program's statics are destroyed.
const std::vector<CommandInfo>& commandTable() {
    // Fields are given by position, in the order CommandInfo declares them. A plain count such as
    // 0 or 1 means exactly that many arguments, while {0, 2} for diff lets 0, 1 or 2 through and
    // leaves it to PrepareDiff to tell the forms apart. A row that ends at its traits has no
    // purposeArguments, and its purpose is shown without filling.
    static const std::vector<CommandInfo> table{
        {QStringLiteral("read"), QStringLiteral("read [-o FILE] [--json]"),
         QT_TRANSLATE_NOOP("cli", "read the %1 parameters (parameter-file format or JSON)"),
         QStringLiteral("veltrane-cli --port 1 read -o drive.txt"),
         {Opt::Output, Opt::Json}, 0, PrepareRead, kNeedsDrive | kOnManyDrives,
         [] { return QStringList{parameters::ParameterCountWords()}; }},
        {QStringLiteral("write"), QStringLiteral("write FILE [--no-commit] [--round] [--by-position]"),
         QT_TRANSLATE_NOOP("cli", "write a parameter file, read each value back, commit to EEPROM"),
         QStringLiteral("veltrane-cli --port {device} write drive.txt"),
         {Opt::NoCommit, Opt::Round, Opt::ByPosition}, 1, PrepareWrite,
         kNeedsDrive | kOnManyDrives},
        // kNeedsDrive, but with two files the preparation compares them without a port.
        {QStringLiteral("diff"),
         QStringLiteral("diff FILE | diff --factory | diff FILE_A FILE_B [--round] [--by-position]"),
         QT_TRANSLATE_NOOP("cli", "show the parameters whose values on the drive differ from the file or "
                        "the factory values, or those that differ between two files (no port)"),
         QStringLiteral("veltrane-cli diff drive.txt || echo differs"),
         {Opt::Round, Opt::ByPosition, Opt::Factory}, {0, 2}, PrepareDiff,
         kNeedsDrive | kOnManyDrives},
        {QStringLiteral("errors"), QStringLiteral("errors [--clear | --release]"),
         QT_TRANSLATE_NOOP("cli", "show the ten error records; clear them or release the protection"),
         QStringLiteral("veltrane-cli errors --release"),
         {Opt::Clear, Opt::Release}, 0, PrepareErrors, kNeedsDrive | kOnManyDrives},
        {QStringLiteral("factory-reset"), QStringLiteral("factory-reset --yes"),
         QT_TRANSLATE_NOOP("cli", "restore the factory settings and commit them to EEPROM"),
         QStringLiteral("veltrane-cli --port 2 factory-reset --yes"),
         {Opt::Yes}, 0, PrepareFactoryReset, kNeedsDrive | kOnManyDrives},
        {QStringLiteral("step"),
         QStringLiteral("step --kp N --ki N --amps A [--restore] [--csv FILE] [--png FILE]"),
         QT_TRANSLATE_NOOP("cli", "run the current-loop step test; overshoot, rise, settling"),
         QStringLiteral("veltrane-cli step --kp 1200 --ki 300 --amps 2 --csv step.csv --png "
                        "step.png"),
         {Opt::Kp, Opt::Ki, Opt::Amps, Opt::Csv, Opt::Png, Opt::Restore}, 0, PrepareStep,
         kNeedsDrive | kStopsAtSafePoint},
        {QStringLiteral("tune"), QStringLiteral("tune --amps A [--max-tests N] [--csv FILE] [--png FILE]"),
         QT_TRANSLATE_NOOP("cli", "auto-tune the current-loop gains (left on the drive, not committed)"),
         QStringLiteral("veltrane-cli tune --amps 2 --max-tests 15 --csv best.csv"),
         {Opt::Amps, Opt::MaxTests, Opt::Csv, Opt::Png}, 0, PrepareTune,
         kNeedsDrive | kStopsAtSafePoint},
        {QStringLiteral("commit"), QStringLiteral("commit"),
         QT_TRANSLATE_NOOP("cli", "commit what the drive holds now to its EEPROM (register 12 = 1)"),
         QStringLiteral("veltrane-cli --port {device} commit"), {}, 0, PrepareCommit,
         kNeedsDrive},
        {QStringLiteral("watch"),
         QStringLiteral("watch [--interval MS] [--count N] [--registers LIST] [--duration S] "
                        "[--csv FILE]"),
         QT_TRANSLATE_NOOP("cli", "the offset readings (registers %1) as CSV until stopped; with "
                        "--registers, --duration or --csv the recorder's CSV and a summary"),
         QStringLiteral("veltrane-cli watch --interval 1000 --count 10 > offsets.csv"),
         {Opt::Interval, Opt::Count, Opt::Registers, Opt::Duration, Opt::Csv}, 0, PrepareWatch,
         kNeedsDrive | kStopsAtSafePoint,
         [] {
             // Taken from the recorder's own list of live readings whenever the help asks, so the
             // registers named in the text follow that list without an edit here.
             return QStringList{
                 recorder::RangesText(recorder::LiveReadings(), QStringLiteral(".."))};
         }},
        {QStringLiteral("ports"), QStringLiteral("ports [--probe]"),
         QT_TRANSLATE_NOOP("cli", "list the serial ports and their numbers; --probe finds the drive"),
         QStringLiteral("veltrane-cli ports"), {Opt::Probe}, 0, PreparePorts, kNoTraits},
    };
    return table;
}

// The match is exact and case-sensitive: "read" finds its row, "Read" or an empty name gives
// nullptr, which the caller must check. Names have to be unique, as the first matching row wins.
const CommandInfo* commandNamed(const QString& name) {
    for (const CommandInfo& info : commandTable()) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// For Opt::Csv this gives step, tune and watch. An option that no row lists gives an empty list.
QStringList commandsTaking(Opt option) {
    QStringList names;
    for (const CommandInfo& info : commandTable()) {
        if (info.takes(option)) names << info.name;
    }
    return names;
}

// As the table stands: read, write, diff, errors and factory-reset. The trait is set row by row
// and does not follow from kNeedsDrive: commit needs a drive too but is not among them.
QStringList ManyDrivesCommands() {
    QStringList names;
    for (const CommandInfo& info : commandTable()) {
        if (info.has(kOnManyDrives)) names << info.name;
    }
    return names;
}

}  // namespace veltrane::cli
