#include "parameters/file_io.h"

#include "link/translation.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace veltrane::parameters {

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What stands at path: nothing, a regular file, a folder, or something else (a device, a
// FIFO, a socket), with its kind for the messages.
enum class Kind { Missing, Regular, Folder, Other };
struct Found {
    Kind kind = Kind::Missing;
    QString what;  // "a FIFO", "a character device"
};

Found whatIsAt(const QString& path) {
#ifdef Q_OS_WIN
    // Windows has no device nodes or FIFOs among the files.
    const QFileInfo info(path);
    if (!info.exists()) return {};
    if (info.isDir()) return {Kind::Folder, link::translated("parameters", "a folder")};
    if (info.isFile()) return {Kind::Regular, {}};
    return {Kind::Other, link::translated("parameters", "a device")};
#else
    struct stat status {};
    // Through symbolic links: a link to a device is written as the device.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    if (S_ISREG(status.st_mode)) return {Kind::Regular, {}};
    if (S_ISDIR(status.st_mode)) return {Kind::Folder, link::translated("parameters", "a folder")};
    if (S_ISFIFO(status.st_mode)) return {Kind::Other, link::translated("parameters", "a FIFO")};
    if (S_ISCHR(status.st_mode))
        return {Kind::Other, link::translated("parameters", "a character device")};
    if (S_ISBLK(status.st_mode))
        return {Kind::Other, link::translated("parameters", "a block device")};
    if (S_ISSOCK(status.st_mode)) return {Kind::Other, link::translated("parameters", "a socket")};
    return {Kind::Other, link::translated("parameters", "a special file")};
#endif
}

// The folder a new file beside path goes into.
QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

// Why the temporary file beside path could not be made: the folder is named, since that is
// what refused (a read-only file system, no permission, not a folder at all).
QString folderRefused(const QString& path, const QString& reason) {
    const QString folder = folderOf(path);
    const QFileInfo info(folder);
    if (!info.exists())
        return link::translated("parameters", "the folder %1 does not exist").arg(folder);
    if (!info.isDir()) return link::translated("parameters", "%1 is not a folder").arg(folder);
    return link::translated("parameters", "cannot create a new file in the folder %1: %2")
        .arg(folder, reason);
}

// Why QSaveFile could not start on path: the file itself refuses, or the folder that would
// take the new file beside it does.
QString openRefused(const QString& path, const QString& qtReason) {
    const QFileInfo target(path);
    if (target.exists() && !target.isWritable()) {
#ifndef Q_OS_WIN
        errno = 0;
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != 0) {
            // A read-only file system refuses the new file in the folder as well.
            if (errno == EROFS) return folderRefused(path, systemReason(EROFS));
            return systemReason(errno);
        }
#endif
        return qtReason;
    }
    return folderRefused(path, qtReason);
}

// The reason Qt gives, or what the system said last when Qt has none.
QString reasonOf(const QFileDevice& file, int error) {
    const QString reason = file.errorString();
    // Qt's own "Unknown error" (a file's reason before anything failed, in the language Qt
    // speaks) says nothing.
    const bool unknown =
        reason == QLatin1String("Unknown error") || reason == QFile().errorString();
    if (!reason.isEmpty() && !unknown) return reason;
    return error != 0 ? systemReason(error)
                      : link::translated("parameters", "the file did not take every byte");
}

// Writes every byte, going on after a short write: the write after one that took part of the
// bytes says why the rest did not go ("No space left on device").
QString writeAll(QFileDevice& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) return reasonOf(file, errno);
        done += written;
    }
    return {};
}

// Asks the system to put the file's bytes on the disk; a disk that fails or fills up only
// now (a network share, a delayed allocation) says so here.
QString syncToDisk(QFileDevice& file) {
    const int descriptor = file.handle();
    if (descriptor < 0) return {};
#ifdef Q_OS_WIN
    if (::_commit(descriptor) != 0) return systemReason(errno);
#else
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
        return systemReason(errno);
    }
#endif
    return {};
}

QString writeInPlace(const QString& path, const QByteArray& bytes) {
    // A device or a FIFO takes the bytes as they are written; a FIFO waits for its reader
    // as a shell's redirection does.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    const QString failed = writeAll(file, bytes);
    file.close();
    return failed;
}

QString writeBeside(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that every write's result is its own: a buffered write that fails only
    // when the buffer goes out at the commit would not stop the rename.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return openRefused(path, file.errorString());
    }
    QString failed = writeAll(file, bytes);
    if (failed.isEmpty()) failed = syncToDisk(file);
    if (!failed.isEmpty()) {
        file.cancelWriting();
        return failed;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

// A new file's name beside path that no file has yet: "trip.csv.part-x3Gq9a".
QString besideName(const QString& path) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = path + QStringLiteral(".part-");
    for (int i = 0; i < 6; ++i) {
        name += QLatin1Char(
            kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))]);
    }
    return name;
}

