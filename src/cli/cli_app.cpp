#include "cli/cli_app.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <QCommandLineParser>
#include <QFile>

#include "cli/cli_options.h"
#include "cli/cli_session.h"
#include "cli/current_loop_commands.h"
#include "cli/diagnostics_commands.h"
#include "cli/exit_codes.h"
#include "cli/fleet.h"
#include "cli/fleet_report.h"
#include "cli/parameter_set_commands.h"
#include "cli/ports_command.h"
#include "cli/set_file_check.h"
#include "cli/watch_options.h"
#include "cli/watch_recording.h"
#include "link/frame_trace.h"
#include "link/network_address.h"
#include "link/tls_check.h"
#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_ranges.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"

namespace veltrane::cli {

namespace {

const QString kProgram = QStringLiteral("veltrane-cli");
constexpr Milliseconds kDefaultWatchInterval{500};  // as the offset window polls

struct Invocation;
// What a command does with its arguments: checks them all before the port is opened (an
// exit code ends the run there, with nothing on the wire), then runs on the open session.
// A command that, given these arguments, needs no drive (diff with two files) is done in
// full by an Offline: no port is opened and nothing is traced.
using Run = std::function<int(Session&)>;
using Offline = std::function<int()>;
using Prepared = std::variant<int, Run, Offline>;
using Handler = Prepared (*)(const Invocation&);

Prepared preparePorts(const Invocation& call);
void lowerAdapterLatency(link::SerialPort& port, link::DriveLink& link, CliOutput& output);
Prepared prepareRead(const Invocation& call);
Prepared prepareWrite(const Invocation& call);
Prepared prepareDiff(const Invocation& call);
Prepared prepareFactoryReset(const Invocation& call);
Prepared prepareStep(const Invocation& call);
Prepared prepareTune(const Invocation& call);
Prepared prepareErrors(const Invocation& call);
Prepared prepareWatch(const Invocation& call);
Prepared prepareCommit(const Invocation& call);

// What a command's row says it needs, by name.
enum CommandTrait : unsigned {
    kNoTraits = 0,
    // The port is opened for it; without this the handler does it all.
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

struct CommandInfo {
    QString name;
    QString synopsis;
    QString purpose;
    QString example;
    std::vector<Opt> options;  // the command's own options, rows of the option table
    ArgumentCount arguments = 0;  // positional arguments after the command
    Handler handler = nullptr;
    unsigned traits = kNoTraits;

