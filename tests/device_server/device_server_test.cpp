// veltrane-cli and veltrane through ser2net, a real serial device server, in front of
// veltrane-sim. The simulated drive checks the settings ser2net made on its line and garbles
// its replies unless they are 38400 8N2, so a read that succeeds shows the line was set up.

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QSettings>

#include "cli/exit_codes.h"
#include "device_server/ser2net_rig.h"
#include "link/codec.h"
#include "link/kept_ports.h"
#include "link/line_port.h"
#include "link/qt_wait_host.h"
#include "support/delaying_relay.h"
#include "support/loopback_server.h"

namespace veltrane::testing {
namespace {

QString address(const char* scheme, quint16 port) {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
}

// Two simulated drives behind one ser2net, each on a port of its own (ser2net takes a moment
// to let go of a device after its client has left, "Port's device already in use"
// meanwhile): the first on a raw TCP port, the second on the accepter and line given.
struct TwoDrivesOneServer {
    explicit TwoDrivesOneServer(const QString& secondAccepter = QStringLiteral("tcp"),
                                const QString& secondLine = QStringLiteral("38400n82")) {
        if (drive.device().isEmpty() || second.device().isEmpty()) return;
        first = server.add(QStringLiteral("tcp"), drive.device(), QStringLiteral("38400n82"));
        other = server.add(secondAccepter, second.device(), secondLine);
        started = server.start();
    }
    SimOnPty drive{QStringList{QStringLiteral("--steady")}};
    SimOnPty second{QStringList{QStringLiteral("--steady")}};
    Ser2net server;
    quint16 first = 0;
    quint16 other = 0;
    bool started = false;
};

// The sixteen "name = value" lines of a read.
int parameterLines(const QString& out) {
    // Counts equals signs in the whole output rather than lines, so 0 means that not even part of
    // a read was printed.
    return static_cast<int>(out.count(QLatin1Char('=')));
}

// ser2net takes a moment to let go of a device after its client has left ("Port's device
// already in use" meanwhile): each port of a test has a drive of its own.
TEST(DeviceServer, ReadsThroughARawPortAndAnRfc2217Port) {
    // ser2net opens the line at 9600 8N1: only RFC 2217's settings make it the drive's.
    TwoDrivesOneServer rig(QStringLiteral("telnet(rfc2217)"), QStringLiteral("9600n81"));
    ASSERT_TRUE(rig.started) << rig.server.why().toStdString();
    const quint16 raw = rig.first;
    const quint16 telnet = rig.other;

    for (const QString& port : {address("tcp", raw), address("rfc2217", telnet)}) {
        for (const char* timing : {"--fast", "--quiet"}) {
            const ProgramRun run = runCli({"--port", port, timing, "read"});
            EXPECT_EQ(run.exitCode, cli::kExitOk)
                << port.toStdString() << ": " << run.err.toStdString();
            EXPECT_EQ(parameterLines(run.out), 16) << port.toStdString() << "\n"
                                                   << run.out.toStdString();
        }
    }
    for (SimOnPty* sim : {&rig.drive, &rig.second}) {
        const QString log = sim->stopAndLog();
        EXPECT_FALSE(log.contains(QStringLiteral("garbled"))) << log.toStdString();
    }
}

// A slow network between the tool and the server, as a remote plant behind a VPN or a
// cellular link: the relay keeps forwarding while the test waits on the program. Each request
// waits a round trip of at least twice the one-way delay less its jitter, and the first one
// that times out teaches the link the round trip: the values read are the drive's, at the
// drive's timing and the fast one.
struct SlowNetwork {
    int oneWayMs;
    int jitterMs;
    bool fast;
};

void PrintTo(const SlowNetwork& row, std::ostream* os) {
    *os << row.oneWayMs << " ms +-" << row.jitterMs << (row.fast ? " fast" : "");
}

class SlowNetworks : public ::testing::TestWithParam<SlowNetwork> {};

TEST_P(SlowNetworks, ReadTheDrivesValues) {
    const SlowNetwork& row = GetParam();
    const ProgramRun quick = runCli({"--demo", "read"});
    ASSERT_EQ(parameterLines(quick.out), 16);
    SimOnPty drive({QStringLiteral("--steady")});
    ASSERT_FALSE(drive.device().isEmpty());
    Ser2net server;
    const quint16 raw =
        server.add(QStringLiteral("tcp"), drive.device(), QStringLiteral("38400n82"));
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    const RelayDelays delays{.oneWayMs = row.oneWayMs, .jitterMs = row.jitterMs, .seed = 1};
    DelayingRelay relay(raw, delays);
    ASSERT_NE(relay.port(), 0);

    QStringList arguments{"--port", address("tcp", relay.port())};
    if (row.fast) arguments << "--fast";
    const ProgramRun run = runCli(arguments + QStringList{"read"});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    EXPECT_EQ(run.out, quick.out) << run.err.toStdString();
    const int requests = row.fast ? 9 : 16;
    EXPECT_GE(run.elapsedMs, requests * 2 * (delays.oneWayMs - delays.jitterMs));
    const QString log = drive.stopAndLog();
    EXPECT_FALSE(log.contains(QStringLiteral("garbled"))) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowNetworks,
                         ::testing::Values(SlowNetwork{100, 20, false}, SlowNetwork{200, 100, false},
                                           SlowNetwork{200, 100, true}, SlowNetwork{700, 100, false},
                                           SlowNetwork{700, 100, true},
                                           SlowNetwork{1000, 100, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.oneWayMs) + "ms" +
                                    (info.param.fast ? "Fast" : "");
                         });

// Each case differs from 38400n82 in one setting, and the ports are raw TCP, which carries no line
// settings, so the client cannot put the line right. The arrays wrong and seen and the lists
// drives and ports go together by index.
TEST(DeviceServer, AServerLineSetUpOtherwiseThanTheDrivesFailsTheRead) {
    // Another rate, one stop bit, odd parity. (Linux keeps a pseudo-terminal at 8 data bits
    // without parity enabled, so 7 data bits and even parity do not reach the drive's side.)
    const char* wrong[] = {"9600n82", "38400n81", "38400o82"};
    // The same settings as the simulator words them: ser2net's 38400o82 (odd parity, 8 data bits,
    // 2 stop bits) is 38400 8O2 here. A new case needs an entry in both arrays.
    const char* seen[] = {"9600 8N2", "38400 8N1", "38400 8O2"};
    // Held by pointer because a SimOnPty contains a QProcess, which can be neither copied nor
    // moved when the vector grows.
    std::vector<std::unique_ptr<SimOnPty>> drives;
    Ser2net server;
    QList<quint16> ports;
    for (const char* settings : wrong) {
        drives.push_back(std::make_unique<SimOnPty>(QStringList{QStringLiteral("--steady")}));
        ASSERT_FALSE(drives.back()->device().isEmpty());
        ports << server.add(QStringLiteral("tcp"), drives.back()->device(),
                            QString::fromLatin1(settings));
    }
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const ProgramRun run =
            runCli({"--port", address("tcp", ports[static_cast<qsizetype>(i)]), "--fast", "read"});
        // Either code will do: the test leaves open whether garbled replies count as a failed
        // check or as silence. A port that does not open would fail here, since the TCP connection
        // itself is expected to succeed.
        EXPECT_TRUE(run.exitCode == cli::kExitCheckFailed || run.exitCode == cli::kExitSilent)
            << wrong[i] << ": exit " << run.exitCode << ", " << run.err.toStdString();
        EXPECT_EQ(parameterLines(run.out), 0) << wrong[i];
        // Every drive has one connection and one run, so the settings in its log can only come
        // from wrong[i].
        const QString log = drives[i]->stopAndLog();
        EXPECT_TRUE(log.contains(QStringLiteral("the far side set %1 on the line, not 38400 8N2: "
                                                "replies arrive garbled")
                                     .arg(QLatin1String(seen[i]))))
            << seen[i] << "\n"
            << log.toStdString();
    }
}

TEST(DeviceServer, TheWrongProtocolIsDiagnosedAndExitsAsAPortThatDoesNotOpen) {
    TwoDrivesOneServer rig(QStringLiteral("telnet(rfc2217)"));
    ASSERT_TRUE(rig.started) << rig.server.why().toStdString();
    const quint16 raw = rig.first;
    const quint16 telnet = rig.other;

    // RFC 2217 to a raw port: no telnet comes back.
    const ProgramRun rfc2217 = runCli({"--port", address("rfc2217", raw), "read"});
    EXPECT_EQ(rfc2217.exitCode, cli::kExitPort);
    EXPECT_EQ(rfc2217.err, QStringLiteral("veltrane-cli: cannot open %1: the server did not answer "
                                          "the telnet negotiation; is it a raw TCP port (tcp://)?. "
                                          "A raw TCP port is named tcp://HOST:PORT.\n")
                               .arg(address("rfc2217", raw)));
    EXPECT_LT(rfc2217.elapsedMs, 5000 + startAllowanceMs());

    // Raw to a telnet port: the server's negotiation is seen, not taken for the drive's reply.
    const ProgramRun plain = runCli({"--port", address("tcp", telnet), "read"});
    EXPECT_EQ(plain.exitCode, cli::kExitPort) << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains(QStringLiteral("speaks telnet; for an RFC 2217 server use "
                                                  "rfc2217://127.0.0.1:%1")
                                       .arg(telnet)))
        << plain.err.toStdString();
    EXPECT_LT(plain.elapsedMs, 5000 + startAllowanceMs());
}

