#include <gtest/gtest.h>

#include "harness.h"
#include "parameters/register_map.h"
#include "support/drive_texts.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::current_loop {
namespace {

using test::Harness;

// Requests on the wire.
const std::string kReadProportional = "01 03 00 00 00 01 84 0A";
const std::string kReadIntegral = "01 03 00 01 00 01 D5 CA";
const std::string kWriteProportional1200 = "01 06 00 00 04 B0 8A BE";
const std::string kWriteIntegral200 = "01 06 00 01 00 C8 D9 9C";
const std::string kWriteIntegral150 = "01 06 00 01 00 96 58 64";
const std::string kWriteAmplitude2560 = "01 06 00 04 0A 00 CE AB";
const std::string kStartTest = "01 06 00 02 00 01 E9 CA";
const std::string kReadCapture = "01 03 00 05 00 C8 54 5D";
const std::string kEndTest = "01 06 00 02 00 00 28 0A";

using testing::kCheckConnection;
using testing::kComError;

// From one request's last byte to the next one's, at 38400 baud on the virtual clock, where
// WaitMs(n) returns after n + 1 ms: WaitMs(1) after the last byte (2), the pre-wait (52 -> 53,
// or the short 50 -> 51), the poll wait after the reply was read (51), the post-wait
// (52 -> 53) and the next request's first seven bytes with WaitMs(1) each (14).
constexpr std::uint64_t kGapNormal = 2 + 53 + 51 + 53 + 14;        // 173
constexpr std::uint64_t kGapShortPreWait = 2 + 51 + 51 + 53 + 14;  // 171
constexpr std::uint64_t kGapNoPostWait = 2 + 53 + 51 + 14;         // 120
// The 406-byte capture read: pre-wait 4060 / 38 + 50 = 156, poll wait 406 / 38 + 50 = 60.
constexpr std::uint64_t kCaptureToEndMs = 2 + 157 + 61;

std::vector<std::string> repeated(const std::string& frame, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), frame);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CurrentLoopControllerTest : public ::testing::Test, protected Harness {};

// --- Open ---------------------------------------------------------------------------------

TEST_F(CurrentLoopControllerTest, OpenReadsBothGainsIntoTheBoxesAndTheParameterSet) {
    rig.drive.model().setReg(0, 1500);
    rig.drive.model().setReg(1, 300);
    rig.app.DriveParameters[2] = 0.75F;
    view.boxes[2] = "2.5";
    std::vector<bool> commFaultInWaits;
    rig.clock.everyEvents([&] { commFaultInWaits.push_back(rig.app.link.CommFault); });

    controller.Open();

    EXPECT_EQ(requests(), (std::vector<std::string>{kReadProportional, kReadIntegral}));
    EXPECT_EQ(requestGapsMs(), (std::vector<std::uint64_t>{kGapNormal}));
    EXPECT_EQ(view.boxes[0], "1500");
    EXPECT_EQ(view.boxes[1], "300");
    EXPECT_EQ(view.boxes[2], "2.5");  // the test value box is not touched
    EXPECT_EQ(session.values.ProportionalGain, 1500.0F);
    EXPECT_EQ(session.values.IntegralGain, 300.0F);
    EXPECT_EQ(rig.app.DriveParameters[0], 1500.0F);
    EXPECT_EQ(rig.app.DriveParameters[1], 300.0F);
    EXPECT_EQ(rig.app.DriveParameters[2], 0.75F);
    EXPECT_TRUE(rig.windows.OpenToolWindows[1]);
    EXPECT_EQ(rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_TRUE(rig.messages.shown.empty());
    ASSERT_FALSE(commFaultInWaits.empty());
    EXPECT_EQ(std::count(commFaultInWaits.begin(), commFaultInWaits.end(), true), 0);
}

TEST_F(CurrentLoopControllerTest, OpenOnADriveThatNeverAnswersGivesUpAfterTwelveAttempts) {
    rig.drive.setFault({sim::Fault::Silent});
    rig.app.DriveParameters[0] = 1234.0F;
    rig.app.DriveParameters[1] = 567.0F;
    session.values.ProportionalGain = 77.0F;

    controller.Open();

    EXPECT_EQ(requests(), repeated(kReadProportional, 12));  // register 1 is never read
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, kCheckConnection);
    EXPECT_EQ(rig.messages.shown[0].title, kComError);
    EXPECT_EQ(rig.messages.shown[0].buttons, ui::MessageButtons::Ok);
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_FALSE(view.dataSourceRunning);
    EXPECT_EQ(view.log, (std::vector<std::string>{"window off", "timer off"}));
    EXPECT_EQ(rig.app.DriveParameters[0], 1234.0F);
    EXPECT_EQ(rig.app.DriveParameters[1], 567.0F);
    EXPECT_EQ(session.values.ProportionalGain, 77.0F);
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
    EXPECT_TRUE(controller.failed());

    // The window is inert: nothing more goes to the drive until it is closed.
    view.boxes[0] = "5";
    controller.KeyPress(0, kKeyEnter);
    controller.Test();
    EXPECT_EQ(requests().size(), 12U);
}

