#include "cli/fleet.h"

#include "link/translation.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // CREATE_NEW_PROCESS_GROUP
#endif

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "cli/cli_app.h"
#include "cli/cli_options.h"
#include "cli/command_table.h"
#include "cli/cli_output.h"
#include "cli/exit_codes.h"
#include "cli/fleet_report.h"
#include "cli/parameter_set_commands.h"
#include "cli/port_list.h"
#include "cli/set_file_check.h"
#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"

#ifndef Q_OS_WIN
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace veltrane::cli {

namespace {

// Redrawing the progress lines at most this often keeps eight drives' updates (each about
// every 170 ms while writing) from flooding the terminal.
constexpr int kRedrawMs = 100;
// A stop signal is looked for this often.
constexpr int kStopPollMs = 50;

struct FleetArguments {
    bool portGiven = false;
    QString portList;
    bool reportGiven = false;
    QString reportPath;
    bool withErrors = false;
    bool retryGiven = false;
    QString retryFrom;
    bool outputGiven = false;
    QString outputPath;
    bool traceGiven = false;
    QString tracePath;
    bool stats = false;  // said by the line for every drive, not by each drive's run
    bool help = false;
    QStringList passThrough;  // everything else, for the program per port
    QStringList positional;
    QString error;
};

// The options the line reads itself instead of passing them on to each drive's run: whether
// each is given, and its value.
struct LineOption {
    Opt id;
    bool FleetArguments::*given;
    QString FleetArguments::*value;  // nullptr for a switch
};
constexpr LineOption kLineOptions[] = {
    {Opt::Port, &FleetArguments::portGiven, &FleetArguments::portList},
    {Opt::Report, &FleetArguments::reportGiven, &FleetArguments::reportPath},
    {Opt::RetryFailed, &FleetArguments::retryGiven, &FleetArguments::retryFrom},
    {Opt::WithErrors, &FleetArguments::withErrors, nullptr},
    {Opt::Output, &FleetArguments::outputGiven, &FleetArguments::outputPath},
    {Opt::Trace, &FleetArguments::traceGiven, &FleetArguments::tracePath},
    {Opt::Stats, &FleetArguments::stats, nullptr},
};

FleetArguments parseArguments(const QStringList& arguments) {
    FleetArguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            parsed.positional << argument;
            parsed.passThrough << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            parsed.passThrough << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        std::optional<QString> value;
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            value = name.mid(equals + 1);
            name = name.left(equals);
        }
        // Names the option table does not know go on to the program, which refuses them.
        const OptionRow* option = optionNamed(name);
        if (option != nullptr && option->takesValue() && !value) {
            if (i + 1 >= arguments.size()) {
                parsed.error = link::translated("cli", "--%1 needs a value").arg(name);
                return parsed;
            }
            value = arguments.at(++i);
        }
        const auto kept = std::find_if(std::begin(kLineOptions), std::end(kLineOptions),
                                       [option](const LineOption& line) {
                                           return option != nullptr && option->id == line.id;
                                       });
        if (kept != std::end(kLineOptions)) {
            parsed.*(kept->given) = true;
            if (kept->value != nullptr) parsed.*(kept->value) = *value;
        } else {
            if (option != nullptr && option->id == Opt::Help) parsed.help = true;
            parsed.passThrough << argument;
            if (value && equals < 0) parsed.passThrough << *value;
        }
    }
    return parsed;
}

// FILE.txt for port COM3 becomes FILE-COM3.txt.
QString perPortPath(const QString& path, const QString& label) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QLatin1Char('-') + label +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// The set as (name, value) pairs in register order, the value as a file writes it.
std::vector<std::pair<QString, QString>> namedValues(
    const std::array<float, parameters::kParameterCount>& values) {
    std::vector<std::pair<QString, QString>> named;
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        named.emplace_back(parameters::ParameterName(i),
                           parameters::FormatParameterValue(values[i]).trimmed());
    }
    return named;
}

