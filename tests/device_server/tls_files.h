#pragma once

#include <QString>
#include <QTemporaryDir>

namespace veltrane::testing {

// Certificates for a device server behind TLS, made with openssl for the length of a test:
// an authority, a server certificate for 127.0.0.1 and a client certificate it signed (and the
// same client with an RSA key), an expired server certificate and one for another name, and
// another authority with a server and a client certificate of its own. Keys are EC (P-256)
// but the one named, and readable by their owner only.
class TlsFiles {
public:
    TlsFiles();
    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

    // "NAME.crt" or "NAME.key" of: ca, server, client, rsa-client, expired, misnamed,
    // other-ca, other-server, other-client.
    QString path(const QString& file) const { return m_dir.filePath(file); }
    // The SHA-256 fingerprint of NAME.crt as openssl prints it ("AB:CD:...").
    QString fingerprint(const QString& name) const;
    // ser2net's ssl accepter with the server certificate NAME, asking for a client certificate
    // when clientAuth: "ssl(key=...,cert=...,CA=...,clientauth)". With CA= ser2net also sends
    // the authority's certificate after its own; without it (!withAuthority, no clientAuth)
    // its own alone.
    QString accepter(const QString& name, bool clientAuth, bool withAuthority = true) const;
    // The folder ser2net looks up a client's certificate in (its authdir option): the client
    // certificates "client" and "rsa-client" may come in, with their authority.
    QString authDirectory() const { return m_dir.filePath(QStringLiteral("auth")); }

private:
    bool openssl(const QStringList& arguments);
    bool makeAuthority(const QString& name, const QString& subject);
    bool makeSigned(const QString& name, const QString& authority, const QString& subject,
                    const QString& extensions, const QStringList& dates = {},
                    const QString& keyKind = {});  // openssl's -newkey, "rsa:2048"; empty: EC

    QTemporaryDir m_dir;
    QString m_why;
};

}  // namespace veltrane::testing
