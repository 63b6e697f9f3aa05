// errors and watch against the simulated drive.

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "cli/exit_codes.h"
#include "cli_rig.h"

namespace veltrane::testing {
namespace {

// Sending `errors` alone is a pure read: one request for ten registers from 16 on, where record k
// sits in register 16 + k, and no line probe ahead of it, unlike the two writing options tested
// below.
TEST(CliErrors, PrintsTheTenRecordsDecoded) {
    CliRig rig;
    // Zeroing all ten first makes the eight records the test does not set print as "none",
    // whatever the model starts with.
    for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
    // 0x0009 has bits 0 and 3 set, so one record has to print two names, joined by a comma.
    rig.drive.model().setErrorRecord(0, 0x0009);
    rig.drive.model().setErrorRecord(5, 0x0102);  // the high byte means nothing

    EXPECT_EQ(rig.run({"errors"}), cli::kExitOk) << rig.errText().toStdString();

    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{readHex(16, 10)});
    // SkipEmptyParts drops the empty piece after the final newline, so the size is the number of
    // printed lines.
    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "Record 0: 0x0009 Over Current, Phase Error");
    EXPECT_EQ(lines[1], "Record 1: 0x0000 none");
    EXPECT_EQ(lines[5], "Record 5: 0x0102 Over Voltage");
}

struct ErrorCommandCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only characters
    // GoogleTest accepts in a name.
    const char* name;
    const char* option;
    // What the option writes to register 16: 1 clears the log, 0 releases the drive and leaves the
    // records alone.
    std::uint16_t value;
    std::uint32_t preWaitMs;  // normal or long, then 120 ms before the reply is taken
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCommandCase; without it a failing case would be shown as raw bytes.
void PrintTo(const ErrorCommandCase& row, std::ostream* out) {
    *out << row.name;
}

class ErrorCommands : public ::testing::TestWithParam<ErrorCommandCase> {};

TEST_P(ErrorCommands, WriteRegister16ThenReadTheLogAgain) {
    CliRig rig;
    rig.drive.model().setErrorRecord(0, 0x0001);

    EXPECT_EQ(rig.run({"errors", GetParam().option}), cli::kExitOk);

    EXPECT_EQ(
        rig.requestsHex(),
        (std::vector<std::string>{kLineProbeHex, writeHex(16, GetParam().value), readHex(16, 10)}));
    // The read follows the command's reply at once: its request starts after the pre-wait,
    // the 120 ms and the poll wait, without a post-wait.
    std::vector<std::uint64_t> requestEnds;
    for (const auto& record : rig.drive.traffic()) {
        if (record.fromTool) requestEnds.push_back(record.timeUs);
    }
    // Probe, write and read, in that order. The assertion guards the indexing below, and the gap
    // is taken from the write to the read, so the probe's own timing does not enter it.
    ASSERT_EQ(requestEnds.size(), 3U);
    const auto gapMs = (requestEnds[2] - requestEnds[1]) / 1000;
    // For Clear this is 55 + 120 + 50 = 225, which accepts 225 to 244 whole milliseconds; for
    // Release it is 52 + 120 + 50 = 222, which accepts 222 to 241. An added post-wait of 20 ms or
    // more would break the upper bound.
    const std::uint32_t expected = GetParam().preWaitMs + 120 + 50;  // + sending the next request
    EXPECT_GE(gapMs, expected);
    EXPECT_LT(gapMs, expected + 20);
    // Record 0 was set to 0x0001 above. Comparing two booleans checks both directions: Clear must
    // show it emptied, and Release must show it still there.
    const bool cleared = GetParam().value == 1;
    EXPECT_EQ(rig.outText().startsWith("Record 0: 0x0000 none"), cleared)
        << rig.outText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorCommands,
                         ::testing::Values(ErrorCommandCase{"Clear", "--clear", 1, 55},
                                           ErrorCommandCase{"Release", "--release", 0, 52}),
                         [](const auto& info) { return std::string(info.param.name); });

// The conflict has to be found while the arguments are parsed: an empty request list shows that
// neither write reached the drive.
TEST(CliErrors, ClearAndReleaseTogetherAreAUsageError) {
    CliRig rig;
    EXPECT_EQ(rig.run({"errors", "--clear", "--release"}), cli::kExitUsage);
    EXPECT_TRUE(rig.drive.requests().empty());
}

TEST(CliErrors, ASilentDriveGivesUpAfterFiveAttempts) {
    CliRig rig;
    rig.drive.setFault({sim::Fault::Silent});
    EXPECT_EQ(rig.run({"errors", "--clear"}), cli::kExitSilent);
    // The first attempt and four repeats, at the normal timing. The message then names the value,
    // the register and the port, which is called "sim" in this rig.
    EXPECT_EQ(rig.drive.requests().size(), 5U);
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: writing 1 to register 16: the drive did not answer on sim\n");
}

