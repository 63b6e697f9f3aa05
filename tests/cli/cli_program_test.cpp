// The real veltrane-cli against the real veltrane-sim on a pseudo-terminal, in real time.
// Few and bounded: every wait has a time-out and none is a sleep.

#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "link/bytes.h"
#include "parameters/register_map.h"
#include "program_rig.h"
#include "support/frames.h"

namespace veltrane::testing {
namespace {

TEST(CliProgram, ReadThenWriteOfThatFileRoundTripsInRegisterOrder) {
    QTemporaryDir dir;
    const QString file = dir.filePath("drive.txt");
    {
        SimDrive drive;
        ASSERT_FALSE(drive.device().isEmpty());
        const CliRun read = runCli({"--port", drive.device(), "read", "-o", file});
        ASSERT_EQ(read.exitCode, cli::kExitOk) << read.err.toStdString();
        QStringList expected;
        for (int i = 0; i < 16; ++i) {
            expected << requestHex(3, parameters::StoredRegister(i), 1);
        }
        EXPECT_EQ(drive.requests(), expected);
    }
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("Proportional Gain = 1000 \r\n"));

    SimDrive drive;
    const CliRun write = runCli({"--port", drive.device(), "--quiet", "write", file});
    EXPECT_EQ(write.exitCode, cli::kExitOk) << write.err.toStdString();
    EXPECT_TRUE(write.err.isEmpty()) << write.err.toStdString();
    // The read that shows the line comes before the first write.
    QStringList expected{requestHex(3, 0, 1)};
    for (int i = 0; i < 16; ++i) {
        const auto reg = parameters::StoredRegister(i);
        const auto word = static_cast<std::uint16_t>(
            parameters::StoredValueToRegister(i, parameters::kStoredParameters[i].factory));
        expected << requestHex(6, reg, word) << requestHex(3, reg, 1);
    }
    expected << requestHex(6, 12, 1);
    EXPECT_EQ(drive.requests(), expected);
}

// The set's runs of consecutive registers, one read each, as --fast reads them.
QStringList readRunsHex() {
    return {requestHex(3, 0, 2),   requestHex(3, 31, 2),  requestHex(3, 64, 2),
            requestHex(3, 68, 2),  requestHex(3, 72, 2),  requestHex(3, 78, 3),
            requestHex(3, 153, 1), requestHex(3, 255, 1), requestHex(3, 33, 1)};
}

struct EchoCase {
    const char* name;
    QStringList simOptions;
    QStringList arguments;  // after --port DEVICE; FILE stands for the factory set's file
    int exitCode;
    QString errContains;  // empty: nothing on standard error
    std::optional<QStringList> requests;
    int requestCount;  // when requests is not given; -1: not checked
};

void PrintTo(const EchoCase& row, std::ostream* os) {
    *os << row.name;
}

QStringList factoryWriteHex(bool commit) {
    QStringList out{requestHex(3, 0, 1)};
    for (int i = 0; i < 16; ++i) {
        out << requestHex(6, parameters::StoredRegister(i),
                          static_cast<std::uint16_t>(parameters::StoredValueToRegister(
                              i, parameters::kStoredParameters[i].factory)));
    }
    out << readRunsHex();
    if (commit) out << requestHex(6, 12, 1);
    return out;
}

const QString kEchoOnly = QStringLiteral(
    "only our own request came back; the line repeats our requests: a two-wire RS-485 "
    "adapter");

const EchoCase kEchoCases[] = {
    {"Read", {"--echo"}, {"read"}, cli::kExitOk, {}, {}, 16},
    {"ReadFast", {"--echo"}, {"--fast", "read"}, cli::kExitOk, {}, readRunsHex(), 0},
    {"WriteFast",
     {"--echo"},
     {"--fast", "write", "FILE"},
     cli::kExitOk,
     {},
     factoryWriteHex(true),
     0},
    {"DiffFast", {"--echo"}, {"--fast", "diff", "FILE"}, cli::kExitOk, {}, readRunsHex(), 0},
    {"ErrorsClear",
     {"--echo"},
     {"--fast", "errors", "--clear"},
     cli::kExitOk,
     {},
     QStringList{requestHex(3, 0, 1), requestHex(6, 16, 1), requestHex(3, 16, 10)},
     0},
    {"FactoryReset", {"--echo"}, {"--fast", "factory-reset", "--yes"}, cli::kExitOk, {}, {}, 18},
    {"Step",
     {"--echo"},
     {"--fast", "step", "--kp", "1200", "--ki", "300", "--amps", "2"},
     cli::kExitOk,
     // The gains stay on the drive: a warning, also with --quiet.
     "veltrane-cli: warning: 2 parameters are not in the drive's EEPROM (lost at power-off); "
     "\"veltrane-cli --port ",
     {},
     -1},
    // A silent drive behind an echoing line: its own requests are no answer.
    {"SilentRead",
     {"--echo", "--fault", "silent"},
     {"--fast", "read"},
     cli::kExitSilent,
     kEchoOnly,
     {},
     12},
    {"SilentClear",
     {"--echo", "--fault", "silent"},
     {"--fast", "errors", "--clear"},
     cli::kExitSilent,
     kEchoOnly,
     {},
     5},
    // Silent from the EEPROM commit on: the read, 16 writes and 9 read-backs are answered.
    {"SilentAtCommit",
     {"--echo", "--fault", "silent", "--after-requests", "26"},
     {"--fast", "write", "FILE"},
     cli::kExitSilent,
     "committing to EEPROM (register 12): the drive did not answer",
     {},
     26 + 4},
    // A flipped bit in the third request's echo: that read is sent again.
    {"FlippedEcho", {"--echo-flip", "3"}, {"--fast", "read"}, cli::kExitOk, {}, {}, 10},
    // A plain line: the drive's copy of a write is its answer.
    {"PlainWrite", {}, {"--fast", "write", "FILE"}, cli::kExitOk, {}, factoryWriteHex(true), 0},
};

class EchoingLine : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoingLine, CommandsWorkAndSilenceIsReportedAsSilence) {
    const EchoCase& row = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath("factory.txt");
    ASSERT_EQ(runCli({"--demo", "read", "-o", file}).exitCode, cli::kExitOk);
    SimDrive drive(row.simOptions + QStringList{"--steady"});
    ASSERT_FALSE(drive.device().isEmpty());
    QStringList arguments{"--port", drive.device()};
    for (const QString& argument : row.arguments) {
        arguments << (argument == QLatin1String("FILE") ? file : argument);
    }
    const CliRun run = runCli(arguments + QStringList{"--quiet"});
    EXPECT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
    if (row.errContains.isEmpty()) {
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
        EXPECT_TRUE(run.err.contains(row.errContains)) << run.err.toStdString();
    }
    const QStringList requests = drive.requests();
    if (row.requests) {
        EXPECT_EQ(requests, *row.requests);
    } else if (row.requestCount >= 0) {
        EXPECT_EQ(requests.size(), row.requestCount) << requests.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, EchoingLine, ::testing::ValuesIn(kEchoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A silent drive gets only the read that goes before the first write: the command says that
// read failed and that nothing was written, and the drive saw no write.
// The TLS backend (OpenSSL here, Schannel on Windows: a plug-in Qt loads as the first TLS
// socket is made, seconds of a process's start under Wine) is loaded for a server behind TLS
// only: a serial read, a raw TCP port and the port list do without it. The dynamic loader
// lists what each run loaded.
TEST(CliProgram, OnlyAPortBehindTlsLoadsTheTlsBackend) {
    SimDrive drive;
    ASSERT_FALSE(drive.device().isEmpty());
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const QString closed = QString::number(unused.serverPort());
    unused.close();
    struct Case {
        const char* name;
        QStringList arguments;
        int exitCode;
        bool loadsTls;
    } const cases[] = {
        {.name = "serial read", .arguments = {"--port", drive.device(), "--fast", "read"},
         .exitCode = cli::kExitOk, .loadsTls = false},
        {.name = "ports", .arguments = {"ports"}, .exitCode = cli::kExitOk, .loadsTls = false},
        {.name = "raw TCP", .arguments = {"--port", "tcp://127.0.0.1:" + closed, "read"},
         .exitCode = cli::kExitPort, .loadsTls = false},
        {.name = "behind TLS", .arguments = {"--port", "tcp+tls://127.0.0.1:" + closed, "read"},
         .exitCode = cli::kExitPort, .loadsTls = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QProcess cli;
        QProcessEnvironment env = cleanEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), dir.filePath(QStringLiteral("ld")));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), c.arguments);
        ASSERT_TRUE(cli.waitForStarted(kStartMs));
        ASSERT_TRUE(finishes(cli));
        EXPECT_EQ(cli.exitCode(), c.exitCode) << cli.readAllStandardError().toStdString();
        QByteArray loaded;
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile log(dir.filePath(name));
            if (log.open(QIODevice::ReadOnly)) loaded += log.readAll();
        }
        ASSERT_TRUE(loaded.contains("libQt6Core")) << "the loader listed nothing";
        EXPECT_EQ(loaded.contains("opensslbackend"), c.loadsTls);
    }
}