    bool has(CommandTrait trait) const { return (traits & trait) != 0; }
    bool takes(const OptionRow& option) const {
        return std::find(options.begin(), options.end(), option.id) != options.end();
    }
};

// One row per command. The help lists them by name; the texts about several drives name
// the commands that run on them in this order.
const std::vector<CommandInfo>& commands() {
    static const std::vector<CommandInfo> table{
        {QStringLiteral("read"), QStringLiteral("read [-o FILE] [--json]"),
         QStringLiteral("read the sixteen parameters (parameter-file format or JSON)"),
         QStringLiteral("veltrane-cli --port 1 read -o drive.txt"),
         {Opt::Output, Opt::Json}, 0, prepareRead, kNeedsDrive | kOnManyDrives},
        {QStringLiteral("write"), QStringLiteral("write FILE [--no-commit] [--round] [--by-position]"),
         QStringLiteral("write a parameter file, read each value back, commit to EEPROM"),
         QStringLiteral("veltrane-cli --port /dev/ttyUSB0 write drive.txt"),
         {Opt::NoCommit, Opt::Round, Opt::ByPosition}, 1, prepareWrite,
         kNeedsDrive | kOnManyDrives},
        // kNeedsDrive, but with two files the handler compares them without a port.
        {QStringLiteral("diff"),
         QStringLiteral("diff FILE | diff --factory | diff FILE_A FILE_B [--round] [--by-position]"),
         QStringLiteral("show the parameters whose values on the drive differ from the file or "
                        "the factory values, or those that differ between two files (no port)"),
         QStringLiteral("veltrane-cli diff drive.txt || echo differs"),
         {Opt::Round, Opt::ByPosition, Opt::Factory}, {0, 2}, prepareDiff,
         kNeedsDrive | kOnManyDrives},
        {QStringLiteral("errors"), QStringLiteral("errors [--clear | --release]"),
         QStringLiteral("show the ten error records; clear them or release the protection"),
         QStringLiteral("veltrane-cli errors --release"),
         {Opt::Clear, Opt::Release}, 0, prepareErrors, kNeedsDrive | kOnManyDrives},
        {QStringLiteral("factory-reset"), QStringLiteral("factory-reset --yes"),
         QStringLiteral("restore the factory settings and commit them to EEPROM"),
         QStringLiteral("veltrane-cli --port 2 factory-reset --yes"),
         {Opt::Yes}, 0, prepareFactoryReset, kNeedsDrive | kOnManyDrives},
        {QStringLiteral("step"),
         QStringLiteral("step --kp N --ki N --amps A [--restore] [--csv FILE] [--png FILE]"),
         QStringLiteral("run the current-loop step test; overshoot, rise, settling"),
         QStringLiteral("veltrane-cli step --kp 1200 --ki 300 --amps 2 --csv step.csv --png "
                        "step.png"),
         {Opt::Kp, Opt::Ki, Opt::Amps, Opt::Csv, Opt::Png, Opt::Restore}, 0, prepareStep,
         kNeedsDrive | kStopsAtSafePoint},
        {QStringLiteral("tune"), QStringLiteral("tune --amps A [--max-tests N] [--csv FILE] [--png FILE]"),
         QStringLiteral("auto-tune the current-loop gains (left on the drive, not committed)"),
         QStringLiteral("veltrane-cli tune --amps 2 --max-tests 15 --csv best.csv"),
         {Opt::Amps, Opt::MaxTests, Opt::Csv, Opt::Png}, 0, prepareTune,
         kNeedsDrive | kStopsAtSafePoint},
        {QStringLiteral("commit"), QStringLiteral("commit"),
         QStringLiteral("commit what the drive holds now to its EEPROM (register 12 = 1)"),
         QStringLiteral("veltrane-cli --port /dev/ttyUSB0 commit"), {}, 0, prepareCommit,
         kNeedsDrive},
        {QStringLiteral("watch"),
         QStringLiteral("watch [--interval MS] [--count N] [--registers LIST] [--duration S] "
                        "[--csv FILE]"),
         QStringLiteral("the offset readings (registers %1) as CSV until stopped; with "
                        "--registers, --duration or --csv the recorder's CSV and a summary")
             .arg(recorder::RangesText(recorder::LiveReadings(), QStringLiteral(".."))),
         QStringLiteral("veltrane-cli watch --interval 1000 --count 10 > offsets.csv"),
         {Opt::Interval, Opt::Count, Opt::Registers, Opt::Duration, Opt::Csv}, 0, prepareWatch,
         kNeedsDrive | kStopsAtSafePoint},
        {QStringLiteral("ports"), QStringLiteral("ports [--probe]"),
         QStringLiteral("list the serial ports and their numbers; --probe finds the drive"),
         QStringLiteral("veltrane-cli ports"), {Opt::Probe}, 0, preparePorts, kNoTraits},
    };
    return table;
}

const CommandInfo* commandNamed(const QString& name) {
    for (const CommandInfo& info : commands()) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// The commands in the order the help lists them.
std::vector<const CommandInfo*> commandsByName() {
    std::vector<const CommandInfo*> sorted;
    for (const CommandInfo& info : commands()) sorted.push_back(&info);
    std::sort(sorted.begin(), sorted.end(),
              [](const CommandInfo* a, const CommandInfo* b) { return a->name < b->name; });
    return sorted;
}

QString buildHelp() {
    QCommandLineParser parser;
    addProgramOptions(parser);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("See Commands below."));
    QString text = parser.helpText();
    // QCommandLineParser names the running program; the help names the tool.
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    text = QStringLiteral(
               "Usage: veltrane-cli [options] command [arguments]\n"
               "The QZ318-RL drive from scripts: read, write and compare parameter "
               "sets, restore the factory settings, step tests and auto-tune, error "
               "records and live readings.\n") +
           text.mid(firstLineEnd + 1);
    text += QStringLiteral("\nCommands (veltrane-cli help COMMAND for one command's options):\n");
    qsizetype synopsisWidth = 0;
    const std::vector<const CommandInfo*> byName = commandsByName();
    for (const CommandInfo* info : byName) {
        synopsisWidth = std::max(synopsisWidth, info->synopsis.size() + 2);
    }
    for (const CommandInfo* info : byName) {
        text += QStringLiteral("  %1%2\n")
                    .arg(info->synopsis.leftJustified(synopsisWidth), info->purpose);
    }
    text += QStringLiteral("\nExamples:\n");
    for (const CommandInfo* info : byName) text += QStringLiteral("  %1\n").arg(info->example);
    text += QStringLiteral(
        "\nExit codes:\n"
        "  0  done\n"
        "  1  mismatch: diff found differences, a written value read back differently,\n"
        "     tune met no target, or step or tune was stopped (test mode is off, the old\n"
        "     gains are back)\n"
        "  2  usage: unknown command or option, missing or bad argument\n"
        "  3  port: no such port, it cannot be opened (in use, no permission), or it went away\n"
        "  4  drive silent: nothing arrived within the attempts (or only our own request,\n"
        "     on a line that repeats it)\n"
        "  5  check failed: bytes came but no good reply (CRC, device, short or overlong,\n"
        "     standard Modbus framing); the message shows what came\n"
        "  6  file invalid: the parameter file cannot be read, has a bad or unknown line, or a\n"
        "     value the windows refuse or its register cannot hold; nothing is sent\n"
        "  7  output: standard output or an output file could not be written (full disk,\n"
        "     closed pipe)\n"
        "\nstep and tune end test mode (register 2 = 0) also after a failure. Ctrl+C, SIGTERM,\n"
        "SIGHUP and a closed output pipe stop step, tune and watch alike: the running test\n"
        "finishes, test mode ends and the old gains go back on the drive. On Windows so do\n"
        "Ctrl+Break, closing the console window, logging off and shutting down.\n");
    return text;
}

// The description of an option without the commands it is for: "write: leave ..." gives
// "leave ...".
QString ownDescription(const OptionRow& option) {
    const QString& text = option.description;
    const qsizetype colon = text.indexOf(QStringLiteral(": "));
    return colon < 0 ? text : text.mid(colon + 2);
}

QString commandHelp(const CommandInfo& info) {
    QString text =
        QStringLiteral("Usage: veltrane-cli [--port P] [options] %1\n").arg(info.synopsis);
    QString purpose = info.purpose;
    purpose[0] = purpose[0].toUpper();
    text += purpose + QStringLiteral(".\n");
    QStringList lines;
    qsizetype width = 0;
    std::vector<std::pair<QString, QString>> rows;
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::Command || !info.takes(option)) continue;
        QString left;
        for (const QString& n : option.names) {
            if (!left.isEmpty()) left += QStringLiteral(", ");
            left += (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
        }
        if (option.takesValue()) left += QLatin1Char(' ') + option.valueName;
        width = std::max(width, left.size() + 2);
        rows.emplace_back(left, ownDescription(option));
    }
    if (!rows.empty()) {
        text += QStringLiteral("\nOptions:\n");
        for (const auto& [left, description] : rows) {
            text += QStringLiteral("  %1%2\n").arg(left.leftJustified(width), description);
        }
    }
    if (info.has(kNeedsDrive)) {
        text += QStringLiteral(
            "\nCommon options: --port P, --demo, --fast, --reply-wait MS, --trace FILE, "
            "--stats, --quiet (veltrane-cli --help).\n");
    }
    text += QStringLiteral("\nExample:\n  %1\n").arg(info.example);
    return text;
}

std::optional<int> positiveNumber(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

// A number in [low, high] written with '.' whatever the locale.
std::optional<float> numberIn(const QString& text, double low, double high) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= low && value <= high)) return std::nullopt;
    return static_cast<float>(value);
}

