#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace veltrane::link {

// A serial device server on the network, as a port is named: "tcp://HOST:PORT" (a raw TCP
// port: the server's line is set up on the server) or "rfc2217://HOST:PORT" (the client
// sets the line up over telnet, RFC 2217). HOST is a name, an IPv4 address or an IPv6
// address in brackets ("rfc2217://[::1]:4001"). Either behind TLS: "tcp+tls://HOST:PORT",
// "rfc2217+tls://HOST:PORT".
struct NetworkAddress {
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

// The address in text; nullopt with error naming what is wrong ("tcp://host: no port after
// the host (tcp://HOST:PORT)").
std::optional<NetworkAddress> parseNetworkAddress(const QString& text, QString* error = nullptr);

}  // namespace veltrane::link
