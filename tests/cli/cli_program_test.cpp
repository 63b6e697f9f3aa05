// The real veltrane-cli against the real veltrane-sim on a pseudo-terminal, in real time.
// Few and bounded: every wait has a time-out and none is a sleep.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "link/bytes.h"
#include "parameters/register_map.h"
#include "support/frames.h"

namespace veltrane::testing {
namespace {

constexpr int kStartMs = 10'000;
// A read of the set takes about 2.6 s, a write with read-backs and the commit about 7 s.
constexpr int kRunMs = 60'000;

// veltrane-sim for the length of a test, its frame log on standard error.
class SimDrive {
public:
    explicit SimDrive(const QStringList& options = {}) {
        m_process.start(QStringLiteral(VELTRANE_SIM_PROGRAM), QStringList{"--log"} + options);
        if (!m_process.waitForStarted(kStartMs)) return;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kStartMs)) return;
        }
        m_device = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~SimDrive() { stop(); }
    QString device() const { return m_device; }

    // Stops the drive and gives the requests it logged, in hex.
    QStringList requests() {
        stop();
        QStringList out;
        static const QRegularExpression line(QStringLiteral("tool -> drive: ([0-9A-F ]+)$"));
        for (const QString& text : QString::fromUtf8(m_log).split('\n')) {
            const auto match = line.match(text.trimmed());
            if (match.hasMatch()) out << match.captured(1).trimmed();
        }
        return out;
    }

private:
    void stop() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(kStartMs)) {
            m_process.kill();
            m_process.waitForFinished(kStartMs);
        }
        m_log += m_process.readAllStandardError();
    }

    QProcess m_process;
    QString m_device;
    QByteArray m_log;
};

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

CliRun runCli(const QStringList& arguments) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    CliRun run;
    if (!cli.waitForStarted(kStartMs)) return run;
    if (!cli.waitForFinished(kRunMs)) {
        cli.kill();
        cli.waitForFinished(kStartMs);
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = cli.readAllStandardOutput();
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

QString requestHex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return QString::fromStdString(link::toHex(requestFrame(function, reg, value)));
}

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
    QStringList expected;
    for (int i = 0; i < 16; ++i) {
        const auto reg = parameters::StoredRegister(i);
        const auto word = static_cast<std::uint16_t>(
            parameters::StoredValueToRegister(i, parameters::kStoredParameters[i].factory));
        expected << requestHex(6, reg, word) << requestHex(3, reg, 1);
    }
    expected << requestHex(6, 12, 1);
    EXPECT_EQ(drive.requests(), expected);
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
              "veltrane-cli: writing register 72 (Amplitude3): the drive did not answer\n");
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

}  // namespace
}  // namespace veltrane::testing
