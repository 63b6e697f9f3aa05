// veltrane-cli through ser2net's TLS (its ssl gensio, with a client certificate where the
// connection asks for one) in front of veltrane-sim, with certificates made by openssl for the
// test. A refused connection leaves the drive untouched: its log shows no request at all.

#include <algorithm>
#include <memory>
#include <vector>

#include <QFile>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "device_server/ser2net_rig.h"
#include "device_server/tls_files.h"

namespace veltrane::testing {
namespace {

QString tlsAddress(const char* scheme, quint16 port) {
    return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(port);
}

// ser2net and a drive of its own behind each connection, with the certificates.
struct TlsRig {
    TlsFiles files;
    std::vector<std::unique_ptr<SimOnPty>> drives;
    Ser2net server;

    // A connection through TLS with the server certificate name, raw or RFC 2217 (the line
    // opened at 9600 8N1: only the negotiation makes it the drive's).
    quint16 add(const QString& certificate, bool clientAuth, bool rfc2217 = false,
                bool withAuthority = true) {
        drives.push_back(std::make_unique<SimOnPty>(QStringList{QStringLiteral("--steady")}));
        const QString tls = files.accepter(certificate, clientAuth, withAuthority);
        return server.add(rfc2217 ? QStringLiteral("telnet(rfc2217),") + tls : tls,
                          drives.back()->device(),
                          rfc2217 ? QStringLiteral("9600n81") : QStringLiteral("38400n82"),
                          {QStringLiteral("authdir: %1").arg(files.authDirectory())});
    }
    // Whether the drive behind connection i saw a request; its log for the message.
    QString driveLog(std::size_t i) { return drives.at(i)->stopAndLog(); }
};

QStringList trustOurs(const TlsFiles& files) {
    return {"--tls-ca", files.path("ca.crt")};
}
QStringList showClient(const TlsFiles& files, const QString& name = QStringLiteral("client")) {
    return {"--tls-cert", files.path(name + ".crt"), "--tls-key", files.path(name + ".key")};
}

struct GoodRead {
    QString port;
    QStringList options;
};

// Each read gives the whole set, and each of the first drives saw clean requests.
void expectEachSetRead(TlsRig& rig, const std::vector<GoodRead>& reads, std::size_t drives) {
    for (const GoodRead& read : reads) {
        const ProgramRun run =
            runCli(QStringList{"--port", read.port} + read.options + QStringList{"--fast", "read"});
        EXPECT_EQ(run.exitCode, cli::kExitOk) << read.port.toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.out.count(QLatin1Char('=')), 16) << run.out.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Proportional Gain = 1000"))) << run.out.toStdString();
    }
    for (std::size_t i = 0; i < drives; ++i) {
        const QString log = rig.driveLog(i);
        EXPECT_TRUE(log.contains(QStringLiteral("tool -> drive"))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("garbled"))) << log.toStdString();
    }
}

TEST(DeviceServerTls, AGoodConnectionReadsTheSetRawAndRfc2217) {
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 raw = rig.add(QStringLiteral("server"), false);
    const quint16 telnet = rig.add(QStringLiteral("server"), false, true);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();

    expectEachSetRead(rig,
                      {{tlsAddress("tcp+tls", raw), trustOurs(rig.files)},
                       {tlsAddress("rfc2217+tls", telnet), trustOurs(rig.files)},
                       // Trusted by its pinned fingerprint alone.
                       {tlsAddress("tcp+tls", raw), {"--tls-pin", rig.files.fingerprint("server")}}},
                      2);
}

// The CA file finds the authority of a server that sends its own certificate alone.
TEST(DeviceServerTls, TheCaFileAloneFindsTheAuthorityOfAServerThatSendsOnlyItsCertificate) {
    if (cliIsWindows()) {
        GTEST_SKIP() << "Wine's PFXImportCertStore takes no bundle without a key, and Qt gives "
                        "Windows' TLS the CA file as one: under Wine the file is not seen";
    }
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 leafOnly = rig.add(QStringLiteral("server"), false, false, false);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();
    expectEachSetRead(rig, {{tlsAddress("tcp+tls", leafOnly), trustOurs(rig.files)}}, 1);
}

TEST(DeviceServerTls, AClientCertificateIsShownWhereTheServerAsksForOne) {
    if (cliIsWindows()) {
        GTEST_SKIP() << "Wine's crypt32 has no CertFindChainInStore (a stub), which Windows' TLS "
                        "needs to show a certificate";
    }
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 raw = rig.add(QStringLiteral("server"), true);
    const quint16 telnet = rig.add(QStringLiteral("server"), true, true);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();

    expectEachSetRead(rig,
                      {{tlsAddress("tcp+tls", raw), trustOurs(rig.files) + showClient(rig.files)},
                       {tlsAddress("rfc2217+tls", telnet), trustOurs(rig.files) + showClient(rig.files)},
                       // The kind of key Windows' TLS takes.
                       {tlsAddress("tcp+tls", raw), trustOurs(rig.files) + showClient(rig.files, "rsa-client")}},
                      2);
}

