#include "cli/cli_app.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QCommandLineParser>
#include <QFile>

#include "cli/cli_session.h"
#include "cli/current_loop_commands.h"
#include "cli/diagnostics_commands.h"
#include "cli/exit_codes.h"
#include "cli/parameter_set_commands.h"
#include "cli/ports_command.h"
#include "link/frame_trace.h"
#include "parameters/parameter_file_format.h"

namespace veltrane::cli {

namespace {

const QString kProgram = QStringLiteral("veltrane-cli");
constexpr int kDefaultWatchIntervalMs = 500;  // as the offset window polls

struct CommandInfo {
    QString synopsis;
    QString purpose;
    QString example;
    std::set<QString> options;  // the command's own options
    int arguments = 0;          // positional arguments after the command
    bool needsDrive = true;
};

const std::map<QString, CommandInfo>& commands() {
    static const std::map<QString, CommandInfo> table{
        {QStringLiteral("ports"),
         {QStringLiteral("ports"),
          QStringLiteral("list the serial ports and their numbers"),
          QStringLiteral("veltrane-cli ports"),
          {},
          0,
          false}},
        {QStringLiteral("read"),
         {QStringLiteral("read [-o FILE] [--json]"),
          QStringLiteral("read the sixteen parameters (parameter-file format or JSON)"),
          QStringLiteral("veltrane-cli --port 1 read -o drive.txt"),
          {QStringLiteral("output"), QStringLiteral("json")},
          0}},
        {QStringLiteral("write"),
         {QStringLiteral("write FILE [--no-commit]"),
          QStringLiteral("write a parameter file, read each value back, commit to EEPROM"),
          QStringLiteral("veltrane-cli --port /dev/ttyUSB0 write drive.txt"),
          {QStringLiteral("no-commit")},
          1}},
        {QStringLiteral("diff"),
         {QStringLiteral("diff FILE"),
          QStringLiteral("show the parameters whose values on the drive differ from the file"),
          QStringLiteral("veltrane-cli diff drive.txt || echo differs"),
          {},
          1}},
        {QStringLiteral("factory-reset"),
         {QStringLiteral("factory-reset --yes"),
          QStringLiteral("restore the factory settings and commit them to EEPROM"),
          QStringLiteral("veltrane-cli --port 2 factory-reset --yes"),
          {QStringLiteral("yes")},
          0}},
        {QStringLiteral("step"),
         {QStringLiteral("step --kp N --ki N --amps A [--csv FILE] [--png FILE]"),
          QStringLiteral("run the current-loop step test; overshoot, rise, settling"),
          QStringLiteral("veltrane-cli step --kp 1200 --ki 300 --amps 2 --csv step.csv --png "
                         "step.png"),
          {QStringLiteral("kp"), QStringLiteral("ki"), QStringLiteral("amps"),
           QStringLiteral("csv"), QStringLiteral("png")},
          0}},
        {QStringLiteral("tune"),
         {QStringLiteral("tune --amps A [--max-tests N] [--csv FILE] [--png FILE]"),
          QStringLiteral("auto-tune the current-loop gains (left on the drive, not committed)"),
          QStringLiteral("veltrane-cli tune --amps 2 --max-tests 15 --csv best.csv"),
          {QStringLiteral("amps"), QStringLiteral("max-tests"), QStringLiteral("csv"),
           QStringLiteral("png")},
          0}},
        {QStringLiteral("errors"),
         {QStringLiteral("errors [--clear | --release]"),
          QStringLiteral("show the ten error records; clear them or release the protection"),
          QStringLiteral("veltrane-cli errors --release"),
          {QStringLiteral("clear"), QStringLiteral("release")},
          0}},
        {QStringLiteral("watch"),
         {QStringLiteral("watch [--interval MS] [--count N]"),
          QStringLiteral("the offset readings (registers 34..41) as CSV until Ctrl+C"),
          QStringLiteral("veltrane-cli watch --interval 1000 --count 10 > offsets.csv"),
          {QStringLiteral("interval"), QStringLiteral("count")},
          0}},
    };
    return table;
}

struct Options {
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Serial port: 1..12 as the connection dialog numbers "
                                           "them, COMn or a device path. Default 1."),
                            QStringLiteral("P")};
    QCommandLineOption demo{QStringLiteral("demo"),
                            QStringLiteral("Talk to the built-in simulated drive, no hardware.")};
    QCommandLineOption quiet{QStringLiteral("quiet"),
                             QStringLiteral("No progress and no notes; errors only.")};
    QCommandLineOption trace{QStringLiteral("trace"),
                             QStringLiteral("Every request and reply into FILE (\"-\": standard "
                                            "error), for support."),
                             QStringLiteral("FILE")};
    QCommandLineOption fast{QStringLiteral("fast"),
                            QStringLiteral("Take each reply as soon as it has arrived instead of "
                                           "after the drive's fixed waits.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version.")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("read: write the set to FILE."),
                              QStringLiteral("FILE")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("read: JSON instead of a file.")};
    QCommandLineOption noCommit{QStringLiteral("no-commit"),
                                QStringLiteral("write: leave the EEPROM as it is.")};
    QCommandLineOption yes{QStringLiteral("yes"), QStringLiteral("factory-reset: go ahead.")};
    QCommandLineOption clear{QStringLiteral("clear"), QStringLiteral("errors: clear all records.")};
    QCommandLineOption release{QStringLiteral("release"),
                               QStringLiteral("errors: release the protection state.")};
    QCommandLineOption interval{QStringLiteral("interval"),
                                QStringLiteral("watch: milliseconds between lines (default 500)."),
                                QStringLiteral("MS")};
    QCommandLineOption count{QStringLiteral("count"), QStringLiteral("watch: stop after N lines."),
                             QStringLiteral("N")};
    QCommandLineOption kp{QStringLiteral("kp"), QStringLiteral("step: proportional gain, 0..3000."),
                          QStringLiteral("N")};
    QCommandLineOption ki{QStringLiteral("ki"), QStringLiteral("step: integral gain, 0..1000."),
                          QStringLiteral("N")};
    QCommandLineOption amps{QStringLiteral("amps"),
                            QStringLiteral("step, tune: step amplitude in amperes, up to 5."),
                            QStringLiteral("A")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("step, tune: the capture as CSV into FILE."),
                           QStringLiteral("FILE")};
    QCommandLineOption png{QStringLiteral("png"),
                           QStringLiteral("step, tune: the plot of the capture as PNG into FILE."),
                           QStringLiteral("FILE")};
    QCommandLineOption maxTests{QStringLiteral("max-tests"),
                                QStringLiteral("tune: at most N step tests, 1..100 (default 25)."),
                                QStringLiteral("N")};

