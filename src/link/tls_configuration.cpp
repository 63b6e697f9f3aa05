/*
 * Turns TLS settings into a Qt configuration, reading the CA, certificate and key files on the way
 * and stopping at the first one that does not fit. Control runs through one function that reports
 * failure by filling a text and returning the configuration as far as it got, so a caller must
 * look at the text first. To match a key with a certificate, a small DER reader takes the public
 * part out of both encodings and compares the bytes. The helpers share no changing state and
 * answer malformed input with an empty result.
 */
#include "link/tls_configuration.h"

#include "link/translation.h"

#include <vector>

#include <QFile>
#include <QSslSocket>

#include "link/bounded_file.h"

namespace veltrane::link {

namespace {

// A PEM private key of any of the kinds a certificate carries.
QSslKey readPrivateKey(const QByteArray& pem) {
    // Qt's constructor has to be told the algorithm, so each kind is tried until one parses. No
    // passphrase is passed, so an encrypted key ends as a null key too.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) return key;
    }
    return {};
}

// One DER element: its tag and content.
struct Der {
    std::uint8_t tag = 0;
    QByteArray content;
};

// Tags are compared as whole bytes, class and constructed bits included: a SEQUENCE is number 0x10
// with the constructed bit 0x20, hence 0x30.
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kBitString = 0x03;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kObject = 0x06;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kPublicKeyField = 0xA1;  // SEC 1's [1] publicKey

// The elements one after the other in bytes; empty when they are no DER.
std::vector<Der> elements(const QByteArray& bytes) {
    // Malformed input drops the elements already read as well, so callers never work on half a
    // structure. Empty input gives the same empty list.
    std::vector<Der> out;
    qsizetype at = 0;
    const auto byte = [&bytes](qsizetype i) { return static_cast<std::uint8_t>(bytes[i]); };
    while (at < bytes.size()) {
        if (at + 2 > bytes.size()) return {};
        Der element;
        element.tag = byte(at++);
        qsizetype length = byte(at++);
        // With the top bit set, the low seven bits count the length bytes that follow, high byte
        // first: 82 01 0A means two bytes, 0x010A, so 266 bytes of content.
        if (length & 0x80) {
            const int count = static_cast<int>(length & 0x7F);
            // A count of 0 is BER's indefinite length, which DER forbids. The bound on at + count
            // keeps the loop below inside the buffer.
            if (count == 0 || count > 4 || at + count > bytes.size()) return {};
            length = 0;
            for (int i = 0; i < count; ++i) length = (length << 8) | byte(at++);
        }
        // Compared with what is left, so a huge length cannot overflow a sum with at.
        if (length > bytes.size() - at) return {};
        element.content = bytes.mid(at, length);
        at += length;
        out.push_back(element);
    }
    return out;
}

// The content of a single outer SEQUENCE, split into its elements. Bytes trailing after it make a
// second element or a parse failure, and either gives an empty list.
std::vector<Der> sequence(const QByteArray& der) {
    const std::vector<Der> top = elements(der);
    if (top.size() != 1 || top[0].tag != kSequence) return {};
    return elements(top[0].content);
}

// DER integers are signed, so a modulus with its top bit set carries a zero byte in front: 00 C1
// ... becomes C1 .... The last byte stays, so zero remains one byte.
QByteArray unsignedInteger(QByteArray value) {
    while (value.size() > 1 && value[0] == '\0') value.remove(0, 1);
    return value;
}

// rsaEncryption, 1.2.840.113549.1.1.1.
const QByteArray kRsaObject = QByteArray::fromHex("2A864886F70D010101");

// The public half a private key names: an RSA key's modulus, an EC key's point (PKCS #1,
// SEC 1 and PKCS #8 as they come); empty where the key does not give it.
QByteArray publicOfPrivate(const QByteArray& der) {
    const std::vector<Der> parts = sequence(der);
    // The three layouts all begin with an INTEGER and are told apart by the second tag: SEQUENCE
    // here, INTEGER for RSA, OCTET STRING for EC.
    if (parts.size() >= 3 && parts[0].tag == kInteger && parts[1].tag == kSequence &&
        parts[2].tag == kOctetString) {
        return publicOfPrivate(parts[2].content);  // PKCS #8 around the key
    }
    if (parts.size() >= 3 && parts[0].tag == kInteger && parts[1].tag == kInteger &&
        parts[2].tag == kInteger) {
        return unsignedInteger(parts[1].content);  // RSA: version, modulus, exponent, ...
    }
    if (parts.size() >= 2 && parts[0].tag == kInteger && parts[1].tag == kOctetString) {
        // Both tagged fields are optional in SEC 1, so the point is searched for by tag rather
        // than by position. A key without it falls through to the empty result.
        for (const Der& part : parts) {  // EC: version, key, [0] curve, [1] public point
            if (part.tag != kPublicKeyField) continue;
            const std::vector<Der> bits = elements(part.content);
            // The first byte of a BIT STRING counts its unused bits and is not part of the point,
            // so it is cut off; a size above 1 ensures something remains.
            if (bits.size() == 1 && bits[0].tag == kBitString && bits[0].content.size() > 1)
                return bits[0].content.mid(1);
        }
    }
    return {};
}

// The same of a public key: a SubjectPublicKeyInfo, or PKCS #1's RSA public key.
QByteArray publicOfPublic(const QByteArray& der) {
    const std::vector<Der> parts = sequence(der);
    if (parts.size() == 2 && parts[0].tag == kSequence && parts[1].tag == kBitString &&
        parts[1].content.size() > 1) {
        const QByteArray bits = parts[1].content.mid(1);
        const std::vector<Der> algorithm = elements(parts[0].content);
        // For RSA the bit string wraps another SEQUENCE of modulus and exponent, so a second pass
        // reads it through the last branch below. Other algorithms return the bits as they are,
        // which for EC is the point itself.
        if (!algorithm.empty() && algorithm[0].tag == kObject && algorithm[0].content == kRsaObject)
            return publicOfPublic(bits);
        return bits;
    }
    if (parts.size() == 2 && parts[0].tag == kInteger && parts[1].tag == kInteger)
        return unsignedInteger(parts[0].content);
    return {};
}

}  // namespace