// --- Keys and Enter -----------------------------------------------------------------------

TEST_F(CurrentLoopControllerTest, KeyFilterPassesDigitsPointBackspaceAndEnterOnly) {
    struct Case {
        int key;
        int passed;
    };
    const Case cases[] = {{'0', '0'}, {'5', '5'}, {'9', '9'}, {'.', '.'},     {8, 8},
                          {'-', 0},   {'/', 0},   {'a', 0},   {'E', 0},       {' ', 0},
                          {'+', 0},   {',', 0},   {27, 0},    {22 /*^V*/, 0}, {':', 0}};
    view.boxes[2] = "1";  // Enter in box 2 sends nothing
    for (const Case& c : cases) {
        for (int box = 0; box < 3; ++box) {
            SCOPED_TRACE(::testing::Message() << "key " << c.key << " box " << box);
            rig.lamp.pictures.clear();
            EXPECT_EQ(controller.KeyPress(box, c.key), c.passed);
            // The lamp blinks and CommFault ends true for every key, dropped ones included.
            EXPECT_EQ(rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
            EXPECT_TRUE(rig.app.link.CommFault);
        }
    }
    EXPECT_EQ(controller.KeyPress(2, kKeyEnter), kKeyEnter);
    EXPECT_TRUE(requests().empty());
}

TEST(CurrentLoopEnter, EnterInAGainBoxWritesTheGainAndWaitsTheReplyTimes) {
    struct Case {
        int box;
        QString text;
        std::string frame;
        float gain;
    };
    const Case cases[] = {{0, "1200", kWriteProportional1200, 1200.0F},
                          {1, "200", kWriteIntegral200, 200.0F}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Harness h;
        h.rig.app.DriveParameters[1 - c.box] = 42.0F;
        h.view.boxes[static_cast<std::size_t>(c.box)] = c.text;
        const auto start = h.rig.clock.nowUs();

        EXPECT_EQ(h.controller.KeyPress(c.box, kKeyEnter), kKeyEnter);

        EXPECT_EQ(h.requests(), std::vector<std::string>{c.frame});
        // Request bytes (14), WaitMs(1), pre-wait, poll wait, post-wait.
        EXPECT_EQ((h.rig.clock.nowUs() - start) / 1000, 14U + 2 + 53 + 51 + 53);
        EXPECT_EQ(h.rig.app.DriveParameters[static_cast<std::size_t>(c.box)], c.gain);
        EXPECT_EQ(h.rig.app.DriveParameters[static_cast<std::size_t>(1 - c.box)], 42.0F);
        EXPECT_EQ(c.box == 0 ? h.session.values.ProportionalGain : h.session.values.IntegralGain,
                  c.gain);
        EXPECT_EQ(h.rig.drive.model().reg(static_cast<std::uint16_t>(c.box)),
                  static_cast<std::uint16_t>(c.gain));
        EXPECT_EQ(h.rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
        EXPECT_TRUE(h.rig.app.link.CommFault);
    }
}

TEST_F(CurrentLoopControllerTest, EnterInTheTestValueBoxOnlyTakesTheValue) {
    view.boxes[2] = "2.5";
    controller.KeyPress(2, kKeyEnter);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(session.values.TestValue, 2.5F);
    EXPECT_EQ(view.boxes[2], "2.5");
    EXPECT_EQ(rig.app.DriveParameters, parameters::AppState().DriveParameters);
}

TEST_F(CurrentLoopControllerTest, AFailedWriteOnEnterRunsTheFailureTail) {
    rig.drive.setFault({sim::Fault::CorruptCrc});
    view.boxes[1] = "200";
    controller.KeyPress(1, kKeyEnter);
    EXPECT_EQ(requests(), repeated(kWriteIntegral200, 12));
    // Every corrupt reply has its own message; the window's comes once, last.
    ASSERT_EQ(rig.messages.shown.size(), 13U);
    EXPECT_EQ(rig.messages.count(QStringLiteral("CRC failed!")), 12);
    EXPECT_EQ(rig.messages.shown.back().text, kCheckConnection);
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
}

// --- The limits, on Enter and on Test, as the drive receives them -------------------------

TEST(CurrentLoopLimits, BoxNumbersAreClampedRewrittenAndWritten) {
    enum class Via { Enter, Test };
    struct Case {
        int box;
        Via via;
        QString text;
        QString shown;
        int onWire;  // register value; -1: nothing written for this box
    };
    const Case cases[] = {
        {0, Via::Enter, "0", "1", 1},
        {0, Via::Enter, "", "1", 1},
        {0, Via::Enter, "70000", "65535", 65535},
        {0, Via::Enter, "65535", "65535", 65535},
        {0, Via::Enter, "1.2.3", "1", 1},
        {0, Via::Enter, "2.5", "2", 2},  // halves go to the even neighbour on the wire
        {0, Via::Enter, "  12abc", "12", 12},
        {0, Via::Test, "0", "1", 1},
        {0, Via::Test, "99999", "65535", 65535},
        {1, Via::Enter, "0", "1", 1},
        {1, Via::Enter, "0.0", "1", 1},
        {1, Via::Enter, "70000", "65535", 65535},
        {1, Via::Test, "0", "0", 0},  // the test lets an integral gain of 0 through
        {1, Via::Test, "", "0", 0},
        {1, Via::Test, "70000", "65535", 65535},
        {1, Via::Test, "3.5", "4", 4},
        {1, Via::Enter, "1.5.7", "2", 2},  // the box shows what the drive got
        {0, Via::Test, "1000.5", "1000", 1000},
        {2, Via::Enter, "7", "5", -1},
        {2, Via::Enter, "0", "0", -1},
        {2, Via::Test, "7", "5", 5120},
        {2, Via::Test, "5", "5", 5120},
        {2, Via::Test, "2.5", "2.5", 2560},
        {2, Via::Test, "", "0", 0},
        // The amplitude goes in counts of 1/1024 A; the box shows the counts sent, in amperes.
        {2, Via::Test, "0.0001", "0", 0},
        {2, Via::Test, "1.23456789", "1.234375", 1264},
        {2, Via::Test, "0.1", "0.09960938", 102},
        {2, Via::Test, "0.00146484375", "0.001953125", 2},  // 1.5 counts: to the even 2
        {2, Via::Test, "0.00244140625", "0.001953125", 2},  // 2.5 counts: to the even 2
        {2, Via::Test, "4.9999", "5", 5120},
        {2, Via::Enter, "1.23456789", "1.234375", -1},  // as Test will send it
    };
    const int registers[] = {0, 1, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box " << c.box << " text '" << c.text.toStdString()
                                          << "' " << (c.via == Via::Enter ? "Enter" : "Test"));
        Harness h;
        h.view.boxes = {"1000", "200", "1"};
        h.view.boxes[static_cast<std::size_t>(c.box)] = c.text;
        if (c.via == Via::Enter) {
            h.controller.KeyPress(c.box, kKeyEnter);
        } else {
            h.controller.Test();
        }
        EXPECT_EQ(h.view.boxes[static_cast<std::size_t>(c.box)], c.shown);
        int written = -1;
        for (const auto& frame : h.requests()) {
            const auto [reg, value] = test::writtenRegisterAndValue(frame);
            if (frame.rfind("01 06", 0) == 0 && reg == registers[c.box]) written = value;
        }
        EXPECT_EQ(written, c.onWire);
    }
}

// --- Test ---------------------------------------------------------------------------------

TEST_F(CurrentLoopControllerTest, TestWritesGainsAndAmplitudeStartsAndLoadsTheCapture) {
    view.boxes = {"1200", "150", "2.5"};
    rig.app.DriveParameters[0] = 11.0F;
    rig.app.DriveParameters[1] = 22.0F;
    std::vector<bool> commFaultInWaits;
    std::vector<bool> testEnabledInWaits;
    rig.clock.everyEvents([&] {
        commFaultInWaits.push_back(rig.app.link.CommFault);
        testEnabledInWaits.push_back(view.testEnabled);
    });

    controller.Test();

    EXPECT_EQ(requests(),
              (std::vector<std::string>{kWriteProportional1200, kWriteIntegral150,
                                        kWriteAmplitude2560, kStartTest, kReadCapture}));
    // The amplitude write has the short pre-wait; the start and the capture read have no
    // post-wait.
    EXPECT_EQ(requestGapsMs(), (std::vector<std::uint64_t>{kGapNormal, kGapNormal, kGapShortPreWait,
                                                           kGapNoPostWait}));
    // The request's time is when its last byte had crossed the line, a fraction of a
    // millisecond after it was written.
    EXPECT_EQ((rig.clock.nowUs() - requestTimesUs().back() + 500) / 1000, kCaptureToEndMs);

    // The capture as the drive sent it: two-byte count 400, then 200 signed big-endian values.
    const auto& reply = rig.drive.traffic().back();
    ASSERT_FALSE(reply.fromTool);
    ASSERT_EQ(reply.bytes.size(), 406U);
    const auto& plot = session.plot;
    ASSERT_EQ(plot.CaptureSamples.size(), 200U);
    for (std::size_t i = 0; i < 200; ++i) {
        const auto counts =
            static_cast<std::int16_t>(reply.bytes[4 + 2 * i] * 256 + reply.bytes[5 + 2 * i]);
        EXPECT_EQ(plot.CaptureSamples[i], static_cast<float>(counts) / 1024.0F) << i;
    }
    EXPECT_GT(plot.CaptureSamples[100], 2.0F);  // the drive did answer the step
    EXPECT_EQ(plot.FullScale, 7.5F);
    EXPECT_EQ(plot.ZoomLevel, 0);
    EXPECT_EQ(plot.ZoomHistory[0], (ZoomView{7.5F, 0, -15.0F, 199}));
    EXPECT_EQ(view.canvas.scale, plot.ZoomHistory[0]);  // applied to the picture at once
    EXPECT_EQ(session.values.SampleCount, 200);
    EXPECT_EQ(session.values.ProportionalGain, 1200.0F);
    EXPECT_EQ(session.values.IntegralGain, 150.0F);
    EXPECT_EQ(session.values.TestValue, 2.5F);
    ASSERT_TRUE(session.capturedWith.has_value());
    EXPECT_EQ(session.capturedWith->IntegralGain, 150.0F);

    EXPECT_EQ(view.log, (std::vector<std::string>{"test off", "box0=1200", "box1=150", "box2=2.5",
                                                  "timer on", "test on"}));
    EXPECT_TRUE(view.dataSourceRunning);
    // A test leaves the parameter set alone.
    EXPECT_EQ(rig.app.DriveParameters[0], 11.0F);
    EXPECT_EQ(rig.app.DriveParameters[1], 22.0F);
    EXPECT_EQ(rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(std::count(commFaultInWaits.begin(), commFaultInWaits.end(), true), 0);
    EXPECT_EQ(std::count(testEnabledInWaits.begin(), testEnabledInWaits.end(), true), 0);
}

TEST_F(CurrentLoopControllerTest, TestWithAnEmptyAmplitudeGivesTheSmallFullView) {
    view.boxes = {"1000", "200", ""};
    controller.Test();
    EXPECT_EQ(view.boxes[2], "0");
    EXPECT_EQ(test::writtenRegisterAndValue(requests().at(2)), std::make_pair(4, 0));
    EXPECT_EQ(session.plot.ZoomHistory[0], (ZoomView{0.2F, 0, -0.4F, 199}));
}

TEST_F(CurrentLoopControllerTest, ADriveThatStartsTheTestButNeverSendsTheCapture) {
    rig.drive.setFault({sim::Fault::SilentFromRegister, 5});
    view.boxes = {"1200", "150", "2.5"};

    controller.Test();

    EXPECT_EQ(requests(),
              concat({kWriteProportional1200, kWriteIntegral150, kWriteAmplitude2560, kStartTest},
                     repeated(kReadCapture, 12)));
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].text, kCheckConnection);
    EXPECT_EQ(rig.messages.shown[0].title, kComError);
    // What was written stays written.
    EXPECT_EQ(rig.drive.model().reg(0), 1200);
    EXPECT_EQ(rig.drive.model().reg(1), 150);
    EXPECT_EQ(rig.drive.model().reg(4), 2560);
    EXPECT_EQ(rig.drive.model().reg(2), 1);
    EXPECT_FALSE(view.windowEnabled);
    EXPECT_FALSE(view.testEnabled);  // stays as the test left it
    EXPECT_FALSE(view.dataSourceRunning);
    EXPECT_TRUE(session.plot.CaptureSamples.empty());
    EXPECT_TRUE(rig.app.link.CommFault);
    EXPECT_EQ(rig.lamp.current(), ui::kLampIdle);
}

