// The real program against the real simulated drive: veltrane-sim serves the drive on a
// pseudo-terminal, veltrane runs offscreen with COM1 pointing at it, opens the port through
// its connection dialog, reads the parameter set and prints it (VELTRANE_AUTOCONNECT).
// Real time throughout; every wait is bounded and none is a sleep.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace {

constexpr int kSimStartMs = 10'000;
// Sixteen reads take about 2.6 s at 38400 baud, the shut-down half a second more.
constexpr int kRunMs = 60'000;

// The program's environment: offscreen, COM1 as given, no other port names inherited.
QProcessEnvironment appEnvironment(const QString& com1) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTRANE_AUTOCONNECT"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELTRANE_COM1"), com1);
    return env;
}

struct AppRun {
    int exitCode = -1;
    bool finished = false;
    QStringList out;
    QString err;
};

AppRun runApp(const QString& com1, const QStringList& arguments = {}) {
    QProcess app;
    app.setProcessEnvironment(appEnvironment(com1));
    app.start(QStringLiteral(VELTRANE_APP_PATH), arguments);
    AppRun run;
    if (!app.waitForStarted(kSimStartMs)) return run;
    run.finished = app.waitForFinished(kRunMs);
    if (!run.finished) {
        app.kill();
        app.waitForFinished(kSimStartMs);
    }
    run.exitCode = app.exitCode();
    run.out =
        QString::fromUtf8(app.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(app.readAllStandardError());
    return run;
}

// The simulated drive for the length of a test.
class SimDrive {
public:
    explicit SimDrive(const QStringList& options = {}) {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(VELTRANE_SIM_PATH), options);
        if (!m_process.waitForStarted(kSimStartMs)) return;
        // The first line of its output is the device.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kSimStartMs)) return;
        }
        m_device = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~SimDrive() {
        m_process.terminate();
        if (!m_process.waitForFinished(kSimStartMs)) {
            m_process.kill();
            m_process.waitForFinished(kSimStartMs);
        }
    }
    QString device() const { return m_device; }

private:
    QProcess m_process;
    QString m_device;
};

class EndToEndLine : public ::testing::TestWithParam<bool> {};

// On a plain line and on one that repeats our requests (a two-wire RS-485 adapter): the same
// set, and the status bar names the echo.
TEST_P(EndToEndLine, ConnectsToTheSimulatedDriveAndReadsTheSet) {
    const bool echo = GetParam();
    SimDrive drive(echo ? QStringList{"--echo"} : QStringList{});
    ASSERT_FALSE(drive.device().isEmpty()) << "veltrane-sim did not name its device";

    const AppRun run = runApp(drive.device());
    ASSERT_TRUE(run.finished) << "veltrane did not finish; stderr:\n" << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A drive at its factory settings, as read through the connection dialog: register 31
    // holds 1024, one ampere.
    const QStringList expected = {
        "Proportional Gain =1000",
        "Integral Gain =200",
        "User Set Current Value =1",
        "User Set Micro Step =1",
        "Amplitude1 =0",
        "Phase1 =0",
        "Amplitude2 =0",
        "Phase2 =0",
        "Amplitude3 =128",
        "Phase3 =128",
        "Idle Current =50",
        "Idle Current Delay =2000",
        "Input Pulse Filter Enable =0",
        "Moderato Control Coefficient =1000",
        "Input Pulse Mode =0",
        "Motor Stop Mode =0",
    };
    EXPECT_EQ(run.out, expected) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("veltrane: message")))
        << "no message box came up:\n"
        << run.err.toStdString();
    EXPECT_EQ(run.err.contains(QLatin1String(", echoing line (two-wire RS-485)")), echo)
        << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, EndToEndLine, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Echoing" : "Plain"; });

TEST(EndToEnd, APortThatDoesNotExistGivesTheWarningWithItsReason) {
    const AppRun run = runApp(QStringLiteral("/dev/veltrane-no-such-port"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(QLatin1String(
        "\"Com Not found! Please confirm connection and reconnect!\" titled \"Com Err!\"")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QLatin1String("/dev/veltrane-no-such-port")))
        << run.err.toStdString();
}

// A trace that could not be written is said on the way out, and the run does not end as a
// success: the trace is what goes with a support request.
TEST(EndToEnd, ATraceThatLostLinesIsSaidAndTheRunFails) {
    SimDrive drive;
    ASSERT_FALSE(drive.device().isEmpty()) << "veltrane-sim did not name its device";

    const AppRun run =
        runApp(drive.device(), {QStringLiteral("--trace"), QStringLiteral("/dev/full")});
    ASSERT_TRUE(run.finished) << "veltrane did not finish; stderr:\n" << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 7) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QLatin1String("veltrane: the trace /dev/full is incomplete: No space left on device")))
        << run.err.toStdString();
    EXPECT_EQ(run.out.size(), 16) << "the set was still read";
}

// --help and --version need no display: from a console without one (an ssh session, a
// package build) they print and end with 0; a wrong option is a usage error, also without
// one.
TEST(EndToEnd, HelpAndVersionWithoutADisplayPrintAndEndWithZero) {
    struct Case {
        QString option;
        int exitCode;
        QString expected;  // on standard output, or standard error for the error
    } const cases[] = {
        {QStringLiteral("--help"), 0, QStringLiteral("--trace <file>")},
        {QStringLiteral("--version"), 0, QStringLiteral("Veltrane ")},
        {QStringLiteral("--no-such-option"), 1, QStringLiteral("Unknown option 'no-such-option'")},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const Case& c : cases) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(VELTRANE_APP_PATH), {c.option});
        ASSERT_TRUE(app.waitForFinished(30000)) << c.option.toStdString();
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QString err = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit)
            << c.option.toStdString() << err.toStdString();
        EXPECT_EQ(app.exitCode(), c.exitCode) << c.option.toStdString() << err.toStdString();
        EXPECT_TRUE((c.exitCode == 0 ? out : err).contains(c.expected))
            << c.option.toStdString() << "\n"
            << out.toStdString() << err.toStdString();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
