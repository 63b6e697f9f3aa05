#include <gtest/gtest.h>

#include <set>

#include <QStringList>

#include "fakes.h"
#include "support/drive_texts.h"
#include "support/frames.h"

namespace veltrane::ui::diagnostics::test {
namespace {

using testing::requestFrame;

using testing::kCheckConnection;
using testing::kComError;

std::string readRecordsHex() {
    return link::toHex(requestFrame(link::kReadRegisters, 16, 10));
}
std::string writeHex(std::uint16_t value) {
    return link::toHex(requestFrame(link::kWriteRegister, 16, value));
}

struct ErrorLogHarness {
    explicit ErrorLogHarness(std::array<std::uint16_t, 10> records = {}) {
        for (std::size_t k = 0; k < records.size(); ++k) {
            rig.drive.model().setErrorRecord(k, records[k]);
        }
        rig.windows.ToolWindowOpen = true;  // set by the menu command that shows the window
    }
    // Timer1's tick, and the event loop until the pass it started has ended.
    void blinkPass() {
        controller.BlinkTick();
        while (controller.blinking()) rig.clock.processEvents(kBlinkIntervalMs);
    }
    std::set<int> redLeds() const {
        std::set<int> red;
        for (int i = 0; i < kLedCount; ++i) {
            if (view.colours[static_cast<std::size_t>(i)] == kLedRed) red.insert(i);
        }
        return red;
    }

