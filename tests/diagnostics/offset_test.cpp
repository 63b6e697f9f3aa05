/*
 * Runs the offset controller against a simulated drive on a virtual clock, then checks the layout
 * computed for its rows. The fake view records captions, boxes and timer states but fires no
 * timer, so the tests play the timers themselves: PollOffsets is a Timer1 tick, StopTick a Timer2
 * tick. Reading starts and stops through ToggleReading, and the frames seen on the wire are
 * compared with the expected ones as hex. The layout tests need no drive; they set a changed table
 * of readings against the design's own.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "support/drive_texts.h"
#include "support/frames.h"
#include "ui/diagnostics/offset_layout.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::diagnostics::test {
namespace {

using testing::requestFrame;
using TimerState = FakeOffsetView::TimerState;

using testing::kCheckConnection;

std::string readHex(std::uint16_t reg) {
    return link::toHex(requestFrame(link::kReadRegisters, reg, 1));
}
// One complete tick as the wire should show it, 34 first and 41 last; a tick cut short, repeated
// or out of order compares unequal.
std::vector<std::string> allReadings() {
    std::vector<std::string> out;
    for (std::uint16_t reg = 34; reg <= 41; ++reg) out.push_back(readHex(reg));
    return out;
}

// Members are built in the order declared and destroyed in reverse, so the rig and the view
// outlive the controller that is given them. The constructor's body runs last and fills the
// registers before Open.
struct OffsetHarness {
    OffsetHarness() {
        auto& model = rig.drive.model();
        model.setReadingsFrozen(true);
        // Indexed by register minus 34, so 3000 lands in register 36. The first value has its top
        // bit set: taken as a signed 16-bit number, 0xFFFF would show as -1 instead of 65535.
        const std::uint16_t values[] = {0xFFFF, 1000, 3000, 1500, 800, 2048, 2051, 1};
        for (std::uint16_t reg = 34; reg <= 41; ++reg) model.setReg(reg, values[reg - 34]);
        controller.Open();
    }
    testing::Rig rig;
    FakeOffsetView view;
    OffsetController controller{rig.context(), view};
    Wire wire{rig.drive};
};

TEST(Offset, ReadAndStopToggleTheTwoTimers) {
    OffsetHarness h;
    h.controller.ToggleReading();
    EXPECT_EQ(h.view.captionText, QStringLiteral("Stop"));
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer1], (TimerState{true, 500}));
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer2], (TimerState{false, 0}));

    h.controller.ToggleReading();
    EXPECT_EQ(h.view.captionText, QStringLiteral("Read"));
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer1], (TimerState{false, 0}));
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer2], (TimerState{true, 500}));
    EXPECT_TRUE(h.wire.requests().empty());  // nothing is read until a tick
}

// Each register: pre-wait 52 ms, the reply's poll wait 50 ms, post-wait 52 ms.
TEST(Offset, ATickReadsTheEightRegistersInOrderUnsigned) {
    OffsetHarness h;
    h.controller.ToggleReading();
    h.controller.PollOffsets();

    EXPECT_EQ(h.wire.requests(), allReadings());
    EXPECT_TRUE(h.wire.strictlyAlternating());
    const auto times = h.wire.requestTimesUs();
    for (std::size_t i = 1; i < times.size(); ++i) {
        // Requests start at least 154 ms apart and less than 184 ms; the 30 ms on top leave room
        // for the frames' own time on the line.
        EXPECT_GE(times[i] - times[i - 1], (52U + 50U + 52U) * 1000U);
        EXPECT_LT(times[i] - times[i - 1], (52U + 50U + 52U + 30U) * 1000U);
    }
    // Register 41 is shown as words: 1 gives "Debuging" and 0, further down, "Stop Debug".
    // Comparing the whole map also catches a box written beyond the eight.
    const std::map<std::uint16_t, QString> expected{{34, "65535"}, {35, "1000"},    {36, "3000"},
                                                    {37, "1500"},  {38, "800"},     {39, "2048"},
                                                    {40, "2051"},  {41, "Debuging"}};
    EXPECT_EQ(h.view.boxes, expected);
    EXPECT_EQ(h.controller.readingsLine(),
              QStringLiteral("analog=65535 external_pot=1000 hi_speed_pot=3000 decel_pot=1500 "
                             "accel_pot=800 a_zero=2048 b_zero=2051 debug=1"));

    h.rig.drive.model().setReg(41, 0);
    h.controller.PollOffsets();
    EXPECT_EQ(h.view.boxes[41], QStringLiteral("Stop Debug"));
    EXPECT_TRUE(h.rig.messages.shown.empty());
}

// Timer2 ticks every 500 ms after Stop; the boxes clear at the tick that finds StopTicks > 2.
TEST(Offset, StopClearsTheBoxesAfterTwoSecondsThenAfterOneAndAHalf) {
    OffsetHarness h;
    h.controller.ToggleReading();
    h.controller.PollOffsets();
    h.controller.ToggleReading();  // Stop

    // Stands in for Timer2, ticking by hand for as long as the view has it enabled. The limit of
    // ten ends the loop if the timer is left running.
    const auto ticksUntilClear = [&] {
        int ticks = 0;
        while (h.view.timers[OffsetTimer::Timer2].enabled && ticks < 10) {
            ++ticks;
            h.controller.StopTick();
            if (ticks < 3) {
                EXPECT_EQ(h.view.boxes[34], QStringLiteral("65535"));
            }
        }
        return ticks;
    };
    EXPECT_EQ(ticksUntilClear(), 4);  // 2 s
    for (std::uint16_t reg = 34; reg <= 40; ++reg)
        EXPECT_EQ(h.view.boxes[reg], QStringLiteral("0"));
    EXPECT_EQ(h.view.boxes[41], QStringLiteral("Stop Read"));
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer2], (TimerState{false, 0}));
    // The count is tested before it is raised. Starting from 0, the four ticks find 0, 1, 2 and 3,
    // and 3 is the first above 2. The clear leaves the count at 1, so after the next Stop the
    // ticks find 1, 2 and 3 and the boxes clear one tick sooner.
    EXPECT_EQ(h.controller.StopTicks(), 1);

    h.controller.ToggleReading();
    h.controller.PollOffsets();
    h.controller.ToggleReading();
    EXPECT_EQ(ticksUntilClear(), 3);  // 1.5 s
}

TEST(Offset, ReadAgainBeforeTheClearKeepsTheReadingsAndTheCount) {
    OffsetHarness h;
    h.controller.ToggleReading();
    h.controller.PollOffsets();
    h.controller.ToggleReading();
    h.controller.StopTick();
    h.controller.StopTick();       // one second after Stop
    h.controller.ToggleReading();  // Read again
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer2], (TimerState{false, 0}));
    EXPECT_EQ(h.view.boxes[34], QStringLiteral("65535"));
    EXPECT_EQ(h.controller.StopTicks(), 2);
    // A Timer2 tick already on its way finds Timer1 running and clears nothing.
    h.controller.StopTick();
    // The late tick clears nothing but is still counted, taking the count from 2 to 3. That is why
    // one tick is enough to clear after the next Stop.
    EXPECT_EQ(h.view.boxes[34], QStringLiteral("65535"));

    h.controller.PollOffsets();
    EXPECT_EQ(h.wire.requests().size(), 16U);  // polling resumed
    h.controller.ToggleReading();
    h.controller.StopTick();  // the count carried over: this tick clears
    EXPECT_EQ(h.view.boxes[34], QStringLiteral("0"));
}

TEST(Offset, TicksNeverOverlapAlsoWhileTheFailureMessageIsOpen) {
    OffsetHarness h;
    h.controller.ToggleReading();
    // The hook runs during the waits of the tick under way, so it calls PollOffsets from inside
    // PollOffsets. Were the nested call to read, its frames would land among the outer tick's.
    h.rig.clock.everyEvents([&] { h.controller.PollOffsets(); });
    h.controller.PollOffsets();
    h.rig.clock.clearEvents();
    EXPECT_EQ(h.wire.requests(), allReadings());
    EXPECT_TRUE(h.wire.strictlyAlternating());

    // A drive silent from register 36: the tick's message is up while the timer ticks on.
    h.rig.drive.clearTraffic();
    h.rig.drive.setFault({.fault = sim::Fault::SilentFromRegister, .fromRegister = 36});
    int ticksInsideMessage = 0;
    // The nested call must raise no message of its own: a second one would enter this handler
    // again and push the count above 1.
    h.rig.messages.onShow = [&](const ui::Message&) {
        h.controller.PollOffsets();
        ++ticksInsideMessage;
    };
    h.controller.PollOffsets();
    h.rig.clock.runPosted();
    EXPECT_EQ(ticksInsideMessage, 1);
    std::vector<std::string> expected{readHex(34), readHex(35)};
    // Register 36 is asked twelve times before the tick gives up; 37 to 41 are then not asked at
    // all.
    expected.insert(expected.end(), 12, readHex(36));
    EXPECT_EQ(h.wire.requests(), expected);
}

TEST(Offset, SilentDriveGetsOneMessagePerTickAndPollingGoesOn) {
    OffsetHarness h;
    h.controller.ToggleReading();
    h.controller.PollOffsets();
    h.rig.drive.clearTraffic();
    h.rig.drive.setFault({.fault = sim::Fault::SilentFromRegister, .fromRegister = 36});
    // Changed after a good tick has shown 1000, so the boxes can tell a fresh reading from a kept
    // one.
    h.rig.drive.model().setReg(35, 999);

    for (int tick = 1; tick <= 2; ++tick) {
        h.controller.PollOffsets();
        EXPECT_EQ(h.rig.messages.count(kCheckConnection), tick);
    }
    EXPECT_EQ(h.rig.messages.shown.back().title, QStringLiteral("Com Error!"));
    // The second tick first asks a fence (registers 0 and 1): the first tick's copies of
    // register 36 may still be answered, and an answer to one would read as 34's.
    EXPECT_EQ(h.wire.requests().size(), 2U * (2 + 12) + 1);
    // Read so far: new; the rest: old.
    EXPECT_EQ(h.view.boxes[35], QStringLiteral("999"));
    EXPECT_EQ(h.view.boxes[36], QStringLiteral("3000"));
    EXPECT_TRUE(h.rig.app.link.CommFault);
    EXPECT_EQ(h.rig.lamp.current(), ui::kLampIdle);
    // Silence alone does not end polling: the fault is flagged and the lamp goes idle, but Timer1
    // stays on and the next tick tries again.
    EXPECT_EQ(h.view.captionText, QStringLiteral("Stop"));
    EXPECT_TRUE(h.view.timers[OffsetTimer::Timer1].enabled);
}

// A port closed under the window gets the window's message once; a vanished one (a pulled
// adapter) is told by the main window alone, so the window adds none.
TEST(Offset, ClosedOrVanishedPortStopsPollingWithOneMessage) {
    struct Case {
        const char* name;
        bool vanish;
    };
    for (const Case c : {Case{"closed", false}, Case{"vanished mid-tick", true}}) {
        SCOPED_TRACE(c.name);
        OffsetHarness h;
        h.controller.ToggleReading();
        if (c.vanish) {
            // Three requests fall within the eight of a tick, so the port is lost halfway; in the
            // other case it is closed before the tick begins.
            h.rig.drive.setFault({.fault = sim::Fault::Vanish, .afterRequests = 3});
        } else {
            h.rig.drive.close();
        }
        h.controller.PollOffsets();
        // What a still-running timer would have done next: nothing, it is stopped.
        if (h.view.timers[OffsetTimer::Timer1].enabled) h.controller.PollOffsets();

        const int told = c.vanish ? 0 : 1;
        EXPECT_EQ(h.rig.messages.count(kCheckConnection), told);
        EXPECT_EQ(h.view.captionText, QStringLiteral("Read"));
        EXPECT_EQ(h.view.timers[OffsetTimer::Timer1], (TimerState{false, 0}));
        EXPECT_LE(h.wire.requests().size(), 4U);

        // The port opened again: "Read" polls again.
        if (h.rig.drive.isOpen()) h.rig.drive.close();
        h.rig.drive.setFault({});
        ASSERT_TRUE(h.rig.drive.open(1, QStringLiteral("38400,n,8,2")).ok);
        h.rig.drive.clearTraffic();
        h.controller.ToggleReading();
        h.controller.PollOffsets();
        EXPECT_EQ(h.wire.requests(), allReadings());
        EXPECT_EQ(h.rig.messages.count(kCheckConnection), told);
    }
}

TEST(Offset, CloseDuringATickEndsTheTickThenTheWindowCloses) {
    OffsetHarness h;
    h.controller.ToggleReading();
    bool allowed = true;
    // Inside the second register's pre-wait.
    h.rig.clock.at(h.rig.clock.nowUs() + 200'000, [&] { allowed = h.controller.requestClose(); });
    h.controller.PollOffsets();

    EXPECT_FALSE(allowed);
    // The close is asked for 200 ms in, before register 35 is sent. That read is still made and 36
    // is not: the tick ends between registers.
    EXPECT_EQ(h.wire.requests(), (std::vector<std::string>{readHex(34), readHex(35)}));
    // The refused close is not lost: once the tick is over, the controller has the view ask again,
    // and then it is allowed.
    EXPECT_EQ(h.view.closeReissues, 1);
    ASSERT_TRUE(h.controller.requestClose());
    const std::uint64_t start = h.rig.clock.nowUs();
    h.controller.Close();
    EXPECT_EQ(h.view.timers[OffsetTimer::Timer1], (TimerState{false, 0}));
    EXPECT_EQ(h.rig.clock.nowUs() - start, 501'000U);
    h.controller.PollOffsets();  // a tick already queued does nothing
    EXPECT_EQ(h.wire.requests().size(), 2U);
}

TEST(Offset, TickDuringAnotherWindowsTransactionIsHeldBackOnce) {
    OffsetHarness h;
    h.controller.ToggleReading();
    int ticks = 0;
    h.rig.clock.everyEvents([&] {
        // Three ticks arrive while the other window's read is under way. They merge into one
        // held-back tick, which runs with the posted work: one request first, then a single set of
        // eight.
        if (ticks++ < 3) h.controller.PollOffsets();
    });
    ASSERT_EQ(h.rig.link.read(0), link::TxResult::Done);  // another window's read
    h.rig.clock.clearEvents();
    EXPECT_EQ(h.wire.requests().size(), 1U);
    h.rig.clock.runPosted();
    std::vector<std::string> expected{readHex(0)};
    const auto readings = allReadings();
    expected.insert(expected.end(), readings.begin(), readings.end());
    EXPECT_EQ(h.wire.requests(), expected);
    EXPECT_TRUE(h.wire.strictlyAlternating());
}

// --- the window's rows, from the table of readings ------------------------------------------

TEST(OffsetLayout, AReadingTheDesignHasNoPlaceForGetsARowBelowItAndTheWindowGrows) {
    std::vector<parameters::Reading> readings(parameters::kReadings.begin(),
                                              parameters::kReadings.end());
    readings.push_back({42, "supply"});
    const OffsetLayout design = LayOutReadings();
    const OffsetLayout grown = LayOutReadings(readings);

    ASSERT_EQ(design.rows.size(), parameters::kReadings.size());
    ASSERT_EQ(grown.rows.size(), design.rows.size() + 1);
    for (std::size_t i = 0; i < design.rows.size(); ++i) {
        EXPECT_EQ(grown.rows[i].box, design.rows[i].box);
        EXPECT_EQ(grown.rows[i].boxPlace, design.rows[i].boxPlace) << grown.rows[i].reg;
    }
    const ReadingRow& added = grown.rows.back();
    EXPECT_EQ(added.reg, 42);
    // Without a design entry the names are formed from the key: "supply" gives "supply :" and
    // "txt_supply".
    EXPECT_EQ(added.label, QStringLiteral("supply :"));
    EXPECT_EQ(added.box, QStringLiteral("txt_supply"));
    EXPECT_EQ(added.boxPlace, (TwipsRect{2610, 4860, 850, 285}));
    EXPECT_FALSE(added.takesFocus);
    for (const ReadingRow& row : design.rows) {
        EXPECT_GE(added.boxPlace.top, row.boxPlace.top + row.boxPlace.height) << row.reg;
    }
    // Frame and client area grow by the same 450 twips, 30 pixels at 15 twips each. The new box
    // ends at 4860 + 285 = 5145 twips, which the frame must still enclose.
    EXPECT_EQ(grown.frame.height, design.frame.height + 450);
    EXPECT_EQ(grown.clientHeightTwips, design.clientHeightTwips + 450);
    EXPECT_LE(added.boxPlace.top + added.boxPlace.height, grown.frame.height);
}

// The design knows the readings by their keys: one moved to another register keeps its place.
TEST(OffsetLayout, AMovedReadingKeepsItsDesignPlace) {
    std::vector<parameters::Reading> readings(parameters::kReadings.begin(),
                                              parameters::kReadings.end());
    // The key stays as it was. If places were looked up by register, 50 would count as a new
    // reading and get a row below the design.
    readings.back().reg = 50;
    const OffsetLayout moved = LayOutReadings(readings);
    const OffsetLayout design = LayOutReadings();
    ASSERT_EQ(moved.rows.size(), design.rows.size());
    EXPECT_EQ(moved.rows.back().reg, 50);
    EXPECT_EQ(moved.rows.back().box, QStringLiteral("txtDebugState"));
    EXPECT_EQ(moved.rows.back().boxPlace, design.rows.back().boxPlace);
    EXPECT_EQ(moved.clientHeightTwips, design.clientHeightTwips);
}

}  // namespace
}  // namespace veltrane::ui::diagnostics::test