TEST(CliWatch, PrintsCsvLinesWithATimeColumnOneIntervalApart) {
    CliRig rig;
    // Frozen readings stay at what setReg stored, which is what lets the rows be compared exactly.
    rig.drive.model().setReadingsFrozen(true);
    const std::uint16_t values[] = {100, 200, 300, 400, 500, 2048, 2047, 1};
    for (int i = 0; i < 8; ++i) rig.drive.model().setReg(34 + i, values[i]);
    // Replaces the 100 stored by the loop. The row must show 65535, so a register is printed
    // unsigned and not as -1.
    rig.drive.model().setReg(34, 0xFFFF);

    // The interval is longer than the roughly 1.3 s that eight single reads take, so each line can
    // begin on its multiple of 2000 and the time column is exact.
    EXPECT_EQ(rig.run({"watch", "--interval", "2000", "--count", "3"}), cli::kExitOk)
        << rig.errText().toStdString();

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0],
              "time_ms,analog,external_pot,hi_speed_pot,decel_pot,accel_pot,a_zero,b_zero,debug");
    EXPECT_EQ(lines[1], "0,65535,200,300,400,500,2048,2047,1");
    EXPECT_TRUE(lines[2].startsWith("2000,")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("4000,")) << lines[3].toStdString();
    // Registers 34..41, one at a time, three times.
    const auto requests = rig.requestsHex();
    ASSERT_EQ(requests.size(), 24U);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // i % 8 restarts the sequence for every line: request 7 reads register 41 and request 8
        // reads 34 again.
        EXPECT_EQ(requests[i], readHex(static_cast<std::uint16_t>(34 + i % 8))) << i;
    }
}

TEST(CliWatch, CtrlCEndsItAfterTheCurrentLine) {
    CliRig rig;
    // The callback fires on the simulated clock while run() is advancing it. No --count is given,
    // so this flag is what ends the watch.
    rig.clock.at(rig.clock.nowUs() + 2'500'000, [&] { rig.interruptFlag = true; });

    EXPECT_EQ(rig.run({"watch", "--interval", "1000"}), cli::kExitOk);

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    // A line takes about 1.3 s: the first two lines are complete, the third started and
    // finished before the stop is seen, and nothing follows.
    ASSERT_GE(lines.size(), 3);
    ASSERT_LE(lines.size(), 4);
    // mid(1) skips the header. Nine columns make eight commas, so a row cut short would fail here.
    for (const QString& line : lines.mid(1)) EXPECT_EQ(line.count(','), 8) << line.toStdString();
    EXPECT_EQ(rig.drive.requests().size() % 8, 0U) << "no line is left half read";
}

TEST(CliWatch, ADriveThatStopsAnsweringEndsTheWatchWithTheRegister) {
    CliRig rig;
    // Registers 34 to 37 are answered and 38 is not. The four values already read must not come
    // out as a partial row, hence the single newline below.
    rig.drive.setFault({sim::Fault::SilentFromRegister, 38});
    EXPECT_EQ(rig.run({"watch", "--count", "2"}), cli::kExitSilent);
    EXPECT_EQ(rig.errText(),
              "veltrane-cli: reading register 38: the drive did not answer on sim\n");
    EXPECT_EQ(rig.outText().count('\n'), 1) << "the header only";
}

// The count ends a watch at its last line: no interval is waited after it.
TEST(CliWatch, TheCountEndsItAtItsLastLineWithoutAnotherWait) {
    // The empty layout gives the plain time_ms output and --registers selects the recorder's, so
    // both ways of watching are held to the same rule.
    for (const QStringList& layout : {QStringList{}, QStringList{"--registers", "34"}}) {
        CliRig rig;
        const std::uint64_t start = rig.clock.nowUs();
        EXPECT_EQ(rig.run(QStringList{"watch", "--interval", "5000", "--count", "2"} + layout),
                  cli::kExitOk)
            << rig.errText().toStdString();
        EXPECT_EQ(rig.outText().count('\n'), 3) << layout.join(' ').toStdString();
        const std::uint64_t elapsedMs = (rig.clock.nowUs() - start) / 1000;
        EXPECT_GE(elapsedMs, 5000U);
        // Two lines lie one 5000 ms interval apart, and only the reading time comes on top. A
        // further wait after the last line would bring the total to at least 10000.
        EXPECT_LT(elapsedMs, 7000U) << layout.join(' ').toStdString();
    }
}

