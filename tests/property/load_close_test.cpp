/*
 * Runs the window's Load and its ways of closing against the simulated drive, then compares the
 * frames sent, the boxes, the lamp and the tool-window flags. Registers are set first, and Load
 * returns when its exchange with the drive has ended on the virtual clock. Load and StartClick
 * block, so whatever has to happen in the middle of them comes from a clock callback. The tests
 * that close over a running generator begin with loaded(), which takes the load's own frames and
 * messages out of the comparison.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "support/drive_texts.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::property {
namespace {

using test::Harness;
using test::readFrame;
using test::writeFrame;

using testing::kCheckConnection;

class LoadCloseTest : public ::testing::Test, protected Harness {};

TEST_F(LoadCloseTest, LoadReadsSeventeenRegistersWithTheWriteBacksWhereFillingCausesThem) {
    auto& drive = rig.drive.model();
    // The current is scaled by 1024: 2.3 * 1024 = 2355.2 loses its fraction, and 2355 / 1024 =
    // 2.2998 is shown as "2.30".
    drive.setReg(31, 2355);
    drive.setReg(32, 16);
    drive.setReg(153, 1500);
    drive.setReg(64, 1200);
    drive.setReg(66, 60);
    drive.setReg(67, 6000);  // above the upper threshold field's range
    drive.setReg(69, 800);
    drive.setReg(73, 256);
    drive.setReg(75, 9000);  // area 3 has no check
    // 6 is binary 110: bit 1 selects "Falling" over "Rising", the clear bit 0 "Pulse And
    // Direction" over "CW/CCW", and bit 2 "Positive" over "Negtive".
    drive.setReg(255, 6);
    drive.setReg(33, 2);

    controller.window().Load();

    // A write follows the read where filling moves a slider away from 0, as for registers 64, 69
    // and 73. Register 33 is written back too, with the selected index 1 in place of the 2 it
    // held.
    const std::vector<std::string> expected = {
        readFrame(31),       readFrame(32), readFrame(153), readFrame(64),  writeFrame(64, 1200),
        readFrame(65),       readFrame(66), readFrame(67),  readFrame(68),  readFrame(69),
        writeFrame(69, 800), readFrame(70), readFrame(71),  readFrame(72),  readFrame(73),
        writeFrame(73, 256), readFrame(74), readFrame(75),  readFrame(255), readFrame(33),
        writeFrame(33, 1)};
    EXPECT_EQ(requests(), expected);
    EXPECT_TRUE(strictlyAlternating());

    EXPECT_EQ(view.box(BoxArray::Text1, 9), "2.30");
    EXPECT_EQ(view.box(BoxArray::Text1, 8), "16");
    EXPECT_EQ(view.box(BoxArray::Text1, 5), "1500");
    EXPECT_EQ(view.box(BoxArray::Text2, 3), "1200");
    EXPECT_EQ(view.slider(Slider::Slider1_0), 1200);
    EXPECT_EQ(view.box(BoxArray::Text2, 2), "0");
    // The 6000 from register 67 is replaced by the limit in the box and reported, but the expected
    // frames hold no write to 67, so the drive keeps its 6000.
    EXPECT_EQ(view.box(BoxArray::Text2, 0), "5000");
    EXPECT_EQ(view.box(BoxArray::Text4, 0), "9000");
    EXPECT_EQ(view.slider(Slider::Slider2_1), 800);
    EXPECT_EQ(view.slider(Slider::Slider3_1), 256);
    EXPECT_EQ(rig.app.DriveParameters[4], 1200.0F);
    EXPECT_EQ(rig.app.DriveParameters[15], 1.0F);
    EXPECT_EQ(view.stopType, 1);
    // 6: "Falling", "Pulse And Direction", "Positive".
    EXPECT_EQ(view.options, (std::array<bool, 6>{false, true, true, false, false, true}));
    EXPECT_EQ(session.PulseInputWord, 6.0F);
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Input should be:0~5000"}));
    EXPECT_EQ(rig.messages.shown.at(0).title, "QZ318RL");

    EXPECT_EQ(view.focus, "Start");
    EXPECT_TRUE(view.shown);
    EXPECT_TRUE(view.movedToOrigin);
    EXPECT_TRUE(controller.closeAllowed());
    EXPECT_TRUE(rig.windows.ToolWindowOpen);
    EXPECT_TRUE(rig.windows.OpenToolWindows[3]);
    EXPECT_EQ(rig.lamp.pictures.front(), ui::kLampBusy);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
}

TEST_F(LoadCloseTest, ADriveHoldingZerosGetsOnlyTheStopModeBack) {
    // Gathered with "or" over the waits, so a single moment at which closing was allowed fails the
    // test.
    bool closeAllowedInWaits = false;
    rig.clock.everyEvents(
        [&] { closeAllowedInWaits = closeAllowedInWaits || controller.closeAllowed(); });

    controller.window().Load();

    std::vector<std::string> expected;
    for (std::uint16_t reg : test::kLoadRegisters) expected.push_back(readFrame(reg));
    // The sliders already stand at 0, so zeros move none of them. The stop mode goes from -1 to 0,
    // and that selection is written.
    expected.push_back(writeFrame(33, 0));
    EXPECT_EQ(requests(), expected);
    EXPECT_FALSE(closeAllowedInWaits);
    // 0: "Rising", "Pulse And Direction", "Negtive".
    EXPECT_EQ(view.options, (std::array<bool, 6>{true, false, true, false, true, false}));
}

TEST_F(LoadCloseTest, PulseWordWithHighBitsSelectsFromTheLowThreeAndKeepsTheRest) {
    // 65281 is 255 * 256 + 1, so the low three bits are 001. Option 5 sets bit 2, giving 65281 + 4
    // = 65285 with the high bits unchanged.
    rig.drive.model().setReg(255, 65281);
    controller.window().Load();
    // "Rising", "CW/CCW", "Negtive".
    EXPECT_EQ(view.options, (std::array<bool, 6>{true, false, false, true, true, false}));
    forgetTraffic();
    controller.motor().OptionGotFocus(5);  // "Positive"
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(255, 65285)}));
}

TEST_F(LoadCloseTest, ADriveThatStopsAnsweringAfterThreeReadsLeavesTheRestAtTheDesign) {
    rig.drive.model().setReg(31, 3072);
    rig.drive.model().setReg(64, 1000);
    rig.clock.everyEvents([&] {
        // Three requests are answered, so the fourth, for register 64, is the first to meet
        // silence.
        if (rig.drive.model().requestsReceived() == 3) rig.drive.setFault({sim::Fault::Silent});
    });

    controller.window().Load();

    // Three answered reads plus twelve sends of the read of register 64. The load then gives up
    // and asks for no further register.
    ASSERT_EQ(requests().size(), 3U + 12U);
    EXPECT_EQ(requests().back(), readFrame(64));
    EXPECT_EQ(view.box(BoxArray::Text1, 9), "3.00");
    // Register 32 was read before the fault, so its 0 has replaced the design's "8".
    EXPECT_EQ(view.box(BoxArray::Text1, 8), "0");
    EXPECT_EQ(view.box(BoxArray::Text2, 3), "");
    EXPECT_EQ(view.slider(Slider::Slider1_0), 0);
    EXPECT_EQ(view.stopType, -1);
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_EQ(view.focus, "");
    EXPECT_EQ(rig.messages.count(kCheckConnection), 1);
    EXPECT_EQ(rig.messages.shown.back().title, "Com Error!");
    EXPECT_TRUE(controller.closeAllowed());
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
    EXPECT_FALSE(rig.app.link.CommFault);
    // Disabled but closable, and closing clears the flags.
    EXPECT_TRUE(controller.window().requestClose());
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_FALSE(rig.windows.OpenToolWindows[3]);
}

// Mend: a value the slider cannot take is shown, not clamped and written back.
TEST_F(LoadCloseTest, AValueOutsideTheSliderRangeStaysInTheBoxAndIsNotWrittenBack) {
    rig.drive.model().setReg(64, 4000);
    rig.drive.model().setReg(72, 300);

    controller.window().Load();

    EXPECT_EQ(view.box(BoxArray::Text2, 3), "4000");
    // The box takes the value while the slider stays at 0. As the slider does not move, nothing
    // causes a write-back that would change the 4000 in the drive.
    EXPECT_EQ(view.slider(Slider::Slider1_0), 0);
    EXPECT_EQ(view.box(BoxArray::Text4, 3), "300");
    EXPECT_EQ(view.slider(Slider::Slider3_0), 0);
    EXPECT_EQ(writes(), (std::vector<std::pair<int, int>>{{33, 0}}));
    EXPECT_EQ(rig.drive.model().reg(64), 4000);
}

TEST_F(LoadCloseTest, CloseRefusedWhileLoadingAlsoForTheWholeProgram) {
    std::vector<bool> answers;
    // The callback falls 400 ms into the load, which is still busy with its reads then.
    rig.clock.at(rig.clock.nowUs() + 400'000, [&] {
        answers.push_back(controller.window().requestClose());
        answers.push_back(controller.window().allowsProgramClose());
    });
    controller.window().Load();
    // Comparing the whole vector also fails the test if the callback did not run.
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_TRUE(rig.windows.OpenToolWindows[3]);
    EXPECT_TRUE(controller.window().allowsProgramClose());
}

TEST_F(LoadCloseTest, ClosingWhileTheGeneratorRunsAsksAndYesWritesRegister76) {
    loaded();
    controller.generator().StartClick();
    forgetTraffic();

    EXPECT_TRUE(controller.window().requestClose());

    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, "Close the InternerPulser?");
    EXPECT_EQ(rig.messages.shown[0].title, "Tips!");
    EXPECT_EQ(rig.messages.shown[0].buttons, ui::MessageButtons::YesNo);
    EXPECT_EQ(rig.messages.shown[0].icon, ui::MessageIcon::Information);
    // No answer was queued, and the question is then taken as answered with Yes. Writing 0 to
    // register 76 is what stops the generator.
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(76, 0)}));
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_FALSE(rig.windows.OpenToolWindows[3]);
}

TEST_F(LoadCloseTest, AnsweringNoLeavesTheGeneratorRunning) {
    loaded();
    controller.generator().StartClick();
    forgetTraffic();
    rig.messages.answers.push_back(ui::MessageAnswer::No);

    EXPECT_TRUE(controller.window().requestClose());
    // With No the window still closes but sends nothing, so the drive goes on running by itself.
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(rig.drive.model().pulseGeneratorRunning());
}

// The window opened again while the generator it started runs shows "Stop"; once stopped, a
// later opening shows "Start".
TEST_F(LoadCloseTest, OpenedAgainWhileItsGeneratorRunsItShowsStop) {
    loaded();
    controller.generator().StartClick();
    rig.messages.answers.push_back(ui::MessageAnswer::No);
    ASSERT_TRUE(controller.window().requestClose());

    test::FakeView again;
    // Shares the session with the first controller but has a fresh view, whose design shows
    // "Start". The change to "Stop" must therefore come from Load.
    PropertyController reopened{rig.context(), session, again};
    rig.windows.ToolWindowOpen = true;
    reopened.window().Load();
    EXPECT_TRUE(again.isCommandVisible(Command::Stop));
    EXPECT_FALSE(again.isCommandVisible(Command::Start));

    reopened.generator().StopClick();
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    ASSERT_TRUE(reopened.window().requestClose());
    test::FakeView third;
    PropertyController later{rig.context(), session, third};
    later.window().Load();
    EXPECT_TRUE(third.isCommandVisible(Command::Start));
    EXPECT_FALSE(third.isCommandVisible(Command::Stop));
}

// Mend: a failed register-76 write closes the window and clears the tool-window flags.
TEST_F(LoadCloseTest, AFailedPulserWriteClosesTheWindowWithTheFlagsCleared) {
    loaded();
    controller.generator().StartClick();
    rig.messages.shown.clear();
    rig.drive.setFault({sim::Fault::Silent});

    EXPECT_TRUE(controller.window().requestClose());

    EXPECT_EQ(rig.messages.texts(),
              (std::vector<QString>{"Close the InternerPulser?", kCheckConnection}));
    // This counter also includes the frames that loaded() cleared from the traffic: 17 reads, 1
    // stop-mode write-back, 7 start writes and 12 sends of the unanswered write to register 76.
    EXPECT_EQ(rig.drive.model().requestsReceived(), 17 + 1 + 7 + 12);
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_FALSE(rig.windows.OpenToolWindows[3]);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
}

TEST_F(LoadCloseTest, TheClosingQuestionDuringStartStopsTheGeneratorAfterTheSequenceAndRefuses) {
    loaded();
    // Both flags start at the opposite of what is expected, so a callback that did not run cannot
    // pass.
    bool asked = false;
    bool closed = true;
    rig.clock.at(rig.clock.nowUs() + 300'000, [&] {
        asked = true;
        closed = controller.window().requestClose();
    });

    controller.generator().StartClick();
    rig.clock.runPosted();

    EXPECT_TRUE(asked);
    EXPECT_FALSE(closed);
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Close the InternerPulser?"}));
    // The seven start writes come through unbroken, and the 0 for register 76 goes out after them,
    // although Yes was answered in the middle.
    EXPECT_EQ(writes(),
              (std::vector<std::pair<int, int>>{
                  {28, 1}, {26, 1}, {25, 5}, {24, 1000}, {27, 50}, {22, 10}, {9, 1}, {76, 0}}));
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_FALSE(rig.drive.model().pulseGeneratorRunning());
    EXPECT_TRUE(rig.windows.OpenToolWindows[3]);
}

}  // namespace
}  // namespace veltrane::ui::property

namespace veltrane::ui::property {
namespace {

// The fast link loads the window with the same reads and write-backs in the same order.
TEST(PropertyFastLink, LoadSendsTheSameRequestsInAFractionOfTheTime) {
    std::vector<std::vector<std::string>> sent;
    std::vector<std::uint64_t> tookUs;
    for (const bool fast : {false, true}) {
        // A new Harness for each timing gives both runs the same registers and empty traffic, so
        // the frames can be compared one to one.
        Harness h;
        h.rig.drive.model().setReg(31, 2355);
        h.rig.drive.model().setReg(32, 16);
        h.rig.link.setFastTiming(fast);
        const std::uint64_t start = h.rig.clock.nowUs();
        h.controller.window().Load();
        tookUs.push_back(h.rig.clock.nowUs() - start);
        sent.push_back(h.requests());
        EXPECT_TRUE(h.strictlyAlternating());
    }
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_GE(sent[0].size(), 17U);
    EXPECT_LT(tookUs[1] * 10, tookUs[0]);
}

}  // namespace
}  // namespace veltrane::ui::property