std::optional<bool> keyBelongsToCertificate(const QSslKey& key,
                                            const QSslCertificate& certificate) {
    const QSslKey theirs = certificate.publicKey();
    if (key.isNull() || theirs.isNull()) return std::nullopt;
    // Different algorithms settle it without parsing either key.
    if (key.algorithm() != theirs.algorithm()) return false;
    const QByteArray ours = publicOfPrivate(key.toDer());
    const QByteArray public_ = publicOfPublic(theirs.toDer());
    // An empty half means it could not be read out, which must not count as a mismatch.
    if (ours.isEmpty() || public_.isEmpty()) return std::nullopt;
    return ours == public_;
}

// Pass problem in empty: with no client certificate set, a successful run does not assign it.
QSslConfiguration tlsConfiguration(const TlsSettings& settings, QString& problem) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setProtocol(QSsl::TlsV1_2OrLater);
    if (!settings.caFile.isEmpty()) {
        const BoundedFile file =
            readBoundedFile(settings.caFile, translated("link", "CA file"), kMostPemFileBytes);
        if (!file.ok()) {
            problem = file.problem;
            return config;
        }
        const QList<QSslCertificate> authorities = QSslCertificate::fromData(file.bytes, QSsl::Pem);
        // Caught here because an empty list would leave the configuration without any authority to
        // chain to.
        if (authorities.isEmpty()) {
            problem =
                translated("link", "the CA file %1 holds no PEM certificate").arg(settings.caFile);
            return config;
        }
        config.setCaCertificates(authorities);
    }
    // True when exactly one of the two is set; both or neither pass.
    if (settings.certificateFile.isEmpty() != settings.keyFile.isEmpty()) {
        problem = settings.keyFile.isEmpty()
                      ? translated("link", "the client certificate %1 has no private key with it")
                            .arg(settings.certificateFile)
                      : translated("link", "the private key %1 has no client certificate with it")
                            .arg(settings.keyFile);
        return config;
    }
    if (!settings.certificateFile.isEmpty()) {
        const BoundedFile certificate = readBoundedFile(
            settings.certificateFile, translated("link", "client certificate"), kMostPemFileBytes);
        if (!certificate.ok()) {
            problem = certificate.problem;
            return config;
        }
        // File order matters: the first certificate is taken as our own and checked against the
        // key, the rest follow as its chain.
        const QList<QSslCertificate> ours = QSslCertificate::fromData(certificate.bytes, QSsl::Pem);
        if (ours.isEmpty()) {
            problem = translated("link", "the client certificate %1 holds no PEM certificate")
                          .arg(settings.certificateFile);
            return config;
        }
        const BoundedFile keyFile =
            readBoundedFile(settings.keyFile, translated("link", "private key"), kMostPemFileBytes);
        if (!keyFile.ok()) {
            problem = keyFile.problem;
            return config;
        }
#ifndef Q_OS_WIN
        // An empty answer means the key may be used, so problem doubles as the result of the
        // check.
        problem = keyFileProblem(settings.keyFile, QFile(settings.keyFile).permissions());
        if (!problem.isEmpty()) return config;
#endif
        const QSslKey key = readPrivateKey(keyFile.bytes);
        if (key.isNull()) {
            problem = translated("link",
                                 "the private key %1 is no PEM private key (or it has a "
                                 "passphrase)")
                          .arg(settings.keyFile);
            return config;
        }
        // Compares an optional with false: nullopt is not equal to it, so a key whose match cannot
        // be determined goes on, and only a proven mismatch stops.
        if (keyBelongsToCertificate(key, ours.front()) == false) {
            problem = translated("link",
                                 "the private key %1 does not belong to the client "
                                 "certificate %2 (it is another certificate's key)")
                          .arg(settings.keyFile, settings.certificateFile);
            return config;
        }
        // Needs the parsed key for its algorithm, and asks about the backend in use at run time.
        problem = clientKeyProblem(settings.keyFile, key.algorithm(), QSslSocket::activeBackend());
        if (!problem.isEmpty()) return config;
        // Chain and key are set together after every check, so no early return leaves one without
        // the other.
        config.setLocalCertificateChain(ours);
        config.setPrivateKey(key);
    }
    // A pinned certificate is taken on its fingerprint alone, after the handshake.
    if (!settings.pinnedSha256.isEmpty()) config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

}  // namespace veltrane::link