TEST(CliProgram, AWriteToASilentDriveSaysItsFirstReadFailedAndNothingWasWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("factory.txt");
    ASSERT_EQ(runCli({"--demo", "read", "-o", file}).exitCode, cli::kExitOk);
    for (const QStringList& command :
         {QStringList{"--fast", "write", file}, QStringList{"--fast", "factory-reset", "--yes"}}) {
        SCOPED_TRACE(command.join(' ').toStdString());
        SimDrive drive({"--fault", "silent"});
        ASSERT_FALSE(drive.device().isEmpty());
        const CliRun run = runCli(QStringList{"--port", drive.device()} + command);
        EXPECT_EQ(run.exitCode, cli::kExitSilent);
        EXPECT_EQ(run.err,
                  "veltrane-cli: reading register 0 (Proportional Gain) before the "
                  "first write: the drive did not answer on " +
                      drive.device() + "; nothing was written\n");
        // The read takes the write's four attempts.
        EXPECT_EQ(drive.requests(), QStringList(4, requestHex(3, 0, 1)));
    }
}

TEST(CliProgram, ADriveThatFallsSilentMidwaySaysWhichRegister) {
    SimDrive drive({"--fault", "silent-from-register", "--from-register", "72"});
    QTemporaryDir dir;
    const QString file = dir.filePath("drive.txt");
    {
        // The file is the factory set: only registers below 72 answer, so write it by hand.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (const auto& parameter : parameters::kStoredParameters) {
            out.write(
                QByteArray(parameter.name.data(), static_cast<qsizetype>(parameter.name.size())) +
                "= " + QByteArray::number(static_cast<double>(parameter.factory)) + " \r\n");
        }
    }
    const CliRun run = runCli({"--port", drive.device(), "write", file});
    EXPECT_EQ(run.exitCode, cli::kExitSilent);
    EXPECT_EQ(run.err,
              "veltrane-cli: writing register 72 (Amplitude3): the drive did not answer on " +
                  drive.device() + "\n");
    EXPECT_FALSE(drive.requests().contains(requestHex(6, 12, 1))) << "no commit";
}

