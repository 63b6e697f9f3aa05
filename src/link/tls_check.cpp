/*
 * Turns what was observed of a TLS connection into a verdict with a reason and a hint for the
 * user, and checks the settings such a connection is given. judgeTls() looks first at the server's
 * certificate, then at the server's view of ours, then at the handshake itself, and the first
 * match decides. A pin is compared as raw bytes: parseSha256Fingerprint() makes them from the
 * user's text, and sha256FingerprintText() writes them out for messages. The functions keep no
 * state and open no file or connection; they judge only what they are handed.
 */
#include "link/tls_check.h"

#include "link/translation.h"

#include "link/network_address.h"

#include <algorithm>

namespace veltrane::link {

namespace {

bool has(const std::vector<QSslError::SslError>& errors, QSslError::SslError error) {
    return std::find(errors.begin(), errors.end(), error) != errors.end();
}

// True when at least one of wanted is among errors; an empty list on either side gives false.
bool anyOf(const std::vector<QSslError::SslError>& errors,
           std::initializer_list<QSslError::SslError> wanted) {
    return std::any_of(wanted.begin(), wanted.end(),
                       [&](QSslError::SslError e) { return has(errors, e); });
}

// The same test for alerts: one match is enough, and no alerts received gives false.
bool alerted(const TlsObservation& seen, std::initializer_list<QSsl::AlertType> wanted) {
    return std::any_of(seen.alertsReceived.begin(), seen.alertsReceived.end(),
                       [&](QSsl::AlertType a) {
                           return std::find(wanted.begin(), wanted.end(), a) != wanted.end();
                       });
}

// The day is taken in UTC, so it can differ by one from the local calendar. An invalid time gives
// an empty text.
QString day(const QDateTime& when) {
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
}

TlsVerdict refuse(TlsRefusal why, QString reason, QString hint = {}) {
    return {why, std::move(reason), std::move(hint)};
}

// Qt's name of Windows' own TLS (QSslSocket::activeBackend()).
const QLatin1String kSchannel("schannel");

// Only marked for translation here; the two refusals that use it translate it when they are made.
constexpr char kTrustHint[] = QT_TRANSLATE_NOOP(
    "link",
    "Give the authority that signed it as a CA file, or pin the server's certificate by its "
    "SHA-256 fingerprint.");

}  // namespace

// Takes hex digits of either case, with colons and blanks skipped wherever they stand, and returns
// the 32 bytes they spell. error may be null and is written only on failure, so success is read
// from the result and not from the text.
std::optional<QByteArray> parseSha256Fingerprint(const QString& given, QString* error) {
    QString text = given.trimmed();
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // "sha256 Fingerprint=AB:..." as openssl x509 -fingerprint -sha256 prints it.
    if (equals >= 0 && text.left(equals).contains(QLatin1String("sha256"), Qt::CaseInsensitive)) {
        // Only a label that contains sha256 is cut off. In "sha1 Fingerprint=AB" the label stays,
        // and its "s" is then reported as not being a hex digit.
        text = text.mid(equals + 1);
    }
    QString hex;
    for (const QChar c : text) {
        if (c == QLatin1Char(':') || c.isSpace()) continue;
        const char16_t u = c.toLower().unicode();
        // The plain ASCII ranges keep out digits of other scripts, which QChar::isDigit() would
        // accept.
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f'))) {
            if (error != nullptr) {
                *error = translated("link",
                                    "\"%1\" is no SHA-256 fingerprint: \"%2\" is not a hex "
                                    "digit")
                             .arg(given.trimmed(), QString(c));
            }
            return std::nullopt;
        }
        hex += c;
    }
    // Counted without the separators: 32 pairs joined by 31 colons are 95 characters but 64
    // digits, which make the 32 bytes of a SHA-256 value.
    if (hex.size() != 64) {
        if (error != nullptr) {
            *error = translated("link",
                                "\"%1\" is no SHA-256 fingerprint: it has %2 hex digits, "
                                "not 64")
                         .arg(given.trimmed())
                         .arg(hex.size());
        }
        return std::nullopt;
    }
    return QByteArray::fromHex(hex.toLatin1());
}

// The bytes AB 01 become "AB:01", the notation parseSha256Fingerprint() also reads.
QString sha256FingerprintText(const QByteArray& sha256) {
    return QString::fromLatin1(sha256.toHex(':').toUpper());
}

// An empty result means no objection. Only read and write rights of the group and of others count:
// mode 600 passes, while 640 sets ReadGroup and is refused.
QString keyFileProblem(const QString& path, QFileDevice::Permissions permissions) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    if ((permissions & others) == 0) return {};
    // The text holds %1 twice, and the one arg() call fills both places.
    return translated("link",
                      "the private key %1 can be read or changed by other users, so it is "
                      "no secret; it is not used. Make it yours alone: chmod 600 %1")
        .arg(path);
}

