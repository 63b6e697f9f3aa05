/*
 * Pins down how a network address text becomes protocol, host, port and TLS flag, how it is
 * written back, and what error text a bad one gives. Tables of inputs go through
 * parseNetworkAddress, whose optional result is compared field by field or whose message is
 * compared in full. A further test walks the scheme table itself and holds the parser, the writer
 * and the help texts to it. The last one goes through resolvePortArgument, which takes device
 * paths as well as addresses.
 */
#include <gtest/gtest.h>

#include "link/network_address.h"
#include "link/port_names.h"

namespace veltrane::link {
namespace {

// One accepted input with its expected parts. shown is what text() must give back, which can
// differ from text because the written form is normalised.
struct GoodAddress {
    const char* text;
    NetworkAddress::Protocol protocol;
    const char* host;
    int port;
    const char* shown;
};

TEST(NetworkAddress, ReadsRawAndRfc2217Addresses) {
    // The third row loses its outer spaces, its capitals in the scheme and its trailing slash. The
    // last row keeps host as ::1 without brackets, and text() puts them back so that the port
    // stays distinguishable. Ports 1 and 65535 are the two ends of the accepted range.
    const GoodAddress cases[] = {
        {"tcp://127.0.0.1:4001", NetworkAddress::Protocol::RawTcp, "127.0.0.1", 4001,
         "tcp://127.0.0.1:4001"},
        {"rfc2217://line3.example:2217", NetworkAddress::Protocol::Rfc2217, "line3.example", 2217,
         "rfc2217://line3.example:2217"},
        {"  RFC2217://10.0.0.5:1/ ", NetworkAddress::Protocol::Rfc2217, "10.0.0.5", 1,
         "rfc2217://10.0.0.5:1"},
        {"tcp://[::1]:65535", NetworkAddress::Protocol::RawTcp, "::1", 65535, "tcp://[::1]:65535"},
    };
    for (const GoodAddress& c : cases) {
        QString error;
        const auto address = parseNetworkAddress(QString::fromLatin1(c.text), &error);
        // The optional is dereferenced below, so a failed parse has to end the test here.
        ASSERT_TRUE(address.has_value()) << c.text << ": " << error.toStdString();
        EXPECT_EQ(address->protocol, c.protocol) << c.text;
        EXPECT_EQ(address->host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(address->text(), QString::fromLatin1(c.shown)) << c.text;
    }
}

TEST(NetworkAddress, AMalformedAddressSaysWhatIsWrong) {
    const std::pair<const char*, const char*> cases[] = {
        {"tcp://127.0.0.1", "tcp://127.0.0.1: no port after the host (tcp://HOST:PORT)"},
        {"tcp://127.0.0.1:", "tcp://127.0.0.1:: no port after the host (tcp://HOST:PORT)"},
        {"tcp://127.0.0.1:0", "tcp://127.0.0.1:0: the port 0 is outside 1..65535"},
        {"rfc2217://host:65536", "rfc2217://host:65536: the port 65536 is outside 1..65535"},
        {"tcp://host:99999999999999999999",
         "tcp://host:99999999999999999999: the port 99999999999999999999 is outside 1..65535"},
        {"tcp://host:-5", "tcp://host:-5: the port \"-5\" is not a number"},
        {"tcp://host:40x1", "tcp://host:40x1: the port \"40x1\" is not a number"},
        {"tcp://:4001", "tcp://:4001: no host before the port"},
        {"udp://host:4001",
         "udp://host:4001: unknown scheme \"udp\"; a device server is tcp://HOST:PORT (raw) "
         "or rfc2217://HOST:PORT, behind TLS tcp+tls:// or rfc2217+tls://"},
        {"telnet://host:23",
         "telnet://host:23: unknown scheme \"telnet\"; a device server is tcp://HOST:PORT "
         "(raw) or rfc2217://HOST:PORT, behind TLS tcp+tls:// or rfc2217+tls://"},
        {"https+tls://host:443",
         "https+tls://host:443: unknown scheme \"https+tls\"; a device server is tcp://HOST:PORT "
         "(raw) or rfc2217://HOST:PORT, behind TLS tcp+tls:// or rfc2217+tls://"},
        {"tcp://host:4001/ttyS0",
         "tcp://host:4001/ttyS0: a device server takes no path after "
         "HOST:PORT"},
        {"tcp://::1:4001", "tcp://::1:4001: an IPv6 address goes in brackets: [ADDRESS]:PORT"},
        {"tcp://[::1:4001", "tcp://[::1:4001: an IPv6 address needs its closing \"]\""},
    };
    for (const auto& [text, expected] : cases) {
        // Fresh for each row, so a message left from the row before cannot satisfy the comparison.
        QString error;
        EXPECT_FALSE(parseNetworkAddress(QString::fromLatin1(text), &error).has_value()) << text;
        EXPECT_EQ(error, QString::fromLatin1(expected)) << text;
    }
}

// Each scheme of the table is read, written back and named in the texts about schemes; a
// scheme added to the table is so without more.
TEST(NetworkAddress, EverySchemeOfTheTableIsReadWrittenAndListed) {
    const QString plain = schemeList(false, SchemeShown::Usage);
    const QString behindTls = schemeList(true, SchemeShown::Usage);
    const QString all = allSchemesText();
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(networkSchemes().empty());
    for (const NetworkScheme& scheme : networkSchemes()) {
        const QString text = scheme.prefix() + QStringLiteral("plant-7:4001");
        // The scheme in any case, as it is written back in lower case.
        const auto address =
            parseNetworkAddress(scheme.prefix().toUpper() + QStringLiteral("plant-7:4001"));
        ASSERT_TRUE(address.has_value()) << scheme.name;
        EXPECT_EQ(address->protocol, scheme.protocol) << scheme.name;
        EXPECT_EQ(address->tls, scheme.tls) << scheme.name;
        EXPECT_EQ(address->text(), text) << scheme.name;
        // Compares addresses, not values: the lookup must return the table's own element. Two
        // entries with the same protocol and TLS flag would fail here, as one lookup cannot return
        // both.
        EXPECT_EQ(&networkScheme(scheme.protocol, scheme.tls), &scheme) << scheme.name;
        EXPECT_TRUE((scheme.tls ? behindTls : plain).contains(scheme.usage())) << scheme.name;
        EXPECT_TRUE(all.contains(scheme.usage())) << scheme.name;
    }
    // These literals also fix order and wording, so a scheme added to the table means editing the
    // expected texts here.
    EXPECT_EQ(plain, QStringLiteral("tcp://HOST:PORT or rfc2217://HOST:PORT"));
    EXPECT_EQ(all, QStringLiteral("tcp://HOST:PORT (raw) or rfc2217://HOST:PORT, behind TLS "
                                  "tcp+tls://HOST:PORT or rfc2217+tls://HOST:PORT"));
    EXPECT_EQ(schemeList(false, SchemeShown::Prefix), QStringLiteral("tcp:// or rfc2217://"));
}

TEST(NetworkAddress, APortArgumentThatLooksLikeAnAddressIsCheckedAsOne) {
    QString error;
    EXPECT_EQ(resolvePortArgument(QStringLiteral("rfc2217://127.0.0.1:4001"), &error),
              QStringLiteral("rfc2217://127.0.0.1:4001"));
    // An empty result signals the refusal, and the parser's own message comes through unchanged.
    EXPECT_TRUE(resolvePortArgument(QStringLiteral("tcp://127.0.0.1"), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("tcp://127.0.0.1: no port after the host (tcp://HOST:PORT)"));
    // A device path is not an address.
    EXPECT_FALSE(looksLikeNetworkAddress(QStringLiteral("lines/drive1")));
    EXPECT_FALSE(looksLikeNetworkAddress(QStringLiteral("/dev/ttyUSB0")));
}

}  // namespace
}  // namespace veltrane::link