// The set a read printed or saved (a parameter file or its JSON); empty when it holds none.
std::vector<std::pair<QString, QString>> valuesFromRead(const QByteArray& bytes) {
    const parameters::SetFileContents contents = parameters::ReadParameterSetFile(bytes, {});
    if (!contents.ok()) return {};
    return namedValues(contents.values);
}

QString now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The terminal's width, so that no progress line wraps (a wrapped line would throw the
// redrawing off by a line).
qsizetype terminalColumns() {
#ifndef Q_OS_WIN
    // The size is that of the terminal on standard error; where the call fails, as it does on a
    // pipe, or gives 0 columns, 80 is assumed.
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

// One drive on the line: its process, the text its progress shows, its record.
struct Drive {
    DriveRecord record;
    QString label;
    QStringList arguments;  // for the program
    QString outputFile;     // read -o DIR: where this drive's set goes
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> errorsProcess;  // --with-errors
    QString resultFile;                       // the run's result (RunResult)
    QString errorsResultFile;
    QByteArray errBuffer;
    QString state = link::translated("cli", "waiting");
    bool finished = false;
};

class FleetRunner {
public:
    FleetRunner(QString program, CliPlatform& platform, CliOutput& output, QIODevice& err,
                bool terminal, bool quiet)
        : m_program(std::move(program)),
          m_platform(platform),
          m_output(output),
          m_err(err),
          m_terminal(terminal),
          m_quiet(quiet) {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QString::fromLatin1(kFleetProgressVariable), QStringLiteral("1"));
    }

    // Blocks until m_running is back to 0. m_loop points at a local loop, so it is cleared before
    // returning.
    void run(std::vector<Drive>& drives, bool withErrors, const QStringList& errorsArguments) {
        m_drives = &drives;
        m_withErrors = withErrors;
        m_errorsArguments = errorsArguments;
        QEventLoop loop;
        m_loop = &loop;
        QTimer redraw;
        redraw.setInterval(kRedrawMs);
        QObject::connect(&redraw, &QTimer::timeout, &loop, [this] { draw(); });
        // Ctrl+C, SIGTERM or SIGHUP: every drive's run is ended, and the line still reports.
        QTimer stopPoll;
        stopPoll.setInterval(kStopPollMs);
        QObject::connect(&stopPoll, &QTimer::timeout, &loop, [this] {
            // After the first stop this returns early, so the children are signalled once;
            // m_stopping also keeps commandEnded from starting new error-log runs.
            if (m_stopping || !m_platform.interrupted()) return;
            m_stopping = true;
            for (Drive& drive : *m_drives) {
                // A drive may be in its command or in its error-log run; whichever is still going
                // is ended, and its finished signal completes the drive as usual.
                for (QProcess* process : {drive.process.get(), drive.errorsProcess.get()}) {
                    if (process != nullptr && process->state() != QProcess::NotRunning) {
#ifdef Q_OS_WIN
                        // A console program has no window to take terminate()'s WM_CLOSE; the
                        // drives' commands end at once on a stop, as SIGTERM ends them here.
                        process->kill();
#else
                        process->terminate();
#endif
                    }
                }
            }
        });
        stopPoll.start();
        for (Drive& drive : drives) start(drive);
        if (showsLines()) {
            redraw.start();
            draw();
        }
        // Children that could not start may all be done by now; quit has no effect on a loop that
        // is not yet running, so exec without this test would then never return.
        if (m_running > 0) loop.exec();
        redraw.stop();
        if (showsLines()) draw();
        m_loop = nullptr;
    }

private:
    bool showsLines() const {
        return m_terminal && !m_quiet;
    }

    void start(Drive& drive) {
        drive.record.start = now();
        drive.process = std::make_unique<QProcess>();
        QProcess* process = drive.process.get();
        drive.resultFile = resultFileFor(drive.label);
        process->setProcessEnvironment(environmentFor(drive.resultFile));
        QObject::connect(process, &QProcess::readyReadStandardError, process,
                         [this, &drive] { takeErr(drive); });
        QObject::connect(process, &QProcess::finished, process,
                         [this, &drive](int code, QProcess::ExitStatus status) {
                             commandEnded(drive, status == QProcess::NormalExit ? code : -1);
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [this, &drive](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart) commandEnded(drive, -2);
                         });
        ++m_running;
        drive.state = link::translated("cli", "starting");
#ifdef Q_OS_WIN
        // A process group of its own and no console: a Ctrl+C at the console reaches the
        // front end alone, which ends the drives' commands and reports them stopped (under
        // Wine a command ended by the console's Ctrl+C exits with 0 and would count as
        // done), and no console host is started for a command whose output is a pipe.
        process->setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* arguments) {
            arguments->flags &= ~static_cast<DWORD>(CREATE_NO_WINDOW);
            arguments->flags |= CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS;
        });
