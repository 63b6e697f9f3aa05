#pragma once

#include <QByteArray>
#include <QString>

namespace veltrane::link {

// A PEM certificate, authority bundle or key is a few KiB; a system's whole bundle of
// authorities is a few hundred. More than this is no such file.
inline constexpr qint64 kMostPemFileBytes = 1024 * 1024;

struct BoundedFile {
    QByteArray bytes;
    QString problem;  // why it was not read, naming the file; empty when it was
    bool ok() const { return problem.isEmpty(); }
};

// The whole of the file at path, read only if it is a regular file of at most most bytes:
// a FIFO, a device or a folder is refused at once (reading one could wait for ever), and so
// is a larger file, before anything of it is read. what names the file in the reason: "the
// private key" gives "the private key /home/me/k.pem is a FIFO, not a file".
BoundedFile readBoundedFile(const QString& path, const QString& what, qint64 most);

}  // namespace veltrane::link
