/*
 * Drives the simulated drive with request frames and checks what it answers, what it keeps and how
 * its replies can be spoiled. Most tests go through a small harness that builds a frame, hands it
 * to the model with a time in microseconds and decodes the reply, so reads and writes take the
 * same path as on the wire; the model's own accessors then confirm the state behind it. Time
 * stands still unless a test moves it, which makes timed behaviour exact. Two parameterised suites
 * compare replies byte for byte, one for normal frames and one for injected faults. Two further
 * tests hold the model's register tables against the tool's, so the copies cannot drift apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "link/bytes.h"
#include "link/crc.h"
#include "parameters/drive_records.h"
#include "parameters/register_map.h"
#include "sim/drive_model.h"
#include "sim/step_response.h"
#include "support/frames.h"

namespace veltrane::sim {
namespace {

using link::Bytes;
using link::fromHex;
using link::toHex;

Bytes request(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return testing::requestFrame(function, reg, value);
}

// The drive as the tool sees it: one request in, the bytes it sends back.
struct Drive {
    // Sends one frame at the present nowUs and joins the pieces of the reply plan into one byte
    // string. Delays between pieces are lost here, and silence comes back as an empty string.
    Bytes ask(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
        return model.handleRequest(request(function, reg, value), nowUs).allBytes();
    }
    // A write counts as served when the reply repeats the request exactly. The ASSERT returns from
    // this helper alone, so the calling test goes on after a failed write. An echo does not prove
    // that the value was stored: a live reading echoes too and keeps its value.
    void write(std::uint16_t reg, std::uint16_t value) {
        ASSERT_EQ(ask(6, reg, value), request(6, reg, value)) << "register " << reg;
    }
    // Unsigned register values of a read.
    std::vector<std::uint16_t> read(std::uint16_t reg, std::uint16_t count) {
        // A good reply is address, function, two count bytes, 2N data bytes and two CRC bytes,
        // hence 2N + 6. Silence or an exception reply has another length and gives an empty
        // vector, so a comparison with expected values fails instead of reading past the end.
        const Bytes reply = ask(3, reg, count);
        std::vector<std::uint16_t> values;
        if (reply.size() != 2U * count + 6U) return values;
        for (std::size_t i = 0; i < count; ++i) {
            // Data start at byte 4, high byte first: 03 E8 gives 3 * 256 + 232 = 1000.
            values.push_back(static_cast<std::uint16_t>(reply[4 + 2 * i] << 8 | reply[5 + 2 * i]));
        }
        return values;
    }
    // Reads the 200 captured step samples from register 5. The words are unsigned on the wire and
    // are taken here as signed 16-bit values, so FFFF becomes -1.
    std::vector<int> capture() {
        std::vector<int> samples;
        for (std::uint16_t word : read(5, 200)) samples.push_back(static_cast<std::int16_t>(word));
        return samples;
    }
    DriveModel model;
    // The drive's clock in microseconds. It moves when a test sets it, and the model learns of the
    // change with the next request.
    std::uint64_t nowUs = 0;
};

// --- The protocol, byte for byte ---------------------------------------------------------

struct ProtocolCase {
    // Also becomes the test's name, with spaces turned into underscores, so it must be unique
    // within the suite and hold nothing but letters, digits and spaces.
    const char* what;
    const char* request;
    const char* reply;  // empty: the drive stays silent
};

// GoogleTest finds this by argument-dependent lookup and prints the request for a failing case;
// without it the struct would show as raw bytes.
void PrintTo(const ProtocolCase& c, std::ostream* os) {
    *os << c.request;
}

class DriveProtocol : public ::testing::TestWithParam<ProtocolCase> {};

TEST_P(DriveProtocol, AnswersWithTheseBytes) {
    DriveModel model;
    const ReplyPlan plan = model.handleRequest(fromHex(GetParam().request), 0);
    EXPECT_EQ(toHex(plan.allBytes()), GetParam().reply);
    EXPECT_FALSE(plan.vanish);
    // Silence is a plan without pieces. An unspoiled answer is a single piece, sent after the
    // drive's reaction time.
    if (!plan.pieces.empty()) {
        ASSERT_EQ(plan.pieces.size(), 1U);
        EXPECT_EQ(plan.pieces[0].delayUs, DriveModel::kReactionUs);
    }
}

// The refusals differ in kind. An exception reply sets the top bit of the function code, so 04
// comes back as 84 with code 01, and a read of zero registers as 83 with code 03. The bad CRC case
// is the gain request with its last two bytes swapped, and the short frame is the same request
// without its last byte; both must stay unanswered.
INSTANTIATE_TEST_SUITE_P(
    Frames, DriveProtocol,
    ::testing::Values(
        // A read reply carries a two-byte byte count: 2N + 6 bytes.
        ProtocolCase{"read gain", "01 03 00 00 00 01 84 0A", "01 03 00 02 03 E8 E4 B4"},
        ProtocolCase{"read both gains", "01 03 00 00 00 02 C4 0B", "01 03 00 04 03 E8 00 C8 C2 E1"},
        ProtocolCase{"read current", "01 03 00 1F 00 01 B5 CC", "01 03 00 02 04 00 E6 CA"},
        ProtocolCase{"read thresholds", "01 03 00 42 00 0A 65 D9",
                     "01 03 00 14 00 3C 00 B4 00 00 00 00 00 B4 01 68 00 80 00 80 01 68 02 D0 "
                     "92 DE"},
        // A write is answered with an echo.
        ProtocolCase{"write microstep", "01 06 00 20 00 10 89 CC", "01 06 00 20 00 10 89 CC"},
        ProtocolCase{"commit", "01 06 00 0C 00 01 88 09", "01 06 00 0C 00 01 88 09"},
        // Standard exception replies for what the firmware does not serve.
        ProtocolCase{"unknown function", "01 04 00 00 00 01 31 CA", "01 84 01 82 C0"},
        ProtocolCase{"read of nothing", "01 03 00 00 00 00 45 CA", "01 83 03 01 31"},
        // Another device's request, and a frame with a bad CRC, get no answer.
        ProtocolCase{"other device", "02 03 00 00 00 01 84 39", ""},
        ProtocolCase{"bad crc", "01 03 00 00 00 01 0A 84", ""},
        ProtocolCase{"short frame", "01 03 00 00 00 01 84", ""}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DriveModel, HoldsTheSixteenStoredParametersWithFactoryValues) {
    DriveModel model;
    // Register number and factory value. A fresh model must hold the same value in the working
    // register and in the EEPROM.
    const std::pair<std::uint16_t, std::uint16_t> factory[] = {
        {0, 1000}, {1, 200},  {31, 1024}, {32, 1},    {64, 0}, {65, 0},     {68, 0},  {69, 0},
        {72, 128}, {73, 128}, {78, 50},   {79, 2000}, {80, 0}, {153, 1000}, {255, 0}, {33, 0}};
    for (const auto& [reg, value] : factory) {
        EXPECT_EQ(model.reg(reg), value) << "register " << reg;
        EXPECT_EQ(model.eeprom(reg), value) << "register " << reg;
        EXPECT_TRUE(DriveModel::isStored(reg));
    }
    EXPECT_FALSE(DriveModel::isStored(22));
}

TEST(DriveModel, ReadsTheCaptureAsFourHundredSixBytes) {
    Drive drive;
    const Bytes reply = drive.ask(3, 5, 200);
    ASSERT_EQ(reply.size(), 406U);
    // The count field is 0190 hex, 400 bytes for 200 samples. One count byte could not hold it, as
    // it ends at 255.
    EXPECT_EQ(toHex(Bytes(reply.begin(), reply.begin() + 4)), "01 03 01 90");
    // The CRC covers the first 404 bytes, header included, and follows them in the order
    // ComputeCrc16 returns its two bytes.
    const auto crc = link::ComputeCrc16(std::span<const std::uint8_t>(reply.data(), 404));
    EXPECT_EQ(reply[404], crc[0]);
    EXPECT_EQ(reply[405], crc[1]);
}

// --fault silent --after-requests 8 --times 3: eight answers, three silent requests, then
// answers again.
TEST(DriveModel, ASilentStretchEndsAndTheDriveAnswersAgain) {
    Drive drive;
    drive.model.setFault({.fault = Fault::Silent, .afterRequests = 8, .times = 3});
    std::vector<bool> answered;
    // Requests 0 to 7 pass, 8 to 10 meet the fault and 11 to 13 pass again. The requests that went
    // unanswered use up the three times.
    for (int k = 0; k < 14; ++k) answered.push_back(!drive.ask(3, 0, 1).empty());
    EXPECT_EQ(answered, (std::vector<bool>{true, true, true, true, true, true, true, true, false,
                                           false, false, true, true, true}));
}

// --fault flood: noise instead of the reply, counted in the plan rather than held in it.
TEST(DriveModel, AFloodIsNoiseInsteadOfTheReply) {
    Drive drive;
    drive.model.setFault({.fault = Fault::Flood, .times = 1});
    const ReplyPlan flooded = drive.model.handleRequest(request(3, 0, 1), 0);
    EXPECT_TRUE(flooded.allBytes().empty());
    EXPECT_EQ(flooded.floodBytes, kDefaultFloodBytes);
    // With times at 1 the fault is spent, so the next request gets its normal answer.
    EXPECT_EQ(drive.read(0, 1), std::vector<std::uint16_t>{1000});
}

// --- EEPROM ---------------------------------------------------------------------------

TEST(DriveModel, RestartForgetsWhatWasNotCommitted) {
    Drive drive;
    drive.write(0, 1500);
    drive.write(32, 16);
    // A write takes effect at once in the working register; the EEPROM still holds 1000, and that
    // is what the restart brings back.
    EXPECT_EQ(drive.read(0, 1), std::vector<std::uint16_t>{1500});
    drive.model.restart();
    EXPECT_EQ(drive.read(0, 1), std::vector<std::uint16_t>{1000});
    EXPECT_EQ(drive.model.reg(32), 1);
    EXPECT_EQ(drive.model.eepromCommits(), 0);
}

TEST(DriveModel, RestartComesBackWithCommittedValues) {
    Drive drive;
    drive.write(0, 1500);
    drive.write(31, 2560);
    drive.write(22, 600);  // pulse-generator velocity: not a stored parameter
    // Writing 1 to register 12 copies the stored parameters to the EEPROM. It must come after the
    // writes it is to keep.
    drive.write(12, 1);
    EXPECT_EQ(drive.model.eepromCommits(), 1);
    EXPECT_EQ(drive.model.eeprom(0), 1500);
    EXPECT_EQ(drive.model.eeprom(31), 2560);

    drive.write(0, 7);  // after the commit: lost at the restart
    drive.model.restart();
    EXPECT_EQ(drive.read(0, 1), std::vector<std::uint16_t>{1500});
    EXPECT_EQ(drive.read(31, 1), std::vector<std::uint16_t>{2560});
    EXPECT_EQ(drive.read(22, 1), std::vector<std::uint16_t>{0});
    // Register 12 is a command, so the 1 written to it does not come back after the restart.
    EXPECT_EQ(drive.read(12, 1), std::vector<std::uint16_t>{0});
}

TEST(DriveModel, CommitNeedsTheValueOne) {
    Drive drive;
    drive.write(0, 1500);
    // Both writes are answered with an echo, yet neither commits.
    drive.write(12, 0);
    drive.write(12, 2);
    EXPECT_EQ(drive.model.eepromCommits(), 0);
    EXPECT_EQ(drive.model.eeprom(0), 1000);
}

TEST(DriveModel, LoadedEepromImageKeepsOnlyStoredParameters) {
    DriveModel model;
    // A partial image: registers 0 and 33 are stored parameters and are taken over, while 22 is
    // not and is dropped. The image still has its 16 entries, and the restart brings the loaded
    // values into the working registers.
    model.loadEeprom({{0, 2222}, {33, 1}, {22, 900}});
    model.restart();
    EXPECT_EQ(model.reg(0), 2222);
    EXPECT_EQ(model.reg(33), 1);
    EXPECT_EQ(model.reg(22), 0);
    EXPECT_EQ(model.eepromImage().size(), 16U);
}

// --- Step test ------------------------------------------------------------------------

struct StepShape {
    int peak = 0;
    // Stays -1 when the step never gets there, as can happen with too little gain.
    int riseSamples = -1;  // first sample at or above 90 % of the amplitude
    int finalValue = 0;
};

// Needs at least one sample, since both the largest and the last are taken without a check.
StepShape shapeOf(const std::vector<int>& samples, int amplitude) {
    StepShape shape;
    shape.peak = *std::max_element(samples.begin(), samples.end());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Cross-multiplied to stay in whole numbers. For an amplitude of 2048 the limit is 18432,
        // so 1843 falls short and 1844 is the first value that counts.
        if (samples[i] * 10 >= amplitude * 9) {
            shape.riseSamples = static_cast<int>(i);
            break;
        }
    }
    shape.finalValue = samples.back();
    return shape;
}

// Each run uses a fresh drive, so gains and captures cannot carry over between runs. Gains and
// amplitude go in first, because writing 1 to register 2 runs the step with what the registers
// hold then. The checks are EXPECTs because an ASSERT cannot be used in a function that returns a
// value.
StepShape runStep(std::uint16_t kp, std::uint16_t ki, std::uint16_t amplitude) {
    Drive drive;
    drive.write(0, kp);
    drive.write(1, ki);
    drive.write(4, amplitude);
    drive.write(2, 1);
    EXPECT_TRUE(drive.model.inTestMode());
    EXPECT_EQ(drive.model.stepTestsRun(), 1);
    return shapeOf(drive.capture(), amplitude);
}

TEST(DriveModel, FactoryGainsGiveAPlausibleStep) {
    const StepShape shape = runStep(1000, 200, 2048);  // 2 A
    // In whole numbers the limits are 2088 and 2355, so the peak must lie from 2089 to 2354.
    EXPECT_GT(shape.peak, 2048 * 102 / 100) << "a little overshoot";
    EXPECT_LT(shape.peak, 2048 * 115 / 100);
    EXPECT_GT(shape.riseSamples, 10);
    EXPECT_LT(shape.riseSamples, 60);
    EXPECT_NEAR(shape.finalValue, 2048, 20);
}

TEST(DriveModel, LowGainsRiseSlowlyAndHighGainsOvershootMore) {
    const StepShape factory = runStep(1000, 200, 2048);
    const StepShape low = runStep(300, 60, 2048);
    const StepShape high = runStep(3000, 1000, 2048);
    // Also fails if the slow step never reaches 90 %, as -1 is not greater than any rise.
    EXPECT_GT(low.riseSamples, 2 * factory.riseSamples);
    EXPECT_LT(high.riseSamples, factory.riseSamples);
    EXPECT_GT(high.peak, factory.peak);
    // This also backs the rise check above: a final value of at least 2028 lies beyond the 90 %
    // mark, so high.riseSamples cannot be the -1 of a step that never rose.
    EXPECT_NEAR(high.finalValue, 2048, 20);
}

TEST(DriveModel, IntegralGainRemovesTheSteadyError) {
    const StepShape pOnly = runStep(1000, 0, 2048);
    // Without the integral part the current settles below the target; it must end under 1638,
    // which is 80 % of 2048.
    EXPECT_LT(pOnly.finalValue, 2048 * 80 / 100);
    EXPECT_LT(pOnly.peak, 2048);
}

TEST(DriveModel, UnstableGainsRingIntoNegativeSamplesWithinSixteenBits) {
    Drive drive;
    // The largest gains a register can hold, to make the loop swing as far as the protocol allows.
    drive.write(0, 65535);
    drive.write(1, 65535);
    drive.write(4, 1024);
    drive.write(2, 1);
    const Bytes reply = drive.ask(3, 5, 200);
    ASSERT_EQ(reply.size(), 406U);
    const auto samples = drive.capture();
    EXPECT_LT(*std::min_element(samples.begin(), samples.end()), 0);
    // Negative samples go out in two's complement.
    const auto negative = std::find_if(samples.begin(), samples.end(), [](int s) { return s < 0; });
    const std::size_t i = static_cast<std::size_t>(negative - samples.begin());
    // Sample i has its high byte at 4 + 2i, and a set top bit there marks a negative number.
    EXPECT_GE(reply[4 + 2 * i], 0x80);
}

TEST(DriveModel, ZeroAmplitudeCapturesNothingAndTestModeEndsWithZero) {
    Drive drive;
    drive.write(4, 0);
    drive.write(2, 1);
    const auto samples = drive.capture();
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int s) { return s == 0; }));
    drive.write(2, 0);
    EXPECT_FALSE(drive.model.inTestMode());
    // Leaving test mode with 0 does not count as another step test.
    EXPECT_EQ(drive.model.stepTestsRun(), 1);
}

TEST(DriveModel, OnlyReadsThatStartAtRegisterFiveSeeTheCapture) {
    Drive drive;
    drive.write(4, 1024);
    drive.write(2, 1);
    // Makes sure there is a capture to confuse with the registers. In a read from 5, register 9
    // would be sample 4 and register 31 sample 26.
    ASSERT_NE(drive.model.capture()[10], 0);
    // The registers in the capture's range keep their own meaning for other reads.
    EXPECT_EQ(drive.read(9, 1), std::vector<std::uint16_t>{0});
    EXPECT_EQ(drive.read(31, 1), std::vector<std::uint16_t>{1024});
    // The start register decides, not the length: a single word from 5 is already the first
    // sample.
    EXPECT_EQ(drive.read(5, 1),
              std::vector<std::uint16_t>{static_cast<std::uint16_t>(drive.model.capture()[0])});
}

TEST(StepResponse, IsTheSameForTheSameGains) {
    EXPECT_EQ(simulateStep(1000, 200, 3000), simulateStep(1000, 200, 3000));
    // One unit of gain is enough to change the samples, so the equality above is not met by a
    // constant result.
    EXPECT_NE(simulateStep(1000, 200, 3000), simulateStep(1001, 200, 3000));
}

// --- Error records --------------------------------------------------------------------

TEST(DriveModel, ErrorRecordsAreClearedByOneAndProtectionReleasedByZero) {
    Drive drive;
    const auto records = drive.read(16, 10);
    ASSERT_EQ(records.size(), 10U);
    EXPECT_EQ(records[0], 0x0001);  // over current
    EXPECT_EQ(records[1], 0x0002);  // over voltage
    EXPECT_EQ(records[2], 0x0008);  // phase error
    // A fresh model starts with recorded errors and in protection; the tests of clearing and
    // release build on that.
    EXPECT_TRUE(drive.model.inProtection());

    // Register 16 takes two commands: 0 ends protection and leaves the records, 1 wipes all ten.
    drive.write(16, 0);
    EXPECT_FALSE(drive.model.inProtection());
    EXPECT_EQ(drive.read(16, 10), records) << "releasing keeps the records";

    drive.write(16, 1);
    EXPECT_EQ(drive.read(16, 10), std::vector<std::uint16_t>(10, 0));
}

TEST(DriveModel, ErrorRecordsSurviveARestart) {
    Drive drive;
    // Record 9 is the last of the ten, so it comes back at the end of a read from 16.
    drive.model.setErrorRecord(9, 0x0041);
    drive.model.restart();
    EXPECT_EQ(drive.read(16, 10).back(), 0x0041);
    EXPECT_FALSE(drive.model.inProtection());
}

TEST(DriveModel, ErrorRecordsShareTheirNumbersWithThePulseGenerator) {
    Drive drive;
    // Registers 22 and 25 are also the places of records 6 and 9 in a read from 16. The start
    // register chooses the meaning, so the values written here must not show up among the records.
    drive.write(22, 600);
    drive.write(25, 4);
    EXPECT_EQ(drive.read(22, 1), std::vector<std::uint16_t>{600});
    EXPECT_EQ(drive.read(25, 1), std::vector<std::uint16_t>{4});
    // Reading from 16 gives the records, reading 16 alone gives record 0.
    EXPECT_EQ(drive.read(16, 10)[6], 0);
    EXPECT_EQ(drive.read(16, 10)[9], 0);
    EXPECT_EQ(drive.read(16, 1), std::vector<std::uint16_t>{0x0001});
}

// --- Pulse generator ------------------------------------------------------------------

TEST(DriveModel, PulseGeneratorRunsItsMovesAndStops) {
    Drive drive;
    drive.write(22, 100);  // 1 revolution per second
    drive.write(24, 200);  // 2 revolutions
    drive.write(25, 3);    // three moves
    drive.write(26, 1);
    drive.write(27, 500);  // 0.5 s between moves
    drive.write(28, 0);
    // The start command goes last, after the settings of the run are in place.
    drive.write(9, 1);
    EXPECT_TRUE(drive.model.pulseGeneratorRunning());
    drive.nowUs = 7'400'000;
    EXPECT_EQ(drive.read(9, 1), std::vector<std::uint16_t>{1});
    drive.nowUs = 7'500'000;  // 3 x (2 s + 0.5 s)
    // This read must come before the check below: pulseGeneratorRunning takes no time, so the
    // request is what tells the model that 7.5 s have passed.
    EXPECT_EQ(drive.read(9, 1), std::vector<std::uint16_t>{0});
    EXPECT_FALSE(drive.model.pulseGeneratorRunning());
    EXPECT_EQ(drive.read(22, 7), (std::vector<std::uint16_t>{100, 0, 200, 3, 1, 500, 0}));
}

TEST(DriveModel, PulseGeneratorStopsOnNineZeroAndOnSeventySixZero) {
    Drive drive;
    drive.write(9, 1);  // velocity 0: runs until stopped
    drive.nowUs = 60'000'000;
    EXPECT_EQ(drive.read(9, 1), std::vector<std::uint16_t>{1});
    drive.write(9, 0);
    EXPECT_FALSE(drive.model.pulseGeneratorRunning());

    // Started again, so that the stop through register 76 is tested on a running generator.
    drive.write(9, 1);
    drive.write(76, 0);
    EXPECT_FALSE(drive.model.pulseGeneratorRunning());
    EXPECT_EQ(drive.read(9, 1), std::vector<std::uint16_t>{0});
}

// --- Live readings --------------------------------------------------------------------

TEST(DriveModel, LiveReadingsChangeOverTime) {
    Drive drive;
    const auto first = drive.read(34, 8);
    drive.nowUs = 500'000;  // the offset window polls every 500 ms
    const auto later = drive.read(34, 8);
    ASSERT_EQ(first.size(), 8U);
    ASSERT_EQ(later.size(), 8U);
    // Registers 34 to 38 must move between the two reads. The next two stay near fixed zero points
    // and the last is 0, so they are left out of this check.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(first[i], later[i]) << "register " << 34 + i;
    for (std::size_t i = 0; i < 8; ++i) EXPECT_LE(later[i], 4095) << "a 12-bit reading";
    EXPECT_NEAR(later[5], 2048, 3);  // current-sensor zero points near mid-scale
    EXPECT_NEAR(later[6], 2051, 3);
    EXPECT_EQ(later[7], 0);  // not debugging
}

TEST(DriveModel, FrozenReadingsKeepWhatATestPutThere) {
    Drive drive;
    // Without this the live readings would replace the value set for register 34 as time goes on.
    drive.model.setReadingsFrozen(true);
    drive.model.setReg(41, 1);
    drive.model.setReg(34, 1234);
    drive.nowUs = 3'000'000;
    EXPECT_EQ(drive.read(34, 1), std::vector<std::uint16_t>{1234});
    EXPECT_EQ(drive.read(41, 1), std::vector<std::uint16_t>{1});
}

TEST(DriveModel, ReadingsCannotBeWritten) {
    Drive drive;
    drive.model.setReadingsFrozen(true);
    drive.model.setReg(35, 77);
    // The helper still expects an echo, so the drive acknowledges the write and drops the value.
    drive.write(35, 9);
    EXPECT_EQ(drive.model.reg(35), 77);
}

// The firmware's readings and the tool's table of them are two copies of one fact: a reading
// added to or moved in one and not the other fails here.
TEST(DriveModel, ItsReadingsAreTheToolsReadings) {
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and never end the
    // loop.
    for (int number = 0; number <= 0xFFFF; ++number) {
        const auto reg = static_cast<std::uint16_t>(number);
        EXPECT_EQ(DriveModel::isReading(reg), parameters::IndexOfReading(reg) >= 0) << number;
    }
    Drive drive;
    // Frozen, so that a changed value can come from the write alone and not from the live
    // simulation.
    drive.model.setReadingsFrozen(true);
    for (const parameters::Reading& reading : parameters::kReadings) {
        drive.model.setReg(reading.reg, 77);
        drive.write(reading.reg, 9);
        EXPECT_EQ(drive.model.reg(reading.reg), 77) << "register " << reading.reg;
    }
}

// --- Faults as the drive produces them ------------------------------------------------

struct FaultShape {
    const char* what;
    FaultConfig fault;
    const char* request;
    // Pieces as "delayUs:hex" ... ; "" for silence.
    std::vector<std::pair<std::uint64_t, const char*>> pieces;
    bool vanish = false;
};

void PrintTo(const FaultShape& c, std::ostream* os) {
    *os << c.what;
}

class DriveFaults : public ::testing::TestWithParam<FaultShape> {};

TEST_P(DriveFaults, SpoilTheReplyThisWay) {
    DriveModel model;
    model.setFault(GetParam().fault);
    const ReplyPlan plan = model.handleRequest(fromHex(GetParam().request), 0);
    // Stops here on a different count, as the loop indexes both lists together.
    ASSERT_EQ(plan.pieces.size(), GetParam().pieces.size());
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        EXPECT_EQ(plan.pieces[i].delayUs, GetParam().pieces[i].first) << "piece " << i;
        EXPECT_EQ(toHex(plan.pieces[i].bytes), GetParam().pieces[i].second) << "piece " << i;
        // Only the copies of a doubled reply are frames of their own.
        EXPECT_EQ(plan.pieces[i].copy, GetParam().fault.fault == Fault::Duplicate && i > 0)
            << "piece " << i;
    }
    EXPECT_EQ(plan.vanish, GetParam().vanish);
}

constexpr const char* kReadGain = "01 03 00 00 00 01 84 0A";
constexpr const char* kGainReply = "01 03 00 02 03 E8 E4 B4";
constexpr const char* kWriteStep = "01 06 00 20 00 10 89 CC";
constexpr std::uint64_t kR = DriveModel::kReactionUs;

// The expected bytes show where each fault strikes. The wrong address and the standard layout
// carry a CRC that differs from the normal reply's, since their content changed, while the corrupt
// CRC is the right one with its bytes swapped. Dribble and vanish both cut after four bytes, but
// vanish sends no rest. A late reply adds its delay to the reaction time.
INSTANTIATE_TEST_SUITE_P(
    Replies, DriveFaults,
    ::testing::Values(
        FaultShape{"silent", {Fault::Silent}, kReadGain, {}},
        FaultShape{"silent from register", {Fault::SilentFromRegister, 32}, kWriteStep, {}},
        FaultShape{"below the silent register",
                   {Fault::SilentFromRegister, 32},
                   kReadGain,
                   {{kR, kGainReply}}},
        FaultShape{
            "wrong address", {Fault::WrongAddress}, kReadGain, {{kR, "02 03 00 02 03 E8 E4 87"}}},
        FaultShape{
            "corrupt crc", {Fault::CorruptCrc}, kReadGain, {{kR, "01 03 00 02 03 E8 B4 E4"}}},
        FaultShape{"standard read reply",
                   {Fault::StandardReadReply},
                   kReadGain,
                   {{kR, "01 03 02 03 E8 B8 FA"}}},
        FaultShape{"standard layout leaves writes alone",
                   {Fault::StandardReadReply},
                   kWriteStep,
                   {{kR, kWriteStep}}},
        FaultShape{"late reply",
                   {Fault::LateReply},
                   kReadGain,
                   {{kR + kDefaultLateMs * 1000, kGainReply}}},
        FaultShape{
            "late by 700 ms", {Fault::LateReply, 0, 700}, kReadGain, {{kR + 700'000, kGainReply}}},
        FaultShape{"dribble",
                   {Fault::Dribble},
                   kReadGain,
                   {{kR, "01 03 00 02"}, {kDefaultDribbleGapMs * 1000, "03 E8 E4 B4"}}},
        FaultShape{
            "surplus byte", {Fault::SurplusByte}, kReadGain, {{kR, "01 03 00 02 03 E8 E4 B4 00"}}},
        FaultShape{"vanish", {Fault::Vanish}, kReadGain, {{kR, "01 03 00 02"}}, true},
        FaultShape{"duplicate",
                   {Fault::Duplicate},
                   kReadGain,
                   {{kR, kGainReply}, {kDefaultCopyGapMs * 1000, kGainReply}}},
        FaultShape{"write acknowledged three times 30 ms apart",
                   {.fault = Fault::Duplicate, .delayMs = 30, .copies = 3},
                   kWriteStep,
                   {{kR, kWriteStep}, {30'000, kWriteStep}, {30'000, kWriteStep}}}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(DriveModel, NoiseComesBeforeTheReply) {
    DriveModel model;
    model.setFault({Fault::Noise});
    const Bytes bytes = model.handleRequest(fromHex(kReadGain), 0).allBytes();
    // The reply itself is 8 bytes. The size is asserted first, so that skipping the noise below
    // stays inside the buffer.
    ASSERT_EQ(bytes.size(), 8 + kNoiseBytes);
    EXPECT_EQ(toHex(Bytes(bytes.begin() + kNoiseBytes, bytes.end())), kGainReply);
}

TEST(DriveModel, TimesSpoilsOnlyTheFirstReplies) {
    DriveModel model;
    // The fifth value is times: two replies are spoiled and the third is whole. Spoiled requests
    // count as received too.
    model.setFault({Fault::CorruptCrc, 0, 0, 0, 2});
    EXPECT_NE(toHex(model.handleRequest(fromHex(kReadGain), 0).allBytes()), kGainReply);
    EXPECT_NE(toHex(model.handleRequest(fromHex(kReadGain), 0).allBytes()), kGainReply);
    EXPECT_EQ(toHex(model.handleRequest(fromHex(kReadGain), 0).allBytes()), kGainReply);
    EXPECT_EQ(model.requestsReceived(), 3);
}

TEST(DriveModel, VanishWaitsForItsRequestCount) {
    DriveModel model;
    // The fourth value is afterRequests: two requests pass and the third makes the drive vanish.
    model.setFault({Fault::Vanish, 0, 0, 2});
    EXPECT_FALSE(model.handleRequest(fromHex(kReadGain), 0).vanish);
    EXPECT_FALSE(model.handleRequest(fromHex(kReadGain), 0).vanish);
    EXPECT_TRUE(model.handleRequest(fromHex(kReadGain), 0).vanish);
}

TEST(DriveModel, ASilentDriveDoesNotActButAGarbledReplyStillActs) {
    DriveModel silent;
    silent.setFault({Fault::Silent});
    silent.handleRequest(request(6, 0, 1500), 0);
    EXPECT_EQ(silent.reg(0), 1000);

    DriveModel garbled;
    garbled.setFault({Fault::CorruptCrc});
    // The write is carried out although its answer is unreadable, so a bad reply does not tell the
    // sender that nothing changed.
    garbled.handleRequest(request(6, 0, 1500), 0);
    EXPECT_EQ(garbled.reg(0), 1500);
}

// The firmware's table of stored registers and the tool's register map are two copies of
// one fact: a row added, moved or given another factory value in one and not the other
// fails here. A drive fresh from the factory answers each with the map's factory value.
TEST(DriveModel, ItsStoredRegistersAreTheRegisterMapsInOrderWithTheFactoryValues) {
    const auto stored = DriveModel::storedRegisters();
    // Asserted, as the loop below indexes both tables with one counter.
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(parameters::kParameterCount));
    Drive drive;
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        const parameters::StoredParameter& row = parameters::kStoredParameters.at(
            static_cast<std::size_t>(i));
        // The map's factory value is turned into the 16-bit word the register holds before it is
        // compared. The result is dereferenced unchecked, so each factory value must be encodable.
        const std::uint16_t factory = *parameters::EncodeStoredValue(i, row.factory);
        EXPECT_EQ(stored[static_cast<std::size_t>(i)].number, row.reg) << "entry " << i;
        EXPECT_EQ(stored[static_cast<std::size_t>(i)].factory, factory) << "register " << row.reg;
        EXPECT_TRUE(DriveModel::isStored(row.reg));
        EXPECT_EQ(drive.read(row.reg, 1), std::vector<std::uint16_t>{factory})
            << "register " << row.reg;
    }
}

}  // namespace
}  // namespace veltrane::sim