// A gain option for stored parameter index: a whole number inside the windows' range. The
// error names the nearest value the register holds.
std::optional<float> gainOption(const QString& option, const QString& text, int index,
                                QString& error) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    const parameters::ParameterRange range = parameters::RangeOf(index);
    if (!ok || !(value >= range.low && value <= range.high)) {
        error = QStringLiteral("--%1 takes a whole number %2")
                    .arg(option, parameters::RangeText(index));
        return std::nullopt;
    }
    const auto single = static_cast<float>(value);
    const parameters::ValueCheck check = parameters::CheckParameterValue(index, single);
    if (check.verdict != parameters::ValueVerdict::Fits || single != value) {
        error = QStringLiteral(
                    "--%1 %2: register %3 holds whole numbers; the nearest it holds "
                    "is %4")
                    .arg(option, text.trimmed())
                    .arg(parameters::StoredRegister(index))
                    .arg(static_cast<double>(check.nearest));
        return std::nullopt;
    }
    return single;
}

// --port as given: empty, or a number outside 1..256 (as such or as COMn), is a usage error;
// names and paths are left to the port to resolve.
QString portArgumentError(const QString& given) {
    const QString text = given.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral(
            "--port needs a port: 1..256, COMn, a device path or a device "
            "server's tcp://HOST:PORT or rfc2217://HOST:PORT");
    }
    if (link::looksLikeNetworkAddress(text)) {
        QString error;
        if (!link::parseNetworkAddress(text, &error)) return QStringLiteral("--port ") + error;
        return {};
    }
    const link::PortNumberText read = link::readPortNumber(text);
    if (!read.number) {
        if (read.comName) {
            return QStringLiteral("--port %1: COM takes a number 1..%2")
                .arg(text)
                .arg(link::kHighestPortNumber);
        }
        return {};
    }
    if (link::isKeptPortNumber(read.value)) {
        return QStringLiteral("--port %1: %2").arg(text, link::noKeptPortReason(read.value));
    }
    if (read.value < 1 || read.value > link::kHighestPortNumber) {
        return QStringLiteral(
                   "--port %1: port numbers go from 1 to %2 (COM1 to COM%2); give other ports "
                   "by their device path")
            .arg(text)
            .arg(link::kHighestPortNumber);
    }
    return {};
}

