// The recorder's core: which requests a sample makes, how it shares the link and stops, the
// markers error records give, the figures between cursors, the plot's columns, the CSV.

#include <gtest/gtest.h>

#include <random>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "../parameters/command_rig.h"
#include "parameters/drive_records.h"
#include "recorder/column_decimation.h"
#include "recorder/csv_stream.h"
#include "recorder/recorded_registers.h"
#include "recorder/recording.h"
#include "recorder/sampler.h"

namespace veltrane::testing {
namespace {

using recorder::RegisterList;
using recorder::Sample;
using recorder::SampleOutcome;

// --- which registers, read how -------------------------------------------------------------

struct RunsCase {
    const char* list;
    bool fast;
    std::vector<std::pair<int, int>> runs;  // first, count
};

TEST(RecorderRuns, EachStretchOfConsecutiveRegistersIsOneReadOnTheFastLink) {
    const RunsCase cases[] = {
        {"all", true, {{16, 10}, {34, 8}}},
        {"16-25,34-41", false,
         {{16, 10}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 1}}},
        {"41,34-36,18,16", true, {{16, 1}, {18, 1}, {34, 3}, {41, 1}}},
        {"24-25,34", true, {{24, 2}, {34, 1}}},
        {"34,34,35", true, {{34, 2}}},
    };
    for (const RunsCase& c : cases) {
        QString error;
        const auto registers = recorder::ParseRegisterList(QString::fromLatin1(c.list), error);
        ASSERT_TRUE(registers) << c.list << ": " << error.toStdString();
        std::vector<std::pair<int, int>> runs;
        for (const auto& run : recorder::RunsOf(*registers, c.fast)) {
            runs.emplace_back(run.first, run.count);
        }
        EXPECT_EQ(runs, c.runs) << c.list << (c.fast ? " fast" : " drive timing");
    }
}

TEST(RecorderRuns, RangesAreWrittenFromTheTables) {
    EXPECT_EQ(recorder::RangesText({16, 18, 19, 20, 34}, QStringLiteral("-")), "16,18-20,34");
    EXPECT_EQ(recorder::RangesText({}, QStringLiteral("-")), "");
    EXPECT_EQ(recorder::RangesText(recorder::LiveReadings(), QStringLiteral("..")), "34..41");
    EXPECT_EQ(recorder::RecordableText(), "16-25 and 34-41");
    EXPECT_EQ(recorder::AllRecordable().size(), 10 + parameters::kReadings.size());
}

TEST(RecorderRuns, AListThatDoesNotReadIsRefusedWithItsReason) {
    const std::pair<const char*, const char*> cases[] = {
        {"30", "--registers: 30 is not one of 16-25 and 34-41"},
        {"20-35", "--registers: 26 is not one of 16-25 and 34-41"},
        {"34-", "--registers: \"34-\" is neither a register nor a range such as 34-41"},
        {"41-34", "--registers: \"41-34\" is neither a register nor a range such as 34-41"},
        {"34,,35", "--registers: \"\" is neither a register nor a range such as 34-41"},
        {"analog", "--registers: \"analog\" is neither a register nor a range such as 34-41"},
    };
    for (const auto& [list, message] : cases) {
        QString error;
        EXPECT_FALSE(recorder::ParseRegisterList(QString::fromLatin1(list), error)) << list;
        EXPECT_EQ(error.toStdString(), message);
    }
}

// --- sampling on the shared link --------------------------------------------------------

struct SamplerRig : CommandRig {
    SamplerRig() {
        drive.model().setReadingsFrozen(true);
        for (int i = 0; i < 8; ++i) drive.model().setReg(34 + i, static_cast<std::uint16_t>(100 + i));
        drive.model().setReg(34, 0xFFFF);
        for (std::size_t k = 0; k < 10; ++k) drive.model().setErrorRecord(k, 0);
    }
};

TEST(RecorderSampler, TheFastLinkReadsRecordsAndReadingsInOneRequestEach) {
    SamplerRig rig;
    rig.link.setFastTiming(true);
    rig.drive.model().setErrorRecord(0, 0x0002);
    recorder::Sampler sampler(rig.link, recorder::AllRecordable());

    Sample sample;
    ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
    ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);

