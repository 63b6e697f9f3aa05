// The real veltrane-cli against a drive behind a network peer that misbehaves as servers do:
// one that closes the connection right after a complete answer, one that floods the line, one
// that negotiates without end and reads nothing (raw and behind TLS).
// Real time, bounded waits, no sleeps.

#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "device_server/tls_files.h"
#include "link/bytes.h"
#include "link/kept_ports.h"
#include "link/rfc2217_client.h"
#include "sim/drive_model.h"
#include "sim/request_framer.h"
#include "support/loopback_server.h"

namespace veltrane::link {
namespace {

constexpr int kWaitMs = 60'000;

// What the peer does after it has answered a request.
enum class After { Answer, Close, Flood };

// Sends pattern over and over until the client has gone or kWaitMs has passed, reading
// nothing; sent counts what went.
void sendForEver(QTcpSocket& client, const Bytes& pattern, std::atomic<std::uint64_t>& sent) {
    // Qt would read what comes while it waits for the writes: it may hold one byte, and
    // the rest stays with the system, which stops the client once its buffers are full.
    // (It also keeps this process small: a child's peak memory counts the copy of this
    // process it starts as.)
    client.setReadBufferSize(1);
    QByteArray chunk;
    while (chunk.size() < 16 * 1024) {
        chunk.append(reinterpret_cast<const char*>(pattern.data()),
                     static_cast<qsizetype>(pattern.size()));
    }
    QElapsedTimer timer;
    timer.start();
    while (client.state() == QAbstractSocket::ConnectedState && timer.elapsed() < kWaitMs) {
        if (client.write(chunk) != chunk.size()) return;
        if (!client.waitForBytesWritten(5000)) return;
        sent += static_cast<std::uint64_t>(chunk.size());
    }
}

using testing::ServerIdentity;

// The simulated drive on 127.0.0.1, one client, answering each request at once. then(frame)
// says what happens after a request: nothing more, the connection closes right after the
// answer went out, or instead of the answer the peer sends floodBytes of noise as fast as the
// client takes them. Or, given a script, the peer does what the script says with the
// connection, behind TLS where an identity is given.
class DrivePeer {
public:
    using Script = std::function<void(QTcpSocket&)>;
    DrivePeer(std::function<After(const Bytes&)> then, std::uint64_t floodBytes = 0)
        : DrivePeer({}, [this, then = std::move(then), floodBytes](QTcpSocket& client) {
              serve(client, then, floodBytes);
          }) {}
    DrivePeer(const ServerIdentity& identity, Script script)
        : m_server(kWaitMs, std::move(script), identity) {}
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port()); }
    quint16 port() const { return m_server.port(); }
    std::uint64_t flooded() const { return m_flooded; }
    int requests() const { return m_requests; }

private:
    void serve(QTcpSocket& client, const std::function<After(const Bytes&)>& then,
               std::uint64_t floodBytes) {
        sim::DriveModel drive;
        sim::RequestFramer framer;
        QElapsedTimer timer;
        timer.start();
        while (client.state() == QAbstractSocket::ConnectedState && timer.elapsed() < kWaitMs) {
            if (client.bytesAvailable() == 0) client.waitForReadyRead(100);
            const QByteArray in = client.readAll();
            for (const char byte : in) {
                auto frame = framer.push(static_cast<std::uint8_t>(byte), 0);
                if (!frame) continue;
                ++m_requests;
                const After after = then(frame->bytes);
                if (after == After::Flood) {
                    flood(client, floodBytes);
                    continue;
                }
                const Bytes reply = drive.handleRequest(frame->bytes, 0).allBytes();
                client.write(reinterpret_cast<const char*>(reply.data()),
                             static_cast<qint64>(reply.size()));
                client.flush();
                client.waitForBytesWritten(1000);
                if (after == After::Close) {
                    client.disconnectFromHost();
                    if (client.state() != QAbstractSocket::UnconnectedState)
                        client.waitForDisconnected(1000);
                    return;
                }
            }
        }
    }