TEST(DeviceServer, ARefusedConnectionOrAMalformedAddressSaysWhatIsWrong) {
    const quint16 nobody = freeLoopbackPort();
    const ProgramRun refused = runCli({"--port", address("tcp", nobody), "read"});
    EXPECT_EQ(refused.exitCode, cli::kExitPort);
    EXPECT_EQ(refused.err, QStringLiteral("veltrane-cli: cannot open %1: the connection was "
                                          "refused. Check that the device server runs and that "
                                          "%2 is its port.\n")
                               .arg(address("tcp", nobody))
                               .arg(nobody));
    EXPECT_LT(refused.elapsedMs, 5000 + startAllowanceMs());

    const std::pair<const char*, const char*> malformed[] = {
        {"tcp://127.0.0.1", "no port after the host (tcp://HOST:PORT)"},
        {"rfc2217://127.0.0.1:70000", "the port 70000 is outside 1..65535"},
        {"udp://127.0.0.1:4001", "unknown scheme \"udp\""},
        {"tcp://:4001", "no host before the port"},
    };
    for (const auto& [port, why] : malformed) {
        const ProgramRun run = runCli({"--port", port, "read"});
        EXPECT_EQ(run.exitCode, cli::kExitUsage) << port;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("veltrane-cli: --port %1: %2")
                                           .arg(QLatin1String(port), QLatin1String(why))))
            << run.err.toStdString();
        // In a list of ports for many drives as well.
        const ProgramRun list =
            runCli({"--port", QStringLiteral("tcp://127.0.0.1:1,") + port, "read"});
        EXPECT_EQ(list.exitCode, cli::kExitUsage) << port;
        EXPECT_TRUE(list.err.contains(QLatin1String(why))) << list.err.toStdString();
    }
}

