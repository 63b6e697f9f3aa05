/*
 * Checks the rules that decide whether a TLS connection to a serial server may be used, and the
 * texts a user sees when it may not. The central table starts from an observation of a good
 * connection, changes a few fields, and hands it with the settings to judgeTls, so verdicts are
 * tested without a socket or a real certificate. The other tests cover the inputs around that
 * decision: reading a fingerprint, the permissions and algorithm of a client key, addresses with a
 * TLS scheme, and which TLS settings may be given together. Expected messages are compared word
 * for word, so a change of wording has to be made here too.
 */
#include <functional>

#include <gtest/gtest.h>

#include "link/network_address.h"
#include "link/tls_check.h"

namespace veltrane::link {
namespace {

using E = QSslError::SslError;
using A = QSsl::AlertType;

// Thirty-two bytes is the length of a SHA-256 digest. The repeated byte makes the printed form
// predictable: "5A" thirty-two times, joined by colons.
const QByteArray kPin = QByteArray(32, '\x5A');
// Differs from kPin, so an observation from done() fails a pinned check until a case replaces its
// fingerprint. It is also where the row of 11s in the mismatch message comes from.
const QByteArray kOther = QByteArray(32, '\x11');

TlsObservation done() {
    TlsObservation seen;
    seen.host = QStringLiteral("10.0.0.7");
    seen.handshakeDone = true;
    seen.peerSha256 = kOther;
    seen.peerNames = {QStringLiteral("plant-7.example")};
    seen.peerNotBefore = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    seen.peerNotAfter = QDateTime(QDate(2020, 2, 1), QTime(0, 0), Qt::UTC);
    return seen;
}

TEST(TlsCheck, EachWayOfSeeingAConnectionHasItsVerdict) {
    TlsSettings pinned;
    pinned.pinnedSha256 = kPin;
    TlsSettings caFile;
    caFile.caFile = QStringLiteral("plant-ca.crt");
    // In a row, change edits a fresh baseline, and empty braces for settings mean neither a pin
    // nor a CA file. Where a row combines several signs of trouble, the expected refusal fixes
    // which of them is reported.
    const struct {
        const char* name;
        std::function<void(TlsObservation&)> change;
        TlsSettings settings;
        TlsRefusal refusal;
        const char* reason;
    } cases[] = {
        {"good", [](TlsObservation&) {}, {}, TlsRefusal::None, ""},
        {"unknown authority", [](TlsObservation& s) { s.handshakeDone = false;
             // The handshake is marked unfinished as well, and the certificate error still gives
             // the reason, rather than the general "handshake failed".
             s.certificateErrors = {E::UnableToGetLocalIssuerCertificate}; }, {},
         TlsRefusal::UnknownAuthority,
         "the server's certificate is not signed by an authority we trust"},
        {"self-signed", [](TlsObservation& s) { s.certificateErrors = {E::SelfSignedCertificate}; },
         {}, TlsRefusal::UnknownAuthority,
         "the server's certificate is not signed by an authority we trust"},
        {"name", [](TlsObservation& s) { s.certificateErrors = {E::HostNameMismatch}; }, {},
         TlsRefusal::NameMismatch,
         "the server's certificate is for plant-7.example, not for 10.0.0.7"},
        // Expired from an unknown authority: told as expired.
        {"expired", [](TlsObservation& s) {
             // The authority error comes first in the list, so taking the first entry would give
             // the wrong verdict; expiry has to win wherever it stands.
             s.certificateErrors = {E::UnableToGetLocalIssuerCertificate, E::CertificateExpired}; },
         {}, TlsRefusal::Expired, "the server's certificate expired on 2020-02-01"},
        {"not yet", [](TlsObservation& s) { s.certificateErrors = {E::CertificateNotYetValid}; },
         {}, TlsRefusal::NotYetValid, "the server's certificate is not valid before 2020-01-01"},
        {"pinned, matches, chain unknown", [](TlsObservation& s) { s.peerSha256 = kPin;
             // A matching pin is enough by itself: the self-signed error, which is a refusal
             // without a pin, is overruled.
             s.certificateErrors = {E::SelfSignedCertificate}; }, pinned, TlsRefusal::None, ""},
        {"pinned, other", [](TlsObservation&) {}, pinned, TlsRefusal::FingerprintMismatch,
         "the server's certificate is not the pinned one (its SHA-256 fingerprint is "
         "11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:11:"
         "11:11:11:11)"},
        {"pinned, no certificate", [](TlsObservation& s) { s.peerSha256.clear(); }, pinned,
         TlsRefusal::FingerprintMismatch,
         "the server showed no certificate to match the pinned fingerprint"},
        {"closed after, none sent", [](TlsObservation& s) { s.closedAfterHandshake = true; }, {},
         TlsRefusal::ClientCertificateWanted, "the server wants a client certificate"},
        {"alert, none sent", [](TlsObservation& s) { s.handshakeDone = false;
             s.alertsReceived = {A::CertificateRequired}; }, {},
         TlsRefusal::ClientCertificateWanted, "the server wants a client certificate"},
        {"alert, ours sent", [](TlsObservation& s) { s.sentCertificate = true;
             // The same kind of sign, an alert or a close after the handshake, means "wanted" when
             // no certificate was sent and "refused" when one was; sentCertificate makes the
             // difference.
             s.alertsReceived = {A::UnknownCa}; }, {},
         TlsRefusal::ClientCertificateRefused, "the server refused our client certificate"},
        {"closed after, ours sent", [](TlsObservation& s) { s.sentCertificate = true;
             // In TLS 1.3 a client can finish its handshake before the server has judged the
             // client's certificate, so a rejection may show up as a connection that closes just
             // afterwards.
             s.closedAfterHandshake = true; }, {},
         TlsRefusal::ClientCertificateRefused, "the server refused our client certificate"},
        {"plain server", [](TlsObservation& s) { s.handshakeDone = false; s.peerSha256.clear();
             // No certificate was seen and the library reports a wrong version number, which
             // points to a peer that answered with something other than TLS. With no
             // addressWithoutTls set, the advice falls back to the HOST:PORT patterns.
             s.libraryError = QStringLiteral("error:0A00010B:SSL routines::wrong version number"); },
         {}, TlsRefusal::NotTls,
         "the server does not speak TLS; without TLS the port is tcp://HOST:PORT or "
         "rfc2217://HOST:PORT"},
        // A raw server forwards the greeting to the drive's line, which says nothing.
        {"plain server that stays silent", [](TlsObservation& s) { s.handshakeDone = false;
             // Here the timeout text alone would not tell a plain server from a slow one; the
             // missing fingerprint together with handshakeUnanswered does. The given
             // addressWithoutTls replaces the general pattern in the message.
             s.peerSha256.clear(); s.handshakeUnanswered = true;
             s.addressWithoutTls = QStringLiteral("tcp://10.0.0.7:4001");
             s.libraryError = QStringLiteral("Network operation timed out"); },
         {}, TlsRefusal::NotTls,
         "the server does not speak TLS; without TLS the port is tcp://10.0.0.7:4001"},
        // A server that showed its certificate speaks TLS, however long it takes after.
        {"TLS server that stops mid-way", [](TlsObservation& s) { s.handshakeDone = false;
             s.handshakeUnanswered = true;
             s.libraryError = QStringLiteral("Network operation timed out"); },
         {}, TlsRefusal::Failed, "the TLS handshake failed (Network operation timed out)"},
        {"no answer", [](TlsObservation& s) { s.handshakeDone = false; s.peerSha256.clear(); },
         {}, TlsRefusal::Failed, "the TLS handshake failed (no answer)"},
        // Windows' TLS names an authority it does not know "untrusted".
        {"untrusted root (Schannel)", [](TlsObservation& s) {
             s.certificateErrors = {E::CertificateUntrusted}; }, caFile,
         TlsRefusal::UnknownAuthority,
         "the server's certificate is not signed by an authority we trust"},
        // Windows' TLS also trusts the system's authorities where a CA file is given.
        {"CA file, chain ends at the system's", [](TlsObservation& s) {
             // No certificate error is listed, since the library accepted the chain; the refusal
             // rests on this flag combined with a CA file in the settings.
             s.chainEndsAtGivenAuthority = false; }, caFile, TlsRefusal::UnknownAuthority,
         "the server's certificate is not signed by an authority we trust"},
        {"CA file, chain ends at the file's", [](TlsObservation& s) {
             s.chainEndsAtGivenAuthority = true; }, caFile, TlsRefusal::None, ""},
    };
    for (const auto& c : cases) {
        // A new observation for each row keeps one row's changes from leaking into the next.
        TlsObservation seen = done();
        c.change(seen);
        const TlsVerdict verdict = judgeTls(seen, c.settings);
        EXPECT_EQ(verdict.refusal, c.refusal) << c.name;
        EXPECT_EQ(verdict.reason, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_EQ(verdict.ok(), c.refusal == TlsRefusal::None) << c.name;
    }
}

TEST(TlsCheck, AFingerprintIsReadAsOpensslPrintsItOrAsPlainHex) {
    const QString colons = sha256FingerprintText(kPin);
    // 32 bytes give 64 hex digits, and 31 colons between them make 95 characters.
    EXPECT_EQ(colons.size(), 95);
    for (const QString& text : {colons, colons.toLower().remove(QLatin1Char(':')),
                                QStringLiteral("sha256 Fingerprint=") + colons,
                                QStringLiteral("  ") + colons + QStringLiteral(" ")}) {
        const auto read = parseSha256Fingerprint(text);
        ASSERT_TRUE(read.has_value()) << text.toStdString();
        EXPECT_EQ(*read, kPin);
    }
    // The first text is valid hex but too short: without its colon it has 4 digits. The second is
    // too short as well, but its bad character is what gets reported, so the digit check comes
    // before the length check.
    const std::pair<const char*, const char*> bad[] = {
        {"5A:5A", "\"5A:5A\" is no SHA-256 fingerprint: it has 4 hex digits, not 64"},
        {"zz", "\"zz\" is no SHA-256 fingerprint: \"z\" is not a hex digit"},
    };
    for (const auto& [text, why] : bad) {
        QString error;
        EXPECT_FALSE(parseSha256Fingerprint(QString::fromLatin1(text), &error).has_value());
        EXPECT_EQ(error, QString::fromLatin1(why));
    }
}

TEST(TlsCheck, AKeyOthersMayReadOrChangeIsRefusedAsSshDoes) {
    using P = QFileDevice;
    // An empty result means the key may be used. ReadUser stands for the user running the program,
    // so it does not count as access by others.
    EXPECT_TRUE(keyFileProblem(QStringLiteral("k"), P::ReadOwner | P::WriteOwner).isEmpty());
    EXPECT_TRUE(keyFileProblem(QStringLiteral("k"), P::ReadOwner | P::ReadUser).isEmpty());
    // One group or other bit at a time is added to the owner's, so that each is shown to be enough
    // for a refusal, write access without read access included.
    for (const P::Permissions loose : {P::Permissions(P::ReadGroup), P::Permissions(P::ReadOther),
                                       P::Permissions(P::WriteGroup), P::Permissions(P::WriteOther)}) {
        EXPECT_EQ(keyFileProblem(QStringLiteral("client.key"), P::ReadOwner | loose),
                  QStringLiteral("the private key client.key can be read or changed by other "
                                 "users, so it is no secret; it is not used. Make it yours alone: "
                                 "chmod 600 client.key"));
    }
}

// The backend is passed in by name, so the Windows rule can be tested on any platform. The same EC
// key passes with "openssl" and is refused with "schannel".
TEST(TlsCheck, OnWindowsOnlyAnRsaClientKeyIsTaken) {
    const struct {
        QSsl::KeyAlgorithm algorithm;
        const char* backend;
        const char* problem;
    } cases[] = {
        {QSsl::Ec, "openssl", ""},
        {QSsl::Rsa, "openssl", ""},
        {QSsl::Rsa, "schannel", ""},
        {QSsl::Ec, "schannel",
         "the private key client.key is an EC key; on Windows a client certificate needs an RSA "
         "key. Ask for a client certificate with an RSA key (openssl req -newkey rsa:2048 ...)"},
        {QSsl::Dsa, "schannel",
         "the private key client.key is a DSA key; on Windows a client certificate needs an RSA "
         "key. Ask for a client certificate with an RSA key (openssl req -newkey rsa:2048 ...)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clientKeyProblem(QStringLiteral("client.key"), c.algorithm,
                                   QString::fromLatin1(c.backend)),
                  QString::fromLatin1(c.problem))
            << c.backend << " " << c.algorithm;
    }
    // This difference is why judgeTls looks at chainEndsAtGivenAuthority when a CA file is set:
    // under Schannel, an accepted chain may end at a system authority instead of the file's.
    EXPECT_TRUE(backendAlsoTrustsSystemAuthorities(QStringLiteral("schannel")));
    EXPECT_FALSE(backendAlsoTrustsSystemAuthorities(QStringLiteral("openssl")));
}

TEST(TlsCheck, TlsAddressesAreReadAndShownWithTheirScheme) {
    // The second row shows what text() normalises: the scheme becomes lower case and the trailing
    // slash goes, while the brackets around the IPv6 host stay, keeping its colons apart from the
    // port's.
    const std::pair<const char*, const char*> cases[] = {
        {"tcp+tls://127.0.0.1:4001", "tcp+tls://127.0.0.1:4001"},
        {"RFC2217+TLS://[::1]:2217/", "rfc2217+tls://[::1]:2217"},
    };
    for (const auto& [text, shown] : cases) {
        const auto address = parseNetworkAddress(QString::fromLatin1(text));
        ASSERT_TRUE(address.has_value()) << text;
        EXPECT_TRUE(address->tls);
        EXPECT_EQ(address->text(), QString::fromLatin1(shown));
    }
    QString error;
    EXPECT_FALSE(parseNetworkAddress(QStringLiteral("tcp+tls://host"), &error));
    EXPECT_EQ(error, QStringLiteral("tcp+tls://host: no port after the host (tcp+tls://HOST:PORT)"));
    // The "+tls" ending is not accepted after just any scheme; udp+tls is refused even with a host
    // and port that are well formed.
    EXPECT_FALSE(parseNetworkAddress(QStringLiteral("udp+tls://host:1"), &error));
    EXPECT_FALSE(parseNetworkAddress(QStringLiteral("tcp://h:1"))->tls);
}

// The one rule of which TLS settings go together, as the kept ports and the command line
// apply it.
TEST(TlsCheck, TlsSettingsGoWithATlsPortAndACertificateWithItsKey) {
    struct Case {
        bool behindTls;
        TlsParts given;
        TlsPartsClash clash;
    };
    // Parts not named in a row are not given. A CA file and a pin may go together, whereas a
    // certificate and a key each need the other.
    const Case cases[] = {
        {.behindTls = false, .given = {}, .clash = TlsPartsClash::None},
        {.behindTls = true, .given = {}, .clash = TlsPartsClash::None},
        {.behindTls = false, .given = {.authority = true}, .clash = TlsPartsClash::WithoutTls},
        {.behindTls = false, .given = {.pin = true}, .clash = TlsPartsClash::WithoutTls},
        // Without TLS that is said first, before the pair.
        {.behindTls = false, .given = {.certificate = true}, .clash = TlsPartsClash::WithoutTls},
        {.behindTls = true, .given = {.certificate = true},
         .clash = TlsPartsClash::CertificateWithoutKey},
        {.behindTls = true, .given = {.key = true}, .clash = TlsPartsClash::KeyWithoutCertificate},
        {.behindTls = true, .given = {.certificate = true, .key = true},
         .clash = TlsPartsClash::None},
        {.behindTls = true, .given = {.authority = true, .pin = true}, .clash = TlsPartsClash::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tlsPartsClash(c.behindTls, c.given), c.clash)
            << c.behindTls << c.given.authority << c.given.certificate << c.given.key
            << c.given.pin;
    }
    // Naming a key file sets the key part and leaves the certificate part unset; behind TLS, the
    // table above calls that combination KeyWithoutCertificate.
    TlsSettings settings;
    settings.keyFile = QStringLiteral("client.key");
    EXPECT_TRUE(TlsParts::of(settings).key);
    EXPECT_FALSE(TlsParts::of(settings).certificate);
}

}  // namespace
}  // namespace veltrane::link
