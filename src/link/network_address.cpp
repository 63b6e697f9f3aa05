#include "link/network_address.h"

namespace veltrane::link {

namespace {

const QString kSeparator = QStringLiteral("://");

}  // namespace

QString NetworkAddress::text() const {
    QString scheme =
        protocol == Protocol::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    if (tls) scheme += QStringLiteral("+tls");
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(port);
}

bool looksLikeNetworkAddress(const QString& text) {
    return text.trimmed().contains(kSeparator);
}

std::optional<NetworkAddress> parseNetworkAddress(const QString& given, QString* error) {
    const QString text = given.trimmed();
    auto fail = [&](const QString& why) -> std::optional<NetworkAddress> {
        if (error != nullptr) *error = QStringLiteral("%1: %2").arg(text, why);
        return std::nullopt;
    };
    const qsizetype separator = text.indexOf(kSeparator);
    if (separator < 0) return fail(QStringLiteral("not a network address (tcp://HOST:PORT)"));
    QString scheme = text.left(separator).toLower();
    NetworkAddress address;
    if (scheme.endsWith(QLatin1String("+tls"))) {
        address.tls = true;
        scheme.chop(4);
    }
    if (scheme == QLatin1String("tcp")) {
        address.protocol = NetworkAddress::Protocol::RawTcp;
    } else if (scheme == QLatin1String("rfc2217")) {
        address.protocol = NetworkAddress::Protocol::Rfc2217;
    } else {
        return fail(QStringLiteral("unknown scheme \"%1\"; a device server is tcp://HOST:PORT "
                                   "(raw) or rfc2217://HOST:PORT, behind TLS tcp+tls:// or "
                                   "rfc2217+tls://")
                        .arg(text.left(separator)));
    }
    QString rest = text.mid(separator + kSeparator.size());
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    if (rest.contains(QLatin1Char('/'))) {
        return fail(QStringLiteral("a device server takes no path after HOST:PORT"));
    }
    QString portText;
    bool hasPort = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return fail(QStringLiteral("an IPv6 address needs its closing \"]\""));
        address.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            return fail(QStringLiteral("\"%1\" after the host; expected :PORT").arg(after));
        }
        hasPort = !after.isEmpty();
        portText = after.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && rest.indexOf(QLatin1Char(':')) != colon) {
            return fail(QStringLiteral("an IPv6 address goes in brackets: [ADDRESS]:PORT"));
        }
        hasPort = colon >= 0;
        address.host = hasPort ? rest.left(colon) : rest;
        portText = hasPort ? rest.mid(colon + 1) : QString();
    }
    if (address.host.isEmpty()) return fail(QStringLiteral("no host before the port"));
    for (const QChar c : address.host) {
        if (c.isSpace()) return fail(QStringLiteral("a host name has no blanks"));
    }
    if (!hasPort || portText.isEmpty()) {
        return fail(QStringLiteral("no port after the host (%1://HOST:PORT)")
                        .arg(text.left(separator).toLower()));
    }
    for (const QChar c : portText) {
        if (!c.isDigit()) {
            return fail(QStringLiteral("the port \"%1\" is not a number").arg(portText));
        }
    }
    bool fits = false;
    const qlonglong port = portText.toLongLong(&fits);
    if (!fits || port < 1 || port > 65535) {
        return fail(QStringLiteral("the port %1 is outside 1..65535").arg(portText));
    }
    address.port = static_cast<std::uint16_t>(port);
    return address;
}

}  // namespace veltrane::link
