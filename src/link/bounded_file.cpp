/*
 * Reads a whole small file into memory, or gives a translated reason that names it. Outside
 * Windows the path is opened once, and kind and size are taken from the open descriptor, which is
 * then handed to the reader; on Windows both are asked by path before the open. Both ways end in
 * the same bounded read. A caller looks at ok() before it uses the bytes, since a refusal leaves
 * them empty.
 */
#include "link/bounded_file.h"

#include "link/translation.h"

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veltrane::link {

namespace {

QString sizeText(qint64 bytes) {
    // 1536 bytes give "1.5 KiB" and 1572864 give "1.5 MiB"; exactly 1048576 is already shown in
    // MiB.
    if (bytes >= 1024 * 1024) {
        return QStringLiteral("%1 MiB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    }
    return QStringLiteral("%1 KiB").arg(static_cast<double>(bytes) / 1024.0, 0, 'f', 1);
}

QString tooLarge(const QString& what, const QString& path, qint64 size, qint64 most) {
    // One arg() call fills all four places in a single pass, so a "%3" inside the path is not
    // taken for a place to fill.
    return translated("link",
                      "the %1 %2 is %3, more than the %4 a PEM file may have; it is not "
                      "read")
        .arg(what, path, sizeText(size), sizeText(most));
}

#ifndef Q_OS_WIN
QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return translated("link", "a FIFO");
    if (S_ISDIR(mode)) return translated("link", "a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return translated("link", "a device");
    if (S_ISSOCK(mode)) return translated("link", "a socket");
    return translated("link", "no regular file");
}
#endif

}  // namespace

BoundedFile readBoundedFile(const QString& path, const QString& what, qint64 most) {
    BoundedFile file;
    const QString notThere = translated("link", "the %1 %2 is not there").arg(what, path);
#ifndef Q_OS_WIN
    // Opened without waiting (a FIFO opens at once then), and judged by what was opened, so
    // that nothing can be put in its place between the look and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.problem = errno == ENOENT
                           ? notThere
                           : translated("link", "cannot read the %1 %2: %3")
                                 .arg(what, path, QString::fromLocal8Bit(strerror(errno)));
        return file;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.problem = translated("link", "the %1 %2 is %3, not a file; it is not read")
                           .arg(what, path, kindOf(status.st_mode));
        ::close(fd);
        return file;
    }
    // A file of exactly most bytes still passes.
    if (status.st_size > most) {
        file.problem = tooLarge(what, path, status.st_size, most);
        ::close(fd);
        return file;
    }
    QFile reader;
    // Once this open succeeds, the reader owns fd and closes it when it goes out of scope; until
    // then each early return has to close it by hand.
    if (!reader.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        file.problem =
            translated("link", "cannot read the %1 %2: %3").arg(what, path, reader.errorString());
        return file;
    }
#else
    const QFileInfo info(path);
    // Asked before isFile(), which is false for a missing path too and would report it as no
    // regular file.
    if (!info.exists()) {
        file.problem = notThere;
        return file;
    }
    if (!info.isFile()) {
        file.problem =
            translated("link", "the %1 %2 is no regular file; it is not read").arg(what, path);
        return file;
    }
    if (info.size() > most) {
        file.problem = tooLarge(what, path, info.size(), most);
        return file;
    }
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly)) {
        file.problem =
            translated("link", "cannot read the %1 %2: %3").arg(what, path, reader.errorString());
        return file;
    }
#endif
    // One byte more than the limit tells a file that grew since it was looked at.
    file.bytes = reader.read(most + 1);
    if (file.bytes.size() > most) {
        file.problem = tooLarge(what, path, file.bytes.size(), most);
        // Without this a caller would get the first most + 1 bytes of a cut-off file along with
        // the problem.
        file.bytes.clear();
    }
    return file;
}

}  // namespace veltrane::link
