/*
 * Checks the drive's error log and live reading calls against a simulated drive. Each test builds
 * its own CommandRig, puts values or a fault into the simulated drive, makes the call through the
 * rig's link, then compares the returned result, the request frames in hex and, for commands, the
 * time that passed on the rig's clock. Register 16 serves both ways: a read of ten registers from
 * there fetches the records, a write to it carries a command.
 */
#include <gtest/gtest.h>

#include "command_rig.h"
#include "parameters/drive_diagnostics.h"
#include "qt_print.h"

namespace veltrane::testing {
namespace {

using link::TxResult;
using parameters::ErrorLogCommand;

TEST(DriveDiagnostics, ReadsTheTenRecordsInOneRequest) {
    CommandRig rig;
    // All ten records are set to 0 first, so that the check of record 1 below has a known value to
    // meet.
    for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
    rig.drive.model().setErrorRecord(0, 0x0009);
    rig.drive.model().setErrorRecord(5, 0x0102);
    rig.drive.model().setErrorRecord(9, 0xFFFF);

    parameters::ErrorRecords records{};
    ASSERT_EQ(parameters::ReadErrorRecords(rig.link, records), TxResult::Done);

    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{frameHex(link::kReadRegisters, 16, 10)});
    EXPECT_EQ(records[0], 0x0009);
    EXPECT_EQ(records[5], 0x0102);
    EXPECT_EQ(records[9], 0xFFFF);
    EXPECT_EQ(records[1], 0);
}

TEST(DriveDiagnostics, SilentDriveGivesUpAfterFiveReadsAndKeepsTheRecords) {
    CommandRig rig;
    rig.drive.setFault({.fault = sim::Fault::Silent});
    parameters::ErrorRecords records{};
    // A non-zero mark shows that a failed read leaves the caller's array alone; a cleared array
    // would read 0.
    records[0] = 7;

    EXPECT_EQ(parameters::ReadErrorRecords(rig.link, records), TxResult::GaveUp);
    EXPECT_EQ(rig.drive.requests().size(), 5U);
    EXPECT_EQ(records[0], 7);
    EXPECT_FALSE(rig.app.link.CommFault);
}

// Clear waits 8 x 25 / 38 + 50 = 55 ms before its 120 ms, release 8 x 10 / 38 + 50 = 52 ms;
// neither waits after the reply.
TEST(DriveDiagnostics, CommandsWriteRegister16WithTheirWaits) {
    struct Case {
        ErrorLogCommand command;
        std::uint16_t value;
    };
    std::map<std::uint16_t, std::uint64_t> durationUs;
    for (const Case c :
         {Case{ErrorLogCommand::ReleaseProtection, 0}, Case{ErrorLogCommand::ClearAllRecords, 1}}) {
        // A new rig for each command keeps the request list to the single frame expected below.
        CommandRig rig;
        const std::uint64_t start = rig.clock.nowUs();
        ASSERT_EQ(parameters::SendErrorLogCommand(rig.link, c.command), TxResult::Done);
        durationUs[c.value] = rig.clock.nowUs() - start;
        EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{writeHex(16, c.value)});
    }
    EXPECT_EQ(durationUs[1] - durationUs[0], 3000U);
    EXPECT_GE(durationUs[0], (52U + 120U) * 1000U);

    // The same write with a post-wait takes one reply wait (53 ms on the tick) longer.
    CommandRig rig;
    const std::uint64_t start = rig.clock.nowUs();
    ASSERT_EQ(rig.link.write(16, 0, 12, {.extraPreWaitMs = 120}), TxResult::Done);
    // Register, value and the 120 ms pre-wait match the release command, so subtracting its
    // duration leaves just the wait after the reply.
    EXPECT_EQ(rig.clock.nowUs() - start - durationUs[0], 53000U);
}

TEST(DriveDiagnostics, LiveReadingIsUnsigned) {
    CommandRig rig;
    rig.drive.model().setReadingsFrozen(true);
    rig.drive.model().setReg(34, 0xFFFF);
    std::uint16_t value = 0;
    ASSERT_EQ(parameters::ReadLiveReading(rig.link, 34, value), TxResult::Done);
    EXPECT_EQ(value, 65535);
    EXPECT_EQ(rig.requestsHex(), std::vector<std::string>{readHex(34)});
}

}  // namespace
}  // namespace veltrane::testing