    void flood(QTcpSocket& client, std::uint64_t bytes) {
        QByteArray chunk(64 * 1024, '\0');
        for (std::uint64_t left = bytes;
             left > 0 && client.state() == QAbstractSocket::ConnectedState;) {
            const auto n = static_cast<qsizetype>(std::min<std::uint64_t>(left, chunk.size()));
            for (qsizetype i = 0; i < n; ++i) {
                chunk[i] = static_cast<char>(sim::floodByte(m_flooded + static_cast<std::uint64_t>(i)));
            }
            if (client.write(chunk.constData(), n) != n) return;
            if (!client.waitForBytesWritten(5000)) return;
            m_flooded += static_cast<std::uint64_t>(n);
            left -= static_cast<std::uint64_t>(n);
        }
    }

    std::atomic<std::uint64_t> m_flooded{0};
    std::atomic<int> m_requests{0};
    // Last: the script it runs counts into the members above, and it ends before they go.
    testing::LoopbackServer m_server;
};

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// configHome: the settings folder (XDG_CONFIG_HOME) the program reads, when given.
CliRun runCli(const QStringList& arguments, const QString& configHome = {}) {
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys()) {
        if (key.startsWith(QLatin1String("VELTRANE_"))) env.remove(key);
    }
    if (!configHome.isEmpty()) env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(VELTRANE_CLI_PROGRAM), arguments);
    CliRun run;
    if (!cli.waitForStarted(kWaitMs)) return run;
    if (!cli.waitForFinished(kWaitMs)) {
        cli.kill();
        cli.waitForFinished(kWaitMs);
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

bool isWrite(const Bytes& frame, std::uint16_t reg) {
    return frame.size() == 8 && frame[1] == 6 && (frame[2] << 8 | frame[3]) == reg;
}

// The commit's echo arrives whole, then the server closes: the drive confirmed the commit,
// and the command says so, at the drive's timing as with --fast.
TEST(NetworkPeerProgram, AConfirmedCommitIsDoneThoughTheConnectionClosesRightAfter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("drive.txt"));
    {
        DrivePeer peer([](const Bytes&) { return After::Answer; });
        const CliRun read = runCli({"--port", peer.address(), "--fast", "read", "-o", file});
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    }
    for (const QStringList& timing : {QStringList{}, QStringList{"--fast"}}) {
        DrivePeer peer([](const Bytes& frame) {
            return isWrite(frame, 12) ? After::Close : After::Answer;
        });
        const CliRun write = runCli(QStringList{"--port", peer.address()} + timing +
                                    QStringList{"write", file});
        EXPECT_EQ(write.exitCode, 0) << timing.join(' ').toStdString() << write.err.toStdString();
        EXPECT_FALSE(write.err.contains(QStringLiteral("closed the connection")))
            << write.err.toStdString();
    }
}

// The clear is confirmed and then the server goes: the failure named is the read after it.
TEST(NetworkPeerProgram, AConfirmedClearIsNotReportedFailedWhenTheConnectionClosesRightAfter) {
    DrivePeer peer([](const Bytes& frame) {
        return isWrite(frame, 16) ? After::Close : After::Answer;
    });
    const CliRun errors = runCli({"--port", peer.address(), "errors", "--clear"});
    EXPECT_EQ(errors.exitCode, 3);  // the port went away
    EXPECT_TRUE(errors.err.contains(QStringLiteral("reading the error records (registers 16..25): "
                                                   "the server at %1 closed the connection")
                                        .arg(peer.address())))
        << errors.err.toStdString();
    EXPECT_FALSE(errors.err.contains(QStringLiteral("writing 1 to register 16")))
        << errors.err.toStdString();
}

// Peak resident memory of the children this process has waited for, in MB.
double childrenPeakMb() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