// ports --probe asks a kept port behind TLS with the port's own CA file: the drive answers,
// as the port's open does. Without the kept settings the probe would trust the system's
// authorities only and find "another device".
TEST(DeviceServerTls, TheProbeOfAKeptPortUsesItsTlsSettings) {
    if (cliIsWindows()) GTEST_SKIP() << "the Windows build keeps its settings in the registry";
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 port = rig.add(QStringLiteral("server"), false);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();

    KeptPortsFolder config;
    link::TlsSettings tls;
    tls.caFile = rig.files.path("ca.crt");
    ASSERT_EQ(config.add({QStringLiteral("plant"), tlsAddress("tcp+tls", port), tls}), QString());
    const ProgramRun probed = runCli({"ports", "--probe"});
    const QStringList lines = probed.out.split(QLatin1Char('\n'));
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const QString& line) { return line.startsWith("1001 "); });
    ASSERT_NE(row, lines.end()) << probed.out.toStdString() << probed.err.toStdString();
    EXPECT_TRUE(row->contains(QStringLiteral("the drive answers (register 0 = 1000"))) << row->toStdString();
}

// Each refusal with its reason, exit 3, and not one byte at the drive.
TEST(DeviceServerTls, EachRefusalSaysWhyAndNoRequestReachesTheDrive) {
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 wantsClient = rig.add(QStringLiteral("server"), true);
    const quint16 wantsClientRfc = rig.add(QStringLiteral("server"), true, true);
    const quint16 expired = rig.add(QStringLiteral("expired"), false);
    const quint16 misnamed = rig.add(QStringLiteral("misnamed"), false);
    const quint16 stranger = rig.add(QStringLiteral("other-server"), false);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();
    const QString pin = rig.files.fingerprint("server");

    // On Windows an EC client key is turned down before the connection: Windows' TLS is shown
    // RSA keys only.
    const QString ecKeyOnWindows =
        QStringLiteral("the private key %1 is an EC key; on Windows a client certificate needs an RSA key")
            .arg(rig.files.path("other-client.key"));
    const struct {
        QString port;
        QStringList options;
        QString reason;
        QString windowsReason = {};  // empty: the same
    } cases[] = {
        {tlsAddress("tcp+tls", wantsClient), trustOurs(rig.files),
         "the server wants a client certificate"},
        {tlsAddress("rfc2217+tls", wantsClientRfc), trustOurs(rig.files),
         "the server wants a client certificate"},
        {tlsAddress("tcp+tls", wantsClient), trustOurs(rig.files) + showClient(rig.files, "other-client"),
         "the server refused our client certificate", ecKeyOnWindows},
        {tlsAddress("rfc2217+tls", wantsClientRfc),
         trustOurs(rig.files) + showClient(rig.files, "other-client"),
         "the server refused our client certificate", ecKeyOnWindows},
        {tlsAddress("tcp+tls", expired), trustOurs(rig.files),
         "the server's certificate expired on 2020-02-01"},
        {tlsAddress("tcp+tls", misnamed), trustOurs(rig.files),
         "the server's certificate is for drive-server.example, not for 127.0.0.1"},
        {tlsAddress("tcp+tls", stranger), trustOurs(rig.files),
         "the server's certificate is not signed by an authority we trust"},
        // The system's authorities know nothing of the test's.
        {tlsAddress("rfc2217+tls", wantsClientRfc), {},
         "the server's certificate is not signed by an authority we trust"},
        {tlsAddress("tcp+tls", stranger), {"--tls-pin", pin},
         "the server's certificate is not the pinned one (its SHA-256 fingerprint is " +
             rig.files.fingerprint("other-server") + ")"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = runCli(QStringList{"--port", c.port} + c.options + QStringList{"--fast", "read"});
        const QString reason = cliIsWindows() && !c.windowsReason.isEmpty() ? c.windowsReason : c.reason;
        EXPECT_EQ(run.exitCode, cli::kExitPort) << c.port.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(
            QStringLiteral("veltrane-cli: cannot open %1: %2").arg(c.port, reason)))
            << reason.toStdString() << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_LT(run.elapsedMs, 5000 + startAllowanceMs());
    }
    for (std::size_t i = 0; i < rig.drives.size(); ++i) {
        const QString log = rig.driveLog(i);
        EXPECT_FALSE(log.contains(QStringLiteral("tool -> drive"))) << i << ": " << log.toStdString();
    }
}

TEST(DeviceServerTls, AKeyOthersCanReadIsRefusedBeforeTheConnection) {
    if (cliIsWindows()) GTEST_SKIP() << "the Windows build does not check a key file's permissions: Windows "
                                         "files have access lists, not bits for others";
    TlsRig rig;
    ASSERT_TRUE(rig.files.ok()) << rig.files.why().toStdString();
    const quint16 port = rig.add(QStringLiteral("server"), true);
    if (!rig.server.start()) GTEST_SKIP() << "ser2net without ssl: " << rig.server.why().toStdString();
    const QString key = rig.files.path("client.key");
    ASSERT_TRUE(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther));
    const ProgramRun run = runCli(QStringList{"--port", tlsAddress("tcp+tls", port)} + trustOurs(rig.files) +
                                  showClient(rig.files) + QStringList{"read"});
    EXPECT_EQ(run.exitCode, cli::kExitPort);
    EXPECT_EQ(run.err, QStringLiteral("veltrane-cli: cannot open %1: the private key %2 can be read or "
                                      "changed by other users, so it is no secret; it is not used. "
                                      "Make it yours alone: chmod 600 %2\n")
                           .arg(tlsAddress("tcp+tls", port), key));
    EXPECT_FALSE(rig.driveLog(0).contains(QStringLiteral("tool -> drive")));
}

}  // namespace
}  // namespace veltrane::testing
