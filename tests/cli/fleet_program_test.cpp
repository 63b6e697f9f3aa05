// The production line on the real programs: veltrane-cli with a list of ports against
// veltrane-sim serving several drives, each on its own pseudo-terminal, in real time with
// fast timing. Every wait has a time-out and none is a sleep.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"

namespace veltrane::testing {
namespace {

// Starts the simulator and the command line program as separate processes and checks what a run
// over several drives leaves behind: exit code, standard error, report file and the values held by
// the drives. SimLine owns the simulator and its device links, runCli runs one command to its end,
// and reportDrives opens the JSON report for checking. A test must first see that SimLine found
// all its devices, since its constructor cannot report a failure. A later diff or retry talks to
// the same simulator, so it sees the state and the faults the first run left.
constexpr int kStartMs = 10'000;
// A silent drive with fast timing gives up after its attempts in a few seconds; the whole
// line on a busy machine stays well below this.
constexpr int kRunMs = 90'000;

// veltrane-sim --links DIR --count N for the length of a test.
class SimLine {
public:
    // Reads one device name per line from the simulator's standard output until count names have
    // come. A failed start or a time-out just returns with fewer names, which is why each test
    // asserts the size of devices() before it goes on.
    SimLine(const QString& dir, int count, const QStringList& options = {}) : m_dir(dir) {
        m_process.start(QStringLiteral(VELTRANE_SIM_PROGRAM),
                        QStringList{"--links", dir, "--count", QString::number(count)} + options);
        if (!m_process.waitForStarted(kStartMs)) return;
        while (m_devices.size() < count) {
            // Output can arrive in pieces, so a line is taken only when its end is there;
            // otherwise half a device name could be stored.
            while (!m_process.canReadLine()) {
                if (!m_process.waitForReadyRead(kStartMs)) return;
            }
            m_devices << QString::fromUtf8(m_process.readLine()).trimmed();
        }
    }
    // Asks the simulator to end and kills it if it has not done so in time, so no process outlives
    // its test. The temporary directory is declared before the SimLine in each test and is
    // therefore removed after this has run.
    ~SimLine() {
        m_process.terminate();
        if (!m_process.waitForFinished(kStartMs)) {
            m_process.kill();
            m_process.waitForFinished(kStartMs);
        }
    }
    const QStringList& devices() const { return m_devices; }
    // Waits until a drive has received a request (needs --log); false on time-out.
    bool waitForARequest() {
        // waitForReadyRead reports data on the current read channel only, and that is standard
        // output until this call. The channel is not switched back, so device names can't be read
        // afterwards.
        m_process.setReadChannel(QProcess::StandardError);
        QByteArray log;
        // The search runs over everything gathered so far, because the text may be split between
        // two chunks. The time-out applies to each wait for data, not to the whole loop.
        while (!log.contains("tool -> drive")) {
            if (!m_process.waitForReadyRead(kStartMs)) return false;
            log += m_process.readAllStandardError();
        }
        return true;
    }
    // The link of drive k, 1..count.
    QString link(int k) const { return QDir(m_dir).filePath(QStringLiteral("qz318-%1").arg(k)); }

private:
    QString m_dir;
    QProcess m_process;
    // Filled by the constructor only; fewer entries than the requested count mean that the
    // simulator did not come up.
    QStringList m_devices;
};

struct CliRun {
    // Stays -1 when the program did not start, ran out of time or crashed, so it can't be mistaken
    // for a real exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

// veltrane-cli with VELTRANE_COM<n> pointing at the given devices and standard error a pipe.
CliRun runCli(const QStringList& arguments, const QStringList& comPorts = {}) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings of the machine that runs the tests must not reach the program. keys() returns a
    // list of its own, so removing entries inside the loop does not disturb the iteration.
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    for (qsizetype i = 0; i < comPorts.size(); ++i) {
        // The list counts from 0 and the variables from 1: the first device becomes VELTRANE_COM1,
        // which is what port 1 stands for on the command line.
        env.insert(QStringLiteral("VELTRANE_COM%1").arg(i + 1), comPorts.at(i));
    }
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    CliRun run;
    if (!cli.waitForStarted(kStartMs)) return run;
    // A run that hangs is killed and returned with exit code -1 and empty output, so the caller's
    // check of the exit code fails instead of the test blocking.
    if (!cli.waitForFinished(kRunMs)) {
        cli.kill();
        cli.waitForFinished(kStartMs);
        return run;
    }
    // After a crash QProcess has no valid exit code, so the exit status is looked at first.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

// A parameter file that is not the factory set, so a written drive differs from a fresh one.
QString writeSetFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("line.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    // Four values differ from the factory set: gain 1500 for 1000, integral gain 250 for 200,
    // current 2 for 1 and micro step 4 for 1. The file is opened without text mode, so the line
    // ends reach the disk exactly as spelled here.
    file.write(
        "Proportional Gain = 1500 \r\nIntegral Gain = 250 \r\nUser Set Current Value = 2 \r\n"
        "User Set Micro Step = 4 \r\nAmplitude1 = 0 \r\nPhase1 = 0 \r\nAmplitude2 = 0 \r\n"
        "Phase2 = 0 \r\nAmplitude3 = 128 \r\nPhase3 = 128 \r\nIdle Current = 50 \r\n"
        "Idle Current Delay = 2000 \r\nInput Pulse Filter Enable = 0 \r\n"
        "Moderato Control Coefficient = 1000 \r\nInput Pulse Mode = 0 \r\nMotor Stop Mode = 0 "
        "\r\n");
    return path;
}

// A missing file, broken JSON or an absent "drives" entry all give an empty array. Callers assert
// the size before they index into it.
QJsonArray reportDrives(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("drives").toArray();
}

TEST(FleetProgram, MixedDrivesGiveTheirOwnResultsAndTheWorstExitCode) {
    QTemporaryDir dir;
    SimLine line(dir.filePath("links"), 4,
                 {"--steady", "--faulty", "2:silent", "--faulty", "3:corrupt-crc"});
    ASSERT_EQ(line.devices().size(), 4);
    const QString file = writeSetFile(dir);
    const QStringList com{line.link(1), line.link(2), line.link(3), line.link(4)};
    const QString report = dir.filePath("first.json");

    const CliRun run = runCli(
        {"--port", "1-4", "--fast", "write", file, "--report", report, "--with-errors", "--stats"},
        com);
    // silent is 4, check failed 5: the worst is 5.
    EXPECT_EQ(run.exitCode, cli::kExitCheckFailed) << run.err.toStdString();

    const QJsonArray drives = reportDrives(report);
    ASSERT_EQ(drives.size(), 4) << run.err.toStdString();
    const struct {
        const char* port;
        int exitCode;
        const char* result;
        std::string message;  // how the message starts
        const char* link;     // how the link's figures start
    } expected[] = {
        {"1", cli::kExitOk, "done", "", "requests "},
        // Only the read before the first write went out to these two.
        {"2", cli::kExitSilent, "silent",
         "reading register 0 (Proportional Gain) before the first write: the drive did not "
         "answer on " +
             com.at(1).toStdString() + "; nothing was written",
         "requests 4, replies 0, retries 3, time-outs 4, "},
        {"3", cli::kExitCheckFailed, "check failed",
         "reading register 0 (Proportional Gain) before the first write: a reply with a bad "
         "CRC",
         "requests 4, replies 0, retries 3, time-outs 0, late 0, doubled 0, unplaced 0, "
         "fences 0, CRC 4, "},
        {"4", cli::kExitOk, "done", "", "requests "},
    };
    for (int i = 0; i < 4; ++i) {
        const QJsonObject drive = drives.at(i).toObject();
        SCOPED_TRACE(expected[i].port);
        EXPECT_EQ(drive.value("port").toString(), expected[i].port);
        EXPECT_EQ(drive.value("device").toString(), com.at(i));
        EXPECT_EQ(drive.value("command").toString(), "write " + file);
        EXPECT_EQ(drive.value("exit_code").toInt(-1), expected[i].exitCode);
        EXPECT_EQ(drive.value("result").toString(), expected[i].result);
        const std::string message = drive.value("message").toString().toStdString();
        EXPECT_EQ(message.substr(0, expected[i].message.size()), expected[i].message);
        EXPECT_EQ(message.empty(), expected[i].message.empty()) << message;
        EXPECT_LE(drive.value("start").toString(), drive.value("end").toString());
        // What each drive's link saw, on its own line of standard error as well (--stats).
        const QString link = drive.value("link").toString();
        EXPECT_TRUE(link.startsWith(expected[i].link)) << link.toStdString();
        EXPECT_TRUE(link.endsWith(" ms (min / median / max)")) << link.toStdString();
        if (expected[i].exitCode == cli::kExitOk) {
            EXPECT_TRUE(link.contains(", time-outs 0, ") && link.contains(", CRC 0, "))
                << link.toStdString();
        }
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("veltrane-cli: link on COM%1 %2: %3\n").arg(i + 1).arg(com.at(i), link)))
            << run.err.toStdString();
        const QJsonArray values = drive.value("values").toArray();
        const QJsonArray records = drive.value("error_records").toArray();
        if (expected[i].exitCode == cli::kExitOk) {
            ASSERT_EQ(values.size(), 16);
            EXPECT_EQ(values.at(0).toObject().value("name").toString(), "Proportional Gain");
            EXPECT_EQ(values.at(0).toObject().value("value").toDouble(), 1500.0);
            ASSERT_EQ(records.size(), 10);
            EXPECT_TRUE(records.at(0).toString().startsWith("Record 0: 0x"));
        } else {
            EXPECT_TRUE(values.isEmpty());
            EXPECT_TRUE(records.isEmpty());
            EXPECT_FALSE(drive.value("error_records_message").toString().isEmpty());
        }
    }
    // Standard error is a pipe: one plain line per drive as it ends, then the tally.
    EXPECT_TRUE(run.err.contains("COM2 " + com.at(1) +
                                 ": silent (exit 4): reading register 0 (Proportional Gain) "
                                 "before the first write: the drive did not answer on " +
                                 com.at(1) + "; nothing was written\n"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("COM1 " + com.at(0) + ": done\n")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("write on 4 drives: 1 check failed, 2 done, 1 silent\n"))
        << run.err.toStdString();
    EXPECT_FALSE(run.err.contains('\r')) << "no progress redrawing on a pipe";

    // The good drives hold the file now.
    const QString good = dir.filePath("good.csv");
    const CliRun diff = runCli({"--port", "1,4", "--fast", "diff", file, "--report", good}, com);
    EXPECT_EQ(diff.exitCode, cli::kExitOk) << diff.err.toStdString();
    // A report without a failure: nothing to run again, and the message names the report.
    const CliRun none = runCli({"--retry-failed", good}, com);
    EXPECT_EQ(none.exitCode, cli::kExitOk) << none.err.toStdString();
    EXPECT_EQ(none.err, "No drive failed in " + good + "; nothing to do.\n");

    // Again on the failed ones only, with the command the report holds, into a CSV report.
    const QString second = dir.filePath("second.csv");
    const CliRun retry = runCli({"--retry-failed", report, "--report", second}, com);
    EXPECT_EQ(retry.exitCode, cli::kExitCheckFailed) << retry.err.toStdString();
    QFile csv(second);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.at(1).startsWith("\"2\",\"" + com.at(1) + "\",\"write " + file + "\",\""));
    EXPECT_TRUE(rows.at(1).contains("\"silent\",\"4\""));
    EXPECT_TRUE(rows.at(2).startsWith("\"3\","));
    EXPECT_TRUE(rows.at(2).contains("\"check failed\",\"5\""));
    // The link's figures in the last column.
    EXPECT_TRUE(rows.at(1).contains(",\"requests 4, replies 0, retries 3, time-outs 4, "))
        << rows.at(1).toStdString();
    EXPECT_TRUE(rows.at(1).endsWith(" ms (min / median / max)\"")) << rows.at(1).toStdString();
}

TEST(FleetProgram, APortThatVanishesMidWriteIsReportedAndTheOthersFinish) {
    QTemporaryDir dir;
    // Drive 2 answers ten requests (the read that shows the line and nine values written; the
    // fast write reads the set back after the last one), then its line goes.
    SimLine line(dir.filePath("links"), 3,
                 {"--steady", "--faulty", "2:vanish", "--after-requests", "10"});
    ASSERT_EQ(line.devices().size(), 3);
    const QString file = writeSetFile(dir);
    const QString report = dir.filePath("line.json");
    // The ports are given as device paths this time, so no variables are needed and the report
    // shows the path itself as the port.
    const QString ports = line.link(1) + "," + line.link(2) + "," + line.link(3);

    const CliRun run = runCli({"--port", ports, "--fast", "write", file, "--report", report});
    EXPECT_EQ(run.exitCode, cli::kExitPort) << run.err.toStdString();
    const QJsonArray drives = reportDrives(report);
    ASSERT_EQ(drives.size(), 3);
    const QJsonObject gone = drives.at(1).toObject();
    EXPECT_EQ(gone.value("port").toString(), line.link(2));
    EXPECT_EQ(gone.value("exit_code").toInt(), cli::kExitPort);
    // One probe and nine writes use up the ten answers. The ninth value is Amplitude3, so the
    // failure must fall on the tenth, Phase3 in register 73.
    EXPECT_TRUE(
        gone.value("message").toString().startsWith("writing register 73 (Phase3): the "
                                                    "port went away"))
        << gone.value("message").toString().toStdString();
    // The first and third drives share the run with the lost one and must still end normally.
    for (const int i : {0, 2}) {
        EXPECT_EQ(drives.at(i).toObject().value("exit_code").toInt(-1), cli::kExitOk)
            << drives.at(i).toObject().value("message").toString().toStdString();
    }
    const CliRun diff =
        runCli({"--port", line.link(1) + "," + line.link(3), "--fast", "diff", file});
    EXPECT_EQ(diff.exitCode, cli::kExitOk) << diff.err.toStdString();
}

TEST(FleetProgram, AStopSignalEndsEveryDriveAndTheReportIsStillWritten) {
    QTemporaryDir dir;
    SimLine line(dir.filePath("links"), 3, {"--steady", "--log"});
    ASSERT_EQ(line.devices().size(), 3);
    const QString file = writeSetFile(dir);
    const QString report = dir.filePath("stopped.csv");
    // Started by hand and not through runCli, which would wait for the end and leave no moment to
    // send the signal.
    QProcess cli;
    // The drive's own timing: a write takes about 7 s, long enough to be stopped in.
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
              {"--port", line.link(1) + "," + line.link(2) + "," + line.link(3), "write", file,
               "--report", report, "--with-errors"});
    ASSERT_TRUE(cli.waitForStarted(kStartMs));
    // The signal has to arrive after the write has begun. Sent earlier, it could hit the program
    // before it was ready to handle it.
    ASSERT_TRUE(line.waitForARequest());
    cli.terminate();
    ASSERT_TRUE(cli.waitForFinished(kStartMs));
    // A normal exit shows that the program handled the signal and ended by itself; being killed by
    // it would count as a crash.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), cli::kExitMismatch) << cli.readAllStandardError().toStdString();
    QFile csv(report);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(
            rows.at(i).contains("\"mismatch\",\"1\",\"stopped by a signal before the "
                                "command had ended\""))
            << rows.at(i).toStdString();
        // The error log is the last column, so a row that ends in an empty field has no records
        // even though --with-errors was given.
        EXPECT_TRUE(rows.at(i).endsWith(",\"\"")) << "no error log read after the stop";
    }
}