#endif
        process->start(m_program, drive.arguments);
    }

    // Where a run leaves its result, and the environment that tells it so.
    QString resultFileFor(const QString& name) const {
        return m_results.isValid() ? RunResultPath(m_results.path(), name) : QString();
    }
    QProcessEnvironment environmentFor(const QString& resultFile) const {
        QProcessEnvironment environment = m_environment;
        if (!resultFile.isEmpty()) {
            environment.insert(QString::fromLatin1(kFleetResultVariable), resultFile);
        }
        return environment;
    }
    // What a run left in its result; nothing told when it left none.
    static RunResult resultOf(const QString& resultFile) {
        QFile file(resultFile);
        if (resultFile.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
        return ReadRunResult(file.readAll()).value_or(RunResult{});
    }
    // The errors a run told, from its result; empty when it left none.
    static QStringList errorsOf(const QString& resultFile) {
        return resultOf(resultFile).errors;
    }

    // The program's standard error, for the progress line only: progress ("\rWriting
    // 7/17\x1b[K"), notes and errors ("veltrane-cli: ...\n"). What failed comes from the
    // run's exit code and result.
    void takeErr(Drive& drive) {
        drive.errBuffer += drive.process->readAllStandardError();
        static const QRegularExpression separator(QStringLiteral("\r|\n|\x1b\\[K"));
        QString text = QString::fromUtf8(drive.errBuffer);
        const QStringList pieces = text.split(separator);
        // The last piece may be a line still arriving.
        const QString rest = pieces.back();
        drive.errBuffer = rest.toUtf8();
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            const QString piece = pieces.at(i).trimmed();
            if (piece.isEmpty()) continue;
            static const QString prefix = QStringLiteral("veltrane-cli: ");
            if (piece.startsWith(prefix)) {
                drive.state = piece.mid(prefix.size());
            } else {
                drive.state = piece;
            }
        }
        m_dirty = true;
    }

    void commandEnded(Drive& drive, int code) {
        if (drive.finished) return;
        if (drive.process->state() != QProcess::NotRunning && code != -2) return;
        drive.errBuffer += "\n";
        takeErr(drive);
        drive.finished = true;
        drive.record.end = now();
        // The last error the run told, its first line as the progress line showed it.
        const RunResult result = resultOf(drive.resultFile);
        const QStringList& errors = result.errors;
        drive.record.link = result.link;
        if (!errors.isEmpty())
            drive.record.message = errors.back().section(QLatin1Char('\n'), 0, 0).trimmed();
        // The line's own words for the run go into the report as the run's would: English.
        std::optional<link::SourceTexts> english;
        if (code < 0) english.emplace();
        if (code == -2) {
            drive.record.exitCode = kExitUsage;
            drive.record.message =
                link::translated("cli", "cannot start %1: %2").arg(m_program, drive.process->errorString());
        } else if (code == -1 && (m_stopping || m_platform.interrupted())) {
            // As an interrupted step or tune: the drive did not get the whole command.
            drive.record.exitCode = kExitMismatch;
            drive.record.message =
                link::translated("cli", "stopped by a signal before the command had ended");
        } else if (code == -1) {
            drive.record.exitCode = kExitPort;
            drive.record.message = link::translated("cli", "the command ended abnormally (%1)")
                                       .arg(drive.process->errorString());
        } else {
            drive.record.exitCode = code;
        }
        english.reset();
        drive.record.output = QString::fromUtf8(drive.process->readAllStandardOutput());
        drive.state = drive.record.exitCode == kExitOk ? link::translated("cli", "done")
                                                       : link::translated("cli", "%1 (exit %2): %3")
                                                             .arg(ResultCaption(drive.record.exitCode))
                                                             .arg(drive.record.exitCode)
                                                             .arg(drive.record.message);
        if (m_withErrors && !m_stopping) {
            readErrors(drive);
            return;
        }
        driveDone(drive);
    }

    // --with-errors: the error records, by a second short run on the same port.
    void readErrors(Drive& drive) {
        drive.record.errorsAsked = true;
        drive.errorsProcess = std::make_unique<QProcess>();
        QProcess* process = drive.errorsProcess.get();
        drive.errorsResultFile = resultFileFor(drive.label + QStringLiteral("-errors"));
        process->setProcessEnvironment(environmentFor(drive.errorsResultFile));
        QObject::connect(
            process, &QProcess::finished, process,
            [this, &drive, process](int code, QProcess::ExitStatus status) {
                const QString text = QString::fromUtf8(process->readAllStandardOutput());
                if (status == QProcess::NormalExit && code == kExitOk) {
                    drive.record.errorRecords = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                } else {
                    const QString why =
                        errorsOf(drive.errorsResultFile).join(QLatin1Char('\n')).trimmed();
                    const link::SourceTexts english;
                    drive.record.errorsMessage =
                        why.isEmpty() ? link::translated("cli", "cannot read the error log") : why;
                }
                driveDone(drive);
            });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [this, &drive, process](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart) return;
                             {
                                 const link::SourceTexts english;
                                 drive.record.errorsMessage = process->errorString();
                             }
                             driveDone(drive);
                         });
        drive.state += link::translated("cli", ", reading the error log");
        m_dirty = true;
        process->start(m_program, QStringList{OptionFlag(Opt::Port), drive.record.port} +
                                      m_errorsArguments);
    }

    void driveDone(Drive& drive) {
        if (drive.state.endsWith(link::translated("cli", ", reading the error log"))) {
            drive.state.chop(link::translated("cli", ", reading the error log").size());
        }
        m_dirty = true;
        if (!showsLines() && !m_quiet) {
            m_output.note(
                QStringLiteral("%1 %2: %3").arg(drive.label, drive.record.device, drive.state));
        }
        if (--m_running == 0 && m_loop != nullptr) m_loop->quit();
    }

    // One line per port, rewritten in place: up to the first line, then every line anew.
    void draw() {
        // Skips the write when nothing changed since the last drawing; the first call draws
        // regardless.
        if (!m_dirty && m_drawn) return;
        qsizetype labelWidth = 0;
        qsizetype deviceWidth = 0;
        for (const Drive& drive : *m_drives) {
            labelWidth = std::max(labelWidth, drive.label.size());
            deviceWidth = std::max(deviceWidth, drive.record.device.size());
        }
        // One column is left free, because many terminals wrap once the last one is filled.
        const qsizetype columns = terminalColumns() - 1;
        QByteArray text;
        // Each line ended in a line feed, so the cursor stands below the block: for 8 drives it
        // goes up 8 lines to the first. Erasing to the end of each line clears leftovers of a
        // longer older text.
        if (m_drawn) text += "\x1b[" + QByteArray::number(m_drives->size()) + "A";
        for (const Drive& drive : *m_drives) {
            text += "\r" +
                    QStringLiteral("%1  %2  %3")
                        .arg(drive.label.leftJustified(labelWidth),
                             drive.record.device.leftJustified(deviceWidth), drive.state)
                        .left(columns)
                        .toUtf8() +
                    "\x1b[K\n";
        }
        m_err.write(text);
        m_drawn = true;
        m_dirty = false;
    }

    QString m_program;
    CliPlatform& m_platform;
    CliOutput& m_output;
    QIODevice& m_err;
    bool m_terminal;
    bool m_quiet;
    QProcessEnvironment m_environment;
    QTemporaryDir m_results;  // the runs' results
    std::vector<Drive>* m_drives = nullptr;
    bool m_withErrors = false;
    QStringList m_errorsArguments;
    QEventLoop* m_loop = nullptr;
    int m_running = 0;
    bool m_stopping = false;
    bool m_dirty = true;
    bool m_drawn = false;
};

