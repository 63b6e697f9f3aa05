#include "cli/cli_app.h"

#include "link/translation.h"

#include <memory>
#include <optional>
#include <variant>

#include <QCommandLineParser>
#include <QFile>

#include "cli/cli_options.h"
#include "cli/cli_session.h"
#include "cli/command_table.h"
#include "cli/exit_codes.h"
#include "cli/fleet_report.h"
#include "cli/invocation.h"
#include "cli/port_arguments.h"
#include "link/frame_trace.h"

namespace veltrane::cli {

namespace {

const QString kProgram = QStringLiteral("veltrane-cli");

// The arguments read by a parser that knows every option of the program; false when it
// refuses them (its errorText says why). Reading shows no help: the options go without
// their descriptions, which are worded (translated, their ranges filled in) for the help alone.
bool parseArguments(QCommandLineParser& parser, const QStringList& arguments) {
    addProgramOptions(parser, [](const OptionRow&) { return QString(); });
    return parser.parse(QStringList{kProgram} + arguments);
}

// What a run's link saw, for the end of the run: --stats and the many-drives report.
struct LinkEnd {
    std::optional<QString> figures;  // describeStats; none when no port was opened
    // The same in English, for the run's result that the many-drives report takes.
    std::optional<QString> sourceFigures;
    bool show = false;               // --stats
};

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

// "help", "help COMMAND", "COMMAND --help": the text printed, or the usage error.
int printHelp(const QStringList& about, CliOutput& output) {
    if (about.isEmpty()) {
        output.print(HelpText());
        return kExitOk;
    }
    const QString text = CommandHelpText(about.front());
    if (text.isEmpty()) {
        return UsageError(output, link::translated("cli", "unknown command \"%1\"").arg(about.front()));
    }
    output.print(text);
    return kExitOk;
}

int runCommand(const QStringList& arguments, CliPlatform& platform, CliOutput& output,
               LinkEnd& end) {
    const auto usage = [&output](const QString& text) { return UsageError(output, text); };
    QCommandLineParser parser;
    const auto isSet = [&parser](Opt option) { return OptionGiven(parser, option); };
    const auto value = [&parser](Opt option) { return OptionText(parser, option); };
    if (!parseArguments(parser, arguments)) return usage(parser.errorText());
    output.setQuiet(isSet(Opt::Quiet));

    const QStringList positional = parser.positionalArguments();
    const bool helpCommand = !positional.isEmpty() && positional.front() == QLatin1String("help");
    if (isSet(Opt::Help) || helpCommand) {
        return printHelp(helpCommand ? positional.mid(1) : positional, output);
    }
    if (isSet(Opt::Version)) {
        output.print(QStringLiteral("veltrane-cli %1\n").arg(QStringLiteral(VELTRANE_VERSION)));
        return kExitOk;
    }

    if (positional.isEmpty()) return usage(link::translated("cli", "no command given"));
    const QString name = positional.front();
    const CommandInfo* found = commandNamed(name);
    if (found == nullptr) return usage(link::translated("cli", "unknown command \"%1\"").arg(name));
    const CommandInfo& info = *found;
    const Invocation call{parser, positional, info.synopsis, platform, output};
    if (!info.arguments.allows(positional.size() - 1)) return call.synopsisError();
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::Command) continue;
        if (isSet(option.id) && !info.takes(option.id)) {
            return usage(link::translated("cli", "--%1 does not go with %2").arg(option.longName(), name));
        }
    }

    // A wait the link would not hold is refused before any port is opened.
    const ReplyWait replyWait =
        isSet(Opt::ReplyWait) ? readReplyWait(value(Opt::ReplyWait)) : ReplyWait{};
    if (!replyWait.error.isEmpty()) return usage(replyWait.error);
    end.show = isSet(Opt::Stats);

    if (!info.has(kNeedsDrive)) return std::get<int>(info.prepare(call));