// Hundreds of megabytes of noise instead of a reply: the command ends with a bad reply, and
// holds no more than a few megabytes meanwhile whatever arrives.
TEST(NetworkPeerProgram, AFloodOfMegabytesIsCountedNotKept) {
#if defined(__SANITIZE_ADDRESS__)
    // An instrumented program's memory is mostly the sanitizer's shadow and quarantine (about
    // 100 MB before the first byte arrives), and it takes the flood more slowly: the figure
    // says nothing of what the link keeps.
    GTEST_SKIP() << "peak memory is measured on the uninstrumented build";
#endif
    constexpr std::uint64_t kFlood = 256ULL << 20;
    for (const QStringList& timing : {QStringList{}, QStringList{"--fast"}}) {
        DrivePeer peer([](const Bytes&) { return After::Flood; }, kFlood);
        const CliRun read = runCli(QStringList{"--port", peer.address()} + timing +
                                   QStringList{"read"});
        EXPECT_EQ(read.exitCode, 5) << read.err.toStdString();
        EXPECT_TRUE(read.err.contains(QStringLiteral("that make no good reply")))
            << read.err.toStdString();
        const double peakMb = childrenPeakMb();
        std::printf("%s: %.1f MB of noise sent, peak memory of veltrane-cli %.1f MB\n",
                    timing.isEmpty() ? "drive's timing" : "--fast",
                    static_cast<double>(peer.flooded()) / (1 << 20), peakMb);
        EXPECT_GT(peer.flooded(), 1ULL << 20) << "the flood did not reach the command";
        EXPECT_LT(peakMb, 50.0);
    }
}

// A server that sends telnet negotiation without end and reads nothing, before the line is
// set up or once the first request has come: the command ends at once with the reason and
// exit code 3, raw and behind TLS, and its memory stays bounded whatever the server sends.
TEST(NetworkPeerProgram, ANegotiationFloodEndsWithTheReasonInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory is measured on the uninstrumented build";
#endif
    const testing::TlsFiles files;
    ASSERT_TRUE(files.ok()) << files.why().toStdString();
    struct Case {
        const char* flood;
        bool setUpFirst;  // the line is set up and the first request read before the flood
    };
    const Case cases[] = {
        {.flood = "FF FD 01", .setUpFirst = false},                    // DO ECHO
        {.flood = "FF FB 2C FF FD 03 FF FB 01", .setUpFirst = false},  // WILL COM-PORT, ...
        {.flood = "FF FB 00 FF FC 00", .setUpFirst = false},           // binary on and off
        {.flood = "FF FD 01", .setUpFirst = true},
        {.flood = "FF FB 00 FF FC 00", .setUpFirst = true},
    };
    // The server's part of the set-up, sent without reading the client's: it takes the com
    // port option and binary, and confirms the drive's line.
    const Bytes setUp = fromHex(
        "FF FD 2C FF FD 00 FF FB 00 FF FD 03 FF FB 03 "
        "FF FA 2C 65 00 00 96 00 FF F0 FF FA 2C 66 08 FF F0 FF FA 2C 67 01 FF F0 "
        "FF FA 2C 68 02 FF F0");
    // The client's offer (15 bytes), its settings (31) and a read request (8).
    constexpr qint64 kUpToFirstRequest = 15 + 31 + 8;
    for (const bool tls : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(tls ? "TLS " : "") + c.flood +
                                     (c.setUpFirst ? " after the set-up" : "");
            std::atomic<std::uint64_t> sent{0};
            const ServerIdentity identity =
                tls ? ServerIdentity{files.path(QStringLiteral("server.crt")),
                                   files.path(QStringLiteral("server.key"))}
                    : ServerIdentity{};
            DrivePeer peer(identity, [&c, &setUp, &sent](QTcpSocket& client) {
                if (c.setUpFirst) {
                    client.write(reinterpret_cast<const char*>(setUp.data()),
                                 static_cast<qint64>(setUp.size()));
                    qint64 read = 0;
                    while (read < kUpToFirstRequest && client.waitForReadyRead(kWaitMs)) {
                        read += client.readAll().size();
                    }
                }
                sendForEver(client, fromHex(c.flood), sent);
            });
            QStringList arguments{"--port", QStringLiteral("%1://127.0.0.1:%2")
                                                .arg(tls ? "rfc2217+tls" : "rfc2217")
                                                .arg(peer.port())};
            if (tls) arguments << "--tls-ca" << files.path(QStringLiteral("ca.crt"));
            const CliRun read = runCli(arguments + QStringList{"read"});
            EXPECT_EQ(read.exitCode, 3) << name << read.err.toStdString();
            EXPECT_TRUE(read.err.contains(kServerKeepsNegotiating)) << name << read.err.toStdString();
            // Before the set-up the port does not open; after it, the open port is lost.
            EXPECT_EQ(read.err.contains(QStringLiteral("cannot open")), !c.setUpFirst)
                << name << read.err.toStdString();
            EXPECT_GT(sent.load(), 0U) << name;
            const double peakMb = childrenPeakMb();
            std::printf("%s: %.1f MB of negotiation sent, peak memory of veltrane-cli %.1f MB\n",
                        name.c_str(), static_cast<double>(sent.load()) / (1 << 20), peakMb);
            EXPECT_LT(peakMb, 50.0) << name;
        }
    }
}