// --- Close --------------------------------------------------------------------------------

TEST_F(CurrentLoopControllerTest, CloseEndsTestModeWithTheShortPreWaitThenWaitsHalfASecond) {
    rig.windows.ToolWindowOpen = true;
    rig.windows.OpenToolWindows[1] = true;
    const auto start = rig.clock.nowUs();
    ASSERT_TRUE(controller.requestClose());

    controller.Close();

    EXPECT_EQ(requests(), std::vector<std::string>{kEndTest});
    // Request 14, WaitMs(1) 2, short pre-wait 51, poll wait 51, post-wait 53, WaitMs(500) 501.
    EXPECT_EQ((rig.clock.nowUs() - start) / 1000, 14U + 2 + 51 + 51 + 53 + 501);
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_FALSE(rig.windows.OpenToolWindows[1]);
    EXPECT_EQ(rig.lamp.pictures, std::vector<QString>{ui::kLampIdle});
    EXPECT_TRUE(rig.messages.shown.empty());
}

TEST_F(CurrentLoopControllerTest, CloseOnASilentDriveTriesTwelveTimesAndStillCloses) {
    rig.drive.setFault({sim::Fault::Silent});
    rig.windows.ToolWindowOpen = true;
    rig.windows.OpenToolWindows[1] = true;
    controller.Close();
    EXPECT_EQ(requests(), repeated(kEndTest, 12));
    EXPECT_EQ(rig.messages.count(kCheckConnection), 1);
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
    EXPECT_FALSE(rig.windows.OpenToolWindows[1]);
}