    void addTo(QCommandLineParser& parser) const {
        parser.addOptions({port,   demo, quiet,    trace, fast,  version, help,
                           output, json, noCommit, yes,   clear, release, interval,
                           count,  kp,   ki,       amps,  csv,   png,     maxTests});
    }
    // The options that belong to one command, by their long name.
    std::vector<const QCommandLineOption*> commandOptions() const {
        return {&output, &json, &noCommit, &yes,  &clear, &release, &interval,
                &count,  &kp,   &ki,       &amps, &csv,   &png,     &maxTests};
    }
};

QString buildHelp() {
    QCommandLineParser parser;
    Options options;
    options.addTo(parser);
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
    text += QStringLiteral("\nCommands:\n");
    qsizetype synopsisWidth = 0;
    for (const auto& [name, info] : commands()) {
        synopsisWidth = std::max(synopsisWidth, info.synopsis.size() + 2);
    }
    for (const auto& [name, info] : commands()) {
        text += QStringLiteral("  %1%2\n")
                    .arg(info.synopsis.leftJustified(synopsisWidth), info.purpose);
    }
    text += QStringLiteral("\nExamples:\n");
    for (const auto& [name, info] : commands()) text += QStringLiteral("  %1\n").arg(info.example);
    text += QStringLiteral(
        "\nExit codes:\n"
        "  0  done\n"
        "  1  mismatch: diff found differences, a written value read back differently, or\n"
        "     tune met no target or was interrupted (the old gains are back)\n"
        "  2  usage: unknown command or option, missing or bad argument\n"
        "  3  port: no such port, it cannot be opened, or it went away\n"
        "  4  drive silent: no reply within the attempts\n"
        "  5  check failed: replies came but failed their check (CRC, device)\n"
        "  6  file invalid: the parameter file cannot be read or has a bad line, or an\n"
        "     output file cannot be written\n"
        "\nstep and tune end test mode (register 2 = 0) also after a failure; Ctrl+C lets\n"
        "the running test finish first, and tune then puts the old gains back.\n");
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

}  // namespace