    const std::vector<std::string> one{frameHex(link::kReadRegisters, 16, 10),
                                       frameHex(link::kReadRegisters, 34, 8)};
    std::vector<std::string> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(rig.requestsHex(), two);
    const std::vector<std::uint16_t> values{2,     0,   0,   0,   0,   0,   0,   0,  0,
                                            0,     0xFFFF, 101, 102, 103, 104, 105, 106, 107};
    EXPECT_EQ(sample.values, values);
    EXPECT_GT(sample.timeS, 0.0) << "the second sample's time counts from the start";
}

TEST(RecorderSampler, AtTheDrivesTimingTheReadingsGoOneAtATimeWithTheirWaits) {
    SamplerRig rig;
    recorder::Sampler sampler(rig.link, {16, 17, 34, 35});
    const std::uint64_t start = rig.clock.nowUs();
    Sample sample;
    ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
    EXPECT_EQ(rig.requestsHex(),
              (std::vector<std::string>{frameHex(link::kReadRegisters, 16, 2), readHex(34),
                                        readHex(35)}));
    // A reading takes its pre-wait, a poll and its post-wait: 2 x 52 ms and more; the records
    // no post-wait.
    EXPECT_GE(rig.clock.nowUs() - start, (52U + 2 * (52U + 52U)) * 1000U);
}

// The watch's lines of readings go one register a request whatever the link's timing, and a
// failure names the run that gave up.
TEST(RecorderSampler, AsTheDriveTimesOnTheFastLinkAndTheRunThatGaveUp) {
    SamplerRig rig;
    rig.link.setFastTiming(true);
    recorder::Sampler sampler(rig.link, {16, 17, 34, 35, 36},
                              recorder::Sampler::Requests::AsTheDriveTimes);
    Sample sample;
    ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
    EXPECT_FALSE(sampler.failedRun());
    EXPECT_EQ(rig.requestsHex(),
              (std::vector<std::string>{frameHex(link::kReadRegisters, 16, 2), readHex(34),
                                        readHex(35), readHex(36)}));
    rig.drive.setFault({sim::Fault::SilentFromRegister, 35});
    EXPECT_EQ(sampler.read(sample), SampleOutcome::GaveUp);
    ASSERT_TRUE(sampler.failedRun());
    EXPECT_EQ(sampler.failedRun()->first, 35);
    EXPECT_EQ(sampler.failedRun()->count, 1);
}

TEST(RecorderSampler, ASampleWaitsForTheLinkAndHoldsItForItsLength) {
    SamplerRig rig;
    recorder::Sampler sampler(rig.link, recorder::AllRecordable());
    Sample sample;
    {
        const link::DriveLink::Sequence other(rig.link);  // another window's sequence
        EXPECT_EQ(sampler.read(sample), SampleOutcome::Busy);
        EXPECT_TRUE(rig.drive.requests().empty()) << "nothing is sent while the link is busy";
    }
    // An event that came during the sample's waits runs after its last run, not between two.
    std::size_t requestsWhenHeldRan = 0;
    auto owner = std::make_shared<int>(0);
    rig.clock.at(rig.clock.nowUs() + 20'000, [&] {
        ASSERT_TRUE(rig.link.isBusy());
        rig.link.whenIdle(owner, [&] { requestsWhenHeldRan = rig.drive.requests().size(); });
    });
    ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
    rig.clock.processEvents(0);
    EXPECT_EQ(requestsWhenHeldRan, 9U) << "the records and the eight readings, then the event";
}

