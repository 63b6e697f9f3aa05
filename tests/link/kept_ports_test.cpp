// The network ports kept in the settings: the store on a settings file of its own, what it
// refuses and how a number or a name on the command line finds a kept port.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "link/kept_ports.h"
#include "link/line_port.h"
#include "link/network_address.h"

namespace veltrane::link {
namespace {

struct KeptPortsStore : ::testing::Test {
    QString file() const { return folder.filePath(QStringLiteral("Veltrane.conf")); }
    QTemporaryDir folder;
    QSettings settings{file(), QSettings::IniFormat};
    KeptPorts kept{settings};
};

KeptPort port(const char* name, const char* address, TlsSettings tls = {}) {
    return {QString::fromUtf8(name), QString::fromUtf8(address), std::move(tls)};
}

TlsSettings clientTls() {
    TlsSettings tls;
    tls.caFile = QStringLiteral("/etc/veltrane/plant-ca.pem");
    tls.certificateFile = QStringLiteral("/home/eng/client.pem");
    tls.keyFile = QStringLiteral("/home/eng/client.key");
    tls.pinnedSha256 = QByteArray(32, '\x5a');
    return tls;
}

TEST_F(KeptPortsStore, AddChangeAndRemoveAreKeptInTheSettingsFile) {
    EXPECT_TRUE(kept.list().empty());
    EXPECT_EQ(kept.add(port(" plant-7 ", " rfc2217+tls://10.0.0.7:4001 ", clientTls())), "");
    EXPECT_EQ(kept.add(port("bench", "tcp://127.0.0.1:4001")), "");
    {
        // Another reader of the same file, as the command line is of the dialog's.
        QSettings again(file(), QSettings::IniFormat);
        const std::vector<KeptPort> read = KeptPorts(again).list();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0], port("plant-7", "rfc2217+tls://10.0.0.7:4001", clientTls()));
        EXPECT_EQ(read[1], port("bench", "tcp://127.0.0.1:4001"));
    }
    EXPECT_EQ(kept.change(1, port("bench", "rfc2217://127.0.0.1:4002")), "");
    EXPECT_EQ(kept.remove(0), "");
    QSettings again(file(), QSettings::IniFormat);
    const std::vector<KeptPort> read = KeptPorts(again).list();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], port("bench", "rfc2217://127.0.0.1:4002"));
    EXPECT_EQ(kept.remove(1), "There is no such network port.");
    EXPECT_EQ(kept.change(3, port("x", "tcp://h:1")), "There is no such network port.");
}

TEST_F(KeptPortsStore, WhatCannotBeKeptIsRefusedWithItsReasonAndNothingIsWritten) {
    ASSERT_EQ(kept.add(port("bench", "tcp://127.0.0.1:4001")), "");
    QString malformed;
    ASSERT_FALSE(parseNetworkAddress(QStringLiteral("tcp://plant-7"), &malformed));
    TlsSettings certificateOnly;
    certificateOnly.certificateFile = QStringLiteral("client.pem");
    TlsSettings keyOnly;
    keyOnly.keyFile = QStringLiteral("client.key");
    const std::pair<KeptPort, QString> cases[] = {
        // The command line's own words for a malformed address.
        {port("plant-7", "tcp://plant-7"), malformed},
        {port("plant-7", "tcp://plant-7:99999"),
         "tcp://plant-7:99999: the port 99999 is outside 1..65535"},
        {port("plant-7", "ftp://plant-7:21"),
         "ftp://plant-7:21: unknown scheme \"ftp\"; a device server is tcp://HOST:PORT (raw) or "
         "rfc2217://HOST:PORT, behind TLS tcp+tls:// or rfc2217+tls://"},
        {port("plant-7", "/dev/ttyUSB0"), "/dev/ttyUSB0: not a network address (tcp://HOST:PORT)"},
        {port("plant-7", ""), ": not a network address (tcp://HOST:PORT)"},
        {port("  ", "tcp://plant-7:4001"), "The port needs a name."},
        {port("1001", "tcp://plant-7:4001"),
         "\"1001\" is a port number or an address; give the port a name such as \"plant-7\"."},
        {port("COM3", "tcp://plant-7:4001"),
         "\"COM3\" is a port number or an address; give the port a name such as \"plant-7\"."},
        {port("BENCH", "tcp://plant-7:4001"), "A port named \"BENCH\" is kept already."},
        {port("plant-7", "tcp://plant-7:4001", clientTls()),
         "The TLS settings go with a port behind TLS: tcp+tls://HOST:PORT or "
         "rfc2217+tls://HOST:PORT."},
        {port("plant-7", "tcp+tls://plant-7:4001", certificateOnly),
         "The client certificate needs its key."},
        {port("plant-7", "tcp+tls://plant-7:4001", keyOnly),
         "The key needs its client certificate."},
        {{.name = "plant-7", .address = "tcp://plant-7:4001", .replyWaitMs = 60'001},
         "The extra reply wait is 0..60000 ms."},
    };
    for (const auto& [refused, reason] : cases) {
        EXPECT_EQ(kept.add(refused), reason) << refused.address.toStdString();
    }
    QSettings again(file(), QSettings::IniFormat);
    const std::vector<KeptPort> read = KeptPorts(again).list();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], port("bench", "tcp://127.0.0.1:4001"));
    // Changing refuses as adding does, but a port may keep its own name.
    EXPECT_EQ(kept.change(0, port("bench", "tcp://plant-7")), malformed);
    EXPECT_EQ(kept.change(0, port("Bench", "tcp://127.0.0.1:4003")), "");
}

