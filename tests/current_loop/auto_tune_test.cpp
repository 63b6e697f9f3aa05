/*
 * Runs whole auto-tunes of the current-loop controller against a simulated drive and checks what
 * reaches the wire, the boxes, the session and the message log. A test queues its answers to the
 * message boxes and then calls AutoTune, which returns once the tune has ended. Anything that must
 * happen in mid-tune is therefore hooked into the clock's waits beforehand, and work held back
 * during the tune runs when the posted events are run afterwards. The drive's count of step tests
 * tells those hooks how far the tune has come.
 */
#include <gtest/gtest.h>

#include "harness.h"
#include "parameters/register_map.h"
#include "support/drive_texts.h"
#include "ui/toolkit/number_text.h"

namespace veltrane::ui::current_loop {
namespace {

using test::Harness;

using testing::kCheckConnection;
const QString kAutoTune = QStringLiteral("Auto-Tune");

class AutoTuneTest : public ::testing::Test, protected Harness {
protected:
    // The window open on a drive with P 1000, I 200 and 2 A in the test value box.
    void SetUp() override {
        // Open must come first: it fills the two gain boxes from the drive but leaves the test
        // value box alone, so that one is set by hand.
        controller.Open();
        view.boxes[2] = "2";
        opened = requests().size();
        // Emptied so that index 0 in a test is the tune's own first message.
        rig.messages.shown.clear();
    }
    int stepTests() { return rig.drive.model().stepTestsRun(); }
    std::size_t opened = 0;  // the opening's two reads
};

TEST_F(AutoTuneTest, ConfirmedTuneShowsProgressAndKeepsTheNewGainsAsEnterDoes) {
    // Answers are used in order: the first confirms the tune, the second keeps the new gains.
    rig.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    std::vector<QString> captionsInWaits;
    // AutoTune blocks, so the caption during the tune can be sampled only from inside its waits.
    rig.clock.everyEvents([&] { captionsInWaits.push_back(view.testCaption); });

    controller.AutoTune();

    ASSERT_EQ(rig.messages.shown.size(), 2U);
    const ui::Message& ask = rig.messages.shown[0];
    EXPECT_EQ(ask.title, kAutoTune);
    EXPECT_EQ(ask.buttons, ui::MessageButtons::YesNo);
    EXPECT_TRUE(ask.text.contains(QStringLiteral(
        "Up to 25 step tests of 2 A, proportional gain 1 to 3000, integral gain 0 to 1000")));
    const ui::Message& done = rig.messages.shown[1];
    EXPECT_EQ(done.title, kAutoTune);
    EXPECT_TRUE(done.text.startsWith(QStringLiteral("Auto-tune met the target in ")));
    EXPECT_TRUE(done.text.contains(QStringLiteral("Before: P 1000, I 200: Overshoot ")));
    EXPECT_TRUE(done.text.contains(QStringLiteral("After: P ")));

    // Progress per test, the first at the drive's own gains.
    ASSERT_GE(view.progress.size(), 3U);
    EXPECT_TRUE(
        view.progress.front().startsWith(QStringLiteral("Test 1/25: P 1000, I 200, overshoot ")));
    // The tune ends by clearing the progress text, which is why the count below is one more than
    // the tests: 8 tests would give 9 entries.
    EXPECT_TRUE(view.progress.back().isEmpty());
    const int tests = stepTests();
    EXPECT_EQ(static_cast<int>(view.progress.size()), tests + 1);
    // Each capture drawn as it came: the timer started once per test, once more for the kept.
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "timer on"), tests + 1);
    // Command1 is "Cancel" while the tests run, "Test" again after.
    EXPECT_NE(std::find(captionsInWaits.begin(), captionsInWaits.end(), QStringLiteral("Cancel")),
              captionsInWaits.end());
    EXPECT_EQ(view.testCaption, QStringLiteral("Test"));

    // Kept: boxes, working values, DriveParameters 0 and 1 and the drive agree.
    const auto& model = rig.drive.model();
    // The session's values serve as the reference; the boxes, parameter set and drive are compared
    // with them.
    const float p = session.values.ProportionalGain;
    const float i = session.values.IntegralGain;
    EXPECT_NE(p, 1000.0F);
    EXPECT_EQ(view.boxes[0], formatSingle(p));
    EXPECT_EQ(view.boxes[1], formatSingle(i));
    EXPECT_EQ(rig.app.DriveParameters[0], p);
    EXPECT_EQ(rig.app.DriveParameters[1], i);
    // A register holds a whole number, so this equality also requires the kept gain to have no
    // fraction.
    EXPECT_EQ(model.reg(0), p);
    EXPECT_EQ(model.reg(1), i);
    EXPECT_FALSE(model.inTestMode());
    // Keeping the gains writes registers without committing them to the EEPROM.
    EXPECT_EQ(model.eepromCommits(), 0);
    EXPECT_EQ(session.capturedWith->ProportionalGain, p);  // the plot shows the kept gains
    // True is the resting state of CommFault; it is false while an operation is using the link.
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_TRUE(strictlyAlternating());
}

TEST_F(AutoTuneTest, PutBackWritesTheOldGainsAndLeavesBoxesAndParameterSet) {
    // The second answer, No, declines the new gains.
    rig.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};
    controller.AutoTune();
    const auto& model = rig.drive.model();
    EXPECT_EQ(model.reg(0), 1000);
    EXPECT_EQ(model.reg(1), 200);
    EXPECT_EQ(view.boxes[0], "1000");
    EXPECT_EQ(view.boxes[1], "200");
    EXPECT_EQ(rig.app.DriveParameters[0], 1000.0F);
    EXPECT_EQ(session.values.ProportionalGain, 1000.0F);
    EXPECT_EQ(session.capturedWith->ProportionalGain, 1000.0F);  // the "before" capture
    const auto reqs = requests();
    ASSERT_GE(reqs.size(), 2U);
    // The put-back ends the traffic: proportional gain first, then integral.
    EXPECT_EQ(test::writtenRegisterAndValue(reqs[reqs.size() - 2]), (std::pair<int, int>{0, 1000}));
    EXPECT_EQ(test::writtenRegisterAndValue(reqs.back()), (std::pair<int, int>{1, 200}));
}