TEST(RecorderSampler, ASilentDriveAGarbledReplyOrALostPortEndsTheSampleWithTheLinksReason) {
    struct Case {
        sim::Fault fault;
        link::FailureReason reason;
    };
    for (const Case c : {Case{sim::Fault::Silent, link::FailureReason::TimedOut},
                         Case{sim::Fault::CorruptCrc, link::FailureReason::CrcFailed},
                         Case{sim::Fault::Vanish, link::FailureReason::PortClosed}}) {
        SamplerRig rig;
        rig.link.setFastTiming(true);
        recorder::Sampler sampler(rig.link, recorder::AllRecordable());
        recorder::Recording recording(sampler.registers());
        Sample sample;
        ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
        recording.append(sample);
        rig.drive.setFault({.fault = c.fault, .afterRequests = 0});
        Sample lost;
        lost.timeS = -1.0;
        EXPECT_EQ(sampler.read(lost), SampleOutcome::GaveUp);
        ASSERT_TRUE(sampler.failure().has_value());
        EXPECT_EQ(sampler.failure()->reason, c.reason) << "the link's own reason";
        EXPECT_EQ(lost.timeS, -1.0) << "a failed sample gives nothing";
        EXPECT_EQ(recording.size(), 1U);
    }
}

// --- markers -----------------------------------------------------------------------------

