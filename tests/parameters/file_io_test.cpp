// The one writer and reader of whole files, on the machine's own file system: what is
// replaced, what is written as it is, and the reasons given. The full-disk and read-only
// cases run on the real command line (tests/cli/cli_files_program_test.cpp).

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "parameters/file_io.h"
#include "qt_print.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace veltrane::parameters {
namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                  QDir::Hidden);
}

TEST(FileIo, ARegularFileIsReplacedWholeWithNothingLeftBeside) {
    QTemporaryDir dir;
    const QString path = dir.filePath("set.txt");
    ASSERT_EQ(WriteWholeFile(path, "old\n"), QString());
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(WriteWholeFile(path, "new\n"), QString());
    EXPECT_EQ(contentsOf(path), "new\n");
#ifndef Q_OS_WIN
    // (Windows keeps no owner, group and other bits: Qt makes all of them from the file's
    // read-only attribute.)
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
              QFile::ReadOwner | QFile::WriteOwner)
        << "the old file's permissions stay";
#endif
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"set.txt"});
}

TEST(FileIo, ReasonsNameWhatRefused) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    ASSERT_EQ(WriteWholeFile(plain, "x"), QString());
    EXPECT_EQ(WriteWholeFile(dir.path(), "x"), QStringLiteral("it is a folder"));
    EXPECT_EQ(WriteWholeFile(plain + "/set.txt", "x"), plain + QStringLiteral(" is not a folder"));
    EXPECT_EQ(WriteWholeFile(dir.filePath("none/set.txt"), "x"),
              QStringLiteral("the folder %1 does not exist").arg(dir.filePath("none")));
    EXPECT_EQ(CheckFileWritable(dir.filePath("none/set.txt")),
              QStringLiteral("the folder %1 does not exist").arg(dir.filePath("none")));
    EXPECT_EQ(CheckFileWritable(dir.filePath("new.txt")), QString());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"plain"}) << "the check leaves nothing";
}

#ifdef Q_OS_LINUX
TEST(FileIo, ADeviceIsWrittenAsItIs) {
    EXPECT_EQ(WriteWholeFile(QStringLiteral("/dev/null"), "x"), QString());
    EXPECT_EQ(WriteWholeFile(QStringLiteral("/dev/full"), "x"),
              QStringLiteral("No space left on device"));
    EXPECT_EQ(CheckFileWritable(QStringLiteral("/dev/full")), QString());
    struct stat status {};
    ASSERT_EQ(::stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST(FileIo, OnlyARegularFileIsRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("set.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO nobody writes to is refused at once, not waited on.
    const FileContents fromFifo = ReadWholeFile(fifo, 100);
    EXPECT_EQ(fromFifo.error, QStringLiteral("it is a FIFO, not a regular file"));
    EXPECT_FALSE(fromFifo.opened);
    EXPECT_EQ(CheckFileWritable(fifo), QString()) << "the check does not open it";
    EXPECT_EQ(ReadWholeFile(QStringLiteral("/dev/zero"), 100).error,
              QStringLiteral("it is a character device, not a regular file"));
    EXPECT_EQ(ReadWholeFile(dir.path(), 100).error, QStringLiteral("it is a folder"));
    // A read that fails is its own error, not an empty file.
    const FileContents memory = ReadWholeFile(QStringLiteral("/proc/self/mem"), 100);
    EXPECT_EQ(memory.error, QStringLiteral("Input/output error"));
    EXPECT_TRUE(memory.opened);
}
#endif

TEST(FileIo, ReadsUpToTheLimit) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    ASSERT_EQ(WriteWholeFile(path, QByteArray(300, 'a')), QString());
    EXPECT_EQ(ReadWholeFile(path, 101).bytes.size(), 101);
    EXPECT_EQ(ReadWholeFile(path, 1000).bytes.size(), 300);
    const FileContents missing = ReadWholeFile(dir.filePath("none.txt"), 10);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.opened);
}

}  // namespace
}  // namespace veltrane::parameters