// --- One transaction at a time ------------------------------------------------------------

// Times into a test, in the waits of its steps: the requests go out at 14, 187, 360, 531
// and 651 ms, and the capture read ends at 871 ms.
constexpr std::uint64_t kInFirstWriteUs = 100'000;
constexpr std::uint64_t kInStartUs = 580'000;
constexpr std::uint64_t kInCaptureReadUs = 750'000;

TEST_F(CurrentLoopControllerTest, EnterAndCloseDuringATestWaitForTheTestAndNeverInterleave) {
    view.boxes = {"1200", "200", "2.5"};
    const auto t0 = rig.clock.nowUs();
    std::vector<int> passedInWaits;
    std::size_t requestsAtReissue = 0;
    bool linkBusyAtReissue = true;
    view.onReissueClose = [&] {
        requestsAtReissue = requests().size();
        linkBusyAtReissue = rig.link.isBusy();
    };
    rig.clock.at(t0 + kInFirstWriteUs,
                 [&] { passedInWaits.push_back(controller.KeyPress(0, kKeyEnter)); });
    rig.clock.at(t0 + kInStartUs, [&] { EXPECT_FALSE(controller.requestClose()); });
    rig.clock.at(t0 + kInCaptureReadUs, [&] {
        passedInWaits.push_back(controller.KeyPress(1, kKeyEnter));
        passedInWaits.push_back(controller.KeyPress(1, kKeyEnter));  // held back once only
        EXPECT_FALSE(controller.requestClose());                     // likewise
    });

    controller.Test();
    rig.clock.runPosted();  // the event loop, once the handler has returned

    EXPECT_EQ(passedInWaits, (std::vector<int>{kKeyEnter, kKeyEnter, kKeyEnter}));
    // The test's own five transactions first, then the held-back Enters in their order.
    EXPECT_EQ(requests(), (std::vector<std::string>{kWriteProportional1200, kWriteIntegral200,
                                                    kWriteAmplitude2560, kStartTest, kReadCapture,
                                                    kWriteProportional1200, kWriteIntegral200}));
    EXPECT_TRUE(strictlyAlternating());
    // Held-back actions run in the order they came: Enter in box 0, the close, Enter in
    // box 1. The close is only asked for again (the window posts it to its event loop) once
    // the test and the first Enter have ended and the link is idle.
    EXPECT_EQ(view.closeReissues, 1);
    EXPECT_EQ(requestsAtReissue, 6U);
    EXPECT_FALSE(linkBusyAtReissue);
    // The held-back Enters updated the parameter set as Enter does.
    EXPECT_EQ(rig.app.DriveParameters[0], 1200.0F);
    EXPECT_EQ(rig.app.DriveParameters[1], 200.0F);

    ASSERT_TRUE(controller.requestClose());
    controller.Close();
    EXPECT_EQ(requests().back(), kEndTest);
    EXPECT_TRUE(strictlyAlternating());
}