// Gives the file at from the name to in one step, replacing a file of that name.
QString renameOver(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    if (!error) return {};
    return QString::fromLocal8Bit(error.message());
}

}  // namespace

GrowingFile::~GrowingFile() {
    m_file.close();
}

QString GrowingFile::open(const QString& path) {
    abandon();
    m_path = path;
    m_location.clear();
    m_beside = false;
    m_replacesAFile = false;
    const Found found = whatIsAt(path);
    switch (found.kind) {
        case Kind::Folder:
            return link::translated("parameters", "it is a folder");
        case Kind::Other:
            // A device or a FIFO takes the bytes as they come; a FIFO waits for its reader.
            m_file.setFileName(path);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
                return m_file.errorString();
            }
            m_location = path;
            return {};
        case Kind::Missing:
            break;
        case Kind::Regular:
            m_replacesAFile = true;
            // A file we may not write is not replaced behind its owner's back.
            if (!QFileInfo(path).isWritable()) return openRefused(path, systemReason(EACCES));
            break;
    }
    // Through a symbolic link the file it names is replaced, beside that file, and the link
    // stays, as WriteWholeFile's QSaveFile does.
    m_target = path;
    if (found.kind == Kind::Regular) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty()) m_target = canonical;
    }
    // A name taken in the meantime is tried again with another; anything else is the
    // folder's refusal.
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString name = besideName(m_target);
        m_file.setFileName(name);
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            // The new file takes the old one's place with its permissions.
            if (m_replacesAFile) m_file.setPermissions(QFile::permissions(m_target));
            m_location = name;
            m_beside = true;
            return {};
        }
        if (!QFileInfo::exists(name)) return openRefused(path, m_file.errorString());
    }
    return openRefused(path, m_file.errorString());
}

QString GrowingFile::write(const QByteArray& bytes) {
    if (!m_file.isOpen()) return link::translated("parameters", "the file is not open");
    return writeAll(m_file, bytes);
}

void GrowingFile::cutTo(qint64 size) {
    if (!m_file.isOpen() || m_file.isSequential()) return;
    m_file.resize(size);
}

QString GrowingFile::finish() {
    if (!m_file.isOpen()) return link::translated("parameters", "the file is not open");
    if (!m_beside) {
        m_file.close();
        return {};
    }
    const QString synced = syncToDisk(m_file);
    m_file.close();
    if (!synced.isEmpty()) return synced;
    const QString renamed = renameOver(m_location, m_target);
    if (!renamed.isEmpty()) return renamed;
    m_location = m_path;
    return {};
}

void GrowingFile::abandon() {
    if (!m_file.isOpen()) return;
    const bool empty = m_file.size() == 0;
    m_file.close();
    if (m_beside && empty) {
        QFile::remove(m_location);
        m_location.clear();
    }
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    const Found found = whatIsAt(path);
    switch (found.kind) {
        case Kind::Folder:
            return link::translated("parameters", "it is a folder");
        case Kind::Other:
            return writeInPlace(path, bytes);
        case Kind::Missing:
        case Kind::Regular:
            break;
    }
    return writeBeside(path, bytes);
}

QString CheckFileWritable(const QString& path) {
    const Found found = whatIsAt(path);
    switch (found.kind) {
        case Kind::Folder:
            return link::translated("parameters", "it is a folder");
        case Kind::Other: {
            // Opening a FIFO would wait for its reader: the permission alone is asked.
            if (QFileInfo(path).isWritable()) return {};
            return systemReason(EACCES);
        }
        case Kind::Missing:
        case Kind::Regular:
            break;
    }
    // The temporary file beside it is what the write will need: making it and dropping it
    // tries exactly that and leaves the old file as it is.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return openRefused(path, file.errorString());
    file.cancelWriting();
    return {};
}

FileContents ReadWholeFile(const QString& path, qint64 most) {
    const Found found = whatIsAt(path);
    if (found.kind == Kind::Folder) return {{}, link::translated("parameters", "it is a folder")};
    if (found.kind == Kind::Other) {
        return {{}, link::translated("parameters", "it is %1, not a regular file").arg(found.what)};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString()};
    FileContents contents;
    while (contents.bytes.size() < most) {
        const QByteArray piece = file.read(most - contents.bytes.size());
        if (file.error() != QFileDevice::NoError) return {{}, file.errorString(), true};
        if (piece.isEmpty()) break;
        contents.bytes += piece;
    }
    return contents;
}

QString ReadFailureText(const FileContents& file) {
    return (file.opened ? link::translated("parameters", "Could not read the file: %1")
                        : link::translated("parameters", "Could not open the file: %1"))
        .arg(file.error);
}

QString ParameterFileFilter() {
    return link::translated("parameters", "text(*.txt)|*.txt");
}

}  // namespace veltrane::parameters
