/*
 * Builds a throwaway set of keys and certificates in a temporary folder by running the openssl
 * command line, and describes them to ser2net. The constructor does the work in order: helper
 * files, an authority, the certificates it signs, a second authority with its own, then the folder
 * of accepted clients. The steps share that folder and the failure text, which openssl() fills and
 * ok() tests, so a test checks ok() before using a file. Afterwards the object is only read:
 * accepter() composes the ssl text for ser2net and fingerprint() asks openssl again.
 */
#include "device_server/tls_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace veltrane::testing {

namespace {

// True only when the whole text was taken. The file closes on return, so an openssl started next
// reads it complete.
bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

}  // namespace

TlsFiles::TlsFiles() {
    // openssl ca signs with chosen dates (the expired certificate); it keeps a small database.
    const QString db = m_dir.filePath(QStringLiteral("db"));
    QDir().mkpath(db);
    writeText(db + QStringLiteral("/index.txt"), {});
    // openssl ca needs both files in place before its first run: an empty index and the next
    // serial number in hex.
    writeText(db + QStringLiteral("/serial"), "01\n");
    writeText(m_dir.filePath(QStringLiteral("ca.cnf")),
              "[ca]\ndefault_ca = test\n[test]\ndatabase = " + db.toUtf8() +
                  "/index.txt\nnew_certs_dir = " + db.toUtf8() + "\nserial = " + db.toUtf8() +
                  "/serial\ndefault_md = sha256\npolicy = any\ncopy_extensions = copy\n"
                  "unique_subject = no\n[any]\ncommonName = supplied\n");
    // The address goes into the subject alternative name as an IP entry, which clients match when
    // they connect to 127.0.0.1.
    writeText(m_dir.filePath(QStringLiteral("ip.ext")), "subjectAltName=IP:127.0.0.1\n");
    writeText(m_dir.filePath(QStringLiteral("name.ext")),
              "subjectAltName=DNS:drive-server.example\n");
    writeText(m_dir.filePath(QStringLiteral("client.ext")), "extendedKeyUsage=clientAuth\n");
    // Each authority comes before what it signs, and the chain stops at the first failure, so the
    // reason kept is that of the step that broke.
    const bool made =
        makeAuthority(QStringLiteral("ca"), QStringLiteral("/CN=Plant Test CA")) &&
        makeSigned(QStringLiteral("server"), QStringLiteral("ca"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("ip.ext")) &&
        makeSigned(QStringLiteral("client"), QStringLiteral("ca"), QStringLiteral("/CN=client"),
                   QStringLiteral("client.ext")) &&
        makeSigned(QStringLiteral("rsa-client"), QStringLiteral("ca"), QStringLiteral("/CN=client"),
                   QStringLiteral("client.ext"), {}, QStringLiteral("rsa:2048")) &&
        makeSigned(QStringLiteral("expired"), QStringLiteral("ca"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("ip.ext"),
                   {QStringLiteral("20200101000000Z"), QStringLiteral("20200201000000Z")}) &&
        makeSigned(QStringLiteral("misnamed"), QStringLiteral("ca"),
                   QStringLiteral("/CN=drive-server.example"), QStringLiteral("name.ext")) &&
        makeAuthority(QStringLiteral("other-ca"), QStringLiteral("/CN=Another CA")) &&
        makeSigned(QStringLiteral("other-server"), QStringLiteral("other-ca"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("ip.ext")) &&
        makeSigned(QStringLiteral("other-client"), QStringLiteral("other-ca"),
                   QStringLiteral("/CN=client"), QStringLiteral("client.ext"));
    if (!made) return;
    // ser2net takes a client certificate that its authority signed and that is in
    // AUTHDIR/USER/allowed_certs, USER being its common name; the folder is looked up by hash.
    const QString allowed = authDirectory() + QStringLiteral("/client/allowed_certs");
    QDir().mkpath(allowed);
    // other-client is left out, so it fails both by its signature and by its absence here.
    for (const char* name : {"client.crt", "rsa-client.crt", "ca.crt"}) {
        QFile::copy(path(QString::fromLatin1(name)), allowed + QLatin1Char('/') +
                                                         QString::fromLatin1(name));
    }
    // Makes the hash-named links for the lookup, so it must follow the copies.
    openssl({QStringLiteral("rehash"), allowed});
}

bool TlsFiles::openssl(const QStringList& arguments) {
    QProcess process;
    // Bare names such as ca.cnf or server.key in the arguments resolve in the temporary folder.
    process.setWorkingDirectory(m_dir.path());
    // openssl explains its errors on standard error; merged, they end up in the failure text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10'000)) {
        m_why = QStringLiteral("openssl does not start");
        return false;
    }
    // End of input at once: a prompt cannot hold the run until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30'000) || process.exitCode() != 0) {
        m_why = QStringLiteral("openssl %1: %2")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromUtf8(process.readAll()));
        return false;
    }
    return true;
}

