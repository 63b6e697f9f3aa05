#include "link/network_address.h"

#include "link/translation.h"

#include <QStringList>

namespace veltrane::link {

namespace {

constexpr QLatin1String kSeparator("://");

using Protocol = NetworkAddress::Protocol;

// A raw TCP port leaves the line to the server's own settings; an RFC 2217 port sets it up.
constexpr NetworkScheme kSchemes[] = {
    {.name = "tcp",
     .protocol = Protocol::RawTcp,
     .tls = false,
     .note = QT_TRANSLATE_NOOP("link", "raw")},
    {.name = "rfc2217", .protocol = Protocol::Rfc2217, .tls = false, .note = ""},
    {.name = "tcp+tls", .protocol = Protocol::RawTcp, .tls = true, .note = ""},
    {.name = "rfc2217+tls", .protocol = Protocol::Rfc2217, .tls = true, .note = ""},
};

// The match is exact, so the caller lowers the case first. The pointer refers to the static table
// and stays valid.
const NetworkScheme* schemeNamed(const QString& name) {
    for (const NetworkScheme& scheme : kSchemes) {
        if (name == QLatin1String(scheme.name)) return &scheme;
    }
    return nullptr;
}

}  // namespace

QString NetworkScheme::prefix() const {
    return QString::fromLatin1(name) + kSeparator;
}

QString NetworkScheme::usage() const {
    return prefix() + QStringLiteral("HOST:PORT");
}

std::span<const NetworkScheme> networkSchemes() {
    return kSchemes;
}

const NetworkScheme& networkScheme(Protocol protocol, bool tls) {
    for (const NetworkScheme& scheme : kSchemes) {
        if (scheme.protocol == protocol && scheme.tls == tls) return scheme;
    }
    // Each pairing of the two protocols with TLS on or off has its row. A new protocol needs both
    // rows, since reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

QString schemeList(bool tls, SchemeShown shown) {
    QStringList names;
    for (const NetworkScheme& scheme : kSchemes) {
        if (scheme.tls != tls) continue;
        QString name = shown == SchemeShown::Prefix ? scheme.prefix() : scheme.usage();
        if (shown == SchemeShown::Noted && *scheme.note != '\0') {
            name += QStringLiteral(" (%1)").arg(translated("link", scheme.note));
        }
        names << name;
    }
    // "a, b or c".
    const QString last = names.takeLast();
    return names.isEmpty()
               ? last
               : translated("link", "%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

QString allSchemesText(SchemeShown tlsShown) {
    return translated("link", "%1, behind TLS %2")
        .arg(schemeList(false, SchemeShown::Noted), schemeList(true, tlsShown));
}

QString NetworkAddress::text() const {
    const QString shownHost =
        host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1%2:%3").arg(networkScheme(protocol, tls).prefix(), shownHost).arg(port);
}

QString notNetworkAddressReason() {
    return translated("link", "not a network address (%1)").arg(kSchemes[0].usage());
}

bool looksLikeNetworkAddress(const QString& text) {
    // Only the separator is looked for, so a misspelt scheme still counts as a network address and
    // can get the parser's precise error instead of being taken for a serial device.
    return text.trimmed().contains(kSeparator);
}

std::optional<NetworkAddress> parseNetworkAddress(const QString& given, QString* error) {
    const QString text = given.trimmed();
    // Puts the trimmed input before the reason and returns the empty result, so each check can end
    // in one return. On success *error is left untouched.
    auto fail = [&](const QString& why) -> std::optional<NetworkAddress> {
        if (error != nullptr) *error = QStringLiteral("%1: %2").arg(text, why);
        return std::nullopt;
    };
    const qsizetype separator = text.indexOf(kSeparator);
    if (separator < 0) return fail(notNetworkAddressReason());
    const NetworkScheme* scheme = schemeNamed(text.left(separator).toLower());
    if (scheme == nullptr) {
        return fail(translated("link", "unknown scheme \"%1\"; a device server is %2")
                        .arg(text.left(separator), allSchemesText(SchemeShown::Prefix)));
    }
    NetworkAddress address;
    address.protocol = scheme->protocol;
    address.tls = scheme->tls;
    QString rest = text.mid(separator + kSeparator.size());
    // One closing slash is forgiven; any slash left after that is a path and is refused.
    if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
    if (rest.contains(QLatin1Char('/'))) {
        return fail(translated("link", "a device server takes no path after HOST:PORT"));
    }
    QString portText;
    bool hasPort = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) return fail(translated("link", "an IPv6 address needs its closing \"]\""));
        // For [::1]:4001 the bracket closes at index 4, so the host is the 3 characters ::1, and
        // the rest, :4001, gives the port.
        address.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))) {
            return fail(translated("link", "\"%1\" after the host; expected :PORT").arg(after));
        }
        hasPort = !after.isEmpty();
        portText = after.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        // The first and last colon differ when there are several. Without brackets, ::1:4001 could
        // not be split into host and port with certainty.
        if (colon >= 0 && rest.indexOf(QLatin1Char(':')) != colon) {
            return fail(translated("link", "an IPv6 address goes in brackets: [ADDRESS]:PORT"));
        }
        hasPort = colon >= 0;
        address.host = hasPort ? rest.left(colon) : rest;
        portText = hasPort ? rest.mid(colon + 1) : QString();
    }
    // Catches both :4001 and []:4001.
    if (address.host.isEmpty()) return fail(translated("link", "no host before the port"));
    for (const QChar c : address.host) {
        if (c.isSpace()) return fail(translated("link", "a host name has no blanks"));
    }
    if (!hasPort || portText.isEmpty()) {
        return fail(translated("link", "no port after the host (%1)").arg(scheme->usage()));
    }
    for (const QChar c : portText) {
        // Digits only, so a sign is refused here: -1 is reported as not a number, not as out of
        // range.
        if (!c.isDigit()) {
            return fail(translated("link", "the port \"%1\" is not a number").arg(portText));
        }
    }
    bool fits = false;
    const qlonglong port = portText.toLongLong(&fits);
    // A number too long for 64 bits fails the conversion and gets the same range message as 0 or
    // 65536. What passes fits the 16-bit cast below.
    if (!fits || port < 1 || port > 65535) {
        return fail(translated("link", "the port %1 is outside 1..65535").arg(portText));
    }
    address.port = static_cast<std::uint16_t>(port);
    return address;
}

}  // namespace veltrane::link