// --tls-ca, --tls-cert, --tls-key and --tls-pin as the port's TLS settings, checked before the
// port is opened: a bad fingerprint, a certificate without its key or TLS options for a port
// without TLS are usage errors.
struct TlsArguments {
    link::TlsSettings settings;
    QString error;
};
// kept: the kept network port --port names, whose TLS settings the options override one by one.
TlsArguments tlsArguments(const QCommandLineParser& parser, const QString& portText,
                          const std::optional<link::KeptPort>& kept) {
    TlsArguments read;
    if (kept) read.settings = kept->tls;
    const auto given = [&parser](Opt option) { return parser.isSet(optionRow(option).longName()); };
    const auto value = [&parser](Opt option) { return parser.value(optionRow(option).longName()); };
    const Opt tlsOptions[] = {Opt::TlsCa, Opt::TlsCert, Opt::TlsKey, Opt::TlsPin};
    const bool any = std::any_of(std::begin(tlsOptions), std::end(tlsOptions), given);
    if (!any) return read;
    const auto address = link::parseNetworkAddress(kept ? kept->address : portText);
    if (!address || !address->tls) {
        for (const Opt option : tlsOptions) {
            if (!given(option)) continue;
            read.error = QStringLiteral("--%1 goes with a port behind TLS: tcp+tls://HOST:PORT or "
                                        "rfc2217+tls://HOST:PORT")
                             .arg(optionRow(option).longName());
            return read;
        }
    }
    if (given(Opt::TlsCa)) read.settings.caFile = value(Opt::TlsCa);
    if (given(Opt::TlsCert)) read.settings.certificateFile = value(Opt::TlsCert);
    if (given(Opt::TlsKey)) read.settings.keyFile = value(Opt::TlsKey);
    if (given(Opt::TlsCert) != given(Opt::TlsKey)) {
        read.error = given(Opt::TlsCert) ? QStringLiteral("--tls-cert needs its --tls-key")
                                         : QStringLiteral("--tls-key needs its --tls-cert");
        return read;
    }
    if (given(Opt::TlsPin)) {
        QString why;
        const auto pin = link::parseSha256Fingerprint(value(Opt::TlsPin), &why);
        if (!pin) {
            read.error = QStringLiteral("--tls-pin ") + why;
            return read;
        }
        read.settings.pinnedSha256 = *pin;
    }
    return read;
}

// Where the user guide is, for the engineer who starts at --help.
QString UserGuideHelpText() {
    return QStringLiteral(
        "\nThe user guide (the windows and the command line, with pictures):\n"
        "  /usr/share/doc/veltrane/guide/index.html on Linux, guide\\index.html beside the\n"
        "  programs on Windows, docs/guide/ in the source; Help > User Guide (F1) in veltrane.\n");
}

}  // namespace

bool OptionTakesValue(const QString& name) {
    const OptionRow* option = optionNamed(name);
    return option != nullptr && option->takesValue();
}

bool OptionIsSet(const QStringList& arguments, const QString& name) {
    QCommandLineParser parser;
    addProgramOptions(parser);
    return parser.parse(QStringList{kProgram} + arguments) && parser.isSet(name);
}

QString OptionValue(const QStringList& arguments, const QString& name) {
    QCommandLineParser parser;
    addProgramOptions(parser);
    return parser.parse(QStringList{kProgram} + arguments) ? parser.value(name) : QString();
}

StartupNeeds StartupNeedsOf(const QStringList& arguments) {
    QCommandLineParser parser;
    addProgramOptions(parser);
    StartupNeeds needs;
    // Arguments the parser refuses end in a usage error before anything is drawn or waited on.
    if (!parser.parse(QStringList{kProgram} + arguments)) return needs;
    needs.guiApplication = parser.isSet(optionRow(Opt::Png).longName());
    const CommandInfo* command = commandNamed(parser.positionalArguments().value(0));
    needs.catchStopSignals = command != nullptr && command->has(kStopsAtSafePoint);
    return needs;
}