TEST_F(CurrentLoopControllerTest, KeysTypedDuringATestKeepTheTestsBusyState) {
    view.boxes = {"1000", "200", "1"};
    const auto t0 = rig.clock.nowUs();
    rig.clock.at(t0 + kInStartUs, [&] {
        EXPECT_EQ(controller.KeyPress(0, '5'), '5');
        EXPECT_EQ(controller.KeyPress(0, 'x'), 0);
        EXPECT_FALSE(rig.app.link.CommFault);
        EXPECT_EQ(rig.lamp.current(), ui::kLampBusy);
    });
    controller.Test();
    EXPECT_EQ(rig.lamp.pictures, (std::vector<QString>{ui::kLampBusy, ui::kLampIdle}));
    EXPECT_EQ(requests().size(), 5U);
}

TEST_F(CurrentLoopControllerTest, PlotMouseIsIgnoredWhileATestRuns) {
    view.boxes = {"1000", "200", "2"};
    controller.Test();
    auto& plot = session.plot;
    plot.MouseDown(kLeftButton, {20.0F, 5.0F}, rig.app.link.CommFault);
    plot.MouseUp(kLeftButton, {120.0F, -1.0F}, rig.app.link.CommFault);
    ASSERT_EQ(plot.ZoomLevel, 1);

    const auto t0 = rig.clock.nowUs();
    rig.clock.at(t0 + kInStartUs, [&] {
        plot.MouseDown(kRightButton, {50.0F, 0.0F}, rig.app.link.CommFault);
        plot.MouseMove(kLeftButton, {50.0F, 0.0F}, rig.app.link.CommFault);
        EXPECT_EQ(plot.ZoomLevel, 1);
        EXPECT_FALSE(plot.Dragging);
    });
    controller.Test();
    EXPECT_EQ(plot.ZoomLevel, 0);  // the new capture's full view
}

