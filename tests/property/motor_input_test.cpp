/*
 * Leaves a box, selects an option or clicks a stop mode, then checks the frames sent and where the
 * value is kept. Leaving a box checks the limits, replaces a bad entry before the message appears,
 * writes the register, reads it back and shows what came. Option and stop-mode changes are written
 * without a read-back. The tests call loaded() before they act, so that only their own frames are
 * compared, and a pulse word they need is set before that.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace veltrane::ui::property {
namespace {

using test::Harness;
using test::readFrame;
using test::writeFrame;

class MotorInputTest : public ::testing::Test, protected Harness {};

TEST_F(MotorInputTest, BoxLimitsMessagesAndTheValueWritten) {
    struct Case {
        int index;
        const char* typed;
        const char* replaced;  // the box before the write
        const char* message;   // empty: none
        std::uint16_t reg;
        std::uint16_t written;
        const char* shown;  // after the read-back
        float parameter;
    };
    const QString current = "Please input suitable Peak Current(0~7A)";
    const QString microstep = "Please insert suitable MicroStep(1~512)!";
    const QString damping = "Please input suitable Electronic Damping(0~6000)!";
    // The current is scaled by 1024, so 7 gives 7168. A bad entry becomes the nearer limit: "513"
    // turns into "512", and an empty microstep box into "1". A current of "0" and a damping of
    // "0.5" both end as "0" and still bring the message.
    const Case cases[] = {
        {9, "2.3", "2.3", "", 31, 2355, "2.30", 2.3F},
        {9, "8", "7", "c", 31, 7168, "7.00", 7.0F},
        {9, "0", "0", "c", 31, 0, "0.00", 0.0F},
        {9, "7", "7", "", 31, 7168, "7.00", 7.0F},
        {8, "0", "1", "m", 32, 1, "1", 1.0F},
        {8, "", "1", "m", 32, 1, "1", 1.0F},
        {8, "513", "512", "m", 32, 512, "512", 512.0F},
        {8, "16", "16", "", 32, 16, "16", 16.0F},
        {5, "0.5", "0", "d", 153, 0, "0", 0.0F},
        {5, "6001", "6000", "d", 153, 6000, "6000", 6000.0F},
        {5, "1", "1", "", 153, 1, "1", 1.0F},
    };
    loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Text1(") + std::to_string(c.index) + ") " + c.typed);
        forgetTraffic();
        rig.messages.shown.clear();
        QString replacedSeen;
        // Reads the box at the moment the message appears, which shows that the replacement came
        // first. The hook refers to locals of this round, so each round installs its own.
        rig.messages.onShow = [&](const ui::Message&) {
            replacedSeen = view.box(BoxArray::Text1, c.index);
        };
        view.type(BoxArray::Text1, c.index, QString::fromLatin1(c.typed));
        controller.motor().LostFocus(c.index);

        const std::string kind = c.message;
        if (kind.empty()) {
            EXPECT_TRUE(rig.messages.shown.empty());
        } else {
            ASSERT_EQ(rig.messages.shown.size(), 1U);
            const QString& expected = kind == "c" ? current : kind == "m" ? microstep : damping;
            EXPECT_EQ(rig.messages.shown[0].text, expected);
            EXPECT_EQ(rig.messages.shown[0].title, "Prompt!");
            EXPECT_EQ(replacedSeen, QString::fromLatin1(c.replaced));  // replaced before it
        }
        EXPECT_EQ(requests(),
                  (std::vector<std::string>{writeFrame(c.reg, c.written), readFrame(c.reg)}));
        EXPECT_EQ(view.box(BoxArray::Text1, c.index), QString::fromLatin1(c.shown));
        // Box 9 belongs to element 2, box 8 to element 3 and box 5 to element 13. The element
        // keeps the entered number after the limits, 2.3 and not the 2355 / 1024 = 2.2998 that was
        // read back.
        const int element = c.index == 9 ? 2 : c.index == 8 ? 3 : 13;
        EXPECT_FLOAT_EQ(rig.app.DriveParameters[static_cast<std::size_t>(element)], c.parameter);
    }
    // The rig outlives the loop, while the last hook refers to locals that are gone by now.
    rig.messages.onShow = nullptr;
}

TEST_F(MotorInputTest, EnterThenLeavingTheBoxWritesAndReadsBackTwice) {
    loaded();
    view.type(BoxArray::Text1, 8, "32");
    // Enter does the write and the read-back at once, and the key code is handed back unchanged.
    EXPECT_EQ(controller.motor().KeyPress(8, 13), 13);
    // Leaving the box does not ask whether the text changed since Enter, so the same pair of
    // frames goes out again.
    controller.motor().LostFocus(8);
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(32, 32), readFrame(32),
                                                    writeFrame(32, 32), readFrame(32)}));
}

TEST_F(MotorInputTest, TheBoxShowsWhatTheDriveHoldsAfterTheWrite) {
    loaded();
    // A drive that keeps its microstep to 256: the read-back is shown as it comes.
    rig.clock.everyEvents([&] {
        // Acts between the write and the read-back: 400 arrives, 256 is read. The box then follows
        // the drive while the parameter keeps 400.
        if (rig.drive.model().reg(32) > 256) rig.drive.model().setReg(32, 256);
    });
    view.type(BoxArray::Text1, 8, "400");
    controller.motor().LostFocus(8);
    EXPECT_EQ(view.box(BoxArray::Text1, 8), "256");
    EXPECT_EQ(rig.app.DriveParameters[3], 400.0F);
}

TEST_F(MotorInputTest, AFailedReadBackDisablesTheWindowAndKeepsTheEnteredText) {
    loaded();
    view.type(BoxArray::Text1, 9, "2");
    // The write is answered, the read-back is not.
    rig.clock.everyEvents([&] {
        // 2 * 1024 = 2048 stands in register 31 once the write has landed, so the silence meets
        // the read-back and not the write.
        if (rig.drive.model().reg(31) == 2048) rig.drive.setFault({sim::Fault::Silent});
    });
    controller.motor().LostFocus(9);
    EXPECT_EQ(rig.drive.model().reg(31), 2048);
    EXPECT_EQ(view.box(BoxArray::Text1, 9), "2");
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{"Please check connection and restart!"}));
    EXPECT_TRUE(controller.closeAllowed());
}

TEST_F(MotorInputTest, StopModeClickWritesTheIndexWithoutLampOrReadBack) {
    loaded();
    controller.motor().StopTypeClick(1);
    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(33, 1)}));
    EXPECT_EQ(rig.app.DriveParameters[15], 1.0F);
    EXPECT_TRUE(rig.lamp.pictures.empty());
}

TEST_F(MotorInputTest, OptionFocusChangesOneBitAndWritesEveryTime) {
    // 9 is binary 1001. Option 5 sets bit 2 and gives 13, option 2 clears bit 0 and gives 12, and
    // selecting it again writes the same 12. Bit 3 belongs to none of the options and stays set.
    rig.drive.model().setReg(255, 9);
    loaded();
    std::vector<bool> closeAllowedInWaits;
    rig.clock.everyEvents([&] { closeAllowedInWaits.push_back(controller.closeAllowed()); });

    controller.motor().OptionGotFocus(5);  // "Positive"
    controller.motor().OptionGotFocus(2);  // "Pulse And Direction"
    controller.motor().OptionGotFocus(2);  // tabbing onto it again

    EXPECT_EQ(requests(), (std::vector<std::string>{writeFrame(255, 13), writeFrame(255, 12),
                                                    writeFrame(255, 12)}));
    EXPECT_EQ(session.PulseInputWord, 12.0F);
    EXPECT_EQ(rig.app.DriveParameters[14], 12.0F);
    EXPECT_EQ(rig.lamp.pictures,
              (std::vector<QString>{ui::kLampBusy, ui::kLampIdle, ui::kLampBusy, ui::kLampIdle,
                                    ui::kLampBusy, ui::kLampIdle}));
    EXPECT_EQ(std::count(closeAllowedInWaits.begin(), closeAllowedInWaits.end(), true), 0);
    EXPECT_TRUE(controller.closeAllowed());
}

TEST_F(MotorInputTest, ThePulseWordOutlivesTheWindow) {
    rig.drive.model().setReg(255, 9);
    loaded();
    // This controller does not load, so the 9 it changes to 13 must be left from the first one's
    // load.
    PropertyController second{rig.context(), session, view};
    second.motor().OptionGotFocus(5);
    EXPECT_EQ(rig.drive.model().reg(255), 13);
}

TEST_F(MotorInputTest, EventsDuringABoxWriteAreHeldBackNotInterleaved) {
    loaded();
    bool fired = false;
    // 30 ms falls inside the exchange for box 8, so these three actions arrive while the link is
    // busy.
    rig.clock.at(rig.clock.nowUs() + 30'000, [&] {
        fired = true;
        controller.motor().OptionGotFocus(3);
        controller.motor().StopTypeClick(0);
        view.type(BoxArray::Text1, 5, "3000");
        controller.motor().LostFocus(5);
    });
    view.type(BoxArray::Text1, 8, "64");
    controller.motor().LostFocus(8);
    rig.clock.runPosted();

    EXPECT_TRUE(fired);
    EXPECT_TRUE(strictlyAlternating());
    // The write and read-back of register 32 stay together, and the held-back actions follow in
    // the order they were raised. Option 3 sets bit 0 of a word that was 0, hence the 1.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{writeFrame(32, 64), readFrame(32), writeFrame(255, 1),
                                        writeFrame(33, 0), writeFrame(153, 3000), readFrame(153)}));
}

}  // namespace
}  // namespace veltrane::ui::property