TEST(RecorderMarkers, ANewOrChangedRecordIsMarkedByItsFaults) {
    using V = std::vector<std::uint16_t>;
    struct Case {
        const char* name;
        V before;
        V after;
        std::vector<int> records;
    };
    const Case cases[] = {
        {"same", {2, 1, 0, 0}, {2, 1, 0, 0}, {}},
        {"one new on top", {2, 1, 0, 0}, {9, 2, 1, 0}, {0}},
        {"two new on top", {2, 1, 0, 0}, {8, 9, 2, 1}, {0, 1}},
        {"a new one into empty records", {0, 0, 0, 0}, {2, 0, 0, 0}, {0}},
        {"one changed in place", {0, 0, 0, 0}, {0, 0, 2, 0}, {2}},
        {"cleared", {2, 1, 0, 0}, {0, 0, 0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recorder::NewOrChangedRecords(c.before, c.after), c.records) << c.name;
    }
}

TEST(RecorderMarkers, AFaultTheDriveLogsIsMarkedAtTheSampleThatReadItOnEveryReading) {
    SamplerRig rig;
    rig.link.setFastTiming(true);
    rig.drive.model().setErrorRecord(0, 0x0001);
    recorder::Sampler sampler(rig.link, recorder::AllRecordable());
    recorder::Recording recording(sampler.registers());
    Sample sample;
    for (int i = 0; i < 3; ++i) {
        if (i == 2) rig.drive.model().raiseFault(0x0102);  // over voltage, high byte set
        ASSERT_EQ(sampler.read(sample), SampleOutcome::Done);
        EXPECT_EQ(recording.append(sample), i == 2 ? 1U : 0U) << "sample " << i;
    }
    ASSERT_EQ(recording.markers().size(), 1U) << "the records present at the start are no news";
    const recorder::Marker& marker = recording.markers().front();
    EXPECT_EQ(marker.text, "Over Voltage");
    EXPECT_EQ(marker.record, 0);
    EXPECT_EQ(marker.timeS, recording.times().back());
    EXPECT_EQ(recorder::MarkerText(0x0009), "Over Current, Phase Error");
    EXPECT_EQ(recorder::MarkerText(0), "No fault");
}

TEST(RecorderMarkers, ARecordingWithoutTheRecordsHasNoMarkers) {
    recorder::Recording recording({34});
    recording.append({0.0, {1}});
    recording.append({0.1, {2}});
    EXPECT_TRUE(recording.markers().empty());
}

// --- figures -------------------------------------------------------------------------------

TEST(RecorderFigures, BetweenTwoCursorsInEitherOrder) {
    recorder::Recording recording({34, 35});
    const double times[] = {0.0, 0.5, 1.0, 1.5, 2.0};
    const std::uint16_t analog[] = {10, 40, 20, 30, 70};
    for (int i = 0; i < 5; ++i) recording.append({times[i], {analog[i], 5}});

    for (const auto& [a, b] : {std::pair{0.4, 1.6}, std::pair{1.6, 0.4}}) {
        const auto figures = recording.figures(0, a, b);
        ASSERT_TRUE(figures);
        EXPECT_EQ(figures->samples, 3U);  // 0.5, 1.0, 1.5
        EXPECT_EQ(figures->min, 20);
        EXPECT_EQ(figures->max, 40);
        EXPECT_DOUBLE_EQ(figures->mean, 30.0);
        EXPECT_EQ(figures->difference, 30 - 10) << "the last values read by 1.6 s and 0.4 s";
    }
    const auto whole = recording.figures(0, 0.0, 2.0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->samples, 5U);
    EXPECT_EQ(whole->difference, 60);
    EXPECT_FALSE(recording.figures(0, 0.6, 0.9)) << "no sample between the cursors";
    EXPECT_DOUBLE_EQ(*recording.rate(), 2.0);
}

// --- the plot's columns ----------------------------------------------------------------------

TEST(RecorderColumns, EachPixelColumnDrawsTheSmallestAndLargestSampleItCovers) {
    const std::vector<double> times{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 2.5};
    const std::vector<std::uint16_t> values{5, 9, 1, 4, 7, 7, 3, 8, 100};
    // [0, 1) in four columns of 0.25 s; the sample at 2.5 s lies outside.
    const auto spans = recorder::MinMaxColumns(times, values, 0.0, 1.0, 4);
    ASSERT_EQ(spans.size(), 4U);
    EXPECT_TRUE(spans[0].any);
    EXPECT_EQ(spans[0].min, 1);
    EXPECT_EQ(spans[0].max, 9);
    EXPECT_EQ(spans[0].first, 5);
    EXPECT_EQ(spans[0].last, 1);
    EXPECT_EQ(spans[1].min, 4);  // 0.3, 0.4
    EXPECT_EQ(spans[1].max, 7);
    EXPECT_EQ(spans[2].min, 3);  // 0.5, 0.6, 0.7
    EXPECT_EQ(spans[2].max, 8);
    EXPECT_FALSE(spans[3].any);
    EXPECT_TRUE(recorder::MinMaxColumns(times, values, 1.0, 1.0, 4)[0].any == false);
}

struct ZoomCase {
    double fromS;
    double toS;
    int columns;
};

TEST(RecorderColumns, ColumnsReadFromTheBlockSummariesAreThoseOfEverySample) {
    // An uneven recording of about 40 000 samples (times with jitter, now and then two at the
    // same time, values noisy with rare spikes), appended as the window appends them.
    recorder::Recording recording(recorder::AllRecordable());
    std::mt19937 random(38);
    std::uniform_real_distribution<double> gap(0.0, 0.04);
    std::uniform_int_distribution<int> noise(0, 4095);
    std::uniform_int_distribution<int> percent(0, 99);
    Sample sample;
    sample.values.assign(recording.registers().size(), 0);
    double t = 0.0;
    for (int i = 0; i < 40'000; ++i) {
        if (percent(random) != 0) t += gap(random);
        sample.timeS = t;
        for (std::size_t c = 0; c < sample.values.size(); ++c) {
            const int spike = percent(random) == 0 ? 60'000 : 0;
            sample.values[c] = static_cast<std::uint16_t>(noise(random) / (c + 1) + spike);
        }
        recording.append(sample);
    }
    const double end = recording.lastTimeS();
    const ZoomCase zooms[] = {
        {0.0, end, 900},                  // full zoom-out: 44 samples a column
        {0.0, end, 1},                    // the whole recording in one column
        {0.0, end, 7},                    // columns of thousands of samples
        {0.0, end * 1.5, 900},            // beyond the end
        {-3.0, end / 2, 640},             // before the start
        {end / 3, end / 3 + 64 * 0.02, 1},  // about one block
        {end / 3, end / 3 + 10.0, 900},   // fewer samples than columns
        {end / 2, end / 2 + 0.001, 900},  // a sample or none
        {123.456, 700.0, 333},
        {end - 60.0, end, 900},           // the last minute, into the unfinished block
        {5.0, 5.0, 900},                  // an empty span
        {0.0, end, 0},
    };
    for (const ZoomCase& zoom : zooms) {
        for (const int column : {0, 10, 17}) {
            const auto expected = recorder::MinMaxColumns(
                recording.times(), recording.column(column), zoom.fromS, zoom.toS, zoom.columns);
            const auto fromBlocks = recorder::MinMaxColumns(
                recording.times(), recording.column(column), recording.blocks(column), zoom.fromS,
                zoom.toS, zoom.columns);
            ASSERT_EQ(fromBlocks.size(), expected.size());
            for (std::size_t x = 0; x < expected.size(); ++x) {
                ASSERT_EQ(fromBlocks[x], expected[x])
                    << "column " << column << ", " << zoom.fromS << " .. " << zoom.toS << " s in "
                    << zoom.columns << ", pixel " << x;
            }
        }
    }
    // Cleared, the summaries start again with the samples.
    recording.clear();
    sample.timeS = 0.0;
    sample.values.assign(sample.values.size(), 7);
    recording.append(sample);
    const auto one = recorder::MinMaxColumns(recording.times(), recording.column(0),
                                             recording.blocks(0), 0.0, 1.0, 2);
    EXPECT_EQ(one[0], (recorder::ColumnSpan{true, 7, 7, 7, 7}));
    EXPECT_EQ(recording.blocks(0).samples(), 1U);
}

// --- the CSV -------------------------------------------------------------------------------

struct FakeSink final : recorder::CsvSink {
    std::vector<QByteArray> writes;
    bool fails = false;
    bool write(const QByteArray& lines) override {
        if (fails) return false;
        writes.push_back(lines);
        return true;
    }
    QString error() const override { return QStringLiteral("No space left on device"); }
};

TEST(RecorderCsv, AHeaderNamingEachRegisterAndALinePerSample) {
    EXPECT_EQ(recorder::CsvHeader({16, 25, 34, 41}),
              "time_s,reg16_record0,reg25_record9,reg34_analog,reg41_debug\n");
    EXPECT_EQ(recorder::CsvLine({12.3456, {2, 0, 65535, 1}}), "12.346,2,0,65535,1\n");
    // The watch's lines of readings: keys, and whole milliseconds.
    EXPECT_EQ(recorder::CsvHeader(recorder::LiveReadings(), recorder::CsvLayout::Readings),
              "time_ms,analog,external_pot,hi_speed_pot,decel_pot,accel_pot,a_zero,b_zero,debug\n");
    EXPECT_EQ(recorder::CsvLine({4.5, {65535, 2}}, recorder::CsvLayout::Readings),
              "4500,65535,2\n");
    EXPECT_EQ(recorder::CsvLine({31536000.001, {1}}, recorder::CsvLayout::Readings),
              "31536000001,1\n");
}

TEST(RecorderCsv, LinesReachTheSinkAtLeastEverySecond) {
    struct Case {
        std::uint64_t everyMs;
        int samples;
        std::vector<int> linesPerWrite;  // the header counts as a line
        recorder::CsvLayout layout = recorder::CsvLayout::Recording;
    };
    const Case cases[] = {
        // 20 ms samples: held until the next would pass the second (the header and 49 lines, at
        // 980 ms; 49 more at 1960 ms; the last two at the end).
        {20, 100, {50, 49, 2}},
        // A sample every 1.3 s: each one at once.
        {1300, 3, {2, 1, 1}},
        // The lines of readings: the header as the stream is made, then each line at once.
        {20, 3, {1, 1, 1, 1}, recorder::CsvLayout::Readings},
    };
    for (const Case& c : cases) {
        FakeSink sink;
        recorder::CsvStream stream(sink, {34}, 0, c.layout);
        for (int i = 1; i <= c.samples; ++i) {
            ASSERT_TRUE(stream.add({i * c.everyMs / 1000.0, {1}}, i * c.everyMs));
        }
        ASSERT_TRUE(stream.finish());
        std::vector<int> lines;
        for (const QByteArray& write : sink.writes) {
            lines.push_back(static_cast<int>(write.count('\n')));
            EXPECT_TRUE(write.endsWith('\n')) << "only whole lines";
        }
        EXPECT_EQ(lines, c.linesPerWrite) << c.everyMs << " ms";
    }
}

TEST(RecorderCsv, ASinkThatFailsStopsTheStreamAtItsLastWholeSecond) {
    FakeSink sink;
    recorder::CsvStream stream(sink, {34}, 0);
    for (int i = 1; i <= 60; ++i) ASSERT_TRUE(stream.add({i * 0.02, {1}}, i * 20U));
    sink.fails = true;
    bool taken = true;
    for (int i = 61; i <= 120 && taken; ++i) taken = stream.add({i * 0.02, {1}}, i * 20U);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(stream.failed());
    EXPECT_FALSE(stream.add({9.0, {1}}, 9000));
    EXPECT_NEAR(stream.writtenUpToS(), 0.98, 1e-9);
    EXPECT_EQ(stream.error(), "No space left on device");
}

#ifdef Q_OS_LINUX
// /dev/full: a file whose disk is full (Windows has no such device).
TEST(RecorderCsv, AFileOnAFullDiskSaysSo) {
    recorder::CsvFileSink sink;
    ASSERT_EQ(sink.open(QStringLiteral("/dev/full")), QString());
    EXPECT_FALSE(sink.write("time_s\n"));
    EXPECT_EQ(sink.error(), "No space left on device");
}
#endif

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The lines are on the disk as they go, in a new file beside the old one; the old file is as
// it was until the recording ends, and then the new one takes its name (and its permissions).
TEST(RecorderCsv, AFileHasItsLinesOnTheDiskAsTheyGoBesideTheOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
        old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
    recorder::CsvFileSink file;
    ASSERT_EQ(file.open(path), QString());
    recorder::CsvStream stream(file, {34}, 0);
    ASSERT_TRUE(stream.add({0.0, {1}}, 0));
    ASSERT_TRUE(stream.add({1.0, {2}}, 1000));
    const QString beside = file.file().location();
    EXPECT_EQ(QFileInfo(beside).absolutePath(), dir.path());
    EXPECT_TRUE(QFileInfo(beside).fileName().startsWith("r.csv.part-")) << beside.toStdString();
    EXPECT_EQ(contentsOf(beside), "time_s,reg34_analog\n0.000,1\n1.000,2\n")
        << "on the disk as it goes";
    EXPECT_EQ(contentsOf(path), "old\n");

    EXPECT_EQ(recorder::FinishCsvFile(stream, file), QString());
    EXPECT_EQ(contentsOf(path), "time_s,reg34_analog\n0.000,1\n1.000,2\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.csv"});
#ifdef Q_OS_UNIX
    // Owner, group and other bits are the system's (Windows has none).
    const QFile::Permissions bits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & bits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
}