TEST(CliProgram, UsageAndPortErrorsHaveTheirCodes) {
    const CliRun usage = runCli({"read", "--bogus"});
    EXPECT_EQ(usage.exitCode, cli::kExitUsage);
    EXPECT_TRUE(usage.err.startsWith("veltrane-cli: Unknown option 'bogus'"))
        << usage.err.toStdString();

    const CliRun port = runCli({"--port", "/dev/veltrane-no-such-port", "read"});
    EXPECT_EQ(port.exitCode, cli::kExitPort);
    EXPECT_TRUE(port.err.startsWith("veltrane-cli: cannot open /dev/veltrane-no-such-port"))
        << port.err.toStdString();
    EXPECT_EQ(port.err.count('\n'), 1);
}

TEST(CliProgram, TheDemoDriveAnswersWithoutHardware) {
    const CliRun run = runCli({"--demo", "errors"});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Record 0: ")) << run.out.toStdString();
    EXPECT_EQ(run.out.count('\n'), 10);
}

// --- stop signals and closed pipes ------------------------------------------------------

const QString kStartTest = QStringLiteral("01 06 00 02 00 01");
// step's first write (register 0 = 1200): the test, about a second, is still to come.
const QString kStepGain = QStringLiteral("01 06 00 00 04 B0");
const QString kFirstReading = QStringLiteral("01 03 00 22 00 01");

