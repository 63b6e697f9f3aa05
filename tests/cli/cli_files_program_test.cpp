// The real veltrane-cli and the files it writes and reads, where the system decides: a full
// file system, a device node, a FIFO, a read-only folder, a read that fails. The built-in
// simulated drive (--demo) answers; the file systems that need root (a small tmpfs, a
// read-only bind mount) are made in a private mount namespace, and the tests skip where the
// machine allows none.

#include <csignal>
#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "cli/exit_codes.h"
#include "program_rig.h"
#include "support/mount_namespace.h"

namespace veltrane::testing {
namespace {

const QString kCli = QStringLiteral(VELTRANE_CLI_PROGRAM);

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// --- a full disk ---------------------------------------------------------------------------

struct FullDiskCase {
    const char* name;
    QString oldFile;  // in the full file system, there before the run
    // The command line, with the full folder given.
    QStringList (*arguments)(const QString& full);
    // The message's text after "veltrane-cli: ", with the full folder given.
    QString (*message)(const QString& full);
    QString alsoLeft = {};  // a file the run leaves besides the old one
};
void PrintTo(const FullDiskCase& row, std::ostream* out) {
    *out << row.name;
}

QStringList step(const QStringList& exports) {
    return QStringList{"--demo", "--fast", "step", "--kp", "1000", "--ki", "200", "--amps", "1"} +
           exports;
}
QString cannotWrite(const QString& path) {
    return QStringLiteral("cannot write %1: No space left on device").arg(path);
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

// A 64 KiB tmpfs with the old file and the rest filled up: the new content cannot go
// anywhere. The command says so with the system's reason and exit code 7, the old file is as
// it was and no temporary file is left beside it.
TEST_P(FullDisk, IsAnOutputErrorAndTheOldFileSurvives) {
    const QString refused = mountNamespaceRefused();
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    const QString kept = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(QDir().mkpath(kept));
    const FullDiskCase& row = GetParam();
    // After the run the folder's listing and the old file are copied out, for the mount goes
    // with the namespace.
    const QString script = QStringLiteral(R"(
        full=$1; kept=$2; old=$3; room=0; shift 3
    )") + fullTmpfsScript() +
                           QStringLiteral(R"(
        "$@"; code=$?
        ls -A "$full" > "$kept/listing"
        cp "$full/$old" "$kept/old"
        exit $code
    )");
    const ShellRun run = runInMountNamespace(
        script, QStringList{full, kept, row.oldFile, kCli} + row.arguments(full),
        cleanEnvironment());

    EXPECT_EQ(run.exitCode, cli::kExitOutput) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("veltrane-cli: " + row.message(full) + "\n")) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("Read 16 parameters into"));
    EXPECT_EQ(contentsOf(kept + "/old"), "old\n") << "the old file is as it was";
    QStringList left{"fill", row.oldFile};
    if (!row.alsoLeft.isEmpty()) left << row.alsoLeft;
    EXPECT_EQ(contentsOf(kept + "/listing"), (left.join('\n') + '\n').toUtf8())
        << "nothing left beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FullDisk,
    ::testing::Values(
        FullDiskCase{"Read", "set.txt",
                     [](const QString& full) {
                         return QStringList{"--demo", "--fast", "read", "-o", full + "/set.txt"};
                     },
                     [](const QString& full) { return cannotWrite(full + "/set.txt"); }},
        FullDiskCase{"ReadJson", "set.json",
                     [](const QString& full) {
                         return QStringList{"--demo", "--fast", "read", "--json", "-o",
                                            full + "/set.json"};
                     },
                     [](const QString& full) { return cannotWrite(full + "/set.json"); }},
        FullDiskCase{"Report", "line.csv",
                     [](const QString& full) {
                         return QStringList{"--demo", "--fast", "read", "--report",
                                            full + "/line.csv"};
                     },
                     [](const QString& full) { return cannotWrite(full + "/line.csv"); }},
        FullDiskCase{"StepCsv", "step.csv",
                     [](const QString& full) { return step({"--csv", full + "/step.csv"}); },
                     [](const QString& full) { return cannotWrite(full + "/step.csv"); }},
        FullDiskCase{"StepPng", "step.png",
                     [](const QString& full) { return step({"--png", full + "/step.png"}); },
                     [](const QString& full) { return cannotWrite(full + "/step.png"); }},
        // A trace is written as the frames go, so it starts afresh; one that lost its lines
        // says so at the end.
        FullDiskCase{"Trace", "old.txt",
                     [](const QString& full) {
                         return QStringList{"--demo", "--fast", "--trace",
                                            full + "/trace.txt", "read"};
                     },
                     [](const QString& full) {
                         return QStringLiteral("the trace %1/trace.txt is incomplete: No space "
                                               "left on device (from line 1 on)")
                             .arg(full);
                     },
                     "trace.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- a recording over an old file ------------------------------------------------------------

// How a recording into trip.csv, over an old trip.csv on a small tmpfs, ends.
struct RecordingEndCase {
    const char* name;
    QString room;           // bytes the tmpfs has left for the recording
    QStringList arguments;  // the command line after the program, without --csv FILE
    int exitCode;
    // The recording took the old file's name; otherwise the old file is as it was and the
    // recording keeps its own name beside it.
    bool named;
};
void PrintTo(const RecordingEndCase& row, std::ostream* out) {
    *out << row.name;
}

class RecordingOverAnOldFile : public ::testing::TestWithParam<RecordingEndCase> {};

// The recording grows in a new file beside the old one, which it replaces when it ends (by
// its duration or a stop) and never before: a full disk or a crash leaves the old file and
// the recording so far, and a full disk's message names both with the system's reason.
TEST_P(RecordingOverAnOldFile, NeverCostsTheOldFile) {
    const QString refused = mountNamespaceRefused();
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    const QString kept = dir.filePath(QStringLiteral("kept"));
    ASSERT_TRUE(QDir().mkpath(full));
    ASSERT_TRUE(QDir().mkpath(kept));
    const RecordingEndCase& row = GetParam();
    const QString csv = full + QStringLiteral("/trip.csv");
    // timeout stops it as a user or a service manager would (a signal after 1.5 s), and with
    // --preserve-status gives the program's own exit status.
    const QString script = QStringLiteral(R"(
        full=$1; kept=$2; room=$3; old=trip.csv; shift 3
    )") + fullTmpfsScript() +
                           QStringLiteral(R"(
        "$@"; code=$?
        ls -A "$full" > "$kept/listing"
        cp "$full/trip.csv" "$kept/trip.csv"
        for part in "$full"/trip.csv.part-*; do
            [ -e "$part" ] && cp "$part" "$kept/part"
        done
        exit $code
    )");
    const ShellRun run = runInMountNamespace(
        script, QStringList{full, kept, row.room} + row.arguments + QStringList{"--csv", csv},
        cleanEnvironment());

    ASSERT_EQ(run.exitCode, row.exitCode) << run.err.toStdString();
    const QStringList listing =
        QString::fromUtf8(contentsOf(kept + "/listing")).split('\n', Qt::SkipEmptyParts);
    const QByteArray recording =
        row.named ? contentsOf(kept + "/trip.csv") : contentsOf(kept + "/part");
    EXPECT_TRUE(recording.startsWith("time_s,reg")) << recording.toStdString();
    EXPECT_TRUE(recording.endsWith('\n')) << "whole lines";
    EXPECT_GE(recording.count('\n'), 2) << "the header and samples";
    if (row.named) {
        EXPECT_EQ(listing, (QStringList{"fill", "trip.csv"})) << "nothing left beside it";
        EXPECT_FALSE(run.err.contains("cannot write")) << run.err.toStdString();
        return;
    }
    EXPECT_EQ(contentsOf(kept + "/trip.csv"), "old\n") << "the old file is as it was";
    ASSERT_EQ(listing.size(), 3) << listing.join(' ').toStdString();
    EXPECT_EQ(listing[0], "fill");
    EXPECT_EQ(listing[1], "trip.csv");
    ASSERT_TRUE(listing[2].startsWith("trip.csv.part-")) << listing[2].toStdString();
    if (row.exitCode != cli::kExitOutput) return;
    // The message names the old file, the recording's file and the samples it holds.
    const QList<QByteArray> lines = recording.trimmed().split('\n');
    const QString upTo = QString::fromUtf8(lines.back().left(lines.back().indexOf(',')));
    EXPECT_TRUE(run.err.contains(
        QStringLiteral(
            "veltrane-cli: cannot write %1: No space left on device; %1 is as it was, the "
            "samples up to %2 s are in %3/%4\n")
            .arg(csv, upTo, full, listing[2])))
        << run.err.toStdString();
}

const QStringList kRecordAll{kCli, "--demo", "--fast", "watch", "--registers", "all"};
const QStringList kUntilKilled = QStringList{"timeout", "--preserve-status"};

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingOverAnOldFile,
    ::testing::Values(RecordingEndCase{"Duration", "32768",
                                       kRecordAll + QStringList{"--duration", "1"}, cli::kExitOk,
                                       true},
                      RecordingEndCase{"Sigterm", "32768",
                                       kUntilKilled + QStringList{"-s", "TERM", "1.5"} + kRecordAll,
                                       cli::kExitOk, true},
                      // About 2.6 kB a second: the page left fills within two seconds.
                      RecordingEndCase{"FullDisk", "4096", kRecordAll, cli::kExitOutput, false},
                      // Killed: no end of its own, the old file and the lines handed over so far.
                      RecordingEndCase{"Sigkill", "32768",
                                       kUntilKilled + QStringList{"-s", "KILL", "1.5"} + kRecordAll,
                                       128 + SIGKILL, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- devices and FIFOs -----------------------------------------------------------------------

// A device node of the test's own, so that a fault never replaces the system's /dev/full.
bool makeDevice(const QString& path, unsigned minor) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}
bool isCharacterDevice(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode);
}
bool isFifo(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

TEST(CliFiles, ADeviceIsWrittenAsItIsNeverReplaced) {
    QTemporaryDir dir;
    const QString null = dir.filePath("null");
    const QString full = dir.filePath("full");
    if (!makeDevice(null, 3) || !makeDevice(full, 7)) GTEST_SKIP() << "mknod needs root";

    const CliRun read = runCli({"--demo", "--fast", "read", "-o", null});
    EXPECT_EQ(read.exitCode, cli::kExitOk) << read.err.toStdString();
    const CliRun csv = runCli(step({"--csv", null}));
    EXPECT_EQ(csv.exitCode, cli::kExitOk) << csv.err.toStdString();
    EXPECT_TRUE(isCharacterDevice(null)) << "the device node is still there";

    // /dev/full's own node: every write fails with ENOSPC.
    const CliRun onFull = runCli({"--demo", "--fast", "read", "-o", full});
    EXPECT_EQ(onFull.exitCode, cli::kExitOutput);
    EXPECT_EQ(onFull.err, "veltrane-cli: " + cannotWrite(full) + "\n");
    EXPECT_TRUE(isCharacterDevice(full));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
              (QStringList{"full", "null"}))
        << "no file beside them";
}

TEST(CliFiles, AFifoGetsTheSetAndStaysAFifo) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("set.fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted(kStartMs));

    const CliRun read = runCli({"--demo", "--fast", "read", "-o", fifo});
    EXPECT_EQ(read.exitCode, cli::kExitOk) << read.err.toStdString();
    ASSERT_TRUE(finishes(reader));
    const QByteArray set = reader.readAllStandardOutput();
    EXPECT_TRUE(set.startsWith("Proportional Gain = 1000 \r\n")) << set.toStdString();
    EXPECT_EQ(set.count('\n'), 16);
    EXPECT_TRUE(isFifo(fifo));
}

// --- folders where no new file can be made ----------------------------------------------

TEST(CliFiles, AFolderThatTakesNoNewFileIsNamed) {
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain");
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A path under a file fails for root too.
    const CliRun underAFile = runCli({"--demo", "--fast", "read", "-o", plain + "/set.txt"});
    EXPECT_EQ(underAFile.exitCode, cli::kExitOutput);
    EXPECT_EQ(underAFile.err, QStringLiteral("veltrane-cli: cannot write %1/set.txt: %1 is not a "
                                             "folder\n")
                                  .arg(plain));
    const CliRun missing = runCli({"--demo", "--fast", "read", "-o", dir.filePath("none/set.txt")});
    EXPECT_EQ(missing.exitCode, cli::kExitOutput);
    EXPECT_EQ(missing.err, QStringLiteral("veltrane-cli: cannot write %1/set.txt: the folder %1 "
                                          "does not exist\n")
                               .arg(dir.filePath("none")));
}

// A chmod'ed folder does not stop root; a read-only bind mount does.
TEST(CliFiles, AReadOnlyFolderIsNamedAndItsOldFileKept) {
    const QString refused = mountNamespaceRefused();
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile file(folder + "/set.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    const QString script = QStringLiteral(R"(
        folder=$1; shift
        mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" || exit 99
        "$@"
    )");
    const ShellRun read = runInMountNamespace(
        script, {folder, kCli, "--demo", "--fast", "read", "-o", folder + "/set.txt"},
        cleanEnvironment());
    EXPECT_EQ(read.exitCode, cli::kExitOutput);
    const QString why =
        QStringLiteral("cannot create a new file in the folder %1: Read-only file system").arg(folder);
    EXPECT_EQ(read.err, QStringLiteral("veltrane-cli: cannot write %1/set.txt: %2\n").arg(folder, why));
    EXPECT_EQ(contentsOf(folder + "/set.txt"), "old\n");

    // The step's exports are tried before the drive is touched.
    const ShellRun csv = runInMountNamespace(
        script, QStringList{folder, kCli} + step({"--csv", folder + "/step.csv"}),
        cleanEnvironment());
    EXPECT_EQ(csv.exitCode, cli::kExitOutput);
    EXPECT_EQ(csv.err, QStringLiteral("veltrane-cli: cannot write %1/step.csv: %2. The drive was "
                                      "not touched.\n")
                           .arg(folder, why));
}

// --- files that cannot be read -----------------------------------------------------------

struct UnreadableCase {
    const char* name;
    // The path to read, made in dir; empty when the machine cannot make it.
    QString (*make)(const QString& dir);
    QString why;
    QStringList before;  // options before the command
};
void PrintTo(const UnreadableCase& row, std::ostream* out) {
    *out << row.name;
}

class UnreadableFiles : public ::testing::TestWithParam<UnreadableCase> {};

// write and diff say why a file cannot be read, at once and with exit code 6: a FIFO nobody
// writes to does not hold the command up, and a read that fails is not an empty file.
TEST_P(UnreadableFiles, SayWhyAtOnce) {
    QTemporaryDir dir;
    const QString path = GetParam().make(dir.path());
    if (path.isEmpty()) GTEST_SKIP() << "this machine cannot make it";
    for (const char* command : {"write", "diff"}) {
        SCOPED_TRACE(command);
        const CliRun run = runCli(GetParam().before + QStringList{command, path});
        EXPECT_EQ(run.exitCode, cli::kExitFileInvalid) << run.err.toStdString();
        EXPECT_EQ(run.err, QStringLiteral("veltrane-cli: cannot read %1: %2\n").arg(path, GetParam().why));
    }
}

const QStringList kDemo{"--demo", "--fast"};

INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableFiles,
    ::testing::Values(
        UnreadableCase{"FifoWithoutWriter",
                       [](const QString& dir) {
                           const QString fifo = dir + "/set.fifo";
                           return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0
                                      ? fifo
                                      : QString();
                       },
                       "it is a FIFO, not a regular file", kDemo},
        // The production line reads the file once, before any drive.
        UnreadableCase{"FifoOnSeveralDrives",
                       [](const QString& dir) {
                           const QString fifo = dir + "/set.fifo";
                           return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0
                                      ? fifo
                                      : QString();
                       },
                       "it is a FIFO, not a regular file",
                       {"--port", "/dev/null,/dev/zero"}},
        UnreadableCase{"CharacterDevice", [](const QString&) { return QStringLiteral("/dev/null"); },
                       "it is a character device, not a regular file", kDemo},
        UnreadableCase{"Folder", [](const QString& dir) { return dir; }, "it is a folder", kDemo},
        // A regular file whose read fails: the program's own memory at address 0.
        UnreadableCase{"ReadError",
                       [](const QString&) {
                           return QFileInfo::exists("/proc/self/mem") ? QStringLiteral("/proc/self/mem")
                                                                      : QString();
                       },
                       "Input/output error", kDemo}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing

namespace veltrane::testing {
namespace {

// The real program compares two files without any port: none is given and none is opened, so
// no serial line need exist; the exit code says whether they differ.
TEST(CliDiffTwoFilesProgram, NeedsNoPort) {
    QTemporaryDir dir;
    const auto save = [&dir](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return dir.filePath(name);
    };
    const QString a = save("a.txt",
                           "Proportional Gain = 1000\r\nIntegral Gain = 200\r\nUser Set Current "
                           "Value = 1\r\nUser Set Micro Step = 1\r\nAmplitude1 = 0\r\nPhase1 = "
                           "0\r\nAmplitude2 = 0\r\nPhase2 = 0\r\nAmplitude3 = 128\r\nPhase3 = "
                           "128\r\nIdle Current = 50\r\nIdle Current Delay = 2000\r\nInput Pulse "
                           "Filter Enable = 0\r\nModerato Control Coefficient = 1000\r\nInput "
                           "Pulse Mode = 0\r\nMotor Stop Mode = 0\r\n");
    QFile first(a);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    QByteArray changed = first.readAll();
    changed.replace("Integral Gain = 200", "Integral Gain = 300");
    const QString b = save("b.txt", changed);

    const CliRun differ = runCli({"diff", a, b});
    EXPECT_EQ(differ.exitCode, cli::kExitMismatch) << differ.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(differ.out),
              QStringLiteral("Integral Gain: %1 200, %2 300\n").arg(a, b));
    EXPECT_EQ(differ.err, "");

    const CliRun same = runCli({"diff", a, a});
    EXPECT_EQ(same.exitCode, cli::kExitOk) << same.err.toStdString();
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.err, QStringLiteral("%1 and %1 hold the same 16 values\n").arg(a));
}

}  // namespace
}  // namespace veltrane::testing