// A program that ends without finishing its recording (a crash) leaves the old file as it was
// and the recording beside it under its own name.
TEST(RecorderCsv, AnUnfinishedRecordingLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    QString beside;
    {
        recorder::CsvFileSink file;
        ASSERT_EQ(file.open(path), QString());
        ASSERT_TRUE(file.write("time_s,reg34_analog\n0.000,1\n"));
        beside = file.file().location();
    }
    EXPECT_EQ(contentsOf(path), "old\n");
    EXPECT_EQ(contentsOf(beside), "time_s,reg34_analog\n0.000,1\n");
}

#ifdef Q_OS_UNIX
// Through a symbolic link the file it names takes the recording, and the link stays.
TEST(RecorderCsv, ALinkStaysAndItsFileTakesTheRecording) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.csv");
    const QString link = dir.filePath("link.csv");
    {
        QFile old(real);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    ASSERT_TRUE(QFile::link(real, link));
    recorder::CsvFileSink file;
    ASSERT_EQ(file.open(link), QString());
    recorder::CsvStream stream(file, {34}, 0);
    ASSERT_TRUE(stream.add({0.0, {1}}, 0));
    EXPECT_EQ(recorder::FinishCsvFile(stream, file), QString());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentsOf(real), "time_s,reg34_analog\n0.000,1\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.csv", "real.csv"}));
}
#endif

