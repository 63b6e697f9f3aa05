#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <QString>

namespace veltrane::link {

// A serial device server on the network, as a port is named: SCHEME://HOST:PORT with one of
// networkSchemes() ("tcp://10.0.0.5:4001", "rfc2217+tls://plant-7:4001"). HOST is a name, an
// IPv4 address or an IPv6 address in brackets ("rfc2217://[::1]:4001").
struct NetworkAddress {
    // RawTcp: the bytes go as they are, the server's line is set up on the server. Rfc2217:
    // telnet with the com port option, by which the client sets the line up.
    enum class Protocol { RawTcp, Rfc2217 };
    Protocol protocol = Protocol::RawTcp;
    bool tls = false;
    QString host;  // without brackets
    std::uint16_t port = 0;

    // As the user writes it: "tcp://127.0.0.1:4001", "rfc2217+tls://plant-7:4001".
    QString text() const;
};

// Whether text names a network port at all (it has a "scheme://"); such a name is then
// either a good address or a mistake, never a device path.
bool looksLikeNetworkAddress(const QString& text);
// What is said of a name that is no network address: "not a network address (tcp://HOST:PORT)".
QString notNetworkAddressReason();

// The address in text; nullopt with error naming what is wrong ("tcp://host: no port after
// the host (tcp://HOST:PORT)").
std::optional<NetworkAddress> parseNetworkAddress(const QString& text, QString* error = nullptr);

// One way to reach a device server, as a port's name begins: the scheme before "://", how
// the port made for it carries the line (NetworkPort reads protocol), whether TLS wraps the
// connection, and what the list of schemes says after its usage ("raw").
struct NetworkScheme {
    const char* name;
    NetworkAddress::Protocol protocol;
    bool tls;
    const char* note;

    // "tcp://": how a name of this scheme begins.
    QString prefix() const;
    // "tcp://HOST:PORT".
    QString usage() const;
};

// Every scheme a port's name may have, the ones without TLS first. The parser, the address's
// text, the port, the help and every message about schemes read this table.
std::span<const NetworkScheme> networkSchemes();
// The scheme of an address's protocol and TLS.
const NetworkScheme& networkScheme(NetworkAddress::Protocol protocol, bool tls);

// How a list of schemes names each of them: "tcp://", "tcp://HOST:PORT", or the usage with
// its note, "tcp://HOST:PORT (raw)".
enum class SchemeShown { Prefix, Usage, Noted };
// The schemes with or without TLS, one after the other: "tcp://HOST:PORT or
// rfc2217://HOST:PORT".
QString schemeList(bool tls, SchemeShown shown);
// Every scheme: "tcp://HOST:PORT (raw) or rfc2217://HOST:PORT, behind TLS tcp+tls://HOST:PORT
// or rfc2217+tls://HOST:PORT", the ones behind TLS shown as tlsShown says.
QString allSchemesText(SchemeShown tlsShown = SchemeShown::Usage);

}  // namespace veltrane::link