// The device a --port item opens, for the report; empty when it names none.
QString deviceOf(const QString& port, CliPlatform& platform) {
    const link::PortNumberText read = link::readPortNumber(port);
    if (read.number) return platform.deviceForNumber(read.value);
    return port;
}

}  // namespace

QString FleetHelpText() {
    // "  --report FILE         a record ...": the description starts in column 25, and so does
    // each of its further lines.
    const auto row = [](const QString& left, const QString& description) {
        QString lines = description;
        lines.replace(QLatin1Char('\n'), QStringLiteral("\n") + QString(24, QLatin1Char(' ')));
        return QStringLiteral("  %1%2\n").arg(left.leftJustified(22), lines);
    };
    QString text = link::translated("cli", "\nSeveral drives at once (%1):\n")
                       .arg(ManyDrivesCommands().join(QStringLiteral(", ")));
    text += row(QStringLiteral("--port LIST"),
                link::translated("cli", "ports separated by commas, each as --port takes it, N-M for\n"
                               "the numbers N to M, \"all\" for every port \"ports\" lists;\n"
                               "one process per port, one progress line per port"));
    for (const OptionRow& option : optionTable()) {
        if (option.reach != OptionReach::ManyDrives) continue;
        QString left = QStringLiteral("--") + option.longName();
        if (option.takesValue()) left += QLatin1Char(' ') + option.valueName;
        text += row(left, option.description());
    }
    text += row(QStringLiteral("read -o DIR"),
                link::translated("cli", "one file per drive in DIR, named after its port"));
    text += link::translated("cli",
        "  The exit code is the highest of the drives' exit codes.\n"
        "  Example: veltrane-cli --port 1-8 --fast write drive.txt --report line.csv\n");
    return text;
}