TEST(DeviceServer, AConnectionThatClosesIsAPortThatWentAway) {
    SimOnPty drive({QStringLiteral("--steady")});
    ASSERT_FALSE(drive.device().isEmpty());
    Ser2net server;
    const quint16 telnet =
        server.add(QStringLiteral("telnet(rfc2217)"), drive.device(), QStringLiteral("38400n82"));
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    // Started by hand because runCli() returns only when the program has ended, and here the
    // server must stop while the program runs. If an assertion leaves the test early, QProcess's
    // destructor kills the program.
    QProcess watch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VELTRANE_COM1"));
    watch.setProcessEnvironment(env);
    watch.start(QStringLiteral(VELTRANE_CLI_PROGRAM),
                {"--port", address("rfc2217", telnet), "watch", "--interval", "100"});
    // The first line of readings, then the server goes.
    QElapsedTimer timer;
    timer.start();
    // Ends at the first complete line that does not start with "time". canReadLine() is asked
    // first so that readLine() does not return half a line. A reading proves that the port was
    // open, so the exit below cannot come from a failed opening.
    while (!watch.canReadLine() || watch.readLine().startsWith("time")) {
        ASSERT_LT(timer.elapsed(), 30'000) << "no readings";
        watch.waitForReadyRead(1000);
    }
    server.stop();
    // The program must end without being told to; its exit code and standard error are complete
    // only after this.
    ASSERT_TRUE(watch.waitForFinished(30'000));
    EXPECT_EQ(watch.exitCode(), cli::kExitPort);
    const QString err = QString::fromUtf8(watch.readAllStandardError());
    EXPECT_TRUE(err.contains(
        QStringLiteral("the server at %1 closed the connection").arg(address("rfc2217", telnet))))
        << err.toStdString();
}

TEST(DeviceServer, ManyDrivesOnAListOfAddresses) {
    TwoDrivesOneServer rig(QStringLiteral("telnet(rfc2217)"));
    ASSERT_TRUE(rig.started) << rig.server.why().toStdString();
    const quint16 a = rig.first;
    const quint16 b = rig.other;
    QTemporaryDir dir;
    const ProgramRun run = runCli({"--port", address("tcp", a) + "," + address("rfc2217", b),
                                   "--fast", "read", "-o", dir.path()});
    EXPECT_EQ(run.exitCode, cli::kExitOk) << run.err.toStdString();
    for (const quint16 port : {a, b}) {
        // On Windows each file has "-set" after the port's label (COM3.txt is the port there).
        QFile file(dir.filePath(QStringLiteral("127.0.0.1-%1%2.txt")
                                    .arg(port)
                                    .arg(cliIsWindows() ? QStringLiteral("-set") : QString())));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_EQ(file.readAll().count('='), 16);
    }
}

// The windows started on COM1 at address, in a settings folder of their own: they connect,
// read the set, print it and end.
QByteArray windowsConnectRead(const QString& address) {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    QTemporaryDir config;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VELTRANE_AUTOCONNECT"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELTRANE_COM1"), address);
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(VELTRANE_APP_PROGRAM), {});
    EXPECT_TRUE(app.waitForFinished(90'000));
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
    return app.readAllStandardOutput();
}

TEST(DeviceServer, TheWindowsConnectThroughVeltraneComN) {
    SimOnPty drive({QStringLiteral("--steady")});
    ASSERT_FALSE(drive.device().isEmpty());
    Ser2net server;
    const quint16 telnet =
        server.add(QStringLiteral("telnet(rfc2217)"), drive.device(), QStringLiteral("9600n81"));
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    EXPECT_EQ(windowsConnectRead(address("rfc2217", telnet)).count('='), 16);
}

// The windows' connect read through a slow network (700 ms each way): the set they show is
// the drive's, as through a quick one.
TEST(DeviceServer, TheWindowsReadTheDrivesSetThroughASlowNetwork) {
    SimOnPty drive({QStringLiteral("--steady")});
    ASSERT_FALSE(drive.device().isEmpty());
    Ser2net server;
    const quint16 raw =
        server.add(QStringLiteral("tcp"), drive.device(), QStringLiteral("38400n82"));
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    DelayingRelay relay(raw, {.oneWayMs = 700, .jitterMs = 100, .seed = 2});
    ASSERT_NE(relay.port(), 0);
    const QByteArray quick = windowsConnectRead(address("tcp", raw));
    EXPECT_EQ(quick.count('='), 16);
    EXPECT_EQ(windowsConnectRead(address("tcp", relay.port())), quick);
}

// A raw port kept in the settings, as the connection dialog keeps it, reached by its number
// and by its name: the command line reads the same settings the windows write.
TEST(DeviceServer, ReadsThroughAKeptNetworkPortByItsNumberAndItsName) {
    if (cliIsWindows()) GTEST_SKIP() << "the Windows build keeps its settings in the registry";
    TwoDrivesOneServer rig;
    ASSERT_TRUE(rig.started) << rig.server.why().toStdString();
    const quint16 raw = rig.first;
    const quint16 other = rig.other;

    ProgramRun listed;
    ProgramRun byNumber;
    ProgramRun byName;
    {
        KeptPortsFolder config;
        ASSERT_EQ(config.add({QStringLiteral("bench"), address("tcp", raw), {}}), QString());
        ASSERT_EQ(config.add({QStringLiteral("line-2"), address("tcp", other), {}}), QString());
        listed = runCli({"ports"});
        byNumber = runCli({"--port", "1001", "--fast", "read"});
        byName = runCli({"--port", "LINE-2", "read"});
    }
    EXPECT_TRUE(listed.out.contains(QStringLiteral("1001  ") + address("tcp", raw)))
        << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("1002  ") + address("tcp", other)))
        << listed.out.toStdString();
    for (const ProgramRun* run : {&byNumber, &byName}) {
        EXPECT_EQ(run->exitCode, cli::kExitOk) << run->err.toStdString();
        EXPECT_EQ(parameterLines(run->out), 16) << run->out.toStdString();
    }
    for (SimOnPty* sim : {&rig.drive, &rig.second}) {
        const QString log = sim->stopAndLog();
        EXPECT_FALSE(log.contains(QStringLiteral("garbled"))) << log.toStdString();
    }
}

