/*
 * Drives the anti-resonance handlers against a fake window and a simulated drive, then compares
 * the frames sent, the box texts and DriveParameters. The fake view raises no events, so a test
 * first places a slider or types into a box and then calls the handler itself. Starting with
 * loaded() empties the recorded traffic, so requests() holds only what the test caused. Slider
 * moves and box commits end in the same register writes.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace veltrane::ui::property {
namespace {

using test::Harness;
using test::writeFrame;

class AntiResonanceTest : public ::testing::Test, protected Harness {};

TEST_F(AntiResonanceTest, ASliderChangeIsWrittenOnceWithoutPostWaitOrLamp) {
    loaded();
    view.setSliderPosition(Slider::Slider2_0, 1250);
    controller.antiResonance().SliderChanged(Slider::Slider2_0);

    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(68, 1250)}));
    EXPECT_EQ(view.box(BoxArray::Text3, 3), "1250");
    EXPECT_EQ(rig.app.DriveParameters[6], 1250.0F);
    // loaded() emptied this list, so an empty list means the write never touched the lamp.
    EXPECT_TRUE(rig.lamp.pictures.empty());
    // Pre-wait 53, poll 51 after the request's last byte and its WaitMs(1); no post-wait.
    EXPECT_LT(rig.clock.nowUs() - rig.drive.traffic().front().timeUs, 110'000U);
}

TEST_F(AntiResonanceTest, FiveFailedAttemptsShowOneMessageAndDisableTheWindow) {
    loaded();
    // The fault comes after loaded(), so the load succeeds and only the slider's write goes
    // unanswered.
    rig.drive.setFault({sim::Fault::Silent});
    view.setSliderPosition(Slider::Slider1_0, 700);
    controller.antiResonance().SliderChanged(Slider::Slider1_0);

    EXPECT_EQ(requests(), std::vector<std::string>(5, writeFrame(64, 700)));
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Please check connection and restart!"}));
    EXPECT_FALSE(view.windowEnabled);
    // The parameter takes the slider's value even though no attempt was answered.
    EXPECT_EQ(rig.app.DriveParameters[4], 700.0F);
    EXPECT_TRUE(controller.closeAllowed());
}

TEST_F(AntiResonanceTest, BoxCommitRoundsHalvesToEvenAndWritesOnlyAChange) {
    struct Case {
        const char* typed;
        int position;  // -1: nothing sent
        const char* shown;
    };
    // The order matters, as each case starts from the slider position the previous one left.
    // "1.2.3" is taken as 1, so the "1" after it is no change and sends nothing, while "0" moves
    // the slider again. 12.5 and 13.5 both lie halfway and go to the even 12 and 14.
    const Case cases[] = {{"12.5", 12, "12"}, {"13.5", 14, "14"}, {"7.", 7, "7"},
                          {"1.2.3", 1, "1"},  {"1", -1, "1"},     {"0", 0, "0"}};
    loaded();
    view.setSliderPosition(Slider::Slider1_0, 1);
    for (const Case& c : cases) {
        forgetTraffic();
        view.type(BoxArray::Text2, 3, QString::fromLatin1(c.typed));
        controller.antiResonance().BoxCommit({BoxArray::Text2, 3});
        if (c.position < 0) {
            EXPECT_TRUE(requests().empty()) << c.typed;
        } else {
            EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(64, c.position)}))
                << c.typed;
            EXPECT_EQ(view.slider(Slider::Slider1_0), c.position);
        }
        EXPECT_EQ(view.box(BoxArray::Text2, 3), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(AntiResonanceTest, EmptyBoxOnASliderAtZeroSendsNothingAndStaysEmpty) {
    loaded();
    // The drive reported 0 for this setting, so an empty box counts as unchanged and is not
    // refilled with "0".
    view.type(BoxArray::Text4, 2, "");
    controller.antiResonance().BoxCommit({BoxArray::Text4, 2});
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(view.box(BoxArray::Text4, 2), "");
}

TEST_F(AntiResonanceTest, EnterThenFocusLossWritesOnce) {
    loaded();
    view.type(BoxArray::Text2, 2, "160");
    // Enter already commits the box and moves the slider to 160, so the commit on leaving finds
    // nothing changed.
    EXPECT_EQ(controller.antiResonance().KeyPress({BoxArray::Text2, 2}, 13), 13);
    controller.antiResonance().BoxCommit({BoxArray::Text2, 2});
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(65, 160)}));
}

TEST_F(AntiResonanceTest, KeyFilterPassesDigitsPointAndBackspaceOnly) {
    // A result of 0 swallows the key. '/' lies between '.' and '0' in ASCII, so a plain range
    // check from '.' to '9' would let it through.
    const std::pair<int, int> cases[] = {{'5', '5'}, {'.', '.'}, {8, 8},   {13, 13},
                                         {'a', 0},   {'-', 0},   {'/', 0}, {' ', 0}};
    for (const auto& [key, passed] : cases) {
        EXPECT_EQ(controller.antiResonance().KeyPress({BoxArray::Text4, 5}, key), passed) << key;
        EXPECT_EQ(controller.motor().KeyPress(8, key), passed) << key;
    }
}

// Mend: a committed value beyond the slider is refused with the slider's range.
TEST_F(AntiResonanceTest, ACommitOutsideTheSliderRangeIsRefusedNamingTheRange) {
    struct Case {
        BoxId box;
        const char* typed;
        const char* message;
    };
    // "256.6" is refused because it rounds to 257, one above the limit. The last number is too
    // large for a 64-bit integer and must still give the ordinary range message.
    const Case cases[] = {
        {{BoxArray::Text2, 3}, "3501", "Input should be:0~3500"},
        {{BoxArray::Text3, 2}, "1609", "Input should be:0~1608"},
        {{BoxArray::Text4, 3}, "256.6", "Input should be:0~256"},
        {{BoxArray::Text4, 2}, "99999999999999999999999", "Input should be:0~256"}};
    loaded();
    // Without SliderChanged the box does not follow, so the "256.6" case can only show 30
    // afterwards if the refusal refills the box from the slider.
    view.setSliderPosition(Slider::Slider3_0, 30);
    for (const Case& c : cases) {
        rig.messages.shown.clear();
        view.type(c.box.array, c.box.index, QString::fromLatin1(c.typed));
        controller.antiResonance().BoxCommit(c.box);
        ASSERT_EQ(rig.messages.shown.size(), 1U) << c.typed;
        EXPECT_EQ(rig.messages.shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(rig.messages.shown[0].title, "Prompt!");
        const int setting = resonanceSettingOfBox(c.box);
        EXPECT_EQ(view.boxText(c.box),
                  QString::number(view.slider(resonanceSetting(setting).slider)));
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(AntiResonanceTest, DragsDuringAWriteAreHeldBackAndTheLastPositionIsWhatTheDriveHolds) {
    loaded();
    int step = 0;
    // The hook runs while the first write is waiting, so these slider changes arrive in the middle
    // of an exchange. The limit of 40 steps ends the drag at 140 and 40.
    rig.clock.everyEvents([&] {
        if (step >= 40) return;
        ++step;
        view.setSliderPosition(Slider::Slider1_0, 100 + step);
        controller.antiResonance().SliderChanged(Slider::Slider1_0);
        view.setSliderPosition(Slider::Slider3_1, step);
        controller.antiResonance().SliderChanged(Slider::Slider3_1);
    });
    view.setSliderPosition(Slider::Slider1_1, 50);
    controller.antiResonance().SliderChanged(Slider::Slider1_1);
    // Further event rounds give the held-back writes time to go out. Positions passed on the way
    // may be skipped, but the last one must reach the drive.
    for (int i = 0; i < 20; ++i) rig.clock.processEvents(10);

    EXPECT_TRUE(strictlyAlternating());
    EXPECT_EQ(step, 40);
    EXPECT_EQ(rig.drive.model().reg(64), 140);
    EXPECT_EQ(rig.drive.model().reg(73), 40);
    EXPECT_EQ(rig.drive.model().reg(65), 50);
    EXPECT_EQ(view.box(BoxArray::Text2, 3), "140");
    EXPECT_EQ(rig.app.DriveParameters[9], 40.0F);
}

}  // namespace
}  // namespace veltrane::ui::property