struct StopCase {
    const char* name;
    int signal;
    QStringList arguments;  // after --port DEVICE
    QString waitFor;        // the request after which the signal comes
    int exitCode;
};
void PrintTo(const StopCase& row, std::ostream* out) {
    *out << row.name;
}

class StopSignals : public ::testing::TestWithParam<StopCase> {};

// SIGTERM (timeout, systemd, a CI job cancelled), SIGHUP (a closed SSH session) and SIGINT
// (Ctrl+C) end step, tune and watch alike: the running test finishes, then test mode ends
// and the drive's own gains go back; a watch ends at the end of its line.
TEST_P(StopSignals, LeaveTheDriveAsItWas) {
    SimDrive drive;
    ASSERT_FALSE(drive.device().isEmpty());
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              QStringList{"--port", drive.device()} + GetParam().arguments);
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(drive.waitForRequest(GetParam().waitFor)) << "the command never got there";
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), GetParam().signal), 0);
    ASSERT_TRUE(finishes(cli));

    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << "the signal did not end it at once";
    EXPECT_EQ(cli.exitCode(), GetParam().exitCode) << cli.readAllStandardError().toStdString();
    const QStringList requests = drive.requests();
    ASSERT_GE(requests.size(), 3);
    if (GetParam().waitFor != kFirstReading) {
        EXPECT_TRUE(requests.contains(requestHex(6, 2, 1))) << "the running test finishes";
        EXPECT_EQ(requests[requests.size() - 3], requestHex(6, 2, 0)) << "test mode ends";
        EXPECT_EQ(requests[requests.size() - 2], requestHex(6, 0, 1000)) << "old gains back";
        EXPECT_EQ(requests.back(), requestHex(6, 1, 200));
        EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError())
                        .contains("the old gains (P 1000, I 200) are back on the drive"));
    } else {
        // A watch: the last line is whole, the last request the line's last reading.
        EXPECT_EQ(requests.back(), requestHex(3, 41, 1));
        const QByteArray out = cli.readAllStandardOutput();
        EXPECT_TRUE(out.endsWith('\n'));
        for (const QByteArray& line : out.trimmed().split('\n')) EXPECT_EQ(line.count(','), 8);
    }
}

const QStringList kStep{"step", "--kp", "1200", "--ki", "300", "--amps", "2"};
// The drive's own timing: a tune of several seconds, so that the signal, sent once the first
// test has started, comes in the middle of it also on a busy machine (with --fast the whole
// tune can be over before the test runner gets to send it).
const QStringList kTune{"tune", "--amps", "1"};
const QStringList kWatch{"watch", "--interval", "100"};

INSTANTIATE_TEST_SUITE_P(
    Table, StopSignals,
    ::testing::Values(StopCase{"StepSigterm", SIGTERM, kStep, kStepGain, cli::kExitMismatch},
                      StopCase{"StepSighup", SIGHUP, kStep, kStepGain, cli::kExitMismatch},
                      StopCase{"StepSigint", SIGINT, kStep, kStepGain, cli::kExitMismatch},
                      StopCase{"TuneSigterm", SIGTERM, kTune, kStartTest, cli::kExitMismatch},
                      StopCase{"TuneSighup", SIGHUP, kTune, kStartTest, cli::kExitMismatch},
                      StopCase{"TuneSigint", SIGINT, kTune, kStartTest, cli::kExitMismatch},
                      StopCase{"WatchSigterm", SIGTERM, kWatch, kFirstReading, cli::kExitOk},
                      StopCase{"WatchSighup", SIGHUP, kWatch, kFirstReading, cli::kExitOk},
                      StopCase{"WatchSigint", SIGINT, kWatch, kFirstReading, cli::kExitOk}),
    [](const auto& info) { return std::string(info.param.name); });