QStringList ManyDrivesCommands() {
    QStringList names;
    for (const CommandInfo& info : commands()) {
        if (info.has(kOnManyDrives)) names << info.name;
    }
    return names;
}

QString FactoryResetRefusal(bool yesGiven, bool severalDrives) {
    if (yesGiven) return {};
    return severalDrives ? QStringLiteral("factory-reset overwrites the drives' parameters and "
                                          "their EEPROM; add --yes to go ahead")
                         : QStringLiteral("factory-reset overwrites the drive's parameters and "
                                          "its EEPROM; add --yes to go ahead");
}

QString HelpText() {
    return buildHelp() + FleetHelpText() + UserGuideHelpText();
}

QString CommandHelpText(const QString& name) {
    const CommandInfo* info = commandNamed(name);
    return info == nullptr ? QString() : commandHelp(*info);
}

namespace {

// One run of a command, as its handler sees it.
struct Invocation {
    const QCommandLineParser& parser;
    const QStringList& positional;  // the command and its arguments
    const CommandInfo& info;
    CliPlatform& platform;
    CliOutput& output;

    int usage(const QString& text) const {
        output.error(text + QStringLiteral(" (see veltrane-cli --help)"));
        return kExitUsage;
    }
    int synopsis() const {
        return usage(QStringLiteral("usage: veltrane-cli %1").arg(info.synopsis));
    }
    bool isSet(Opt option) const { return parser.isSet(optionRow(option).longName()); }
    QString value(Opt option) const { return parser.value(optionRow(option).longName()); }
};

// The parameter file of write and diff, read whole and checked; an exit code when it cannot
// be used.
std::variant<int, std::array<float, parameters::kParameterCount>> setFile(
    const Invocation& call, int argument = 1, SetFileFor use = SetFileFor::Drive) {
    parameters::SetFileOptions fileOptions;
    fileOptions.byPosition = call.isSet(Opt::ByPosition);
    fileOptions.round = call.isSet(Opt::Round);
    const CheckedSetFile file =
        CheckSetFile(call.positional.at(argument), fileOptions, call.platform, call.output, use);
    if (!file.ok()) return file.exitCode;
    for (const QString& note : file.rounded) call.output.note(note);
    return file.values;
}

// The output files of step and tune can be written, or the drive is not touched.
std::optional<int> exportsUnwritable(const Invocation& call, const CaptureExports& exports) {
    for (const QString& file : {exports.csvFile, exports.pngFile}) {
        if (file.isEmpty()) continue;
        const QString why = CheckWritable(file);
        if (!why.isEmpty()) {
            call.output.error(
                QStringLiteral("cannot write %1: %2. The drive was not touched.").arg(file, why));
            return kExitOutput;
        }
    }
    return std::nullopt;
}

CaptureExports exportsOf(const Invocation& call) {
    return {call.value(Opt::Csv), call.value(Opt::Png)};
}

Prepared preparePorts(const Invocation& call) {
    PortsOptions options;
    options.probe = call.isSet(Opt::Probe);
    return PortsCommand(call.platform, call.output, options);
}

Prepared prepareRead(const Invocation& call) {
    QString file = call.value(Opt::Output);
    if (file == QLatin1String("-")) file.clear();
    const bool json = call.isSet(Opt::Json);
    return Run([file, json](Session& session) { return ReadCommand(session, file, json); });
}

Prepared prepareWrite(const Invocation& call) {
    auto values = setFile(call);
    if (const int* code = std::get_if<int>(&values)) return *code;
    const bool noCommit = call.isSet(Opt::NoCommit);
    return Run([set = std::get<1>(values), noCommit](Session& session) {
        return WriteCommand(session, set, noCommit);
    });
}

// diff FILE, diff --factory: the drive against them; diff A B: the two files, no drive.
Prepared prepareDiff(const Invocation& call) {
    const qsizetype files = call.positional.size() - 1;
    if (call.isSet(Opt::Factory)) {
        if (files != 0) {
            return call.usage(QStringLiteral("diff --factory compares the drive with the factory "
                                             "values; give no file"));
        }
        return Run([](Session& session) { return DiffFactoryCommand(session); });
    }
    if (files == 0) return call.synopsis();
    if (files == 2 && call.positional.at(1) == QLatin1String("-") &&
        call.positional.at(2) == QLatin1String("-")) {
        return call.usage(QStringLiteral("diff: only one of the two files can be standard input"));
    }
    // Two files are compared without a port: nothing would have been sent either way.
    const SetFileFor use = files == 2 ? SetFileFor::Comparison : SetFileFor::Drive;
    auto first = setFile(call, 1, use);
    if (const int* code = std::get_if<int>(&first)) return *code;
    if (files == 1) {
        return Run([set = std::get<1>(first)](Session& session) {
            return DiffCommand(session, set);
        });
    }
    auto second = setFile(call, 2, use);
    if (const int* code = std::get_if<int>(&second)) return *code;
    return Offline([&call, a = std::get<1>(first), b = std::get<1>(second)] {
        const QString& nameA = call.positional.at(1);
        const QString& nameB = call.positional.at(2);
        return PrintDifferences(call.output, a, nameA, b, nameB,
                                QStringLiteral("%1 and %2 hold the same 16 values").arg(nameA, nameB));
    });
}

Prepared prepareCommit(const Invocation&) {
    return Run([](Session& session) { return CommitCommand(session); });
}

Prepared prepareFactoryReset(const Invocation& call) {
    const QString refusal = FactoryResetRefusal(call.isSet(Opt::Yes), false);
    if (!refusal.isEmpty()) return call.usage(refusal);
    return Run([](Session& session) { return FactoryResetCommand(session); });
}

Prepared prepareErrors(const Invocation& call) {
    if (call.isSet(Opt::Clear) && call.isSet(Opt::Release)) {
        return call.usage(QStringLiteral("--clear and --release go one at a time"));
    }
    std::optional<parameters::ErrorLogCommand> command;
    if (call.isSet(Opt::Clear)) command = parameters::ErrorLogCommand::ClearAllRecords;
    if (call.isSet(Opt::Release)) command = parameters::ErrorLogCommand::ReleaseProtection;
    return Run([command](Session& session) { return ErrorsCommand(session, command); });
}

Prepared prepareWatch(const Invocation& call) {
    WatchOptions options;
    const bool recorder =
        call.isSet(Opt::Registers) || call.isSet(Opt::Duration) || call.isSet(Opt::Csv);
    // The recorder reads as fast as the line allows unless told otherwise.
    options.interval = recorder ? Milliseconds{0} : kDefaultWatchInterval;
    if (recorder) options.layout = recorder::CsvLayout::Recording;
    if (call.isSet(Opt::Interval)) {
        const auto value = IntervalOption(call.value(Opt::Interval));
        if (!value) return call.usage(IntervalUsage());
        options.interval = *value;
    }
    if (call.isSet(Opt::Count)) {
        const auto value = positiveNumber(call.value(Opt::Count), 1, 1'000'000'000);
        if (!value) return call.usage(QStringLiteral("--count takes a number of lines from 1"));
        options.count = *value;
    }
    if (call.isSet(Opt::Registers)) {
        QString error;
        const auto registers = recorder::ParseRegisterList(call.value(Opt::Registers), error);
        if (!registers) return call.usage(error);
        options.registers = *registers;
    }
    if (call.isSet(Opt::Duration)) {
        const auto duration = DurationOption(call.value(Opt::Duration));
        if (!duration) return call.usage(DurationUsage());
        options.duration = *duration;
    }
    options.csvFile = call.value(Opt::Csv);
    if (!options.csvFile.isEmpty() && options.csvFile != QLatin1String("-")) {
        const QString why = CheckWritable(options.csvFile);
        if (!why.isEmpty()) {
            call.output.error(QStringLiteral("cannot write %1: %2. The drive was not touched.")
                                  .arg(options.csvFile, why));
            return kExitOutput;
        }
    }
    return Run([options](Session& session) { return WatchCommand(session, options); });
}

// step and tune: the ranges the current-loop window's boxes allow.
Prepared prepareStep(const Invocation& call) {
    for (const Opt required : {Opt::Kp, Opt::Ki, Opt::Amps}) {
        if (!call.isSet(required)) return call.synopsis();
    }
    QString error;
    const auto kp = gainOption(QStringLiteral("kp"), call.value(Opt::Kp),
                               parameters::entry::kProportionalGain, error);
    if (!kp) return call.usage(error);
    const auto ki = gainOption(QStringLiteral("ki"), call.value(Opt::Ki),
                               parameters::entry::kIntegralGain, error);
    if (!ki) return call.usage(error);
    const parameters::ParameterRange amplitude = parameters::kStepAmplitudeRange;
    const auto amps = numberIn(call.value(Opt::Amps), amplitude.low, amplitude.high);
    if (!amps) return call.usage(QStringLiteral("--amps takes 0 to 5 amperes"));
    const parameters::StepSettings step{*kp, *ki, *amps};
    const CaptureExports exports = exportsOf(call);
    if (const auto code = exportsUnwritable(call, exports)) return *code;
    const bool restore = call.isSet(Opt::Restore);
    return Run([step, restore, exports](Session& session) {
        return StepCommand(session, step, restore, exports);
    });
}

Prepared prepareTune(const Invocation& call) {
    if (!call.isSet(Opt::Amps)) return call.synopsis();
    // Without a step there is no set-point to meet.
    const parameters::ParameterRange amplitude = parameters::kStepAmplitudeRange;
    const auto amps = numberIn(call.value(Opt::Amps), amplitude.low, amplitude.high);
    if (!amps || *amps <= 0.0F) {
        return call.usage(QStringLiteral("--amps takes more than 0 and up to 5 amperes"));
    }
    parameters::TuneOptions tune;
    tune.testValue = *amps;
    if (call.isSet(Opt::MaxTests)) {
        const auto value = positiveNumber(call.value(Opt::MaxTests), 1, 100);
        if (!value) return call.usage(QStringLiteral("--max-tests takes 1..100 tests"));
        tune.maxTests = *value;
    }
    const CaptureExports exports = exportsOf(call);
    if (const auto code = exportsUnwritable(call, exports)) return *code;
    return Run([tune, exports](Session& session) { return TuneCommand(session, tune, exports); });
}

// What a run's link saw, for the end of the run: --stats and the many-drives report.
struct LinkEnd {
    std::optional<QString> figures;  // describeStats; none when no port was opened
    bool show = false;               // --stats
};

int runCommand(const QStringList& arguments, CliPlatform& platform, CliOutput& output,
               LinkEnd& end) {
    auto usage = [&](const QString& text) {
        output.error(text + QStringLiteral(" (see veltrane-cli --help)"));
        return kExitUsage;
    };

    QCommandLineParser parser;
    addProgramOptions(parser);
    const auto isSet = [&parser](Opt option) { return parser.isSet(optionRow(option).longName()); };
    const auto value = [&parser](Opt option) { return parser.value(optionRow(option).longName()); };
    if (!parser.parse(QStringList{kProgram} + arguments)) return usage(parser.errorText());
    output.setQuiet(isSet(Opt::Quiet));

    const QStringList positional = parser.positionalArguments();
    // "help", "help COMMAND", "COMMAND --help".
    const bool helpCommand = !positional.isEmpty() && positional.front() == QLatin1String("help");
    if (isSet(Opt::Help) || helpCommand) {
        const QStringList about = helpCommand ? positional.mid(1) : positional;
        if (about.isEmpty()) {
            output.print(HelpText());
            return kExitOk;
        }
        const QString text = CommandHelpText(about.front());
        if (text.isEmpty())
            return usage(QStringLiteral("unknown command \"%1\"").arg(about.front()));
        output.print(text);
        return kExitOk;
    }
    if (isSet(Opt::Version)) {
        output.print(QStringLiteral("veltrane-cli %1\n").arg(QStringLiteral(VELTRANE_VERSION)));
        return kExitOk;
    }

    if (positional.isEmpty()) return usage(QStringLiteral("no command given"));
    const QString name = positional.front();
    const CommandInfo* found = commandNamed(name);
    if (found == nullptr) return usage(QStringLiteral("unknown command \"%1\"").arg(name));
    const CommandInfo& info = *found;
    if (!info.arguments.allows(positional.size() - 1)) {
        return usage(QStringLiteral("usage: veltrane-cli %1").arg(info.synopsis));
    }
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::Command) continue;
        if (isSet(option.id) && !info.takes(option)) {
            return usage(QStringLiteral("--%1 does not go with %2").arg(option.longName(), name));
        }
    }

