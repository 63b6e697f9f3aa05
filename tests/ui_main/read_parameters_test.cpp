/*
 * Reads the sixteen stored registers from a simulated drive and checks both sides of the transfer:
 * the request frames on the wire and the values that arrive in the parameter set. The tests set
 * registers or a fault on the drive first, run the read, then compare frames, values, messages and
 * lamp. Single reads through the commands come first, with retries and failures; after them comes
 * the faster shape that fetches neighbouring registers together and falls back to single reads.
 * Expected values rest on one scaling: index 2 is its register divided by 1024 and rounded to two
 * decimals, and the others are taken as they are.
 */
#include <gtest/gtest.h>

#include "parameters/parameter_transfer.h"
#include "parameters/qt_print.h"
#include "support/drive_texts.h"
#include "ui/toolkit/window_texts.h"
#include "ui_main/main_command_rig.h"

namespace veltrane::testing {
namespace {

using parameters::StoredRegister;
using ui::MessageIcon;

// The index is the position in the set, not the register number: register 255 lands at index 14
// and register 33 at index 15.
struct ReadCase {
    std::uint16_t reg;
    std::uint16_t value;
    int index;
    float expected;
};

class ReadScaling : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadScaling, StoresTheRegisterAsTheSetHoldsIt) {
    MainCommandRig rig;
    rig.drive.model().setReg(GetParam().reg, GetParam().value);
    EXPECT_TRUE(rig.commands.ReadAllParameters());
    EXPECT_EQ(rig.app.DriveParameters[GetParam().index], GetParam().expected);
    EXPECT_TRUE(rig.messages.shown.empty());
}

// Register 31 is divided by 1024 and rounded: 1000 gives 0.9766 and is kept as 0.98, 1034 gives
// 1.0098 and becomes 1.01, and 128 gives exactly 0.125, where the tie goes down to 0.12. The large
// words prove that registers are unsigned: 0x8006 is 32774, where a signed reading would give
// -32762.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadScaling,
    ::testing::Values(ReadCase{31, 2560, 2, 2.5F}, ReadCase{31, 1000, 2, 0.98F},
                      ReadCase{31, 1034, 2, 1.01F}, ReadCase{31, 128, 2, 0.12F},
                      ReadCase{0, 0xFFFF, 0, 65535.0F}, ReadCase{255, 0x8006, 14, 32774.0F},
                      ReadCase{33, 2, 15, 2.0F}));

TEST(ReadAllParameters, ReadsTheSixteenRegistersInOrder) {
    MainCommandRig rig;
    // Nearly all the values differ, so two registers swapped in the set would be noticed. The
    // third, 2048, comes back as 2.0.
    const std::array<std::uint16_t, 16> values{900, 150, 2048, 16,   3500, 1608, 1, 2,
                                               3,   4,   60,   1500, 1,    6000, 5, 1};
    for (int i = 0; i < 16; ++i) rig.drive.model().setReg(StoredRegister(i), values[i]);
    // Gives the lamp a known picture beforehand; any change made by the read would add a second
    // entry to the list.
    rig.lamp.show(ui::kLampBusy);

    EXPECT_TRUE(rig.commands.ReadAllParameters());

    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) expected.push_back(readHex(StoredRegister(i)));
    EXPECT_EQ(rig.requestsHex(), expected);
    // A literal frame, independent of the helper that builds the others: drive 1, function 3,
    // register 0, one register, then the CRC with its low byte first.
    EXPECT_EQ(rig.requestsHex().front(), "01 03 00 00 00 01 84 0A");
    const std::array<float, 16> stored{900, 150, 2.0F, 16,   3500, 1608, 1, 2,
                                       3,   4,   60,   1500, 1,    6000, 5, 1};
    EXPECT_EQ(rig.app.DriveParameters, stored);
    // A complete read shows nothing and leaves the lamp alone.
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(rig.lamp.pictures, std::vector<QString>{ui::kLampBusy});
    EXPECT_FALSE(rig.app.link.CommFault);
}