// A copy of register 34's answer comes while 35 is owed: 35 is asked again, and the line,
// whose values the copy made doubtful, is read again whole; the row is the second reading,
// timed as the line began.
TEST(CliWatch, ALineADoubledAnswerMadeDoubtfulIsReadAgainOnce) {
    CliRig rig;
    rig.drive.model().setReadingsFrozen(true);
    for (int i = 0; i < 8; ++i) {
        rig.drive.model().setReg(34 + i, static_cast<std::uint16_t>(100 + i));
    }
    rig.drive.setFault({.fault = sim::Fault::Duplicate, .delayMs = 200, .times = 1});

    EXPECT_EQ(rig.run({"watch", "--count", "1"}), cli::kExitOk) << rig.errText().toStdString();

    EXPECT_EQ(rig.outText(),
              "time_ms,analog,external_pot,hi_speed_pot,decel_pot,accel_pot,a_zero,b_zero,debug\n"
              "0,100,101,102,103,104,105,106,107\n");
    std::vector<std::string> wire{readHex(34), readHex(35)};
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 finishes the doubtful line from the repeated 35 on, and pass 1 reads the whole
        // line anew from 34: 2 + 7 + 8 = 17 requests in all.
        for (std::uint16_t reg = pass == 0 ? 35 : 34; reg <= 41; ++reg) {
            wire.push_back(readHex(reg));
        }
    }
    EXPECT_EQ(rig.requestsHex(), wire);
}

// --- the recorder's watch -----------------------------------------------------------------

// A rig whose readings stand at 0, 10, .. 70 and whose records are empty.
struct RecordingRig {
    RecordingRig() {
        rig.drive.model().setReadingsFrozen(true);
        for (int i = 0; i < 8; ++i) {
            rig.drive.model().setReg(34 + i, static_cast<std::uint16_t>(10 * i));
        }
        // With the log empty, a record that is not zero later in a test was raised by that test.
        for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
    }
    CliRig rig;
};

