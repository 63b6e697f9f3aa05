#pragma once

#include <optional>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include "link/tls_check.h"

namespace veltrane::link {

// The TLS configuration the settings ask for, built from their files before any connection:
// each file read whole only if it is a regular PEM file of at most kMostPemFileBytes, the
// private key only if it is its owner's alone and the public half of the client certificate.
// problem is empty when it is complete; else why not, naming the file or files.
QSslConfiguration tlsConfiguration(const TlsSettings& settings, QString& problem);

// Whether key is the private half of certificate's public key: true or false where the keys
// say (RSA: the modulus; EC: the public point), nullopt where they do not tell.
std::optional<bool> keyBelongsToCertificate(const QSslKey& key, const QSslCertificate& certificate);

}  // namespace veltrane::link