// Two kept ports that name one server (ser2net takes one client on a port and drops the
// next): ports --probe asks them one after the other, so each finds the drive, while a port
// on another server is asked at the same time.
TEST(DeviceServer, TheProbeAsksTwoKeptPortsOfOneServerOneAfterTheOther) {
    if (cliIsWindows()) GTEST_SKIP() << "the Windows build keeps its settings in the registry";
    TwoDrivesOneServer rig;
    ASSERT_TRUE(rig.started) << rig.server.why().toStdString();
    const quint16 shared = rig.first;
    const quint16 other = rig.other;

    ProgramRun probed;
    {
        KeptPortsFolder config;
        ASSERT_EQ(config.add({QStringLiteral("plant-7"), address("tcp", shared), {}}), QString());
        ASSERT_EQ(config.add({QStringLiteral("plant-7-spare"), address("tcp", shared), {}}),
                  QString());
        ASSERT_EQ(config.add({QStringLiteral("line-2"), address("tcp", other), {}}), QString());
        probed = runCli({"ports", "--probe"});
    }
    const QStringList lines = probed.out.split(QLatin1Char('\n'));
    for (const char* number : {"1001 ", "1002 ", "1003 "}) {
        const auto row = std::find_if(lines.begin(), lines.end(), [number](const QString& line) {
            return line.startsWith(QLatin1String(number));
        });
        ASSERT_NE(row, lines.end()) << number << probed.out.toStdString() << probed.err.toStdString();
        EXPECT_TRUE(row->contains(QStringLiteral("the drive answers (register 0 = 1000")))
            << row->toStdString();
    }
    EXPECT_EQ(probed.exitCode, cli::kExitOk) << probed.err.toStdString();
}

