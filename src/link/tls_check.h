#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QSsl>
#include <QSslError>
#include <QString>
#include <QStringList>

namespace veltrane::link {

// How a device server behind TLS (tcp+tls://, rfc2217+tls://) is trusted and how we show
// ourselves to it. All empty: the server's certificate must chain to an authority this
// computer trusts and name the host we asked for.
struct TlsSettings {
    QString caFile;          // PEM authorities that replace the system's, empty for the system's
    QString certificateFile;  // our PEM certificate, sent where the server asks for one
    QString keyFile;          // its PEM private key
    QByteArray pinnedSha256;  // 32 bytes: the server's certificate is exactly this one

    bool isEmpty() const {
        return caFile.isEmpty() && certificateFile.isEmpty() && keyFile.isEmpty() &&
               pinnedSha256.isEmpty();
    }
    bool operator==(const TlsSettings&) const = default;
};

// Which of a port's TLS settings are given (by the settings, or by the command line's options).
struct TlsParts {
    bool authority = false;
    bool certificate = false;
    bool key = false;
    bool pin = false;

    static TlsParts of(const TlsSettings& settings);
    bool any() const { return authority || certificate || key || pin; }
};

// What keeps given TLS settings from going with a port: settings for a port without TLS, a
// client certificate without its key, or a key without its certificate.
enum class TlsPartsClash { None, WithoutTls, CertificateWithoutKey, KeyWithoutCertificate };
// The one rule of which TLS settings go together, for the kept ports and the command line.
TlsPartsClash tlsPartsClash(bool behindTls, const TlsParts& given);

// "AB:CD:..." or "abcd..." (64 hex digits, colons and blanks allowed, an "SHA256
// Fingerprint=" in front as openssl prints it): the 32 bytes; nullopt with error otherwise.
std::optional<QByteArray> parseSha256Fingerprint(const QString& text, QString* error = nullptr);
// As openssl prints it: 32 upper-case pairs joined by colons.
QString sha256FingerprintText(const QByteArray& sha256);

// Whether a private key file may be used: as ssh does, a key that others than its owner can
// read or write is refused (it is no secret any more). Empty when it may; else why not, with
// what to do.
QString keyFileProblem(const QString& path, QFileDevice::Permissions permissions);

// Whether Qt's TLS backend (QSslSocket::activeBackend()) can show the server a client
// certificate with a private key of this kind. Windows' own TLS (Schannel) takes the
// certificate and key from a PKCS#12 bundle that Qt writes, and Qt writes RSA keys only.
// Empty when it can; else why not, with what to do.
QString clientKeyProblem(const QString& path, QSsl::KeyAlgorithm algorithm,
                         const QString& backend);

// Whether the backend builds the server's chain up to the system's authorities as well as
// to the ones it is given (Schannel does), so that the chain's last certificate must be
// checked against a CA file by us.
bool backendAlsoTrustsSystemAuthorities(const QString& backend);

// Why a TLS connection to a device server was not taken.
enum class TlsRefusal {
    None,
    UnknownAuthority,      // the server's certificate chains to no authority we trust
    NameMismatch,          // it is not for the host we asked for
    Expired,               // it has expired
    NotYetValid,           // it is not valid yet
    FingerprintMismatch,   // it is not the pinned one
    ClientCertificateWanted,   // the server wants a certificate of ours and we have none
    ClientCertificateRefused,  // the server turned our certificate down
    NotTls,                // the server answers, but not with TLS
    Failed,                // anything else the library reported
};

// What was seen during the handshake and the moment after it, gathered at the socket.
struct TlsObservation {
    QString host;                                   // as we asked for it
    bool handshakeDone = false;                     // encrypted, our side content
    std::vector<QSslError::SslError> certificateErrors;  // the library's verdicts on the chain
    QByteArray peerSha256;                          // the server's certificate, empty if none
    QStringList peerNames;                          // its subject names (CN and SANs)
    QDateTime peerNotBefore;
    QDateTime peerNotAfter;
    std::vector<QSsl::AlertType> alertsReceived;    // fatal alerts from the server
    bool closedAfterHandshake = false;  // the server ended the connection before any data
    bool sentCertificate = false;       // we had a certificate to show
    // With a CA file, where the backend also trusts the system's authorities: whether the
    // chain it built ends at one of the file's. Unset where the backend trusts the file's alone.
    std::optional<bool> chainEndsAtGivenAuthority;
    QString libraryError;               // the library's own words, for Failed
    // The handshake had no answer in its time: a server that forwards our greeting to a
    // serial line stays silent, where one that speaks TLS answers in a round trip.
    bool handshakeUnanswered = false;
    // The address without TLS ("tcp://10.0.0.7:4001"), for the advice of NotTls.
    QString addressWithoutTls;
};

// What a port that does not speak TLS is told: "the server does not speak TLS; without TLS
// the port is tcp://10.0.0.7:4001". The probe, the open and the command line say it alike.
QString notTlsReason(const QString& addressWithoutTls);
// What a port without TLS whose server speaks TLS is told: "the server at tcp://10.0.0.7:4001
// speaks TLS; behind TLS the port is tcp+tls://10.0.0.7:4001".
QString speaksTlsReason(const QString& address, const QString& addressWithTls);

struct TlsVerdict {
    TlsRefusal refusal = TlsRefusal::None;
    QString reason;  // in the user's words, without the address
    QString hint;    // what to do about it, may be empty
    bool ok() const { return refusal == TlsRefusal::None; }
};

// The one judgement of a TLS connection: a pinned certificate is taken on its fingerprint
// alone (the chain is the server's own affair); otherwise the library's verdicts on the chain
// count, the most telling first; then what the server did about our certificate.
TlsVerdict judgeTls(const TlsObservation& seen, const TlsSettings& settings);

}  // namespace veltrane::link