TEST(ReadAllParameters, ADriveThatStopsAnsweringAtRegister64) {
    MainCommandRig rig;
    // A marker that none of the four answered registers gives, so untouched entries can be told
    // from read ones.
    rig.app.DriveParameters.fill(7.0F);
    rig.drive.model().setReg(0, 1100);
    rig.drive.model().setReg(31, 2560);
    rig.drive.setFault({.fault = sim::Fault::SilentFromRegister, .fromRegister = 64});

    EXPECT_FALSE(rig.commands.ReadAllParameters());

    // Each value is stored as soon as it is read, so a broken read leaves a mixed set. 1100 and
    // 2.5 were set above, 200 and 1 are what the simulated drive starts with, and the twelve
    // sevens were never reached.
    const std::array<float, 16> expected{1100, 200, 2.5F, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(rig.app.DriveParameters, expected);
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, kCheckConnection);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Com Error!"));
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
    // Four answered reads, then twelve attempts at register 64 and nothing after it.
    const auto requests = rig.requestsHex();
    // Fatal, since the lines below index up to 15.
    ASSERT_EQ(requests.size(), 16U);
    EXPECT_EQ(requests[3], readHex(32));
    for (std::size_t i = 4; i < 16; ++i) EXPECT_EQ(requests[i], "01 03 00 40 00 01 85 DE");
}

TEST(ReadDriveSetting, SaysOkOnlyAfterACompleteRead) {
    MainCommandRig rig;
    // Checked from inside the message, because after the command has returned the pointer is back
    // in either case.
    rig.messages.onShow = [&](const ui::Message&) {
        // The normal pointer is back before the message.
        EXPECT_FALSE(rig.busy.busy);
    };
    rig.drive.model().setReg(32, 64);

    EXPECT_TRUE(rig.commands.ReadDriveSetting());

    EXPECT_EQ(rig.app.DriveParameters[3], 64.0F);
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, QStringLiteral("Read drive setting OK!"));
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("Prompt"));
    EXPECT_EQ(rig.messages.shown[0].icon, MessageIcon::Information);
    // Switched on once and off once, so the pointer changes are not nested or repeated for single
    // registers.
    EXPECT_EQ(rig.busy.changes, (std::vector<bool>{true, false}));
}

TEST(ReadDriveSetting, AFailedReadEndsWithAFailureMessage) {
    MainCommandRig rig;
    rig.drive.setFault({.fault = sim::Fault::Silent});

    EXPECT_FALSE(rig.commands.ReadDriveSetting());

    // The first message comes from the failed transaction and the second from the command, which
    // must not report success after it.
    ASSERT_EQ(rig.messages.shown.size(), 2U);
    EXPECT_EQ(rig.messages.shown[0].text, kCheckConnection);
    EXPECT_EQ(rig.messages.shown[1].text,
              QStringLiteral("Read drive setting failed: the drive did not answer. Check the "
                             "connection."));
    EXPECT_EQ(rig.messages.shown[1].title, QStringLiteral("Prompt"));
    EXPECT_EQ(rig.messages.shown[1].icon, MessageIcon::Warning);
    EXPECT_EQ(rig.messages.count(QStringLiteral("Read drive setting OK!")), 0);
    EXPECT_EQ(rig.busy.changes, (std::vector<bool>{true, false}));
}

TEST(ReadAllParameters, ARetriedRegisterStillGivesItsValue) {
    MainCommandRig rig;
    // 1034 divided by 1024 and rounded is 1.01, a value that could not be mistaken for an
    // untouched zero.
    rig.drive.model().setReg(31, 1034);
    // The first two requests go unanswered; the reads repeat them.
    rig.drive.setFault({.fault = sim::Fault::Silent, .times = 2});
    EXPECT_TRUE(rig.commands.ReadAllParameters());
    EXPECT_EQ(rig.app.DriveParameters[2], 1.01F);
    // Sixteen reads, the two unanswered copies, and a fence before register 1: the answer
    // taken may have been the first copy's, and the later copies' answers would read as
    // register 1's.
    EXPECT_EQ(rig.drive.requests().size(), 19U);
    EXPECT_TRUE(rig.messages.shown.empty());
}

}  // namespace
}  // namespace veltrane::testing