TEST_F(AutoTuneTest, NothingHappensUnlessConfirmedOrWithoutATestValue) {
    rig.messages.answers = {ui::MessageAnswer::No};
    controller.AutoTune();
    EXPECT_EQ(requests().size(), opened);
    EXPECT_EQ(rig.messages.shown.size(), 1U);

    // An empty box reads as 0, so the tune refuses with a message instead of asking, and the box
    // is rewritten as "0".
    view.boxes[2] = "";
    controller.AutoTune();
    EXPECT_EQ(requests().size(), opened);
    ASSERT_EQ(rig.messages.shown.size(), 2U);
    EXPECT_EQ(
        rig.messages.shown[1].text,
        QStringLiteral("Enter a test value above 0 first: every test steps the current by it."));
    EXPECT_EQ(view.boxes[2], "0");
}

TEST_F(AutoTuneTest, EscOrCancelStopsAfterTheRunningTestAndPutsTheOldGainsBack) {
    for (const bool viaButton : {false, true}) {
        SCOPED_TRACE(viaButton ? "Cancel" : "Esc");
        // Both rounds share one drive whose count keeps running, so the stop is measured from
        // here.
        const int before = stepTests();
        rig.messages.shown.clear();
        rig.messages.answers = {ui::MessageAnswer::Yes};
        // The previous round's hook refers to that round's locals and must be gone before the
        // clock waits again.
        rig.clock.clearEvents();
        rig.clock.everyEvents([&] {
            // The condition stays true for as long as the count does, so the cancel may be asked
            // for repeatedly and must still give one stop and one message. Test() acts as the
            // cancel here because the button is "Cancel" during a tune.
            if (stepTests() == before + 2) viaButton ? controller.Test() : controller.CancelTune();
        });
        controller.AutoTune();
        EXPECT_EQ(stepTests(), before + 2);
        const auto reqs = requests();
        ASSERT_GE(reqs.size(), 3U);
        // Test mode is left (register 2 set to 0) before the old gains are written.
        EXPECT_EQ(test::writtenRegisterAndValue(reqs[reqs.size() - 3]),
                  (std::pair<int, int>{2, 0}));
        EXPECT_EQ(test::writtenRegisterAndValue(reqs[reqs.size() - 2]),
                  (std::pair<int, int>{0, 1000}));
        EXPECT_EQ(test::writtenRegisterAndValue(reqs.back()), (std::pair<int, int>{1, 200}));
        ASSERT_EQ(rig.messages.shown.size(), 2U);
        EXPECT_EQ(rig.messages.shown[1].text,
                  QStringLiteral("Auto-tune stopped after 2 tests; the old gains (P 1000, I 200) "
                                 "are back on the drive."));
        EXPECT_EQ(view.testCaption, QStringLiteral("Test"));
        EXPECT_TRUE(view.windowEnabled);
    }
}

TEST_F(AutoTuneTest, ADriveThatStopsAnsweringEndsTheTuneWithOneMessage) {
    rig.messages.answers = {ui::MessageAnswer::Yes};
    rig.clock.everyEvents([&] {
        // The drive falls silent after two finished tests, in the middle of the tune.
        if (stepTests() == 2) rig.drive.setFault({sim::Fault::Silent});
    });
    controller.AutoTune();
    EXPECT_EQ(rig.messages.count(kCheckConnection), 1);
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_FALSE(view.dataSourceRunning);
    EXPECT_TRUE(controller.failed());
    EXPECT_EQ(view.testCaption, QStringLiteral("Test"));
    // It tried to leave test mode and put the old gains back before giving up.
    const auto reqs = requests();
    EXPECT_NE(std::find(reqs.end() - 24, reqs.end(), reqs.back()), reqs.end());
    // The put-back ends at the failed proportional write; no integral write follows it.
    EXPECT_EQ(test::writtenRegisterAndValue(reqs.back()), (std::pair<int, int>{0, 1000}));
}

TEST_F(AutoTuneTest, AnEnterTypedDuringTheTuneWaitsForItsEnd) {
    // Declining the gains makes the put-back write 200 to register 1, which the later 250 can be
    // told apart from.
    rig.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};
    bool typed = false;
    rig.clock.everyEvents([&] {
        // The hook runs in many waits; the flag lets the Enter be typed once.
        if (!typed && stepTests() == 1) {
            typed = true;
            view.boxes[1] = "250";
            // The key is passed on at once although its write is held back.
            EXPECT_EQ(controller.KeyPress(kIntegralBox, kKeyEnter), kKeyEnter);
        }
    });
    controller.AutoTune();
    // Stands in for the event loop, which runs the held Enter once AutoTune has returned.
    rig.clock.runPosted();
    EXPECT_TRUE(strictlyAlternating());
    const auto reqs = requests();
    // After the put-back, the held Enter writes the box as typed.
    EXPECT_EQ(test::writtenRegisterAndValue(reqs.back()), (std::pair<int, int>{1, 250}));
    EXPECT_EQ(rig.drive.model().reg(1), 250);
}

}  // namespace
}  // namespace veltrane::ui::current_loop