    // A wait the link would not hold is refused before any port is opened.
    const ReplyWait replyWait =
        isSet(Opt::ReplyWait) ? readReplyWait(value(Opt::ReplyWait)) : ReplyWait{};
    if (!replyWait.error.isEmpty()) return usage(replyWait.error);
    end.show = isSet(Opt::Stats);

    const Invocation call{parser, positional, info, platform, output};
    if (!info.has(kNeedsDrive)) return std::get<int>(info.handler(call));

    // A kept network port, by its number or its name, is its address with its TLS settings.
    const std::optional<link::KeptPort> kept =
        isSet(Opt::Port) && !isSet(Opt::Demo)
            ? link::keptPortByArgument(platform.keptPorts(), value(Opt::Port))
            : std::nullopt;
    if (isSet(Opt::Port) && !isSet(Opt::Demo) && !kept) {
        const QString error = portArgumentError(value(Opt::Port));
        if (!error.isEmpty()) return usage(error);
    }
    if (kept) {
        for (const QString& warning : platform.keptPortWarnings()) output.warning(warning);
        // A pin given here takes the place of the kept one that is none.
        if (!kept->problem.isEmpty() && !isSet(Opt::TlsPin)) {
            output.error(QStringLiteral("--port %1: %2. Mend its fingerprint under \"Net\u2026\" "
                                        "in the connection dialog, or give --tls-pin.")
                             .arg(value(Opt::Port).trimmed(), kept->problem));
            return kExitUsage;
        }
    }
    const TlsArguments tls = tlsArguments(parser, value(Opt::Port).trimmed(), kept);
    if (!tls.error.isEmpty()) return usage(tls.error);
    // Everything a command needs from its arguments is checked before the port is opened:
    // nothing goes on the wire for a bad file or option.
    const Prepared prepared = info.handler(call);
    if (const int* code = std::get_if<int>(&prepared)) return *code;
    if (const Offline* offline = std::get_if<Offline>(&prepared)) return (*offline)();