// A drive that falls silent in the capture keeps the first stop waiting through every attempt
// at the capture, at ending test mode and at the gains (about 26 s); a second Ctrl+C ends the
// step at once and says what may be left on the drive.
TEST(CliProgram, ASecondStopEndsAStepAtOnceWhenTheDriveFellSilentInTheCapture) {
    // Two reads of the gains, the gains, the amplitude and the start: the capture read is
    // the first request the drive does not answer.
    SimDrive drive({"--fault", "silent", "--after-requests", "6"});
    ASSERT_FALSE(drive.device().isEmpty());
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), QStringList{"--port", drive.device()} + kStep);
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    const QString capture = requestHex(3, 5, 200);
    ASSERT_TRUE(drive.waitForRequest(capture)) << "the step never got to the capture";
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    // The first stop has been taken (it does not end the step) once the capture is asked
    // for again.
    ASSERT_TRUE(drive.waitForRequest(capture, kRunMs, drive.timesReceived(capture) + 1));
    EXPECT_EQ(cli.state(), QProcess::Running) << "the first stop waits for the running test";

    QElapsedTimer sinceSecond;
    sinceSecond.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
    ASSERT_TRUE(finishes(cli));
    // Far less than the attempts left (seconds); the bound only allows for a busy machine.
    EXPECT_LT(sinceSecond.elapsed(), 3000);
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), cli::kExitMismatch);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_TRUE(err.endsWith("veltrane-cli: stopped at once: the drive may still be in test mode "
                             "(register 2 = 1), with the gains P 1200, I 300 on it; its own "
                             "were P 1000, I 200\n"))
        << err.toStdString();
    const QStringList requests = drive.requests();
    EXPECT_FALSE(requests.contains(requestHex(6, 2, 0))) << "nothing more was sent";
}

struct PipeCase {
    const char* name;
    QStringList arguments;
    QString reader;  // the program at the other end of the pipe, which stops reading
    QStringList readerArguments;
    bool testMode;  // the command puts the drive in test mode
};
void PrintTo(const PipeCase& row, std::ostream* out) {
    *out << row.name;
}

class ClosedPipes : public ::testing::TestWithParam<PipeCase> {};