// The windows' port opens a kept port's number (the connection dialog's entry after the
// serial ports) at its address, and the drive answers through it.
TEST(DeviceServer, TheWindowsPortOpensAKeptPortByItsNumber) {
    SimOnPty drive({QStringLiteral("--steady")});
    ASSERT_FALSE(drive.device().isEmpty());
    Ser2net server;
    const quint16 raw =
        server.add(QStringLiteral("tcp"), drive.device(), QStringLiteral("38400n82"));
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    QTemporaryDir config;
    QSettings settings(config.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    link::KeptPorts kept(settings);
    ASSERT_EQ(kept.add({QStringLiteral("bench"), address("tcp", raw), {}}), QString());

    link::LinePort port([](int) { return QString(); });
    port.setKeptPorts(&kept);
    const link::OpenResult opened = port.open(1001, QStringLiteral("38400,n,8,2"));
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_TRUE(port.isNetwork());
    EXPECT_EQ(port.deviceName(), address("tcp", raw));
    // Register 0, one register: 01 03 00 00 00 01 and its CRC; the reply is 01 03 00 02 + 2 + 2.
    const link::BuiltRequest request = link::BuildRequest(1, link::kReadRegisters, 0, 1);
    ASSERT_TRUE(request.frame.has_value());
    port.write(link::Bytes(request.frame->begin(), request.frame->end()));
    link::QtWaitHost host;
    link::Bytes reply;
    const std::uint64_t deadline = host.microsecondCount() + 3'000'000;
    while (reply.size() < 8 && host.microsecondCount() < deadline) {
        port.waitForInput(host, deadline);
        const link::Bytes more = port.readAll();
        reply.insert(reply.end(), more.begin(), more.end());
    }
    ASSERT_EQ(reply.size(), 8u) << link::toHex(reply);
    EXPECT_EQ(link::toHex(reply).substr(0, 11), "01 03 00 02");
    port.close();
    // The number of no kept port is no port at all.
    EXPECT_FALSE(port.open(1002, QStringLiteral("38400,n,8,2")).ok);

    // A kept port behind TLS brings its own settings to the open; another number the
    // port's own again.
    link::TlsSettings tls;
    tls.pinnedSha256 = QByteArray(32, '\x42');
    ASSERT_EQ(kept.add({QStringLiteral("tls"), address("tcp+tls", freeLoopbackPort()), tls}), QString());
    link::TlsSettings own;
    own.caFile = QStringLiteral("own-ca.pem");
    port.setTlsSettings(own);
    EXPECT_FALSE(port.open(1002, QStringLiteral("38400,n,8,2")).ok);
    EXPECT_EQ(port.networkPort().tlsSettings(), tls);
    EXPECT_FALSE(port.open(7, QStringLiteral("38400,n,8,2")).ok);
    EXPECT_EQ(port.networkPort().tlsSettings(), own);
}

}  // namespace
}  // namespace veltrane::testing

int main(int argc, char** argv) {
    // Lives until the last test has run. No event loop is started; the tests move their processes
    // along with QProcess's blocking waitFor functions.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