// The limit belongs to the schannel backend alone; under any other backend every algorithm gives
// an empty result, as RSA does here too.
QString clientKeyProblem(const QString& path, QSsl::KeyAlgorithm algorithm,
                         const QString& backend) {
    if (backend != kSchannel || algorithm == QSsl::Rsa) return {};
    const QString kind = algorithm == QSsl::Ec    ? translated("link", "an EC key")
                         : algorithm == QSsl::Dsa ? translated("link", "a DSA key")
                                                  : translated("link", "not an RSA key");
    return translated("link",
                      "the private key %1 is %2; on Windows a client certificate needs an "
                      "RSA key. Ask for a client certificate with an RSA key (openssl req "
                      "-newkey rsa:2048 ...)")
        .arg(path, kind);
}

bool backendAlsoTrustsSystemAuthorities(const QString& backend) {
    return backend == kSchannel;
}

// Records which settings are filled in, not whether the files they name exist or can be read.
TlsParts TlsParts::of(const TlsSettings& settings) {
    return {.authority = !settings.caFile.isEmpty(),
            .certificate = !settings.certificateFile.isEmpty(),
            .key = !settings.keyFile.isEmpty(),
            .pin = !settings.pinnedSha256.isEmpty()};
}

// The first clash found is returned, so a certificate without a key and without TLS is reported as
// WithoutTls. Behind TLS a certificate and its key must come as a pair, while an authority or a
// pin may stand alone.
TlsPartsClash tlsPartsClash(bool behindTls, const TlsParts& given) {
    if (!behindTls && given.any()) return TlsPartsClash::WithoutTls;
    if (given.certificate && !given.key) return TlsPartsClash::CertificateWithoutKey;
    if (given.key && !given.certificate) return TlsPartsClash::KeyWithoutCertificate;
    return TlsPartsClash::None;
}

// An empty address is replaced by the list of schemes, because the sentence needs something after
// "the port is".
QString notTlsReason(const QString& addressWithoutTls) {
    return translated("link", "the server does not speak TLS; without TLS the port is %1")
        .arg(addressWithoutTls.isEmpty() ? schemeList(false, SchemeShown::Usage)
                                         : addressWithoutTls);
}

// Passing both texts to one arg() call fills the marks in a single pass, so a zone number such as
// %2 in an IPv6 address stays as written.
QString speaksTlsReason(const QString& address, const QString& addressWithTls) {
    return translated("link", "the server at %1 speaks TLS; behind TLS the port is %2")
        .arg(address, addressWithTls);
}