QString HelpText() {
    return buildHelp();
}

int RunCli(const QStringList& arguments, CliPlatform& platform, QIODevice& out, QIODevice& err,
           bool errIsTerminal) {
    CliOutput output(out, err, errIsTerminal, false);
    auto usage = [&](const QString& text) {
        output.error(text + QStringLiteral(" (see veltrane-cli --help)"));
        return kExitUsage;
    };

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    Options options;
    options.addTo(parser);
    if (!parser.parse(QStringList{kProgram} + arguments)) return usage(parser.errorText());
    output.setQuiet(parser.isSet(options.quiet));

    if (parser.isSet(options.help)) {
        output.print(HelpText());
        return kExitOk;
    }
    if (parser.isSet(options.version)) {
        output.print(QStringLiteral("veltrane-cli %1\n").arg(QStringLiteral(VELTRANE_VERSION)));
        return kExitOk;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) return usage(QStringLiteral("no command given"));
    const QString name = positional.front();
    const auto found = commands().find(name);
    if (found == commands().end()) return usage(QStringLiteral("unknown command \"%1\"").arg(name));
    const CommandInfo& info = found->second;
    if (positional.size() - 1 != info.arguments) {
        return usage(QStringLiteral("usage: veltrane-cli %1").arg(info.synopsis));
    }
    for (const QCommandLineOption* option : options.commandOptions()) {
        const QString optionName = option->names().back();
        if (parser.isSet(*option) && info.options.count(optionName) == 0) {
            return usage(QStringLiteral("--%1 does not go with %2").arg(optionName, name));
        }
    }

    if (name == QLatin1String("ports")) return PortsCommand(platform, output);

    // Everything a command needs from its arguments is checked before the port is opened:
    // nothing goes on the wire for a bad file or option.
    std::array<float, parameters::kParameterCount> fileValues{};
    if (name == QLatin1String("write") || name == QLatin1String("diff")) {
        const QString path = positional.at(1);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            output.error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return kExitFileInvalid;
        }
        const parameters::ParameterFileContents contents =
            parameters::ParseParameterFile(file.readAll());
        if (!contents.ok()) {
            output.error(QStringLiteral("%1: %2 Nothing was sent.").arg(path, contents.error));
            return kExitFileInvalid;
        }
        fileValues = contents.values;
    }
    std::optional<parameters::ErrorLogCommand> errorCommand;
    if (name == QLatin1String("errors")) {
        if (parser.isSet(options.clear) && parser.isSet(options.release)) {
            return usage(QStringLiteral("--clear and --release go one at a time"));
        }
        if (parser.isSet(options.clear))
            errorCommand = parameters::ErrorLogCommand::ClearAllRecords;
        if (parser.isSet(options.release)) {
            errorCommand = parameters::ErrorLogCommand::ReleaseProtection;
        }
    }
    if (name == QLatin1String("factory-reset") && !parser.isSet(options.yes)) {
        return usage(QStringLiteral(
            "factory-reset overwrites the drive's parameters and its EEPROM; add --yes to go "
            "ahead"));
    }
    int intervalMs = kDefaultWatchIntervalMs;
    int count = 0;
    if (name == QLatin1String("watch")) {
        if (parser.isSet(options.interval)) {
            const auto value = positiveNumber(parser.value(options.interval), 1, 3'600'000);
            if (!value) return usage(QStringLiteral("--interval takes 1..3600000 milliseconds"));
            intervalMs = *value;
        }
        if (parser.isSet(options.count)) {
            const auto value = positiveNumber(parser.value(options.count), 1, 1'000'000'000);
            if (!value) return usage(QStringLiteral("--count takes a number of lines from 1"));
            count = *value;
        }
    }

    // step and tune: the ranges the current-loop window's boxes allow.
    parameters::StepSettings step;
    parameters::TuneOptions tune;
    const CaptureExports exports{parser.value(options.csv), parser.value(options.png)};
    if (name == QLatin1String("step")) {
        for (const QCommandLineOption* required : {&options.kp, &options.ki, &options.amps}) {
            if (!parser.isSet(*required)) {
                return usage(QStringLiteral("usage: veltrane-cli %1").arg(info.synopsis));
            }
        }
        const auto kp = numberIn(parser.value(options.kp), 0.0, 3000.0);
        if (!kp) return usage(QStringLiteral("--kp takes a gain from 0 to 3000"));
        const auto ki = numberIn(parser.value(options.ki), 0.0, 1000.0);
        if (!ki) return usage(QStringLiteral("--ki takes a gain from 0 to 1000"));
        const auto amps = numberIn(parser.value(options.amps), 0.0, 5.0);
        if (!amps) return usage(QStringLiteral("--amps takes 0 to 5 amperes"));
        step = {*kp, *ki, *amps};
    }
    if (name == QLatin1String("tune")) {
        if (!parser.isSet(options.amps)) {
            return usage(QStringLiteral("usage: veltrane-cli %1").arg(info.synopsis));
        }
        // Without a step there is no set-point to meet.
        const auto amps = numberIn(parser.value(options.amps), 0.0, 5.0);
        if (!amps || *amps <= 0.0F) {
            return usage(QStringLiteral("--amps takes more than 0 and up to 5 amperes"));
        }
        tune.testValue = *amps;
        if (parser.isSet(options.maxTests)) {
            const auto value = positiveNumber(parser.value(options.maxTests), 1, 100);
            if (!value) return usage(QStringLiteral("--max-tests takes 1..100 tests"));
            tune.maxTests = *value;
        }
    }

    std::unique_ptr<link::FrameTrace> trace;
    if (parser.isSet(options.trace)) {
        QString error;
        trace = link::FrameTrace::openFile(parser.value(options.trace), error);
        if (!trace) {
            output.error(QStringLiteral("cannot write the trace: %1").arg(error));
            return kExitUsage;
        }
    }

    const CliPlatform::OpenedPort opened =
        platform.openPort(parser.value(options.port), parser.isSet(options.demo));
    if (opened.port == nullptr) {
        output.error(opened.error);
        return kExitPort;
    }
    Session session(platform, *opened.port, output);
    session.link().setTrace(trace.get());
    session.link().setFastTiming(parser.isSet(options.fast));
    if (name == QLatin1String("read")) {
        return ReadCommand(session, parser.value(options.output), parser.isSet(options.json));
    }
    if (name == QLatin1String("write")) {
        return WriteCommand(session, fileValues, parser.isSet(options.noCommit));
    }
    if (name == QLatin1String("diff")) return DiffCommand(session, fileValues);
    if (name == QLatin1String("factory-reset")) return FactoryResetCommand(session);
    if (name == QLatin1String("errors")) return ErrorsCommand(session, errorCommand);
    if (name == QLatin1String("step")) return StepCommand(session, step, exports);
    if (name == QLatin1String("tune")) return TuneCommand(session, tune, exports);
    return WatchCommand(session, intervalMs, count);
}

}  // namespace veltrane::cli
