// The Recorder's controller over a fake view: the runs on the wire, sharing the link, the
// rate, markers, cursors and their figures, the CSV file and its failure, stopping.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include "link/bytes.h"
#include "link/language.h"
#include "recorder/fake_view.h"
#include "support/frames.h"
#include "support/mount_namespace.h"

namespace veltrane::ui::recorder::test {
namespace {

std::string readHex(std::uint16_t reg, std::uint16_t count) {
    return link::toHex(testing::requestFrame(link::kReadRegisters, reg, count));
}

TEST(RecorderController, SamplesRecordsAndReadingsAsTwoRequestsAndShowsTheRate) {
    RecorderRig rig;
    rig.controller.Open();
    EXPECT_TRUE(rig.view.sampling);
    EXPECT_EQ(rig.view.status, "Recording");
    rig.sampleUntil(50);
    ASSERT_EQ(rig.controller.samples(), 50U);
    const auto& requests = rig.drive.requests();
    ASSERT_EQ(requests.size(), 100U);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(link::toHex(requests[i]), i % 2 == 0 ? readHex(16, 10) : readHex(34, 8)) << i;
    }
    // 16 request bytes and 45 reply bytes of 11 bits at 38400 baud are 17.5 ms; with the
    // drive's reaction and the line's gaps a sample takes about 23 ms.
    const double rate = *rig.controller.recording().rate();
    EXPECT_GT(rate, 35.0);
    EXPECT_LT(rate, 57.2);
    EXPECT_EQ(rig.view.rate, QStringLiteral("%1 samples/s").arg(rate, 0, 'f', 1));
}

TEST(RecorderController, WaitsWhileAnotherWindowsSequenceHoldsTheLink) {
    RecorderRig rig;
    rig.controller.Open();
    {
        const link::DriveLink::Sequence other(rig.link);
        rig.controller.SampleTick();
        EXPECT_FALSE(rig.view.sampling) << "the timer rests";
        EXPECT_TRUE(rig.drive.requests().empty());
    }
    rig.clock.runPosted();
    EXPECT_TRUE(rig.view.sampling) << "and starts again once the link is idle";
    rig.controller.SampleTick();
    EXPECT_EQ(rig.controller.samples(), 1U);
}

TEST(RecorderController, ATripIsMarkedAndTheCursorsGiveTheFigures) {
    RecorderRig rig;
    rig.controller.Open();
    rig.sampleUntil(10);
    rig.drive.model().raiseFault(0x0002);
    rig.drive.model().setReg(34, 100);
    rig.sampleUntil(20);
    const auto& recording = rig.controller.recording();
    ASSERT_EQ(recording.markers().size(), 1U);
    EXPECT_EQ(recording.markers()[0].text, "Over Voltage");
    EXPECT_EQ(recording.markers()[0].timeS, recording.times()[10]);

    EXPECT_TRUE(rig.controller.figuresText().startsWith("Cursors:"));
    rig.controller.setCursor(1, recording.times()[19]);
    rig.controller.setCursor(0, recording.times()[5]);
    const QStringList lines = rig.controller.figuresText().split('\n');
    ASSERT_EQ(lines.size(), 6) << rig.controller.figuresText().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("A %1 s").arg(recording.times()[5], 0, 'f', 3)));
    // Samples 5..19 of the analog input: five at 0, ten at 100.
    EXPECT_EQ(lines[1], "reg34_analog: min 0  max 100  mean 66.7  B - A 100");
    EXPECT_EQ(lines[2], "reg35_external_pot: min 10  max 10  mean 10.0  B - A 0");
    EXPECT_TRUE(rig.controller.readoutAt(recording.times()[12]).endsWith("analog 100  "
                                                                          "external_pot 10  "
                                                                          "hi_speed_pot 20  "
                                                                          "decel_pot 30  "
                                                                          "accel_pot 40"));
}