TEST(FleetProgram, ReadPutsEachDrivesSetInItsOwnFile) {
    QTemporaryDir dir;
    SimLine line(dir.filePath("links"), 2, {"--steady"});
    ASSERT_EQ(line.devices().size(), 2);
    // The test does not create this folder, so the command has to do it before it can store the
    // sets.
    const QString folder = dir.filePath("sets");
    const CliRun run =
        runCli({"--port", "1,2", "--fast", "read", "-o", folder}, {line.link(1), line.link(2)});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    // The file names come from the port numbers 1 and 2, which keeps the two sets apart in one
    // folder.
    for (const char* name : {"COM1.txt", "COM2.txt"}) {
        QFile set(QDir(folder).filePath(name));
        ASSERT_TRUE(set.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(set.readAll().startsWith("Proportional Gain = 1000 \r\n")) << name;
    }
}

TEST(FleetProgram, WhatIsWrongBeforeTheLineStartsIsSaidOnce) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.txt");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Proportional Gain = lots \r\n");
    }
    // A good set that blank lines make larger than any parameter file: one drive and the
    // line refuse it alike, before any port.
    const QString huge = dir.filePath("huge.txt");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The factory set.
        file.write(
            "Proportional Gain = 1000 \r\nIntegral Gain = 200 \r\n"
            "User Set Current Value = 1 \r\nUser Set Micro Step = 1 \r\n"
            "Amplitude1 = 0 \r\nPhase1 = 0 \r\nAmplitude2 = 0 \r\nPhase2 = 0 \r\n"
            "Amplitude3 = 128 \r\nPhase3 = 128 \r\nIdle Current = 50 \r\n"
            "Idle Current Delay = 2000 \r\nInput Pulse Filter Enable = 0 \r\n"
            "Moderato Control Coefficient = 1000 \r\nInput Pulse Mode = 0 \r\n"
            "Motor Stop Mode = 0 \r\n");
        file.write(QByteArray(1 << 20, '\n'));
    }
    const std::string hugeRefused =
        "veltrane-cli: " + huge.toStdString() +
        ": more than 1 MiB; that is no parameter file. Nothing was sent.\n";
    // A report nobody writes to: said at once, not waited on.
    const QString fifo = dir.filePath("line.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::string fifoRefused =
        "veltrane-cli: cannot read " + fifo.toStdString() + ": it is a FIFO, not a regular file\n";
    const struct {
        QStringList arguments;
        int exitCode;
        const char* error;
    } cases[] = {
        {{"--port", "/dev/vt-no-1,/dev/vt-no-2", "write", bad},
         cli::kExitFileInvalid,
         "veltrane-cli: "},
        {{"--port", "1,2", "watch"},
         cli::kExitUsage,
         "veltrane-cli: watch runs on one port at a time"},
        {{"--port", "1,2", "factory-reset"},
         cli::kExitUsage,
         "veltrane-cli: factory-reset overwrites the drives' parameters"},
        {{"--port", "1-257", "read"}, cli::kExitUsage, "veltrane-cli: --port 1-257: a range"},
        {{"--port", "/dev/vt-no-1,/dev/vt-no-2", "--reply-wait", "70000", "read"},
         cli::kExitUsage,
         "veltrane-cli: --reply-wait takes 0..60000 milliseconds (see veltrane-cli --help)\n"},
        {{"--port", "1,2", "read", "--report", "r.txt"},
         cli::kExitUsage,
         "veltrane-cli: --report takes a FILE.csv or a FILE.json"},
        {{"--retry-failed", dir.filePath("none.json"), "read"},
         cli::kExitFileInvalid,
         "veltrane-cli: cannot read "},
        {{"--retry-failed", fifo, "read"}, cli::kExitFileInvalid, fifoRefused.c_str()},
        {{"--port", "/dev/vt-no-1", "write", huge}, cli::kExitFileInvalid, hugeRefused.c_str()},
        {{"--port", "/dev/vt-no-1,/dev/vt-no-2", "write", huge},
         cli::kExitFileInvalid,
         hugeRefused.c_str()},
        {{"--port", "/dev/vt-no-1,/dev/vt-no-2", "diff", huge},
         cli::kExitFileInvalid,
         hugeRefused.c_str()},
        // Two files are compared without a drive: a list of ports has nothing to do.
        {{"--port", "1,2", "diff", "a.txt", "b.txt"},
         cli::kExitUsage,
         "veltrane-cli: diff with two files compares them without a drive; give no list of "
         "ports"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(c.error)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
    // Ports that cannot be opened are each a drive of the line, with the port's exit code.
    const QString report = dir.filePath("missing.json");
    const CliRun run =
        runCli({"--port", "/dev/vt-no-1,/dev/vt-no-2", "--fast", "read", "--report", report});
    EXPECT_EQ(run.exitCode, cli::kExitPort);
    const QJsonArray drives = reportDrives(report);
    ASSERT_EQ(drives.size(), 2);
    EXPECT_TRUE(
        drives.at(1).toObject().value("message").toString().startsWith("cannot open /dev/vt-no-2"));
}

}  // namespace
}  // namespace veltrane::testing