bool TlsFiles::makeAuthority(const QString& name, const QString& subject) {
    // -x509 signs the certificate with its own new key, and -nodes leaves that key without a
    // passphrase, so later runs need no input.
    return openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                    "-nodes", "-keyout", name + ".key", "-out", name + ".crt", "-days", "30",
                    "-subj", subject}) &&
           QFile::setPermissions(path(name + ".key"), QFile::ReadOwner | QFile::WriteOwner);
}

bool TlsFiles::makeSigned(const QString& name, const QString& authority, const QString& subject,
                          const QString& extensions, const QStringList& dates,
                          const QString& keyKind) {
    // Spliced in right after -newkey: empty gives "-newkey ec -pkeyopt ec_paramgen_curve:P-256",
    // "rsa:2048" gives "-newkey rsa:2048".
    const QStringList key = keyKind.isEmpty()
                                ? QStringList{"ec", "-pkeyopt", "ec_paramgen_curve:P-256"}
                                : QStringList{keyKind};
    if (!openssl(QStringList{"req", "-newkey"} + key +
                 QStringList{"-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                             subject})) {
        return false;
    }
    // veltrane-cli refuses a client key that others can read.
    QFile::setPermissions(path(name + ".key"), QFile::ReadOwner | QFile::WriteOwner);
    // Without dates the certificate runs for 30 days from now; a start and an end, as
    // 20200101000000Z and 20200201000000Z, take the openssl ca path below.
    if (dates.isEmpty()) {
        return openssl({"x509", "-req", "-in", name + ".csr", "-CA", authority + ".crt", "-CAkey",
                        authority + ".key", "-CAcreateserial", "-out", name + ".crt", "-days",
                        "30", "-extfile", extensions});
    }
    return openssl({"ca", "-batch", "-config", "ca.cnf", "-cert", authority + ".crt", "-keyfile",
                    authority + ".key", "-in", name + ".csr", "-out", name + ".crt",
                    "-startdate", dates.at(0), "-enddate", dates.at(1), "-extfile", extensions});
}

// Runs outside openssl(), hence the full path, and leaves the failure text alone: a failed run
// gives an empty string.
QString TlsFiles::fingerprint(const QString& name) const {
    QProcess process;
    process.start(QStringLiteral("openssl"), {"x509", "-in", path(name + ".crt"), "-noout",
                                              "-fingerprint", "-sha256"});
    process.waitForFinished(10'000);
    // "sha256 Fingerprint=AB:CD:..."
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed().section(QLatin1Char('='), 1);
}

QString TlsFiles::accepter(const QString& name, bool clientAuth, bool withAuthority) const {
    QString text = QStringLiteral("ssl(key=%1,cert=%2").arg(path(name + ".key"), path(name + ".crt"));
    // clientAuth brings in CA= even when withAuthority is false, since a client's certificate is
    // checked against it.
    if (withAuthority || clientAuth) text += QStringLiteral(",CA=%1").arg(path("ca.crt"));
    if (clientAuth) text += QStringLiteral(",clientauth");
    return text + QLatin1Char(')');
}

}  // namespace veltrane::testing