TEST(RecorderController, ASilentDriveStopsTheRecordingOnceWithWhatItHad) {
    RecorderRig rig;
    rig.controller.Open();
    rig.sampleUntil(3);
    rig.drive.setFault({.fault = sim::Fault::Silent});
    rig.sampleUntil(10);
    EXPECT_EQ(rig.controller.samples(), 3U);
    EXPECT_TRUE(rig.controller.stopped());
    EXPECT_FALSE(rig.view.sampling);
    EXPECT_TRUE(rig.view.stopped);
    EXPECT_TRUE(rig.view.status.startsWith("Stopped at ")) << rig.view.status.toStdString();
    EXPECT_TRUE(rig.view.status.endsWith(" s: the drive stopped answering"));
    // One message, the windows' failure tail; nothing per sample.
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, "Please check connection and restart!");
    const std::size_t requests = rig.drive.requests().size();
    rig.controller.SampleTick();
    rig.controller.togglePause();
    EXPECT_EQ(rig.drive.requests().size(), requests);
}

// A drive whose replies come garbled has not stopped answering: the status says what came.
TEST(RecorderController, GarbledRepliesStopTheRecordingWithWhatCame) {
    RecorderRig rig;
    rig.controller.Open();
    rig.sampleUntil(3);
    rig.drive.setFault({.fault = sim::Fault::CorruptCrc});
    rig.sampleUntil(10);
    EXPECT_EQ(rig.controller.samples(), 3U);
    EXPECT_TRUE(rig.controller.stopped());
    EXPECT_TRUE(rig.view.status.contains(
        " s: a reply with a bad CRC (noise on the line or another baud rate) (01 03 00 14 "))
        << rig.view.status.toStdString();
    ASSERT_FALSE(rig.messages.shown.empty());
    EXPECT_EQ(rig.messages.shown.back().text, "Please check connection and restart!");
}