    const std::variant<int, PortChoice> chosen = ChoosePort(parser, platform, output);
    if (const int* code = std::get_if<int>(&chosen)) return *code;
    const PortChoice& port = std::get<PortChoice>(chosen);
    // Everything a command needs from its arguments is checked before the port is opened:
    // nothing goes on the wire for a bad file or option.
    const Prepared prepared = info.prepare(call);
    if (const int* code = std::get_if<int>(&prepared)) return *code;
    if (const Offline* offline = std::get_if<Offline>(&prepared)) return (*offline)();

    std::unique_ptr<link::FrameTrace> trace;
    if (isSet(Opt::Trace)) {
        QString error;
        trace = link::FrameTrace::openFile(value(Opt::Trace), error);
        if (!trace) {
            output.error(link::translated("cli", "cannot write the trace: %1").arg(error));
            return kExitOutput;
        }
    }

    const CliPlatform::OpenedPort opened = platform.openPort(port.port, isSet(Opt::Demo), port.tls);
    if (opened.port == nullptr) {
        output.error(opened.error);
        return kExitPort;
    }
    Session session(platform, *opened.port, output, opened.device);
    session.link().setTrace(trace.get());
    session.link().setFastTiming(isSet(Opt::Fast));
    // Every kind of port alike: the wait is added to each reply window of this link. A kept
    // network port brings its own; --reply-wait given takes its place.
    session.link().setAddedWaitMs(isSet(Opt::ReplyWait) ? replyWait.ms : port.keptReplyWaitMs);
    if (isSet(Opt::Fast)) lowerAdapterLatency(*opened.port, session.link(), output);
    platform.linkReady(session.link());
    int code = std::get<Run>(prepared)(session);
    end.figures = link::describeStats(session.link().stats());
    {
        const link::SourceTexts english;
        end.sourceFigures = link::describeStats(session.link().stats());
    }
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
            output.error(link::translated("cli", "the trace %1 is incomplete: %2")
                             .arg(value(Opt::Trace), lost));
            if (code == kExitOk || code == kExitMismatch) code = kExitOutput;
        }
    }
    return code;
}

}  // namespace

bool OptionTakesValue(const QString& name) {
    const OptionRow* option = optionNamed(name);
    return option != nullptr && option->takesValue();
}

bool OptionIsSet(const QStringList& arguments, Opt option) {
    QCommandLineParser parser;
    return parseArguments(parser, arguments) && OptionGiven(parser, option);
}

QString OptionValue(const QStringList& arguments, Opt option) {
    QCommandLineParser parser;
    return parseArguments(parser, arguments) ? OptionText(parser, option) : QString();
}

StartupNeeds StartupNeedsOf(const QStringList& arguments) {
    QCommandLineParser parser;
    StartupNeeds needs;
    // Arguments the parser refuses end in a usage error before anything is drawn or waited on.
    if (!parseArguments(parser, arguments)) return needs;
    needs.guiApplication = OptionGiven(parser, Opt::Png);
    const CommandInfo* command = commandNamed(parser.positionalArguments().value(0));
    needs.catchStopSignals = command != nullptr && command->has(kStopsAtSafePoint);
    return needs;
}

int RunCli(const QStringList& arguments, CliPlatform& platform, QIODevice& out, QIODevice& err,
           bool errIsTerminal, const QString& resultFile) {
    CliOutput output(out, err, errIsTerminal, false);
    LinkEnd end;
    int code = runCommand(arguments, platform, output, end);
    // Whatever the command did, output that did not arrive is an error of its own.
    if (output.outFailed()) {
        output.error(link::translated("cli", "cannot write to standard output: %1").arg(output.outError()));
        if (code == kExitOk || code == kExitMismatch) code = kExitOutput;
    }
    // The last line, whatever the outcome: the figures of a run that failed are the ones
    // most wanted.
    if (end.show && end.figures) output.figures(link::translated("cli", "link: %1").arg(*end.figures));
    if (!resultFile.isEmpty()) {
        QFile file(resultFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(RunResultJson({code, output.errors(), end.sourceFigures.value_or(QString())}));
        }
    }
    return code;
}

}  // namespace veltrane::cli