    testing::Rig rig;
    FakeErrorLogView view{rig.clock};
    ErrorLogController controller{rig.context(), view};
    Wire wire{rig.drive};
};

// --- Loading and painting -----------------------------------------------------------------

TEST(ErrorLog, PaintsTheLowByteOfEachRecordIntoItsColumn) {
    struct Case {
        const char* name;
        std::array<std::uint16_t, 10> records;
        std::set<int> red;
    };
    const Case cases[] = {
        {"all clear", {}, {}},
        {"over current and phase error in record 0", {0x0009}, {0, 3}},
        {"high byte ignored in record 5", {0, 0, 0, 0, 0, 0x0102}, {16 * 5 + 1}},
        {"low voltage in record 0", {0x0004}, {2}},
        // Bits 5 and 7 are not shown; bits 4 and 6 paint their hidden rows.
        {"every bit in record 9",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF},
         {144, 145, 146, 147, 148, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLogHarness h(c.records);
        h.controller.Open();

        EXPECT_EQ(h.redLeds(), c.red);
        EXPECT_EQ(h.view.paints, 10 * 6);  // rows 0, 1, 2, 3, 4 and 6 of every column
        EXPECT_EQ(h.wire.requests(), std::vector<std::string>{readRecordsHex()});
        EXPECT_TRUE(h.view.timerRunning);
        EXPECT_EQ(h.view.timerInterval, 200);
        EXPECT_TRUE(h.controller.BlinkBusy());  // until the first blink pass has ended
        EXPECT_TRUE(h.rig.messages.shown.empty());
        // The error log leaves the lamp and CommFault alone.
        EXPECT_TRUE(h.rig.lamp.pictures.empty());
        EXPECT_FALSE(h.rig.app.link.CommFault);
    }
}

TEST(ErrorLog, AllClearShowsThirtyGreenLedsAndBlinksNothing) {
    ErrorLogHarness h;
    h.controller.Open();
    int shownGreen = 0;
    for (int i = 0; i < kLedCount; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const bool inClientArea = LedPlace(i).top + kLedSizeTwips <= kErrorLogHeightTwips;
        if (h.view.visible[slot] && inClientArea && h.view.colours[slot] == kLedGreen) ++shownGreen;
    }
    EXPECT_EQ(shownGreen, 30);

    const std::uint64_t before = h.rig.clock.nowUs();
    h.blinkPass();
    EXPECT_TRUE(h.view.blinks.empty());
    EXPECT_EQ(h.rig.clock.nowUs(), before);
    EXPECT_FALSE(h.controller.BlinkBusy());
}

// --- Blinking -----------------------------------------------------------------------------

TEST(ErrorLog, BlinkPassDarkensEachRedLedOfRecord0InTurnFor200Ms) {
    ErrorLogHarness h({0x0009, 0x0001});
    h.controller.Open();
    const std::size_t requestsBefore = h.wire.requests().size();
    const std::uint64_t start = h.rig.clock.nowUs();

    h.blinkPass();

    ASSERT_EQ(h.view.blinks.size(), 4U);
    const int order[] = {0, 0, 3, 3};
    const bool shown[] = {false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.view.blinks[i].led, order[i]);
        EXPECT_EQ(h.view.blinks[i].shown, shown[i]);
    }
    EXPECT_EQ(h.view.blinks[0].atUs, start);
    EXPECT_EQ(h.view.blinks[1].atUs - h.view.blinks[0].atUs, 200'000U);
    EXPECT_EQ(h.view.blinks[2].atUs, h.view.blinks[1].atUs);
    EXPECT_EQ(h.view.blinks[3].atUs - h.view.blinks[2].atUs, 200'000U);
    // Record 1's red LED does not blink; a pass talks to no one.
    EXPECT_EQ(h.wire.requests().size(), requestsBefore);
    EXPECT_FALSE(h.controller.BlinkBusy());
}

TEST(ErrorLog, LowVoltageLedShowsUpAfterItsFirstBlink) {
    ErrorLogHarness h({0x0004});
    h.controller.Open();
    EXPECT_FALSE(h.view.visible[2]);  // the design hides the row
    h.blinkPass();
    EXPECT_TRUE(h.view.visible[2]);
    EXPECT_FALSE(h.view.visible[16 + 2]);  // other columns keep it hidden
}

TEST(ErrorLog, TimerTicksDuringAPassStartNoSecondPass) {
    ErrorLogHarness h({0x0009});
    h.controller.Open();
    const std::uint64_t start = h.rig.clock.nowUs();
    h.controller.BlinkTick();
    for (std::uint64_t ms : {50, 200, 350}) {
        h.rig.clock.at(start + ms * 1000, [&] { h.controller.BlinkTick(); });
    }
    h.rig.clock.runFor(399);
    EXPECT_EQ(h.view.blinks.size(), 3U);  // LED 0 dark and back, LED 3 dark
    h.rig.clock.runFor(1);
    EXPECT_EQ(h.view.blinks.size(), 4U);
    EXPECT_FALSE(h.controller.blinking());
}

// The offset window, or any other, polls while record 0 blinks: a pass holds nothing back,
// and its LEDs keep their time while the other window's transactions wait for the drive.
TEST(ErrorLog, APassNeverHoldsAnotherWindowsTransactionBack) {
    ErrorLogHarness h({0x000B});  // three red LEDs in record 0: a pass of 600 ms
    h.controller.Open();
    const std::uint64_t start = h.rig.clock.nowUs();
    std::vector<link::TxResult> results;
    std::vector<std::uint64_t> tookUs;
    // Reads started from the event loop in the middle of the pass, back to back.
    std::function<void()> readOne = [&] {
        const std::uint64_t begun = h.rig.clock.nowUs();
        EXPECT_FALSE(h.rig.link.isBusy());
        results.push_back(h.rig.link.read(34));
        tookUs.push_back(h.rig.clock.nowUs() - begun);
        if (results.size() < 4) h.rig.clock.post(readOne);
    };
    h.rig.clock.at(start + 10'000, readOne);
    h.controller.BlinkTick();
    h.rig.clock.runFor(1000);

    ASSERT_EQ(results.size(), 4U);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i], link::TxResult::Done);
        // Send, pre-wait, poll wait, post-wait: nothing of the pass in between.
        EXPECT_LT(tookUs[i], (52U + 50U + 52U + 20U) * 1000U) << i;
    }
    ASSERT_EQ(h.view.blinks.size(), 6U);
    for (std::size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(h.view.blinks[i + 1].atUs - h.view.blinks[i].atUs, 200'000U);
    }
    EXPECT_TRUE(h.wire.strictlyAlternating());
}

// --- Commands -----------------------------------------------------------------------------

// Release waits 8 x 10 / 38 + 50 = 52 ms, Clear 8 x 25 / 38 + 50 = 55 ms, both then 120 ms;
// the records are read again at once, without a post-wait.
TEST(ErrorLog, CommandsWriteRegister16AndReadTheLogAgain) {
    struct Case {
        int index;
        std::uint16_t value;
    };
    std::map<int, std::uint64_t> gapUs;
    for (const Case c : {Case{kReleaseProtection, 0}, Case{kClearAllRecords, 1}}) {
        SCOPED_TRACE(c.index);
        ErrorLogHarness h({0x0009, 0x0002});
        h.controller.Open();
        h.blinkPass();
        ASSERT_TRUE(h.rig.drive.model().inProtection());
        h.rig.drive.clearTraffic();

        h.controller.Command(c.index);

        EXPECT_EQ(h.wire.requests(),
                  (std::vector<std::string>{writeHex(c.value), readRecordsHex()}));
        const auto times = h.wire.requestTimesUs();
        gapUs[c.index] = times[1] - times[0];
        EXPECT_FALSE(h.rig.drive.model().inProtection());
        if (c.index == kClearAllRecords) {
            EXPECT_TRUE(h.redLeds().empty());  // the drive's cleared log, read again
        } else {
            EXPECT_EQ(h.redLeds(), (std::set<int>{0, 3, 17}));
        }
        EXPECT_TRUE(h.controller.BlinkBusy());  // the reload holds the close until a pass
        EXPECT_TRUE(h.rig.messages.shown.empty());
    }
    EXPECT_EQ(gapUs[kClearAllRecords] - gapUs[kReleaseProtection], 3000U);
    // Pre-wait, 120 ms and the poll wait after the reply, then the eight request bytes.
    EXPECT_GE(gapUs[kReleaseProtection], (52U + 120U + 50U) * 1000U);
    EXPECT_LT(gapUs[kReleaseProtection], (52U + 120U + 50U + 30U) * 1000U);
}

TEST(ErrorLog, FailureTailsDisableTheWindowAfterTheFifthAttempt) {
    struct Case {
        const char* name;
        bool failLoad;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"load", true, std::vector<std::string>(5, readRecordsHex())},
        {"clear", false, std::vector<std::string>(5, writeHex(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorLogHarness h({0x0001});
        if (c.failLoad) {
            h.rig.drive.setFault({.fault = sim::Fault::Silent});
            h.controller.Open();
        } else {
            h.controller.Open();
            h.blinkPass();
            h.rig.drive.clearTraffic();
            h.rig.drive.setFault({.fault = sim::Fault::Silent});
            h.controller.Command(kClearAllRecords);
        }
        EXPECT_EQ(h.wire.requests(), c.requests);
        ASSERT_EQ(h.rig.messages.shown.size(), 1U);
        EXPECT_EQ(h.rig.messages.shown[0].text, kCheckConnection);
        EXPECT_EQ(h.rig.messages.shown[0].title, kComError);
        EXPECT_FALSE(h.view.windowEnabled);
        EXPECT_FALSE(h.view.timerRunning);
        EXPECT_FALSE(h.rig.app.link.CommFault);
        EXPECT_TRUE(h.rig.lamp.pictures.empty());
        // A failed load leaves nothing painted; a failed command keeps the old colours.
        EXPECT_EQ(h.redLeds(), c.failLoad ? std::set<int>{} : std::set<int>{0});
        // After a failed load BlinkBusy is still true: the first close is refused.
        EXPECT_EQ(h.controller.Close() == ErrorLogController::CloseAnswer::Refuse, c.failLoad);
    }
}

// --- The link stays orderly -----------------------------------------------------------------

TEST(ErrorLog, CommandClickedDuringTheLoadWaitsForIt) {
    ErrorLogHarness h({0x0001});
    h.rig.clock.at(h.rig.clock.nowUs() + 30'000, [&] { h.controller.Command(kClearAllRecords); });
    h.controller.Open();
    EXPECT_EQ(h.wire.requests(), std::vector<std::string>{readRecordsHex()});
    h.rig.clock.runPosted();  // the event loop, once the load has returned
    EXPECT_EQ(h.wire.requests(),
              (std::vector<std::string>{readRecordsHex(), writeHex(1), readRecordsHex()}));
    EXPECT_TRUE(h.wire.strictlyAlternating());
    EXPECT_TRUE(h.redLeds().empty());
}

TEST(ErrorLog, CommandClickedDuringABlinkGoesOutAtOnceAndThePassGoesOn) {
    ErrorLogHarness h({0x0009});
    h.controller.Open();
    const std::uint64_t start = h.rig.clock.nowUs();
    h.rig.clock.at(start + 50'000, [&] { h.controller.Command(kReleaseProtection); });
    h.blinkPass();

    EXPECT_EQ(h.wire.requests(),
              (std::vector<std::string>{readRecordsHex(), writeHex(0), readRecordsHex()}));
    // The write's last byte is on the line 8 bytes after the click.
    EXPECT_LT(h.wire.requestTimesUs()[1] - (start + 50'000), 20'000U);
    // The pass kept its time through the command's waits.
    ASSERT_EQ(h.view.blinks.size(), 4U);
    EXPECT_EQ(h.view.blinks[1].atUs - start, 200'000U);
    EXPECT_EQ(h.view.blinks[3].atUs - start, 400'000U);
    EXPECT_TRUE(h.wire.strictlyAlternating());
}

TEST(ErrorLog, CommandClickedDuringACommandWaitsForIt) {
    ErrorLogHarness h({0x0001});
    h.controller.Open();
    h.blinkPass();
    h.rig.clock.at(h.rig.clock.nowUs() + 60'000, [&] { h.controller.Command(kReleaseProtection); });
    h.controller.Command(kClearAllRecords);
    h.rig.clock.runPosted();
    EXPECT_EQ(h.wire.requests(),
              (std::vector<std::string>{readRecordsHex(), writeHex(1), readRecordsHex(),
                                        writeHex(0), readRecordsHex()}));
    EXPECT_TRUE(h.wire.strictlyAlternating());
}

// --- Closing ------------------------------------------------------------------------------

TEST(ErrorLog, CloseBeforeTheFirstPassHasEndedIsRefusedAndLost) {
    ErrorLogHarness h({0x0001});
    h.controller.Open();
    EXPECT_EQ(h.controller.Close(), ErrorLogController::CloseAnswer::Refuse);
    h.blinkPass();  // sets BlinkBusy again: the refused close is forgotten
    EXPECT_EQ(h.view.closeRequests, 0);
    EXPECT_TRUE(h.view.timerRunning);
    EXPECT_TRUE(h.rig.windows.ToolWindowOpen);

    EXPECT_EQ(h.controller.Close(), ErrorLogController::CloseAnswer::Allow);
    EXPECT_FALSE(h.view.timerRunning);
    EXPECT_FALSE(h.rig.windows.ToolWindowOpen);
}

TEST(ErrorLog, CloseDuringABlinkWaitIsCarriedOutByThePass) {
    ErrorLogHarness h({0x0009});
    h.controller.Open();
    h.blinkPass();  // the first pass
    h.view.blinks.clear();
    ErrorLogController::CloseAnswer answer{};
    int secondRefused = 0;
    const std::uint64_t start = h.rig.clock.nowUs();
    h.rig.clock.at(start + 100'000, [&] { answer = h.controller.Close(); });
    // A second close in the same wait must not take the window from under the pass.
    h.rig.clock.at(start + 150'000, [&] {
        secondRefused += h.controller.Close() == ErrorLogController::CloseAnswer::Refuse;
    });
    h.blinkPass();

    EXPECT_EQ(answer, ErrorLogController::CloseAnswer::Refuse);
    EXPECT_EQ(secondRefused, 1);
    // LED 0 came back; LED 3 was never darkened.
    ASSERT_EQ(h.view.blinks.size(), 2U);
    EXPECT_TRUE(h.view.blinks[1].shown);
    EXPECT_EQ(h.view.closeRequests, 1);
    EXPECT_FALSE(h.view.timerRunning);
    // The window's own close, from the event loop, now goes ahead.
    EXPECT_EQ(h.controller.Close(), ErrorLogController::CloseAnswer::Allow);
    EXPECT_FALSE(h.rig.windows.ToolWindowOpen);
}

TEST(ErrorLog, CloseDuringACommandWaitsForItsReplyAndSkipsTheReload) {
    ErrorLogHarness h({0x0001});
    h.controller.Open();
    h.blinkPass();
    h.rig.drive.clearTraffic();
    ErrorLogController::CloseAnswer answer{};
    h.rig.clock.at(h.rig.clock.nowUs() + 40'000, [&] { answer = h.controller.Close(); });
    h.view.onCloseWindow = [&] {
        EXPECT_EQ(h.controller.Close(), ErrorLogController::CloseAnswer::Allow);
    };
    h.controller.Command(kClearAllRecords);

    EXPECT_EQ(answer, ErrorLogController::CloseAnswer::Later);
    EXPECT_EQ(h.wire.requests(), std::vector<std::string>{writeHex(1)});
    EXPECT_EQ(h.view.closeRequests, 1);
    EXPECT_FALSE(h.rig.windows.ToolWindowOpen);
    // A click held back before the close goes nowhere.
    h.controller.Command(kReleaseProtection);
    h.rig.clock.runPosted();
    EXPECT_EQ(h.wire.requests().size(), 1U);
}

TEST(ErrorLog, RecordsAsTextForTheClipboard) {
    ErrorLogHarness h({0x0009, 0, 0, 0, 0, 0x0102});
    h.controller.Open();
    const QStringList lines = h.controller.recordsText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);  // ten lines and the final newline
    EXPECT_EQ(lines[0], QStringLiteral("Record 0: 0x0009 Over Current, Phase Error"));
    EXPECT_EQ(lines[1], QStringLiteral("Record 1: 0x0000 none"));
    EXPECT_EQ(lines[5], QStringLiteral("Record 5: 0x0102 Over Voltage"));
}

}  // namespace
}  // namespace veltrane::ui::diagnostics::test

namespace veltrane::ui::diagnostics::test {
namespace {

// The fast link opens the error log with the same read, in a fraction of the time.
TEST(ErrorLogFastLink, OpenSendsTheSameRequests) {
    std::vector<std::vector<link::Bytes>> sent;
    std::vector<std::uint64_t> tookUs;
    for (const bool fast : {false, true}) {
        ErrorLogHarness h({0x0009, 0x0001});
        h.rig.link.setFastTiming(fast);
        const std::uint64_t start = h.rig.clock.nowUs();
        h.controller.Open();
        tookUs.push_back(h.rig.clock.nowUs() - start);
        sent.push_back(h.rig.drive.requests());
    }
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_FALSE(sent[0].empty());
    EXPECT_LT(tookUs[1] * 10, tookUs[0]);
}

}  // namespace
}  // namespace veltrane::ui::diagnostics::test
