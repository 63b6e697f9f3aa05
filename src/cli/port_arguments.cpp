/*
 * Turns --port, --demo and the TLS options into either an exit code or the port to open, with its
 * TLS settings and reply wait. ChoosePort looks the argument up among the kept ports first, and
 * only text that names none of them goes through PortArgumentError. tlsArguments then lays the
 * given options over the kept port's settings. Both helpers hand problems back as text, where
 * empty means good, and ChoosePort reports them and ends with an exit code.
 */
#include "cli/port_arguments.h"

#include "link/translation.h"

#include <optional>

#include "cli/cli_options.h"
#include "cli/exit_codes.h"
#include "link/kept_ports.h"
#include "link/network_address.h"
#include "link/port_names.h"

namespace veltrane::cli {

namespace {

// The TLS options over the kept port's settings (none when --port names no kept port);
// empty error when they go with the port.
struct TlsArguments {
    link::TlsSettings settings;
    QString error;
};
TlsArguments tlsArguments(const QCommandLineParser& parser, const QString& portText,
                          const std::optional<link::KeptPort>& kept) {
    TlsArguments read;
    if (kept) read.settings = kept->tls;
    const auto given = [&parser](Opt option) { return OptionGiven(parser, option); };
    const link::TlsParts parts{.authority = given(Opt::TlsCa),
                               .certificate = given(Opt::TlsCert),
                               .key = given(Opt::TlsKey),
                               .pin = given(Opt::TlsPin)};
    // Without any TLS option the kept settings go back untouched, and the address is not even
    // parsed.
    if (!parts.any()) return read;
    // A kept port may have been given by number or name, so its stored address is the one that
    // tells whether TLS is in use.
    const auto address = link::parseNetworkAddress(kept ? kept->address : portText);
    // Text that parses as no address, such as a device path, counts as a port without TLS. parts
    // holds only what the command line gave, so a key among the kept settings does not complete a
    // --tls-cert given alone.
    switch (link::tlsPartsClash(address && address->tls, parts)) {
        case link::TlsPartsClash::None:
            break;
        case link::TlsPartsClash::WithoutTls:
            // Names the first given option in this order; with --tls-ca and --tls-pin both given,
            // only --tls-ca is mentioned.
            for (const Opt option : {Opt::TlsCa, Opt::TlsCert, Opt::TlsKey, Opt::TlsPin}) {
                if (!given(option)) continue;
                read.error = link::translated("cli", "%1 goes with a port behind TLS: %2")
                                 .arg(OptionFlag(option), link::schemeList(true, link::SchemeShown::Usage));
                return read;
            }
            break;
        case link::TlsPartsClash::CertificateWithoutKey:
            read.error = link::translated("cli", "%1 needs its %2").arg(OptionFlag(Opt::TlsCert), OptionFlag(Opt::TlsKey));
            return read;
        case link::TlsPartsClash::KeyWithoutCertificate:
            read.error = link::translated("cli", "%1 needs its %2").arg(OptionFlag(Opt::TlsKey), OptionFlag(Opt::TlsCert));
            return read;
    }
    // Each option replaces its own field only: --tls-ca alone leaves a kept pin in force.
    if (parts.authority) read.settings.caFile = OptionText(parser, Opt::TlsCa);
    if (parts.certificate) read.settings.certificateFile = OptionText(parser, Opt::TlsCert);
    if (parts.key) read.settings.keyFile = OptionText(parser, Opt::TlsKey);
    if (parts.pin) {
        QString why;
        // A bad fingerprint returns after the fields above may have been replaced, so the settings
        // count only while error is empty.
        const auto pin = link::parseSha256Fingerprint(OptionText(parser, Opt::TlsPin), &why);
        if (!pin) {
            read.error = OptionFlag(Opt::TlsPin) + QLatin1Char(' ') + why;
            return read;
        }
        read.settings.pinnedSha256 = *pin;
    }
    return read;
}

}  // namespace

QString PortArgumentError(const QString& given) {
    const QString text = given.trimmed();
    if (text.isEmpty()) {
        return link::translated("cli", "--port needs a port: 1..256, COMn, a device path or a device "
                              "server's %1")
            .arg(link::schemeList(false, link::SchemeShown::Usage));
    }
    // The first call only recognises the form; the parse then finds what is wrong with it. A good
    // address ends the checks here, before any attempt to read it as a port number.
    if (link::looksLikeNetworkAddress(text)) {
        QString error;
        if (!link::parseNetworkAddress(text, &error)) return QStringLiteral("--port ") + error;
        return {};
    }
    const link::PortNumberText read = link::readPortNumber(text);
    // Without a number, only text written as a COM name is refused. Anything else passes as a name
    // or device path.
    if (!read.number) {
        if (read.comName) {
            return link::translated("cli", "--port %1: COM takes a number 1..%2")
                .arg(text)
                .arg(link::kHighestPortNumber);
        }
        return {};
    }
    // Tested ahead of the range, so a number set aside for kept ports gets its own reason instead
    // of the range message. ChoosePort comes here only after its lookup found no kept port.
    if (link::isKeptPortNumber(read.value)) {
        return link::translated("cli", "--port %1: %2").arg(text, link::noKeptPortReason(read.value));
    }
    // Both ends are allowed: with 256 as the highest number, 1 and 256 pass while 0 and 257 are
    // refused.
    if (read.value < 1 || read.value > link::kHighestPortNumber) {
        return link::translated("cli",
                   "--port %1: port numbers go from 1 to %2 (COM1 to COM%2); give other ports "
                   "by their device path")
            .arg(text)
            .arg(link::kHighestPortNumber);
    }
    return {};
}

std::variant<int, PortChoice> ChoosePort(const QCommandLineParser& parser, CliPlatform& platform,
                                         CliOutput& output) {
    // --demo overrides --port, which is then neither looked up nor checked. A run without --port
    // skips the checks too, so only an explicitly empty --port is an error.
    const bool named = OptionGiven(parser, Opt::Port) && !OptionGiven(parser, Opt::Demo);
    const QString port = OptionText(parser, Opt::Port);
    const std::optional<link::KeptPort> kept =
        named ? link::keptPortByArgument(platform.keptPorts(), port) : std::nullopt;
    if (named && !kept) {
        const QString error = PortArgumentError(port);
        if (!error.isEmpty()) return UsageError(output, error);
    }
    if (kept) {
        for (const QString& warning : platform.keptPortWarnings()) output.warning(warning);
        // A pin given here takes the place of the kept one that is none.
        if (!kept->problem.isEmpty() && !OptionGiven(parser, Opt::TlsPin)) {
            output.error(link::translated("cli", "--port %1: %2. Mend its fingerprint under \"Net\u2026\" "
                                        "in the connection dialog, or give --tls-pin.")
                             .arg(port.trimmed(), kept->problem));
            return kExitUsage;
        }
    }
    // Comes after the checks on --port, so that a malformed address is reported as such and not as
    // a TLS option on a port without TLS.
    const TlsArguments tls = tlsArguments(parser, port.trimmed(), kept);
    if (!tls.error.isEmpty()) return UsageError(output, tls.error);
    return PortChoice{kept ? kept->address : port, tls.settings, kept ? kept->replyWaitMs : 0};
}

}  // namespace veltrane::cli
