/*
 * Checks how StartClick turns the boxes, checks and slider into register writes, and how stopping,
 * slider moves and failures fit around it. StartClick first refuses numbers a register cannot
 * hold, then swaps the buttons, then writes the settings, with the 1 for register 9 last because
 * it sets the generator running. A failed write ends the sequence at that point. Stop clicks and
 * slider moves that arrive meanwhile wait until the sequence is through.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace veltrane::ui::property {
namespace {

using test::Harness;
using test::writeFrame;

using Writes = std::vector<std::pair<int, int>>;

// Registers 28 and 26 take the two checks, 25 the repeat count from box 5, 24 the distance from
// box 4 times 100 (10 gives 1000), 27 the interval from box 6, and 22 the slider position. The
// order is part of what is tested.
const Writes kDefaultStart = {{28, 1}, {26, 1}, {25, 5}, {24, 1000}, {27, 50}, {22, 10}, {9, 1}};

class PulseGeneratorTest : public ::testing::Test, protected Harness {};

TEST_F(PulseGeneratorTest, StartSendsTheDesignDefaultsInOrderAfterSwappingTheButtons) {
    loaded();
    controller.generator().StartClick();

    EXPECT_EQ(writes(), kDefaultStart);
    // "Start" is hidden before "Stop" is shown, so the two are not visible together.
    EXPECT_EQ(view.log, (std::vector<std::string>{"start hidden", "stop shown"}));
    EXPECT_TRUE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_EQ(rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
    EXPECT_TRUE(controller.closeAllowed());

    forgetTraffic();
    controller.generator().StopClick();
    EXPECT_EQ(writes(), (Writes{{9, 0}}));
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_EQ(view.visible, (std::array<bool, 2>{true, false}));
}

TEST_F(PulseGeneratorTest, StartReadsTheBoxesAndChecksAsTheyStand) {
    loaded();
    // 2.5 * 100 = 250 goes to register 24, and the empty repeat box below counts as 0.
    view.type(BoxArray::Text4, 4, "2.5");
    view.type(BoxArray::Text4, 5, "");
    view.type(BoxArray::Text4, 6, "1000");
    view.checks = {false, true};
    view.setSliderPosition(Slider::Slider4, 1234);
    controller.generator().StartClick();
    EXPECT_EQ(writes(),
              (Writes{{28, 0}, {26, 1}, {25, 0}, {24, 250}, {27, 1000}, {22, 1234}, {9, 1}}));
}

TEST_F(PulseGeneratorTest, AFailureAtTheRepeatCountStopsTheRestAndLeavesStopShown) {
    loaded();
    rig.clock.everyEvents([&] {
        // Register 26 becomes 1 with the second write, so the third, the repeat count, is the
        // first to go unanswered.
        if (rig.drive.model().reg(26) == 1) rig.drive.setFault({sim::Fault::Silent});
    });
    controller.generator().StartClick();

    // Two answered writes plus twelve sends of the repeat count.
    EXPECT_EQ(writes().size(), 2U + 12U);
    EXPECT_EQ(writes().back(), (std::pair<int, int>{25, 5}));
    // Nothing is rolled back: register 28 keeps its 1, while register 24, due after the failure,
    // is untouched.
    EXPECT_EQ(rig.drive.model().reg(28), 1);
    EXPECT_EQ(rig.drive.model().reg(24), 0);
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_EQ(view.visible, (std::array<bool, 2>{false, true}));
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_TRUE(controller.closeAllowed());
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Please check connection and restart!"}));
}

// Mend: numbers a register cannot hold are refused before anything changes.
TEST_F(PulseGeneratorTest, StartRefusesWhatARegisterCannotHoldNamingTheBox) {
    struct Case {
        int index;
        const char* typed;
        const char* message;
    };
    // The limit applies to the number as written to the register: 655.36 * 100 = 65536, one more
    // than 16 bits can hold.
    const Case cases[] = {{5, "65536", "Repeat Times should be:0~65535"},
                          {6, "70000", "Interval should be:0~65535"},
                          {4, "655.36", "Move Distance should be:0~65535"}};
    loaded();
    for (const Case& c : cases) {
        // A harness of its own keeps one refusal's messages out of the next. The outer one serves
        // the accepted values after the loop.
        Harness fresh;
        fresh.loaded();
        fresh.view.boxes[test::keyOf({BoxArray::Text4, c.index})] = QString::fromLatin1(c.typed);
        fresh.controller.generator().StartClick();
        EXPECT_TRUE(fresh.requests().empty()) << c.typed;
        EXPECT_EQ(fresh.rig.messages.texts(),
                  (std::vector<QString>{QString::fromLatin1(c.message)}));
        EXPECT_EQ(fresh.rig.messages.shown.at(0).title, "Prompt!");
        EXPECT_EQ(fresh.view.visible, (std::array<bool, 2>{true, false}));
        EXPECT_TRUE(fresh.rig.lamp.pictures.empty());
    }
    // The largest values still go out.
    view.type(BoxArray::Text4, 5, "65535");
    view.type(BoxArray::Text4, 4, "655");
    controller.generator().StartClick();
    EXPECT_EQ(writes().at(2), (std::pair<int, int>{25, 65535}));
    EXPECT_EQ(writes().at(3), (std::pair<int, int>{24, 65500}));
}

TEST_F(PulseGeneratorTest, TheDistanceBoxKeepsTo0To655) {
    // With the distance multiplied by 100, 655 gives 65500, which fits a register, while 656 would
    // give 65600.
    view.type(BoxArray::Text4, 4, "656");
    controller.generator().BoxChanged(4);
    EXPECT_EQ(view.box(BoxArray::Text4, 4), "655");
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Input should be:0~655"}));
    EXPECT_EQ(rig.messages.shown.at(0).title, "QZ318RL");
    controller.generator().BoxChanged(4);  // the replacement passes
    view.type(BoxArray::Text4, 5, "9999");
    controller.generator().BoxChanged(5);  // no check on the other boxes
    EXPECT_EQ(rig.messages.shown.size(), 1U);
}

TEST_F(PulseGeneratorTest, VelocityIsWrittenOnEveryReportedChangeWithTheReadout) {
    loaded();
    view.setSliderPosition(Slider::Slider4, 6000);
    controller.generator().VelocityChanged();
    view.setSliderPosition(Slider::Slider4, 1234);
    controller.generator().VelocityChanged();
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(22, 6000), writeFrame(22, 1234)}));
    // The readout is the slider position divided by 100.
    EXPECT_EQ(view.velocity, "12.34");
    EXPECT_TRUE(rig.lamp.pictures.empty());
}

TEST_F(PulseGeneratorTest, AFailedVelocityWriteLeavesTheReadoutAndCloseAllowed) {
    loaded();
    rig.drive.setFault({sim::Fault::Silent});
    view.setSliderPosition(Slider::Slider4, 6000);
    controller.generator().VelocityChanged();
    // A velocity write is given up after five sends, not after twelve as the start writes are.
    EXPECT_EQ(requests().size(), 5U);
    EXPECT_EQ(view.velocity, "0.1");
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_TRUE(controller.closeAllowed());
    EXPECT_TRUE(rig.lamp.pictures.empty());
}

TEST_F(PulseGeneratorTest, StopAndSliderMovesDuringStartWaitTheirTurnAndStartGoesToItsEnd) {
    loaded();
    int step = 0;
    rig.clock.everyEvents([&] {
        ++step;
        if (step <= 30) {
            // The slider climbs from 100 to 3000 over the first thirty callbacks, and the Stop
            // click comes at the tenth.
            view.setSliderPosition(Slider::Slider4, 100 * step);
            controller.generator().VelocityChanged();
        }
        if (step == 10) controller.generator().StopClick();
    });
    controller.generator().StartClick();
    rig.clock.clearEvents();
    // With the callbacks cleared no new moves arrive, but the clock must run on for the held-back
    // writes to go out and be answered.
    for (int i = 0; i < 20; ++i) rig.clock.processEvents(10);

    EXPECT_TRUE(strictlyAlternating());
    const Writes all = writes();
    // Start's own seven writes first, each in its place, then what was held back.
    ASSERT_GE(all.size(), 9U);
    const Writes start(all.begin(), all.begin() + 7);
    EXPECT_EQ(start[6], (std::pair<int, int>{9, 1}));
    EXPECT_EQ(std::count(all.begin(), all.end(), std::pair<int, int>{9, 0}), 1);
    // How many velocity writes follow is left open. The last position, 100 * 30 = 3000, has to be
    // the one the drive ends with.
    EXPECT_EQ(rig.drive.model().reg(22), 3000);
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_EQ(view.visible, (std::array<bool, 2>{true, false}));
}

}  // namespace
}  // namespace veltrane::ui::property

namespace veltrane::ui::property {
namespace {

TEST_F(PulseGeneratorTest, TheSimulatedGeneratorCountsMovesUntilStopped) {
    loaded();
    view.setSliderPosition(Slider::Slider4, 100);  // 1 rps: a move of 10 takes 10 s
    view.type(BoxArray::Text4, 4, "0.5");          // 50: half a second a move, then 50 ms
    controller.generator().StartClick();
    auto& drive = rig.drive.model();
    EXPECT_EQ(drive.pulseMovesBegun(rig.clock.nowUs()), 1U);
    rig.clock.advanceMs(1200);
    // Half a second of moving and a 50 ms pause make 550 ms a round. Moves begin at about 0, 550
    // and 1100 ms, and the fourth would begin at 1650 ms.
    EXPECT_EQ(drive.pulseMovesBegun(rig.clock.nowUs()), 3U);
    controller.generator().StopClick();
    rig.clock.advanceMs(5000);
    // Five more seconds leave room for further moves, so an unchanged count shows that the stop
    // took effect.
    EXPECT_EQ(drive.pulseMovesBegun(rig.clock.nowUs()), 3U);
    EXPECT_FALSE(drive.pulseGeneratorRunning());
}

}  // namespace
}  // namespace veltrane::ui::property