// "veltrane-cli ... | head -n 1": the reader goes away, the next line fails to go out, and
// the command stops as a signal would stop it, with the output error's own code.
TEST_P(ClosedPipes, StopTheCommandLikeASignal) {
    SimDrive drive;
    ASSERT_FALSE(drive.device().isEmpty());
    QProcess reader;
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.setStandardOutputProcess(&reader);
    reader.start(GetParam().reader, GetParam().readerArguments);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              QStringList{"--port", drive.device()} + GetParam().arguments);
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(finishes(cli));
    ASSERT_TRUE(finishes(reader));

    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << "SIGPIPE did not end it at once";
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(cli.exitCode(), cli::kExitOutput) << err.toStdString();
    EXPECT_TRUE(err.endsWith("veltrane-cli: cannot write to standard output: Broken pipe\n"))
        << err.toStdString();
    const QStringList requests = drive.requests();
    if (GetParam().testMode) {
        ASSERT_GE(requests.size(), 3);
        EXPECT_EQ(requests[requests.size() - 3], requestHex(6, 2, 0));
        EXPECT_EQ(requests[requests.size() - 2], requestHex(6, 0, 1000));
        EXPECT_EQ(requests.back(), requestHex(6, 1, 200));
    } else if (!requests.isEmpty()) {
        EXPECT_EQ(requests.back(), requestHex(3, 41, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClosedPipes,
                         ::testing::Values(PipeCase{"Step", kStep, "true", {}, true},
                                           PipeCase{"Tune", kTune, "head", {"-n", "1"}, true},
                                           PipeCase{"Watch", kWatch, "head", {"-n", "2"}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- output that scripts can trust ------------------------------------------------------

TEST(CliProgram, AWatchIntoAFileHasEveryLineAtOnceAndKeepsThemWhenKilled) {
    SimDrive drive;
    QTemporaryDir dir;
    const QString log = dir.filePath("offsets.csv");
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.setStandardOutputFile(log);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              {"--port", drive.device(), "--fast", "watch", "--interval", "100"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(drive.waitForRequest(kFirstReading));
    QElapsedTimer timer;
    timer.start();
    QByteArray text;
    while (text.count('\n') < 2 && timer.elapsed() < kRunMs) {
        cli.waitForFinished(100);  // bounded: the watch runs until killed
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) text = file.readAll();
    }
    EXPECT_GE(text.count('\n'), 2) << "lines reach the file while the watch runs";
    ::kill(static_cast<pid_t>(cli.processId()), SIGKILL);
    cli.waitForFinished(kStartMs);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    EXPECT_TRUE(kept.startsWith("time_ms,")) << kept.toStdString();
    EXPECT_GE(kept.count('\n'), 2);
}

// --- the recorder's watch ------------------------------------------------------------------

// The summary on standard error: a line per register with its figures.
void expectSummary(const QString& err, const QStringList& columns) {
    for (const QString& column : columns) {
        static const QRegularExpression figures(
            QStringLiteral(": [1-9][0-9]* samples, min [0-9]+, max [0-9]+, mean [0-9.]+$"));
        const QString line = err.section(column, 1, 1).section('\n', 0, 0);
        EXPECT_TRUE(figures.match(line).hasMatch()) << column.toStdString() << err.toStdString();
    }
}

// Each line whole, its time after the one before.
void expectWholeLines(const QByteArray& csv, int columns) {
    double last = -1.0;
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_TRUE(lines.back().isEmpty()) << "the CSV ends with a whole line";
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i].count(','), columns) << lines[i].toStdString();
        const double time = lines[i].left(lines[i].indexOf(',')).toDouble();
        EXPECT_GT(time, last);
        last = time;
    }
}

TEST(CliProgram, ARecordingForADurationWritesItsCsvAndEndsOnItsOwn) {
    SimDrive drive;
    QTemporaryDir dir;
    const QString csv = dir.filePath("run.csv");
    const CliRun run = runCli({"--port", drive.device(), "--fast", "watch", "--registers",
                               "16-25,34-41", "--duration", "1.5", "--csv", csv});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("time_s,reg16_record0,reg17_record1,"));
    EXPECT_EQ(text.left(text.indexOf('\n')).count(','), 18);
    expectWholeLines(text, 18);
    const QList<QByteArray> lines = text.trimmed().split('\n');
    EXPECT_GT(lines.size(), 20) << "many samples a second with the fast link";
    EXPECT_LT(lines.back().left(lines.back().indexOf(',')).toDouble(), 1.5);
    expectSummary(run.err, {"reg16_record0", "reg25_record9", "reg34_analog", "reg41_debug"});
    // Two requests a sample: records 16..25 and readings 34..41.
    const QStringList requests = drive.requests();
    EXPECT_EQ(requests.count(requestHex(3, 16, 10)) , requests.count(requestHex(3, 34, 8)));
    EXPECT_EQ(requests.count(requestHex(3, 16, 10)) + requests.count(requestHex(3, 34, 8)),
              requests.size());
}

TEST(CliProgram, ARecordingStoppedBySigtermEndsWithAWholeLineAndTheSummary) {
    SimDrive drive;
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              {"--port", drive.device(), "--fast", "watch", "--registers", "34-41"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(drive.waitForRequest(QStringLiteral("01 03 00 22 00 08"), kRunMs, 5));
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGTERM), 0);
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), cli::kExitOk);
    const QByteArray out = cli.readAllStandardOutput();
    EXPECT_TRUE(out.startsWith("time_s,reg34_analog,")) << out.toStdString();
    expectWholeLines(out, 8);
    EXPECT_GE(out.count('\n'), 1 + 5);
    expectSummary(QString::fromUtf8(cli.readAllStandardError()),
                  {"reg34_analog", "reg38_accel_pot", "reg41_debug"});
}