TEST_F(KeptPortsStore, ANumberFrom1001OrANameFindsTheKeptPortWithItsTlsSettings) {
    ASSERT_EQ(kept.add(port("plant-7", "rfc2217+tls://10.0.0.7:4001", clientTls())), "");
    ASSERT_EQ(kept.add(port("bench", "tcp://127.0.0.1:4001")), "");
    const std::vector<KeptPort> ports = kept.list();
    const std::pair<const char*, const char*> cases[] = {
        {"1001", "plant-7"}, {" 1002 ", "bench"}, {"PLANT-7", "plant-7"}, {"bench", "bench"},
        {"1003", nullptr},   {"1000", nullptr},   {"COM1001", nullptr},   {"1", nullptr},
        {"plant", nullptr},  {"", nullptr},       {"tcp://127.0.0.1:4001", nullptr},
    };
    for (const auto& [text, name] : cases) {
        const std::optional<KeptPort> found =
            keptPortByArgument(ports, QString::fromUtf8(text));
        if (name == nullptr) {
            EXPECT_FALSE(found.has_value()) << text;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << text;
        EXPECT_EQ(found->name, QString::fromUtf8(name)) << text;
    }
    const std::optional<KeptPort> first = kept.byNumber(1001);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->address, "rfc2217+tls://10.0.0.7:4001");
    EXPECT_EQ(first->tls, clientTls());
    EXPECT_EQ(kept.byArgument(QStringLiteral("1002"))->tls, TlsSettings{});
    EXPECT_FALSE(kept.byNumber(5).has_value());
}

// A kept port's number that names none (any more) opens nothing and says so, in the windows'
// port as on the command line; not "no serial device for COM1002".
TEST_F(KeptPortsStore, ANumberNoPortIsKeptUnderOpensNothingAndSaysSo) {
    ASSERT_EQ(kept.add(port("bench", "tcp://127.0.0.1:4001")), "");
    ASSERT_EQ(kept.add(port("line-2", "tcp://127.0.0.1:4002")), "");
    ASSERT_EQ(kept.remove(1), "");
    int resolved = 0;
    LinePort line([&resolved](int) {
        ++resolved;
        return QStringLiteral("/dev/ttyS0");
    });
    line.setKeptPorts(&kept);
    const OpenResult opened = line.open(1002, QStringLiteral("38400,n,8,2"));
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.reason,
              "no network port is kept as 1002; the kept ones are listed after the serial ports "
              "(Connect To Drive, \"Net…\"; veltrane-cli ports)");
    EXPECT_EQ(resolved, 0);
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(line.deviceName(), QString());
}

// The settings file is the user's to edit. A count past the limit on kept ports is read to
// the limit, and the rest is said to be ignored; a pin that is no fingerprint keeps its port
// listed under its number but refused with the reason (it would trust the CA alone), and
// stays in the file as it is when other ports change.
TEST_F(KeptPortsStore, AHugeCountIsReadToTheLimitAndAMalformedPinRefusesItsPort) {
    settings.setValue(QStringLiteral("networkPorts/size"), 2000000000);
    settings.setValue(QStringLiteral("networkPorts/1/name"), QStringLiteral("plant-7"));
    settings.setValue(QStringLiteral("networkPorts/1/address"),
                      QStringLiteral("rfc2217+tls://10.0.0.7:4001"));
    settings.setValue(QStringLiteral("networkPorts/1/tlsCa"), QStringLiteral("/etc/plant-ca.pem"));
    settings.setValue(QStringLiteral("networkPorts/1/tlsPin"), QStringLiteral("DE:AD:BE:EF"));
    settings.setValue(QStringLiteral("networkPorts/2/name"), QStringLiteral("bench"));
    settings.setValue(QStringLiteral("networkPorts/2/address"), QStringLiteral("tcp://127.0.0.1:4001"));
    settings.sync();
    const QString refused = QStringLiteral(
        "the network port plant-7 (1001) is not used: its pinned fingerprint \"DE:AD:BE:EF\" is "
        "no SHA-256 fingerprint: it has 8 hex digits, not 64");
    {
        QSettings again(file(), QSettings::IniFormat);
        const KeptPortsReading reading = KeptPorts(again).read();
        EXPECT_EQ(reading.warnings,
                  QStringList{QStringLiteral("the settings name 2000000000 network ports; the first "
                                             "%1 are read, the rest is ignored (%2)")
                                  .arg(kMostKeptPorts)
                                  .arg(file())});
        ASSERT_EQ(reading.ports.size(), 2u);
        EXPECT_EQ(reading.ports[0].problem, refused);
        EXPECT_TRUE(reading.ports[0].tls.pinnedSha256.isEmpty());
        EXPECT_EQ(reading.ports[1].problem, QString());
    }
    // Opened by its number, the port says why not, and nothing is resolved or connected.
    int resolved = 0;
    LinePort line([&resolved](int) {
        ++resolved;
        return QStringLiteral("/dev/ttyS0");
    });
    line.setKeptPorts(&kept);
    const OpenResult opened = line.open(1001, QStringLiteral("38400,n,8,2"));
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.reason, refused);
    EXPECT_EQ(resolved, 0);
    EXPECT_FALSE(line.isOpen());

    // Another port kept: the file now holds what was read, the bad pin as it was.
    ASSERT_EQ(kept.add(port("line-3", "tcp://127.0.0.1:4003")), "");
    QSettings again(file(), QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("networkPorts/size")).toInt(), 3);
    EXPECT_EQ(again.value(QStringLiteral("networkPorts/1/tlsPin")).toString(),
              QStringLiteral("DE:AD:BE:EF"));
    const KeptPortsReading reading = KeptPorts(again).read();
    EXPECT_TRUE(reading.warnings.isEmpty());
    ASSERT_EQ(reading.ports.size(), 3u);
    EXPECT_EQ(reading.ports[0].problem, refused);
}