TEST(CliRecordingWatch, FastReadsEachRunInOneRequestAndEndsWithASummary) {
    RecordingRig recording;
    CliRig& rig = recording.rig;
    // The drive trips on over voltage between the second sample and the third (a sample takes
    // about 18 ms: two 8-byte requests, their 9- and 11-byte replies, the drive's reaction,
    // the line's gaps, and the quiet after the last answer that tells no copy of it came).
    rig.clock.at(rig.clock.nowUs() + 30'000, [&] { rig.drive.model().raiseFault(0x0002); });

    EXPECT_EQ(rig.run({"--fast", "watch", "--registers", "16-17,34-36", "--count", "3"}),
              cli::kExitOk)
        << rig.errText().toStdString();

    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << rig.outText().toStdString();
    EXPECT_EQ(lines[0], "time_s,reg16_record0,reg17_record1,reg34_analog,reg35_external_pot,"
                        "reg36_hi_speed_pot");
    EXPECT_EQ(lines[1], "0.000,0,0,0,10,20");
    EXPECT_TRUE(lines[3].endsWith(",2,0,0,10,20")) << lines[3].toStdString();
    // Each unbroken run of registers is one request, and the gap from 18 to 33 is not read.
    const std::vector<std::string> sample{readHex(16, 2), readHex(34, 3)};
    std::vector<std::string> wire;
    for (int i = 0; i < 3; ++i) wire.insert(wire.end(), sample.begin(), sample.end());
    EXPECT_EQ(rig.requestsHex(), wire);

    const QStringList err = rig.errText().split('\n', Qt::SkipEmptyParts);
    // One line for the fault, one summary for each of the five columns, and the closing total.
    ASSERT_EQ(err.size(), 7) << rig.errText().toStdString();
    EXPECT_TRUE(err[0].endsWith(" s: record 0: Over Voltage")) << err[0].toStdString();
    // The samples are 0, 0 and 2, so the mean is 2 / 3, printed as 0.7. Had the second sample seen
    // the fault too, it would be 1.3.
    EXPECT_EQ(err[1], "reg16_record0: 3 samples, min 0, max 2, mean 0.7");
    EXPECT_EQ(err[3], "reg34_analog: 3 samples, min 0, max 0, mean 0.0");
    EXPECT_EQ(err[5], "reg36_hi_speed_pot: 3 samples, min 20, max 20, mean 20.0");
    EXPECT_TRUE(err[6].startsWith("3 samples in ")) << err[6].toStdString();
}

TEST(CliRecordingWatch, ADurationEndsItOnItsOwnAndASilentDriveEndsItWithWhatItHad) {
    {
        RecordingRig recording;
    CliRig& rig = recording.rig;
        const std::uint64_t start = rig.clock.nowUs();
        EXPECT_EQ(rig.run({"--fast", "watch", "--duration", "1.5", "--interval", "100"}),
                  cli::kExitOk);
        const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
        // Samples fall at 0.0, 0.1 and so on up to 1.4 s; one at 1.5 s would lie on the end of the
        // duration and is not taken.
        EXPECT_EQ(lines.size(), 1 + 15) << "a sample every 100 ms for 1.5 s";
        EXPECT_TRUE(lines.last().startsWith("1.40")) << lines.last().toStdString();
        EXPECT_LT(rig.clock.nowUs() - start, 1'600'000U);
    }
    {
        RecordingRig recording;
    CliRig& rig = recording.rig;
        // Four answered requests make two whole samples, as a sample of all registers takes two
        // requests. The summary must still cover those two.
        rig.drive.setFault({.fault = sim::Fault::Silent, .afterRequests = 4});
        EXPECT_EQ(rig.run({"--fast", "watch", "--registers", "all"}), cli::kExitSilent);
        EXPECT_EQ(rig.outText().count('\n'), 1 + 2) << "the header and two whole samples";
        const QStringList err = rig.errText().split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(err.count("veltrane-cli: reading registers 16..41: the drive did not answer "
                            "on sim"),
                  1)
            << rig.errText().toStdString();
        EXPECT_TRUE(rig.errText().contains("reg41_debug: 2 samples, min 70, max 70, mean 70.0"));
    }
}

// A drive that falls silent or a port that goes away ends the recording as its duration
// does: the file over the old one takes its name with the samples it had.
TEST(CliRecordingWatch, AFileTakesItsNameWhenTheDriveOrThePortEndsTheRecording) {
    for (const sim::Fault fault : {sim::Fault::Silent, sim::Fault::Vanish}) {
        SCOPED_TRACE(static_cast<int>(fault));
        RecordingRig recording;
        CliRig& rig = recording.rig;
        QTemporaryDir dir;
        const QString path = dir.filePath("trip.csv");
        {
            // The inner scope closes the file, and so flushes it, before the recording starts to
            // replace it.
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old\n");
        }
        rig.drive.setFault({.fault = fault, .afterRequests = 4});
        // The two faults end with different exit codes, so only failure itself is checked.
        EXPECT_NE(rig.run({"--fast", "watch", "--registers", "all", "--csv", path}), cli::kExitOk);
        // Listing hidden files as well shows that no temporary file stays beside the finished one.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"trip.csv"});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        EXPECT_TRUE(csv.startsWith("time_s,reg16_record0,")) << csv.toStdString();
        EXPECT_EQ(csv.count('\n'), 1 + 2) << "the header and two whole samples";
        EXPECT_FALSE(rig.errText().contains("cannot write")) << rig.errText().toStdString();
    }
}

// 4294967.5 s is 2^32 ms and 204 more: in 32 bits the recording would end after 0.2 s.
TEST(CliRecordingWatch, ADurationPastThirtyTwoBitsOfMillisecondsRecordsOn) {
    RecordingRig recording;
    CliRig& rig = recording.rig;
    // The count stops the run after 30 samples, the last at 2.9 s. A duration wrapped to 204 ms
    // would leave only about three rows, at 0.0, 0.1 and 0.2 s.
    EXPECT_EQ(rig.run({"--fast", "watch", "--duration", "4294967.5", "--interval", "100", "--count",
                       "30"}),
              cli::kExitOk)
        << rig.errText().toStdString();
    const QStringList lines = rig.outText().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 30) << "ended by its count, not by a wrapped duration";
    EXPECT_TRUE(lines.last().startsWith("2.90")) << lines.last().toStdString();
}

TEST(CliRecordingWatch, WithoutTheRecordersOptionsTheOutputIsAsBefore) {
    RecordingRig recording;
    CliRig& rig = recording.rig;
    // Neither --fast, --interval nor --count switches to the recorder: the header stays time_ms,
    // the registers are read singly, and no summary goes to standard error.
    EXPECT_EQ(rig.run({"--fast", "watch", "--interval", "1000", "--count", "1"}), cli::kExitOk);
    EXPECT_EQ(rig.outText(),
              "time_ms,analog,external_pot,hi_speed_pot,decel_pot,accel_pot,a_zero,b_zero,debug\n"
              "0,0,10,20,30,40,50,60,70\n");
    EXPECT_EQ(rig.requestsHex().size(), 8U) << "one register at a time";
    EXPECT_TRUE(rig.err.isEmpty());
}

}  // namespace
}  // namespace veltrane::testing