TEST_F(CurrentLoopControllerTest, TestClickedDuringAnEnterWriteRunsAfterTheWrite) {
    view.boxes = {"1200", "200", "2.5"};
    const auto t0 = rig.clock.nowUs();
    rig.clock.at(t0 + 60'000, [&] {
        controller.Test();
        controller.Test();  // one held-back test, however often it is clicked
    });
    controller.KeyPress(0, kKeyEnter);
    rig.clock.runPosted();  // the event loop, once the handler has returned
    EXPECT_EQ(requests(), (std::vector<std::string>{kWriteProportional1200, kWriteProportional1200,
                                                    kWriteIntegral200, kWriteAmplitude2560,
                                                    kStartTest, kReadCapture}));
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_TRUE(view.testEnabled);
}

TEST_F(CurrentLoopControllerTest, OperationsFromInsideAnotherWindowsTransactionAreHeldBack) {
    view.boxes = {"1200", "200", "2.5"};
    const auto t0 = rig.clock.nowUs();
    rig.clock.at(t0 + 40'000, [&] {
        controller.Open();
        controller.KeyPress(2, kKeyEnter);
    });
    // Another window reads the live readings.
    EXPECT_EQ(rig.link.read(34.0F, 8.0F), link::TxResult::Done);
    rig.clock.runPosted();  // the event loop, once the handler has returned

    const auto sent = requests();
    ASSERT_EQ(sent.size(), 3U);
    EXPECT_EQ(sent[0].substr(0, 17), "01 03 00 22 00 08");
    EXPECT_EQ(sent[1], kReadProportional);
    EXPECT_EQ(sent[2], kReadIntegral);
    EXPECT_TRUE(strictlyAlternating());
    EXPECT_EQ(session.values.TestValue, 2.5F);
    EXPECT_TRUE(rig.app.link.CommFault);
}