// The TLS files are read before anything is connected, and only when each is a regular
// file of at most a PEM file's size: a 2 GiB file or a FIFO as the CA file, the client
// certificate or the key is refused at once with its name, as is a key that is another
// certificate's, from the command line and from a kept port alike. No connection reaches
// the server.
TEST(NetworkPeerProgram, TlsFilesAreCheckedBeforeTheConnectionAndReadWithALimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory is measured on the uninstrumented build";
#endif
    const testing::TlsFiles files;
    ASSERT_TRUE(files.ok()) << files.why().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.pem"));
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(2LL << 30));  // sparse: nothing of it is on the disk
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo.pem"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    const QString ca = files.path(QStringLiteral("ca.crt"));
    const QString cert = files.path(QStringLiteral("client.crt"));
    const QString key = files.path(QStringLiteral("client.key"));
    const QString otherKey = files.path(QStringLiteral("other-client.key"));
    const QString rsaKey = files.path(QStringLiteral("rsa-client.key"));
    struct Case {
        QString caFile, certificateFile, keyFile;
        QString said;
    };
    const QString tooLarge = QStringLiteral(" is 2048.0 MiB, more than the 1.0 MiB a PEM file may "
                                            "have; it is not read");
    const Case cases[] = {
        {big, {}, {}, QStringLiteral("the CA file ") + big + tooLarge},
        {fifo, {}, {}, QStringLiteral("the CA file %1 is a FIFO, not a file; it is not read").arg(fifo)},
        {ca, big, key, QStringLiteral("the client certificate ") + big + tooLarge},
        {ca, fifo, key,
         QStringLiteral("the client certificate %1 is a FIFO, not a file; it is not read").arg(fifo)},
        {ca, cert, big, QStringLiteral("the private key ") + big + tooLarge},
        {ca, cert, fifo,
         QStringLiteral("the private key %1 is a FIFO, not a file; it is not read").arg(fifo)},
        {ca, cert, otherKey,
         QStringLiteral("the private key %1 does not belong to the client certificate %2 (it is "
                        "another certificate's key)")
             .arg(otherKey, cert)},
        {ca, cert, rsaKey,
         QStringLiteral("the private key %1 does not belong to the client certificate %2 (it is "
                        "another certificate's key)")
             .arg(rsaKey, cert)},
    };
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("rfc2217+tls://127.0.0.1:%1").arg(server.serverPort());
    for (const Case& c : cases) {
        QStringList options;
        if (!c.caFile.isEmpty()) options << "--tls-ca" << c.caFile;
        if (!c.certificateFile.isEmpty()) options << "--tls-cert" << c.certificateFile;
        if (!c.keyFile.isEmpty()) options << "--tls-key" << c.keyFile;
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        {
            QSettings settings(config.filePath(QStringLiteral("Veltrane/Veltrane.conf")),
                               QSettings::IniFormat);
            ASSERT_EQ(KeptPorts(settings).add({QStringLiteral("plant-7"), address,
                                               {c.caFile, c.certificateFile, c.keyFile, {}}}),
                      QString());
        }
        const CliRun given = runCli(QStringList{"--port", address} + options + QStringList{"read"});
        const CliRun kept = runCli({"--port", "1001", "read"}, config.path());
        for (const CliRun& run : {given, kept}) {
            EXPECT_EQ(run.exitCode, 3) << c.said.toStdString() << run.err.toStdString();
            EXPECT_EQ(run.err.trimmed(), QStringLiteral("veltrane-cli: cannot open %1: %2")
                                             .arg(address, c.said))
                << run.err.toStdString();
        }
        EXPECT_FALSE(server.waitForNewConnection(0)) << c.said.toStdString();
    }
    EXPECT_LT(childrenPeakMb(), 50.0);
}