TEST(RecorderController, PauseStopsTheRequestsAndResumeGoesOn) {
    RecorderRig rig;
    rig.controller.Open();
    rig.sampleUntil(2);
    rig.controller.togglePause();
    EXPECT_TRUE(rig.view.paused);
    EXPECT_FALSE(rig.view.sampling);
    EXPECT_EQ(rig.view.status, "Paused");
    rig.controller.SampleTick();
    EXPECT_EQ(rig.drive.requests().size(), 4U);
    rig.controller.togglePause();
    rig.sampleUntil(3);
    EXPECT_EQ(rig.controller.samples(), 3U);
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QStringList filesIn(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

// The recording grows beside the old file, which is as it was until the file recording
// ends; then the file takes the name, and nothing else is left in the folder.
TEST(RecorderController, RecordToFileWritesWhatItHadThenStreams) {
    RecorderRig rig;
    QTemporaryDir dir;
    const QString path = dir.filePath("trip.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    rig.controller.Open();
    rig.sampleUntil(2);
    ASSERT_EQ(rig.controller.recordToFile(path), QString());
    EXPECT_TRUE(rig.view.toFile);
    rig.sampleUntil(100);  // about 2.3 s: two hand-overs at least
    EXPECT_EQ(contentsOf(path), "old\n") << "the old file is as it was while it records";
    const QStringList files = filesIn(dir);
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    ASSERT_TRUE(files[1].startsWith("trip.csv.part-")) << files[1].toStdString();
    const QList<QByteArray> lines = contentsOf(dir.filePath(files[1])).split('\n');
    ASSERT_GE(lines.size(), 40) << "a second's samples are on the disk while it records";
    EXPECT_TRUE(lines[0].startsWith("time_s,reg16_record0,"));
    EXPECT_TRUE(lines[0].endsWith(",reg41_debug,gap_s"));
    EXPECT_EQ(lines[1], "0.000,0,0,0,0,0,0,0,0,0,0,0,10,20,30,40,50,60,70,") << "no gap before it";
    rig.controller.stopRecordingToFile();
    EXPECT_FALSE(rig.view.toFile);
    EXPECT_EQ(contentsOf(path).count('\n'), 1 + 100);
    EXPECT_EQ(filesIn(dir), QStringList{"trip.csv"});
    EXPECT_TRUE(rig.messages.shown.empty());

#ifdef Q_OS_LINUX
    // A full device (/dev/full; Windows has no such device): written as it is, and the
    // message says so.
    EXPECT_EQ(rig.controller.recordToFile(QStringLiteral("/dev/full")),
              "Cannot write /dev/full: No space left on device; it holds no samples.");
    EXPECT_FALSE(rig.view.toFile);
#endif
}

// What the recording's file holds reads the same in every language: the same samples
// written under Chinese are the same bytes as under English, while the window speaks Chinese.
TEST(RecorderController, ARecordingsFileIsTheSameInChinese) {
    RecorderRig rig;
    QTemporaryDir dir;
    rig.controller.Open();
    rig.sampleUntil(5);
    rig.drive.model().raiseFault(0x0002);  // a marker, in the file as the record's value
    rig.sampleUntil(10);
    const auto written = [&](const QString& name) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(rig.controller.recordToFile(path), QString());
        rig.controller.stopRecordingToFile();
        return contentsOf(path);
    };
    const QByteArray english = written(QStringLiteral("en.csv"));
    ASSERT_FALSE(link::installLanguage(QStringLiteral("zh_CN")).isEmpty());
    const QByteArray chinese = written(QStringLiteral("zh_CN.csv"));
    rig.controller.togglePause();
    const QString status = rig.view.status;
    link::installLanguage(QStringLiteral("en"));
    EXPECT_EQ(status, QStringLiteral("已暂停")) << "the window speaks Chinese meanwhile";
    EXPECT_EQ(english.count('\n'), 1 + 10);
    EXPECT_TRUE(english.startsWith("time_s,reg16_record0,"));
    EXPECT_EQ(chinese, english);
}

// Whatever ends the file recording besides the button gives the file its name: the window's
// close, a drive that falls silent, a port that goes away.
TEST(RecorderController, TheFileTakesItsNameWhateverEndsTheRecording) {
    const struct {
        const char* name;
        void (*end)(RecorderRig&);
    } ends[] = {
        {"close", [](RecorderRig& rig) { rig.controller.Close(); }},
        {"silent drive",
         [](RecorderRig& rig) {
             rig.drive.setFault({.fault = sim::Fault::Silent});
             rig.sampleUntil(1000);
         }},
        {"lost port",
         [](RecorderRig& rig) {
             rig.drive.setFault({.fault = sim::Fault::Vanish});
             rig.sampleUntil(1000);
         }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        RecorderRig rig;
        QTemporaryDir dir;
        const QString path = dir.filePath("trip.csv");
        rig.controller.Open();
        rig.sampleUntil(5);
        ASSERT_EQ(rig.controller.recordToFile(path), QString());
        rig.sampleUntil(10);
        end.end(rig);
        EXPECT_FALSE(rig.view.toFile);
        EXPECT_EQ(filesIn(dir), QStringList{"trip.csv"});
        const QByteArray csv = contentsOf(path);
        EXPECT_TRUE(csv.startsWith("time_s,reg16_record0,")) << csv.toStdString();
        EXPECT_EQ(csv.count('\n'), 1 + static_cast<qsizetype>(rig.controller.samples()));
        EXPECT_TRUE(csv.endsWith('\n'));
    }
}

// Set in this test's own run in a private mount namespace: the folder of the full tmpfs.
constexpr char kFullFolder[] = "VELTRANE_TEST_FULL_FOLDER";

// A disk that fills while the window records over an old file: the recording stops with one
// message that names the old file (as it was) and the new one beside it, which holds the
// recording up to the time it names. The test program runs this test again as its own
// process in a private mount namespace, on a 64 KiB tmpfs with one page left.
TEST(RecorderController, AFullDiskKeepsTheOldFileAndTheRecordingSoFar) {
    const QString full = qEnvironmentVariable(kFullFolder);
    if (full.isEmpty()) {
        const QString refused = testing::mountNamespaceRefused();
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        QTemporaryDir dir;
        const QString script =
            QStringLiteral("full=$1; room=4096; old=trip.csv; shift\n") +
            testing::fullTmpfsScript() +
            QStringLiteral("%1=\"$full\" \"$@\"\n").arg(QLatin1String(kFullFolder));
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter =
            QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
        // The one test, whatever share of the program's tests this run has.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX",
                                     "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT"}) {
            environment.remove(QString::fromLatin1(sharding));
        }
        const testing::ShellRun run = testing::runInMountNamespace(
            script, {dir.path(), QCoreApplication::applicationFilePath(), filter}, environment);
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test.")) << run.out.toStdString();
        return;
    }
    RecorderRig rig;
    const QString path = full + QStringLiteral("/trip.csv");
    rig.controller.Open();
    rig.sampleUntil(2);
    ASSERT_EQ(rig.controller.recordToFile(path), QString());
    rig.sampleUntil(1'000'000);  // until the disk stops it
    EXPECT_TRUE(rig.controller.stopped());
    EXPECT_FALSE(rig.view.toFile);
    EXPECT_EQ(contentsOf(path), "old\n") << "the old file is as it was";
    const QStringList files = QDir(full).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 3) << files.join(' ').toStdString();
    ASSERT_TRUE(files[2].startsWith("trip.csv.part-")) << files[2].toStdString();
    const QString beside = full + QLatin1Char('/') + files[2];
    const QByteArray recording = contentsOf(beside);
    EXPECT_TRUE(recording.startsWith("time_s,reg16_record0,")) << recording.toStdString();
    EXPECT_TRUE(recording.endsWith('\n')) << "whole lines";
    const QList<QByteArray> lines = recording.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    const QString upTo = QString::fromLatin1(lines.back().left(lines.back().indexOf(',')));
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Recorder"));
    EXPECT_EQ(rig.messages.shown[0].text,
              QStringLiteral("The recording stopped: cannot write %1: No space left on device; %1 "
                             "is as it was, the samples up to %2 s are in %3.")
                  .arg(path, upTo, beside));
    EXPECT_TRUE(rig.view.status.endsWith(": cannot write " + path))
        << rig.view.status.toStdString();
}