// 4294967.5 s is 2^32 ms and 204 more: the recording goes on past its first 0.2 s, and its
// lines come, until it is stopped.
TEST(CliProgram, ARecordingPastThirtyTwoBitsOfMillisecondsRunsUntilStopped) {
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              {"--demo", "--fast", "watch", "--registers", "34", "--duration", "4294967.5"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    QByteArray out;
    const auto lastTime = [&out] {
        const QList<QByteArray> lines = out.trimmed().split('\n');
        return lines.size() < 2 ? 0.0 : lines.back().left(lines.back().indexOf(',')).toDouble();
    };
    // The lines are handed over at least once a second.
    while (lastTime() < 1.5 && cli.waitForReadyRead(kRunMs)) out += cli.readAllStandardOutput();
    ASSERT_GE(lastTime(), 1.5) << "ended early: " << cli.readAllStandardError().toStdString();
    ASSERT_EQ(cli.state(), QProcess::Running);
    ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGTERM), 0);
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), cli::kExitOk);
    out += cli.readAllStandardOutput();
    expectWholeLines(out, 1);
    expectSummary(QString::fromUtf8(cli.readAllStandardError()), {"reg34_analog"});
}

// The simulated drive's scripted readings: a square analog input and an over voltage 1 s
// after it starts, marked once, at the sample that read it.
TEST(CliProgram, ARecordingMarksTheTripOfTheSimulatedDrive) {
    SimDrive drive({"--steady", "--analog", "square", "--analog-period", "2", "--trip-at", "1"});
    const CliRun run = runCli({"--port", drive.device(), "--fast", "watch", "--registers", "16,34",
                               "--duration", "2"});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    EXPECT_EQ(run.err.count(": record 0: Over Voltage"), 1) << run.err.toStdString();
    QSet<QByteArray> analog;
    QList<QByteArray> records;
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> cells = line.split(',');
        ASSERT_EQ(cells.size(), 3) << line.toStdString();
        records << cells[1];
        analog << cells[2];
    }
    EXPECT_EQ(analog, (QSet<QByteArray>{"248", "3848"})) << "a square wave, no noise";
    ASSERT_FALSE(records.isEmpty());
    EXPECT_NE(records.front(), "2");
    EXPECT_EQ(records.back(), "2") << "the over voltage is the newest record";
}

TEST(CliProgram, ARecordingIntoAFullDiskStopsWithOneMessage) {
    SimDrive drive;
    const CliRun intoFile = runCli({"--port", drive.device(), "--fast", "watch", "--registers",
                                    "34", "--csv", "/dev/full"});
    EXPECT_EQ(intoFile.exitCode, cli::kExitOutput);
    EXPECT_TRUE(intoFile.err.startsWith(
        "veltrane-cli: cannot write /dev/full: No space left on device; it holds no samples\n"))
        << intoFile.err.toStdString();
    expectSummary(intoFile.err, {"reg34_analog"});

    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              {"--port", drive.device(), "--fast", "watch", "--duration", "60"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitCode(), cli::kExitOutput);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    EXPECT_EQ(err.count("cannot write"), 1) << err.toStdString();
    EXPECT_TRUE(err.endsWith(
        "veltrane-cli: cannot write to standard output: No space left on device\n"))
        << err.toStdString();
}

TEST(CliProgram, AFullDiskIsAnOutputError) {
    SimDrive drive;
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.setStandardOutputFile(QStringLiteral("/dev/full"));
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), {"--port", drive.device(), "--fast", "read"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitCode(), cli::kExitOutput);
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardError()),
              "veltrane-cli: cannot write to standard output: No space left on device\n");
}