// A kept port's extra reply wait: written only for a port that has one, read back as the
// same port; what the user wrote by hand into the file is read as the command line reads
// --reply-wait, and a value that is none refuses its port with the reason (its replies would
// time out without the wait) and stays in the file as it is when other ports change.
TEST_F(KeptPortsStore, AnExtraReplyWaitIsKeptReadAndAMalformedOneRefusesItsPort) {
    ASSERT_EQ(kept.add({.name = "plant-7", .address = "tcp://10.0.0.7:4001", .replyWaitMs = 1500}),
              "");
    ASSERT_EQ(kept.add(port("bench", "tcp://127.0.0.1:4001")), "");
    {
        QSettings again(file(), QSettings::IniFormat);
        EXPECT_EQ(again.value(QStringLiteral("networkPorts/1/replyWaitMs")).toString(), "1500");
        EXPECT_FALSE(again.contains(QStringLiteral("networkPorts/2/replyWaitMs")));
        const std::vector<KeptPort> read = KeptPorts(again).list();
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(
            read[0],
            (KeptPort{.name = "plant-7", .address = "tcp://10.0.0.7:4001", .replyWaitMs = 1500}));
        EXPECT_EQ(read[1].replyWaitMs, 0u);
        EXPECT_EQ(KeptPorts(again).byArgument(QStringLiteral("PLANT-7"))->replyWaitMs, 1500u);
    }
    // Changed to none, the entry has no wait any more.
    ASSERT_EQ(kept.change(0, port("plant-7", "tcp://10.0.0.7:4001")), "");
    EXPECT_FALSE(QSettings(file(), QSettings::IniFormat)
                     .contains(QStringLiteral("networkPorts/1/replyWaitMs")));

    const struct {
        const char* written;
        std::uint32_t readMs;
        bool refused;
    } rows[] = {
        {"0", 0, false}, {" 250 ", 250, false}, {"60000", 60'000, false}, {"60001", 0, true},
        {"-5", 0, true}, {"2s", 0, true},       {"1.5", 0, true},         {"lots", 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.written);
        settings.setValue(QStringLiteral("networkPorts/1/replyWaitMs"),
                          QString::fromUtf8(row.written));
        settings.sync();
        const KeptPortsReading reading = KeptPorts(settings).read();
        ASSERT_EQ(reading.ports.size(), 2u);
        EXPECT_EQ(reading.ports[0].replyWaitMs, row.readMs);
        const QString refused =
            QStringLiteral(
                "the network port plant-7 (1001) is not used: its extra reply wait "
                "\"%1\" is not 0..60000 milliseconds")
                .arg(QString::fromUtf8(row.written));
        EXPECT_EQ(reading.ports[0].problem, row.refused ? refused : QString());
        EXPECT_EQ(reading.ports[1].problem, QString());
        if (!row.refused) continue;
        // Opened by its number, the port says why not, and nothing is resolved.
        int resolved = 0;
        LinePort line([&resolved](int) {
            ++resolved;
            return QStringLiteral("/dev/ttyS0");
        });
        line.setKeptPorts(&kept);
        const OpenResult opened = line.open(1001, QStringLiteral("38400,n,8,2"));
        EXPECT_FALSE(opened.ok);
        EXPECT_EQ(opened.reason, refused);
        EXPECT_EQ(resolved, 0);
        // The other port changed: the file holds the bad wait as it was.
        ASSERT_EQ(kept.change(1, port("bench", "tcp://127.0.0.1:4002")), "");
        EXPECT_EQ(QSettings(file(), QSettings::IniFormat)
                      .value(QStringLiteral("networkPorts/1/replyWaitMs"))
                      .toString(),
                  QString::fromUtf8(row.written));
        EXPECT_EQ(kept.list()[0].problem, refused);
    }
}

}  // namespace
}  // namespace veltrane::link