namespace veltrane::testing {
namespace {

// The command line's fast read: each run of consecutive registers in one request.
std::vector<std::string> runsHex() {
    auto run = [](std::uint16_t reg, std::uint16_t count) {
        return link::toHex(requestFrame(3, reg, count));
    };
    // The counts add up to sixteen registers in nine requests. Register 33 follows 32 by number
    // but is asked last and alone, because the set keeps it at its end.
    return {run(0, 2),  run(31, 2),  run(64, 2),  run(68, 2), run(72, 2),
            run(78, 3), run(153, 1), run(255, 1), run(33, 1)};
}

struct RunsCase {
    const char* name;
    sim::Fault fault;
    bool fellBack;
    std::size_t requests;  // the nine runs, or the first one and then sixteen single reads
};

class ReadInRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(ReadInRuns, NineRequestsOrSingleReadsAfterAReplyOfAnotherShape) {
    MainCommandRig rig;
    const std::array<std::uint16_t, 16> words{900, 150, 2048, 16,   3500, 1608, 1,      2,
                                              3,   4,   60,   1500, 1,    6000, 0xFFFF, 1};
    for (int i = 0; i < 16; ++i) rig.drive.model().setReg(StoredRegister(i), words[i]);
    rig.drive.setFault({GetParam().fault});
    rig.link.setFastTiming(true);

    std::array<float, 16> values{};
    // Holds the raw words beside the scaled values: index 2 is 2048 here and 2.0 there.
    std::array<std::uint16_t, 16> read{};
    const parameters::SetStep step =
        parameters::ReadParameterSet(rig.link, values, &read, parameters::SetReadShape::Runs);

    // Falling back is not a failure, so both kinds of drive must end with the same result and the
    // same words.
    EXPECT_EQ(step.result, link::TxResult::Done);
    EXPECT_EQ(step.fellBackToSingleReads, GetParam().fellBack);
    EXPECT_EQ(read, words) << "0xFFFF is 65535, never -1";
    EXPECT_EQ(values[2], 2.0F);
    const auto requests = rig.requestsHex();
    ASSERT_EQ(requests.size(), GetParam().requests);
    if (!GetParam().fellBack) {
        EXPECT_EQ(requests, runsHex());
    } else {
        // The first run is sent and its reply does not fit, so the read starts over at register 0,
        // one at a time. Register 0 is therefore asked twice, which makes 1 + 16 = 17 requests.
        EXPECT_EQ(requests.front(), runsHex().front());
        EXPECT_EQ(requests.at(1), readHex(0));
        EXPECT_EQ(requests.back(), readHex(33));
    }
}

// The last argument turns the row's name into the test's name, which may hold only letters, digits
// and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Drives, ReadInRuns,
                         ::testing::Values(RunsCase{"Runs", sim::Fault::None, false, 9},
                                           RunsCase{"SingleReads", sim::Fault::SingleReads, true,
                                                    1 + 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadInRuns, TheRunsFollowTheSetsRegisterOrder) {
    // Pairs of first index and length, counted in the set and not in register numbers: {10, 3}
    // covers indexes 10 to 12, which are registers 78 to 80. Together the runs cover 0 to 15
    // without a gap or an overlap.
    const std::vector<std::pair<int, int>> runs{{0, 2},  {2, 2},  {4, 2},  {6, 2}, {8, 2},
                                                {10, 3}, {13, 1}, {14, 1}, {15, 1}};
    EXPECT_EQ(parameters::ParameterRuns(), runs);
}

}  // namespace
}  // namespace veltrane::testing