TEST_F(CurrentLoopControllerTest, ADialogAskedForInsideATransactionOpensAfterIt) {
    const auto t0 = rig.clock.nowUs();
    int opened = 0;
    bool openedInsideTheRead = false;
    bool readDone = false;
    rig.clock.at(t0 + 40'000, [&] {
        controller.betweenTransactions([&] {
            ++opened;
            openedInsideTheRead = !readDone;
        });
        controller.betweenTransactions([&] { ++opened; });  // one at a time
    });
    // Another window reads the live readings.
    EXPECT_EQ(rig.link.read(34.0F, 8.0F), link::TxResult::Done);
    readDone = true;
    EXPECT_EQ(opened, 0);
    rig.clock.runPosted();  // the event loop, once the handler has returned
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(openedInsideTheRead);

    controller.betweenTransactions([&] { ++opened; });  // the link is idle: at once
    EXPECT_EQ(opened, 2);
}

TEST_F(CurrentLoopControllerTest, HeldBackActionsDieWithTheController) {
    view.boxes = {"1200", "200", "2.5"};
    const auto t0 = rig.clock.nowUs();
    {
        test::FakeView lateView;
        CurrentLoopSession lateSession;
        auto late = std::make_unique<CurrentLoopController>(rig.context(), lateSession, lateView);
        rig.clock.at(t0 + 40'000, [&] {
            late->Test();
            late.reset();  // the window went away before the link was idle
        });
        controller.KeyPress(0, kKeyEnter);
        rig.clock.runPosted();
    }
    EXPECT_EQ(requests(), std::vector<std::string>{kWriteProportional1200});
}

}  // namespace
}  // namespace veltrane::ui::current_loop

namespace veltrane::ui::current_loop {
namespace {

// The fast link sends the Test's requests exactly as the drive's timing does, in a fraction
// of the time; the capture still waits for the drive.
TEST(CurrentLoopFastLink, TestSendsTheSameRequestsInAFractionOfTheTime) {
    std::vector<std::vector<std::string>> sent;
    std::vector<std::uint64_t> tookUs;
    for (const bool fast : {false, true}) {
        test::Harness h;
        h.rig.link.setFastTiming(fast);
        h.view.boxes = {"1200", "150", "2.5"};
        const std::uint64_t start = h.rig.clock.nowUs();
        h.controller.Test();
        tookUs.push_back(h.rig.clock.nowUs() - start);
        sent.push_back(h.requests());
        EXPECT_TRUE(h.strictlyAlternating());
        EXPECT_GT(h.session.plot.CaptureSamples.at(100), 2.0F) << "the drive answered the step";
    }
    EXPECT_EQ(sent[1], sent[0]);
    EXPECT_EQ(sent[0].size(), 5U);
    // Most of what is left is the drive's own capture of the step.
    EXPECT_LT(tookUs[1] * 4, tookUs[0]);
}

}  // namespace
}  // namespace veltrane::ui::current_loop