// Several refusals can apply at once, and the order of the checks picks the one the user sees. A
// certificate that has expired and also names another host is reported as Expired, not as
// NameMismatch.
TlsVerdict judgeTls(const TlsObservation& seen, const TlsSettings& settings) {
    using E = QSslError::SslError;
    const auto& errors = seen.certificateErrors;
    // With a pin set, the fingerprint alone decides about the server's certificate: neither its
    // errors nor the CA file result is judged. A self-signed certificate that matches the pin goes
    // on to the checks further down.
    if (!settings.pinnedSha256.isEmpty()) {
        // Without a certificate the pin cannot be confirmed, so a finished handshake is refused.
        // In an unfinished one an empty fingerprint proves nothing yet, and the later checks
        // explain what went wrong.
        if (seen.handshakeDone && seen.peerSha256.isEmpty()) {
            return refuse(TlsRefusal::FingerprintMismatch,
                          translated("link",
                                     "the server showed no certificate to match the pinned "
                                     "fingerprint"));
        }
        if (!seen.peerSha256.isEmpty() && seen.peerSha256 != settings.pinnedSha256) {
            return refuse(TlsRefusal::FingerprintMismatch,
                          translated("link",
                                     "the server's certificate is not the pinned one (its "
                                     "SHA-256 fingerprint is %1)")
                              .arg(sha256FingerprintText(seen.peerSha256)),
                          translated("link",
                                     "If the server has a new certificate, pin its new "
                                     "fingerprint; otherwise someone else answers at this "
                                     "address."));
        }
    } else if (!errors.empty()) {
        // The dates first: an expired certificate from an unknown authority is, to the user,
        // first of all expired.
        if (has(errors, E::CertificateExpired)) {
            return refuse(TlsRefusal::Expired,
                          translated("link", "the server's certificate expired on %1")
                              .arg(day(seen.peerNotAfter)),
                          translated("link", "The server needs a new certificate."));
        }
        // A clock that runs behind makes a good certificate look too new, hence the hint about
        // clocks.
        if (has(errors, E::CertificateNotYetValid)) {
            return refuse(TlsRefusal::NotYetValid,
                          translated("link", "the server's certificate is not valid before %1")
                              .arg(day(seen.peerNotBefore)),
                          translated("link", "Check this computer's clock and the server's."));
        }
        // These errors share one refusal because they share one remedy, naming the authority or
        // pinning the certificate. They come before the name check, so an unknown signer outranks
        // a wrong host name.
        if (anyOf(errors, {E::UnableToGetIssuerCertificate, E::UnableToGetLocalIssuerCertificate,
                           E::UnableToVerifyFirstCertificate, E::SelfSignedCertificate,
                           E::SelfSignedCertificateInChain, E::CertificateUntrusted,
                           E::CertificateRejected, E::InvalidCaCertificate,
                           E::CertificateSignatureFailed})) {
            return refuse(TlsRefusal::UnknownAuthority,
                          translated("link",
                                     "the server's certificate is not signed by an "
                                     "authority we trust"),
                          translated("link", kTrustHint));
        }
        // Reached only when no date or authority error was listed, so the name is the first thing
        // left to explain.
        if (has(errors, E::HostNameMismatch)) {
            const QString names = seen.peerNames.isEmpty()
                                      ? translated("link", "no name")
                                      : seen.peerNames.join(QStringLiteral(", "));
            return refuse(TlsRefusal::NameMismatch,
                          translated("link", "the server's certificate is for %1, not for %2")
                              .arg(names, seen.host),
                          translated("link",
                                     "Use the name the certificate gives, or ask for a "
                                     "certificate that names %1.")
                              .arg(seen.host));
        }
        // Uses the same refusal code as an unknown authority; only the reason text tells the two
        // apart.
        if (has(errors, E::NoPeerCertificate)) {
            return refuse(TlsRefusal::UnknownAuthority,
                          translated("link", "the server showed no certificate"),
                          translated("link", kTrustHint));
        }
        // Errors not sorted above, such as a revoked certificate, are given in Qt's own words.
        // Only the first is shown, and front() is valid because this branch requires a non-empty
        // list.
        return refuse(TlsRefusal::Failed,
                      translated("link", "the server's certificate is not good: %1")
                          .arg(QSslError(errors.front()).errorString()));
    } else if (seen.chainEndsAtGivenAuthority == false) {
        // Good to the system, but the user named the authorities to trust.
        return refuse(TlsRefusal::UnknownAuthority,
                      translated("link",
                                 "the server's certificate is not signed by an "
                                 "authority we trust"),
                      translated("link",
                                 "It is signed by an authority this computer trusts, not "
                                 "by one in the CA file %1.")
                          .arg(settings.caFile));
    }
    // The server's verdict on us: an alert in the handshake (TLS 1.2) or just after it
    // (TLS 1.3), or a plain close right after it (ser2net when we show no certificate).
    const bool certificateAlert =
        alerted(seen, {QSsl::AlertType::CertificateRequired, QSsl::AlertType::HandshakeFailure,
                       QSsl::AlertType::BadCertificate, QSsl::AlertType::UnknownCa,
                       QSsl::AlertType::CertificateUnknown, QSsl::AlertType::UnsupportedCertificate,
                       QSsl::AlertType::CertificateRevoked, QSsl::AlertType::CertificateExpired,
                       QSsl::AlertType::AccessDenied});
    // An alert counts whether or not the handshake finished, but a close counts only after a
    // finished one; an earlier close is left to the handshake checks below. Whether we sent a
    // certificate then separates "wanted" from "refused".
    if (certificateAlert || (seen.handshakeDone && seen.closedAfterHandshake)) {
        if (!seen.sentCertificate) {
            return refuse(TlsRefusal::ClientCertificateWanted,
                          translated("link", "the server wants a client certificate"),
                          translated("link",
                                     "Give a certificate and its private key that the "
                                     "server's authority signed."));
        }
        return refuse(TlsRefusal::ClientCertificateRefused,
                      translated("link", "the server refused our client certificate"),
                      translated("link",
                                 "The server does not trust the authority that signed it, "
                                 "or the certificate has expired."));
    }
    if (!seen.handshakeDone) {
        // All four conditions are needed: a certificate, an alert or a certificate error already
        // shows that the other side speaks TLS.
        const bool silent = seen.handshakeUnanswered && seen.peerSha256.isEmpty() &&
                            seen.alertsReceived.empty() && seen.certificateErrors.empty();
        // The two phrases are OpenSSL's, seen when plain bytes are read as a TLS record header and
        // give an impossible version or length. Other wordings fall through to the general failure
        // below.
        if (silent ||
            seen.libraryError.contains(QLatin1String("wrong version number"),
                                       Qt::CaseInsensitive) ||
            seen.libraryError.contains(QLatin1String("packet length too long"),
                                       Qt::CaseInsensitive)) {
            return refuse(TlsRefusal::NotTls, notTlsReason(seen.addressWithoutTls));
        }
        return refuse(TlsRefusal::Failed,
                      translated("link", "the TLS handshake failed (%1)")
                          .arg(seen.libraryError.isEmpty() ? translated("link", "no answer")
                                                           : seen.libraryError));
    }
    // Nothing spoke against the connection, so the verdict carries no reason and no hint.
    return {};
}

}  // namespace veltrane::link