// A file that cannot be made beside the old one is refused at once, in the folder's words.
TEST(RecorderCsv, AFolderThatIsNotThereIsNamed) {
    QTemporaryDir dir;
    recorder::CsvFileSink file;
    EXPECT_EQ(file.open(dir.filePath("none/r.csv")),
              QStringLiteral("the folder %1 does not exist").arg(dir.filePath("none")));
    EXPECT_EQ(file.open(dir.path()), "it is a folder");
}

// The rate is that of the last seconds: a minute at 3 samples a second, then ten seconds at
// 52, shows 52, not the average since the start; a gap in the last seconds shows in it.
TEST(RecordingRate, IsTheRateOfTheLastSeconds) {
    recorder::Recording recording(RegisterList{34});
    double t = 0.0;
    const auto add = [&](double perSecond, double seconds, double gapS = 0.0) {
        for (const double end = t + seconds; t < end - 1e-9; t += 1.0 / perSecond) {
            recording.append(Sample{.timeS = t, .values = {0}, .gapS = gapS});
            gapS = 0.0;
        }
    };
    EXPECT_FALSE(recording.rate());
    add(3.0, 60.0);
    ASSERT_TRUE(recording.rate());
    EXPECT_NEAR(*recording.rate(), 3.0, 0.01);
    add(52.0, 10.0);
    EXPECT_NEAR(*recording.rate(), 52.0, 0.01);
    // Four seconds without samples, marked: the last five seconds hold one of samples.
    t += 4.0;
    add(52.0, 1.0, 4.0);
    EXPECT_NEAR(*recording.rate(), 52.0 / 5.0, 1.0);
    ASSERT_EQ(recording.gaps().size(), 1u);
    EXPECT_NEAR(recording.gaps()[0].toS - recording.gaps()[0].fromS, 4.0 + 1.0 / 52.0, 1e-6);
    EXPECT_EQ(recorder::GapText(recording.gaps()[0]), QStringLiteral("no samples for 4.0 s"));
}

// The window's file layout: a last column with the gap's length on the sample after it.
TEST(RecordingCsv, TheGapColumnCarriesThePausesLength) {
    const RegisterList registers{34, 35};
    const QByteArray header = recorder::CsvHeader(registers, recorder::CsvLayout::RecordingWithGaps);
    EXPECT_TRUE(header.startsWith("time_s,reg34_analog,"));
    EXPECT_TRUE(header.endsWith(",gap_s\n"));
    EXPECT_EQ(recorder::CsvLine({.timeS = 1.5, .values = {7, 8}},
                                recorder::CsvLayout::RecordingWithGaps),
              "1.500,7,8,\n");
    EXPECT_EQ(recorder::CsvLine({.timeS = 12.25, .values = {7, 8}, .gapS = 10.0004},
                                recorder::CsvLayout::RecordingWithGaps),
              "12.250,7,8,10.000\n");
    EXPECT_EQ(recorder::CsvLine({.timeS = 12.25, .values = {7, 8}, .gapS = 10.0}), "12.250,7,8\n")
        << "the command line's layout as it was";
}

}  // namespace
}  // namespace veltrane::testing