    std::unique_ptr<link::FrameTrace> trace;
    if (isSet(Opt::Trace)) {
        QString error;
        trace = link::FrameTrace::openFile(value(Opt::Trace), error);
        if (!trace) {
            output.error(QStringLiteral("cannot write the trace: %1").arg(error));
            return kExitOutput;
        }
    }

    const CliPlatform::OpenedPort opened =
        platform.openPort(kept ? kept->address : value(Opt::Port), isSet(Opt::Demo),
                          tls.settings);
    if (opened.port == nullptr) {
        output.error(opened.error);
        return kExitPort;
    }
    Session session(platform, *opened.port, output, opened.device);
    session.link().setTrace(trace.get());
    session.link().setFastTiming(isSet(Opt::Fast));
    // Every kind of port alike: the wait is added to each reply window of this link.
    session.link().setAddedWaitMs(replyWait.ms);
    if (isSet(Opt::Fast)) lowerAdapterLatency(*opened.port, session.link(), output);
    platform.linkReady(session.link());
    int code = std::get<Run>(prepared)(session);
    end.figures = link::describeStats(session.link().stats());
    // Values left on the drive without a commit are lost at power-off: said on the way out
    // of a command that did what it was asked (a failure has said what it left).
    if (code == kExitOk) session.warnNotInEeprom(
        isSet(Opt::Port) ? QStringLiteral("veltrane-cli --port %1 commit").arg(value(Opt::Port))
                         : QStringLiteral("veltrane-cli commit"));
    // A trace that lost lines is no trace to send with a support request: said, and the
    // output's exit code where the command itself succeeded.
    if (trace) {
        trace->figures(session.link().host().microsecondCount(), session.link().stats());
        const QString lost = trace->finishFile();
        if (!lost.isEmpty()) {
            output.error(QStringLiteral("the trace %1 is incomplete: %2")
                             .arg(value(Opt::Trace), lost));
            if (code == kExitOk || code == kExitMismatch) code = kExitOutput;
        }
    }
    return code;
}