TEST(RecorderController, ACloseDuringASampleWaitsForItsEnd) {
    RecorderRig rig;
    rig.controller.Open();
    bool refused = false;
    rig.clock.at(rig.clock.nowUs() + 5'000, [&] { refused = !rig.controller.requestClose(); });
    rig.controller.SampleTick();
    EXPECT_TRUE(refused);
    EXPECT_EQ(rig.view.closesReissued, 1);
    EXPECT_TRUE(rig.controller.requestClose());
    rig.controller.Close();
    EXPECT_FALSE(rig.view.sampling);
}

}  // namespace
// The fault markers' names along the foot: each in the lowest row it clears; names far apart
// share the lowest row, a name that would overprint the one before goes a row up.
TEST(RecorderPlotArithmetic, MarkerNamesTakeTheLowestRowTheyClear) {
    const struct {
        std::vector<std::pair<double, double>> labels;  // (left, width)
        std::vector<int> rows;
    } cases[] = {
        {{}, {}},
        {{{0, 100}, {200, 100}, {400, 100}}, {0, 0, 0}},
        {{{0, 100}, {50, 100}, {102, 100}, {120, 100}}, {0, 1, 2, 0}},
        {{{0, 100}, {10, 100}, {20, 100}, {300, 10}}, {0, 1, 2, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(LabelRows(c.labels, 6.0), c.rows);
}

}  // namespace veltrane::ui::recorder::test