// Tells whether the command line belongs to RunFleet. One with a parse error or a call for help is
// turned down. --report, --with-errors or --retry-failed is enough on its own, so a single drive
// can be run this way to get a report.
bool IsFleetRun(const QStringList& arguments) {
    const FleetArguments parsed = parseArguments(arguments);
    if (parsed.help || !parsed.error.isEmpty()) return false;
    if (!parsed.positional.isEmpty() && parsed.positional.front() == QLatin1String("help")) {
        return false;
    }
    return (parsed.portGiven && IsPortList(parsed.portList)) || !parsed.reportPath.isEmpty() ||
           parsed.withErrors || parsed.retryGiven;
}

namespace {

// A line run as checked before any drive's process starts.
struct FleetPlan {
    FleetArguments parsed;
    QString command;
    QStringList ports;
    bool quiet = false;
    bool json = false;
    // write: the file's set, as the report shows the values read back.
    std::vector<std::pair<QString, QString>> fileValues;
    // The arguments that run the same command again, for the report.
    QStringList again;
    // --with-errors: the short second run per drive.
    QStringList errorsArguments;
};

// "read, write, diff, errors and factory-reset".
QString commandsInWords(const QStringList& names) {
    if (names.size() < 2) return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + link::translated("cli", " and ") +
           names.back();
}

// A report holds a line per drive: far below this for any production line.
constexpr qint64 kMostReportBytes = qint64{64} << 20;

// --retry-failed: the ports, and the command when none is given, come from the report. An
// exit code when there is nothing to run.
std::optional<int> portsFromReport(FleetArguments& parsed, QStringList& ports, CliOutput& output) {
    if (parsed.portGiven) {
        return UsageError(output, link::translated("cli", "--retry-failed takes its ports from the "
                                                 "report; leave out --port"));
    }
    // The report's own arguments replace the parsed ones below: its name is kept here.
    const QString reportFile = parsed.retryFrom;
    // Only a regular file: a FIFO nobody writes to would hold the line up without a word.
    const parameters::FileContents file = parameters::ReadWholeFile(reportFile, kMostReportBytes);
    if (!file.ok()) {
        output.error(link::translated("cli", "cannot read %1: %2").arg(parsed.retryFrom, file.error));
        return kExitFileInvalid;
    }
    const ReadReport report = ReadFleetReport(
        file.bytes, parsed.retryFrom.endsWith(QLatin1String(".json"), Qt::CaseInsensitive));
    if (!report.error.isEmpty()) {
        output.error(QStringLiteral("%1: %2").arg(parsed.retryFrom, report.error));
        return kExitFileInvalid;
    }
    if (parsed.positional.isEmpty()) {
        FleetArguments again = parseArguments(report.arguments);
        if (!again.error.isEmpty() || again.positional.isEmpty()) {
            return UsageError(
                output,
                link::translated("cli", "%1 does not say which command ran; give it").arg(parsed.retryFrom));
        }
        again.reportPath = parsed.reportPath;
        again.withErrors = again.withErrors || parsed.withErrors;
        again.passThrough += parsed.passThrough;
        parsed = again;
    }
    if (report.failedPorts.isEmpty()) {
        output.note(link::translated("cli", "No drive failed in %1; nothing to do.").arg(reportFile));
        return kExitOk;
    }
    ports = report.failedPorts;
    return std::nullopt;
}

// Everything about the line is checked here, so that what is wrong stops it before any
// drive, said once.
std::variant<int, FleetPlan> planFleet(const QStringList& arguments, CliPlatform& platform,
                                       CliOutput& output) {
    FleetPlan plan;
    plan.parsed = parseArguments(arguments);
    FleetArguments& parsed = plan.parsed;
    if (!parsed.error.isEmpty()) return UsageError(output, parsed.error);
    plan.quiet = OptionIsSet(parsed.passThrough, Opt::Quiet);
    output.setQuiet(plan.quiet);

    if (parsed.retryGiven) {
        if (const auto code = portsFromReport(parsed, plan.ports, output)) return *code;
    } else {
        QStringList devices;
        for (const auto& port : platform.numberedPorts()) {
            devices << port.details.device.systemLocation;
        }
        const PortListExpansion expansion =
            ExpandPortList(parsed.portGiven ? parsed.portList : QStringLiteral("1"), devices);
        if (!expansion.error.isEmpty()) return UsageError(output, expansion.error);
        plan.ports = expansion.ports;
    }

    // A wait every drive's run would refuse stops the line before any drive (also one a
    // report's command holds).
    const bool replyWaitGiven = OptionIsSet(parsed.passThrough, Opt::ReplyWait);
    const QString replyWait = OptionValue(parsed.passThrough, Opt::ReplyWait);
    if (replyWaitGiven) {
        const QString refusal = readReplyWait(replyWait).error;
        if (!refusal.isEmpty()) return UsageError(output, refusal);
    }

    if (parsed.positional.isEmpty()) return UsageError(output, link::translated("cli", "no command given"));
    plan.command = parsed.positional.front();
    const QString& command = plan.command;
    const QStringList onManyDrives = ManyDrivesCommands();
    if (!onManyDrives.contains(command)) {
        return UsageError(output, link::translated("cli", "%1 runs on one port at a time; on several ports "
                                                 "go %2")
                                      .arg(command, commandsInWords(onManyDrives)));
    }
    if (command == QLatin1String("factory-reset")) {
        const QString refusal =
            FactoryResetRefusal(OptionIsSet(parsed.passThrough, Opt::Yes), true);
        if (!refusal.isEmpty()) return UsageError(output, refusal);
    }
    if (!parsed.reportPath.isEmpty() &&
        !parsed.reportPath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !parsed.reportPath.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        return UsageError(output, link::translated("cli", "--report takes a FILE.csv or a FILE.json"));
    }

    if (command == QLatin1String("diff") && parsed.positional.size() == 3) {
        return UsageError(output, link::translated("cli", "diff with two files compares them without a "
                                                 "drive; give no list of ports"));
    }
    // A file to write is checked once here, so a bad one stops the line before any drive.
    if ((command == QLatin1String("write") || command == QLatin1String("diff")) &&
        parsed.positional.size() == 2) {
        const QString path = parsed.positional.at(1);
        if (path == QLatin1String("-")) {
            return UsageError(output, link::translated("cli", "several drives need the file by name, not "
                                                     "on standard input"));
        }
        // The same reading as each drive's run makes, with the same options.
        parameters::SetFileOptions options;
        options.byPosition = OptionIsSet(parsed.passThrough, Opt::ByPosition);
        options.round = OptionIsSet(parsed.passThrough, Opt::Round);
        const CheckedSetFile file = CheckSetFile(path, options, platform, output);
        if (!file.ok()) return file.exitCode;
        plan.fileValues = namedValues(file.values);
    }
    // read -o DIR: one file per drive in DIR, named after its port.
    plan.json = OptionIsSet(parsed.passThrough, Opt::Json);
    if (parsed.outputGiven) {
        if (command != QLatin1String("read")) {
            return UsageError(output, link::translated("cli", "--output does not go with %1").arg(command));
        }
        if (parsed.outputPath == QLatin1String("-")) {
            return UsageError(output, link::translated("cli", "with several drives -o takes a folder"));
        }
        if (!QDir().mkpath(parsed.outputPath)) {
            output.error(link::translated("cli", "cannot make the folder %1").arg(parsed.outputPath));
            return kExitFileInvalid;
        }
    }

    plan.again = parsed.passThrough;
    if (parsed.outputGiven) plan.again << OptionFlag(Opt::Output) << parsed.outputPath;
    if (parsed.traceGiven) plan.again << OptionFlag(Opt::Trace) << parsed.tracePath;
    if (parsed.withErrors) plan.again << OptionFlag(Opt::WithErrors);
    if (parsed.stats) plan.again << OptionFlag(Opt::Stats);

    plan.errorsArguments = QStringList{OptionFlag(Opt::Quiet), QStringLiteral("errors")};
    if (OptionIsSet(parsed.passThrough, Opt::Fast)) plan.errorsArguments.prepend(OptionFlag(Opt::Fast));
    // The error records come over the same slow line as the command's replies.
    if (replyWaitGiven) {
        plan.errorsArguments = QStringList{OptionFlag(Opt::ReplyWait), replyWait} + plan.errorsArguments;
    }
    return plan;
}

// One drive per port, each with the arguments of its own run.
std::vector<Drive> drivesOf(const FleetPlan& plan, CliPlatform& platform) {
    const FleetArguments& parsed = plan.parsed;
    std::vector<Drive> drives(static_cast<std::size_t>(plan.ports.size()));
    std::set<QString> labels;
    for (qsizetype i = 0; i < plan.ports.size(); ++i) {
        const QString& port = plan.ports.at(i);
        Drive& drive = drives[static_cast<std::size_t>(i)];
        drive.record.port = port;
        drive.record.device = deviceOf(port, platform);
        drive.record.command = JoinArguments(parsed.positional);
        drive.label = PortLabel(port);
        for (int n = 2; labels.count(drive.label) != 0; ++n) {
            drive.label = PortLabel(port) + QLatin1Char('-') + QString::number(n);
        }
        labels.insert(drive.label);
        drive.arguments = QStringList{OptionFlag(Opt::Port), port} + parsed.passThrough;
        if (parsed.outputGiven) {
            drive.outputFile =
                QDir(parsed.outputPath).filePath(DriveSetFileName(drive.label, plan.json));
            drive.arguments << OptionFlag(Opt::Output) << drive.outputFile;
        }
        if (parsed.traceGiven) {
            drive.arguments << OptionFlag(Opt::Trace)
                            << (parsed.tracePath == QLatin1String("-")
                                    ? parsed.tracePath
                                    : perPortPath(parsed.tracePath, drive.label));
        }
    }
    return drives;
}

// The drives' results: the values into their records, what each printed under its port, a
// summary, the report file. Returns the line's exit code, the worst of the drives'.
int reportFleet(const FleetPlan& plan, std::vector<Drive>& drives, CliOutput& output) {
    const QString& command = plan.command;
    int worst = kExitOk;
    // By the result's name, as the report names it: the exit code and how many drives.
    std::map<QString, std::pair<int, int>> tally;
    for (Drive& drive : drives) {
        DriveRecord& record = drive.record;
        worst = std::max(worst, record.exitCode);
        auto& counted = tally[ResultName(record.exitCode)];
        counted.first = record.exitCode;
        ++counted.second;
        if (record.exitCode != kExitOk) continue;
        if (command == QLatin1String("read")) {
            QByteArray bytes = record.output.toUtf8();
            if (!drive.outputFile.isEmpty()) {
                QFile saved(drive.outputFile);
                if (saved.open(QIODevice::ReadOnly)) bytes = saved.readAll();
            }
            record.values = valuesFromRead(bytes);
        } else if (command == QLatin1String("write")) {
            // Every value was read back equal before the commit.
            record.values = plan.fileValues;
        }
    }
    // What each drive printed (a read's set, diff's differences, the records), under its port.
    for (const Drive& drive : drives) {
        if (drive.record.output.isEmpty() || output.outFailed()) continue;
        output.print(QStringLiteral("== %1 %2\n").arg(drive.label, drive.record.device));
        output.print(drive.record.output);
        if (!drive.record.output.endsWith(QLatin1Char('\n'))) output.print(QStringLiteral("\n"));
    }
    QStringList summary;
    for (const auto& [result, counted] : tally)
        summary << link::translated("cli", "%1 %2", "a count of drives and their result")
                       .arg(counted.second)
                       .arg(ResultCaption(counted.first));
    const QString tallied = summary.join(link::translated("cli", ", "));
    output.note(drives.size() == 1
                    ? link::translated("cli", "%1 on 1 drive: %2").arg(command, tallied)
                    : link::translated("cli", "%1 on %2 drives: %3")
                          .arg(command)
                          .arg(drives.size())
                          .arg(tallied));

    if (output.outFailed()) {
        output.error(link::translated("cli", "cannot write to standard output: %1").arg(output.outError()));
        worst = std::max(worst, int{kExitOutput});
    }
    // --stats: each drive's figures under its port, as one drive's run says its own.
    if (plan.parsed.stats) {
        for (const Drive& drive : drives) {
            if (drive.record.link.isEmpty()) continue;
            const QString port =
                QStringLiteral("%1 %2").arg(drive.label, drive.record.device).trimmed();
            output.figures(link::translated("cli", "link on %1: %2").arg(port, drive.record.link));
        }
    }
    const QString& reportPath = plan.parsed.reportPath;
    if (!reportPath.isEmpty()) {
        std::vector<DriveRecord> records;
        for (const Drive& drive : drives) records.push_back(drive.record);
        const bool asJson = reportPath.endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
        const QByteArray bytes =
            asJson ? ReportJson(records, plan.again, worst) : ReportCsv(records);
        if (!SaveFile(output, reportPath, bytes)) return std::max(worst, int{kExitOutput});
        output.note(link::translated("cli", "Report in %1").arg(reportPath));
    }
    return worst;
}

}  // namespace

int RunFleet(const QStringList& arguments, const QString& program, CliPlatform& platform,
             QIODevice& out, QIODevice& err, bool errIsTerminal) {
    CliOutput output(out, err, errIsTerminal, false);
    std::variant<int, FleetPlan> planned = planFleet(arguments, platform, output);
    if (const int* code = std::get_if<int>(&planned)) return *code;
    const FleetPlan& plan = std::get<FleetPlan>(planned);
    std::vector<Drive> drives = drivesOf(plan, platform);
    FleetRunner runner(program, platform, output, err, errIsTerminal, plan.quiet);
    runner.run(drives, plan.parsed.withErrors, plan.errorsArguments);
    return reportFleet(plan, drives, output);
}

}  // namespace veltrane::cli
