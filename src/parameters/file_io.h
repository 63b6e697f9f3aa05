#pragma once

#include <QByteArray>
#include <QFile>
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

// A file written piece by piece as it grows (a recording), which replaces path only once it
// is finished. A regular file, or a name not yet taken, is written as a new file beside it in
// the same folder ("trip.csv.part-x3Gq9a") that takes the name at finish(): until then, and
// for good after a crash or a failed write, a file of that name is as it was and the new one
// keeps its own name. Anything else at path (a device, a FIFO) is written as it is, as
// WriteWholeFile does. Every write goes to the system at once (unbuffered), so a program
// killed mid-way leaves what it wrote.
class GrowingFile {
public:
    GrowingFile() = default;
    // An unfinished file is closed, its bytes left under the name they have.
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Empty when the file is open for writing; otherwise why not, in WriteWholeFile's words.
    // A file still open from before is first left as abandon() leaves it.
    QString open(const QString& path);
    // Writes every byte: empty, or why not ("No space left on device").
    QString write(const QByteArray& bytes);
    // Cuts the file back to size bytes, where a file can be cut (not a device or a FIFO).
    void cutTo(qint64 size);
    // The file is whole: on the disk (synced) and named path, replacing the old file in one
    // step. Empty when done; otherwise why not, and the file keeps its own name.
    QString finish();
    // Ends the writing without naming the file: its bytes stay under its own name; a new file
    // that holds none is removed.
    void abandon();

    const QString& path() const { return m_path; }
    // Where the bytes are: the file beside path until finish() has named it, path itself for
    // a device or a FIFO. Empty for a new file abandoned with nothing in it.
    const QString& location() const { return m_location; }
    // The file is written beside path, not at path itself.
    bool beside() const { return m_beside; }
    // A file stood at path when open() was called; it is as it was until finish().
    bool replacesAFile() const { return m_replacesAFile; }

private:
    QFile m_file;
    QString m_path;
    QString m_target;  // the file path names, through a symbolic link
    QString m_location;
    bool m_beside = false;
    bool m_replacesAFile = false;
};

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
// What a read that failed tells its user: "Could not open the file: …" or "Could not read the
// file: …" (opened, then failed), with the reason.
QString ReadFailureText(const FileContents& file);

// The file dialogs' filter for parameter files (Open, Save as, Compare's File…), in the
// design's "description|pattern" form, in the user's language.
QString ParameterFileFilter();

}  // namespace veltrane::parameters