// --fast on a USB adapter with a latency timer: low-latency mode where the system allows,
// what was found and done in the trace, and a note when each reply is still held up.
void lowerAdapterLatency(link::SerialPort& port, link::DriveLink& link, CliOutput& output) {
    const link::AdapterLatency latency = port.adapterLatency(true);
    if (latency.device.isEmpty()) return;
    if (link::FrameTrace* trace = link.trace()) {
        trace->note(link.host().microsecondCount(), link::latencyNote(latency).toStdString());
    }
    if (latency.holdsReplies()) {
        QString advice = link::latencyAdvice(latency);
        output.note(advice.left(1).toUpper() + advice.mid(1) + QLatin1Char('.'));
    }
}

}  // namespace

int RunCli(const QStringList& arguments, CliPlatform& platform, QIODevice& out, QIODevice& err,
           bool errIsTerminal, const QString& resultFile) {
    CliOutput output(out, err, errIsTerminal, false);
    LinkEnd end;
    int code = runCommand(arguments, platform, output, end);
    // Whatever the command did, output that did not arrive is an error of its own.
    if (output.outFailed()) {
        output.error(QStringLiteral("cannot write to standard output: %1").arg(output.outError()));
        if (code == kExitOk || code == kExitMismatch) code = kExitOutput;
    }
    // The last line, whatever the outcome: the figures of a run that failed are the ones
    // most wanted.
    if (end.show && end.figures) output.figures(QStringLiteral("link: ") + *end.figures);
    if (!resultFile.isEmpty()) {
        QFile file(resultFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(RunResultJson({code, output.errors(), end.figures.value_or(QString())}));
        }
    }
    return code;
}

}  // namespace veltrane::cli