// A settings file edited into a huge count of kept ports and a pin that is no fingerprint:
// "ports" reads to the limit at once and warns of both; the port with the bad pin is refused
// with the reason before anything is connected, unless --tls-pin gives one in its place.
TEST(NetworkPeerProgram, AHugeCountOfKeptPortsAndAMalformedPinAreSaidAndNothingConnects) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("rfc2217+tls://127.0.0.1:%1").arg(server.serverPort());
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString file = config.filePath(QStringLiteral("Veltrane/Veltrane.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("networkPorts/size"), 2000000000);
        settings.setValue(QStringLiteral("networkPorts/1/name"), QStringLiteral("plant-7"));
        settings.setValue(QStringLiteral("networkPorts/1/address"), address);
        settings.setValue(QStringLiteral("networkPorts/1/tlsPin"), QStringLiteral("DE:AD:BE:EF"));
    }
    const QString refused = QStringLiteral(
        "the network port plant-7 (1001) is not used: its pinned fingerprint \"DE:AD:BE:EF\" is "
        "no SHA-256 fingerprint: it has 8 hex digits, not 64");
    const QString ignored = QStringLiteral(
        "veltrane-cli: warning: the settings name 2000000000 network ports; the first 99 are read, "
        "the rest is ignored (%1)")
                                .arg(file);
    QElapsedTimer timer;
    timer.start();
    const CliRun ports = runCli({"ports"}, config.path());
    EXPECT_LT(timer.elapsed(), 10'000);
    EXPECT_EQ(ports.exitCode, 0) << ports.err.toStdString();
    EXPECT_TRUE(ports.out.contains(address)) << ports.out.toStdString();
    EXPECT_TRUE(ports.err.contains(ignored)) << ports.err.toStdString();
    EXPECT_TRUE(ports.err.contains(QStringLiteral("veltrane-cli: warning: ") + refused))
        << ports.err.toStdString();

    for (const char* given : {"1001", "plant-7"}) {
        const CliRun read = runCli({"--port", given, "read"}, config.path());
        EXPECT_EQ(read.exitCode, 2) << read.err.toStdString();
        EXPECT_TRUE(read.err.contains(ignored)) << read.err.toStdString();
        EXPECT_TRUE(read.err.contains(
            QStringLiteral("veltrane-cli: --port %1: %2. Mend its fingerprint under \"Net\u2026\" "
                           "in the connection dialog, or give --tls-pin.")
                .arg(QLatin1String(given), refused)))
            << read.err.toStdString();
    }
    EXPECT_FALSE(server.waitForNewConnection(0)) << "a refused port was connected";
    // A pin given with it takes the bad one's place: the port is tried.
    const CliRun pinned = runCli({"--port", "1001", "--tls-pin", QString(64, QLatin1Char('a')),
                                  "read"},
                                 config.path());
    EXPECT_EQ(pinned.exitCode, 3) << pinned.err.toStdString();
    EXPECT_TRUE(server.waitForNewConnection(0));
}

}  // namespace
}  // namespace veltrane::link
