#pragma once

#include <QByteArray>
#include <QString>

namespace veltrane::parameters {

// The one way the program writes and reads a whole file: parameter files, the configuration
// table's file, the command line's output files and reports, the step's CSV and PNG. The
// texts say why in the system's words and leave the path to the caller ("cannot write
// PATH: " + why).

// Writes bytes as the whole new content of path.
//
// A regular file, or a name not yet taken, is written beside its place and takes that place
// only once every byte has reached the disk (each write's count checked, then the file
// synced): a full disk, a lost network share or a failed rename leave the old file as it was
// and the temporary one is removed. Anything else that exists at path (a character device
// such as /dev/null, a FIFO, a terminal) is opened and written as it is, never replaced.
//
// Empty when written; otherwise why not: "No space left on device", "cannot create a new
// file in the folder /mnt/ro: Read-only file system", "the folder /nonexistent does not
// exist", "it is a folder".
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

// Whether WriteWholeFile(path, ...) could start, tried before a command touches the drive:
// empty when it can, otherwise why not, in the words above. Nothing is left behind and an
// old file is not touched; a FIFO is not opened (that would wait for a reader).
QString CheckFileWritable(const QString& path);

// Reads a file whole, at most most bytes (one more tells the caller it is larger). Only a
// regular file is read: a FIFO with no writer would wait for ever and a device may never
// end, so those are refused at once. A read that fails is an error of its own, never an
// empty file.
struct FileContents {
    QByteArray bytes;
    // Empty when read; otherwise why not: "it is a FIFO, not a regular file", "Input/output
    // error".
    QString error;
    // The file was opened and the error came while reading it.
    bool opened = false;
    bool ok() const { return error.isEmpty(); }
};
FileContents ReadWholeFile(const QString& path, qint64 most);

}  // namespace veltrane::parameters