TEST(CliProgram, ABusyPortSaysWhoHoldsIt) {
    SimDrive drive;
    PortHolder holder;
    ASSERT_TRUE(holder.hold(drive));

    const CliRun second = runCli({"--port", drive.device(), "read"});

    EXPECT_EQ(second.exitCode, cli::kExitPort);
    EXPECT_TRUE(
        second.err.startsWith("veltrane-cli: cannot open " + drive.device() + ": it is in use by "))
        << second.err.toStdString();
    EXPECT_TRUE(
        second.err.contains(QStringLiteral("process %1 (veltrane-cli)").arg(holder.processId())))
        << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("dialout")) << second.err.toStdString();
    EXPECT_TRUE(holder.end());
}

// A file held by five other processes (their standard input) is no port: the message names
// three of the holders and counts the others.
TEST(CliProgram, APortHeldByManySaysThreeOfThemAndHowManyMore) {
    QTemporaryDir dir;
    const QString held = dir.filePath("held");
    {
        QFile file(held);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<std::unique_ptr<QProcess>> holders;
    for (int i = 0; i < 5; ++i) {
        holders.push_back(std::make_unique<QProcess>());
        holders.back()->setStandardInputFile(held);
        // It holds the file from its start until it is killed.
        holders.back()->start(QStringLiteral("sleep"), {"600"});
        ASSERT_TRUE(holders.back()->waitForStarted(kStartMs));
    }
    const CliRun run = runCli({"--port", held, "read"});
    for (const auto& holder : holders) {
        holder->kill();
        holder->waitForFinished(kStartMs);
    }
    EXPECT_EQ(run.exitCode, cli::kExitPort);
    static const QRegularExpression message(QStringLiteral(
        "^veltrane-cli: cannot open (.*): it is in use by process [0-9]+ \\([^)]+\\), process "
        "[0-9]+ \\([^)]+\\), process [0-9]+ \\([^)]+\\) \u2026 and ([0-9]+) more\\.\n$"));
    const QRegularExpressionMatch match = message.match(run.err);
    ASSERT_TRUE(match.hasMatch()) << run.err.toStdString();
    EXPECT_EQ(match.captured(1), held);
    EXPECT_GE(match.captured(2).toInt(), 2) << "five holders, three named";
}

TEST(CliProgram, ADevicePathRelativeToTheWorkingDirectoryOpensThatPath) {
    // As a script that keeps its pseudo-terminals beside it: lines/drive1 in its folder.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lines")));
    SimDrive drive({"--link", dir.filePath(QStringLiteral("lines/drive1"))});
    ASSERT_FALSE(drive.device().isEmpty());
    QProcess cli;
    cli.setProcessEnvironment(cleanEnvironment());
    cli.setWorkingDirectory(dir.path());
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), {"--port", "lines/drive1", "--fast", "errors"});
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitCode(), cli::kExitOk) << cli.readAllStandardError().toStdString();
    EXPECT_EQ(cli.readAllStandardOutput().count('\n'), 10);
}

TEST(CliProgram, APngOptionWithOneDashDrawsAsWithTwo) {
    // The command's parser takes -png as --png; the start-up must make the GUI application
    // for it as well, or drawing the text aborts the program.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("step.png"));
    const CliRun run =
        runCli({"--demo", "step", "--kp", "1200", "--ki", "300", "--amps", "2", "-png", png});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(8).startsWith("\x89PNG"));
}

// The real executable: a VELTRANE_COMn that names nothing is listed as "no such device".
TEST(CliProgram, PortsListsAVeltraneComThatNamesNothingAsNoSuchDevice) {
    QProcess cli;
    QProcessEnvironment env = cleanEnvironment();
    env.insert(QStringLiteral("VELTRANE_COM3"), QStringLiteral("/dev/veltrane-no-such-device"));
    cli.setProcessEnvironment(env);
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), {QStringLiteral("ports")});
    ASSERT_TRUE(finishes(cli));
    EXPECT_EQ(cli.exitCode(), 0);
    const QString out = QString::fromUtf8(cli.readAll());
    bool listed = false;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("3 "))) {
            EXPECT_EQ(line.simplified(), "3 /dev/veltrane-no-such-device - - - no such device");
            listed = true;
        }
    }
    EXPECT_TRUE(listed) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("dialout"))) << out.toStdString();
}

}  // namespace
}  // namespace veltrane::testing
