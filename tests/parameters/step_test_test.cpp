/*
 * Runs the step test against a simulated drive and checks both the frames sent and the result
 * returned. A run writes the two gains, the amplitude and the start to registers 0, 1, 4 and 2,
 * then reads 200 registers from 5 as the capture. Each setting is fetched just before its own
 * write, and a step that gives up ends the run with its stage recorded. Leaving test mode is a
 * separate call that the caller has to make afterwards.
 */
#include <gtest/gtest.h>

#include "command_rig.h"
#include "parameters/register_map.h"
#include "parameters/step_test.h"
#include "sim/step_response.h"

namespace veltrane::parameters {
namespace {

using testing::readHex;
using testing::Rig;
using testing::writeHex;

// Keeps the order of sending and includes repeated tries, so a comparison checks sequence and
// retry count together.
std::vector<std::string> requestsHex(const Rig& rig) {
    std::vector<std::string> out;
    for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
    return out;
}

TEST(StepTest, WritesGainsAndAmplitudeStartsAndReadsTheCapture) {
    Rig rig;
    const StepTestResult result = runStepTest(rig.link, StepSettings{1200.0F, 150.0F, 2.5F});

    ASSERT_TRUE(result.ok());
    // The gains go out as they are, while the amplitude is scaled by 1024: 2.5 becomes 2560. The
    // start follows all three settings, so the run uses the new ones.
    EXPECT_EQ(requestsHex(rig),
              (std::vector<std::string>{writeHex(0, 1200), writeHex(1, 150), writeHex(4, 2560),
                                        writeHex(2, 1),
                                        testing::frameHex(link::kReadRegisters, 5, 200)}));
    // The simulation takes register values, hence 2560 and not 2.5.
    const sim::Capture expected = sim::simulateStep(1200, 150, 2560);
    ASSERT_EQ(result.capture.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.capture.begin()));
    // The drive stays in test mode: only endTestMode() leaves it.
    EXPECT_TRUE(rig.drive.model().inTestMode());
    EXPECT_EQ(endTestMode(rig.link), link::TxResult::Done);
    EXPECT_EQ(requestsHex(rig).back(), writeHex(2, 0));
    EXPECT_FALSE(rig.drive.model().inTestMode());
    EXPECT_TRUE(rig.messages.shown.empty());  // the caller speaks, not the test
}

// The settings come from callbacks here, which shows when each one is called and not just what it
// returns.
TEST(StepTest, SettingsAreAskedForAsEachStepComes) {
    Rig rig;
    std::vector<std::string> order;
    // The inner lambda copies what and value because it runs after this call has returned; order
    // is shared by reference. The label carries the position in the sequence, so "i1" means asked
    // second.
    const auto asked = [&](const char* what, float value) {
        return [&order, what, value] {
            order.push_back(what + std::to_string(order.size()));
            return value;
        };
    };
    // Two requests at this moment mean the amplitude was not fetched up front along with the
    // gains.
    std::size_t requestsWhenAmplitudeAsked = 0;
    const StepSettingsSource source{asked("p", 10.0F), asked("i", 0.0F), [&] {
                                        requestsWhenAmplitudeAsked = rig.drive.requests().size();
                                        return 0.5F;
                                    }};
    ASSERT_TRUE(runStepTest(rig.link, source).ok());
    EXPECT_EQ(order, (std::vector<std::string>{"p0", "i1"}));
    EXPECT_EQ(requestsWhenAmplitudeAsked, 2U);  // both gains are on the drive by then
    EXPECT_EQ(requestsHex(rig).at(2), writeHex(4, 512));
}

TEST(StepTest, AFailedStepStopsTheTestThereWithoutAMessageOfItsOwn) {
    Rig rig;
    // The drive answers everything below the capture registers: the start goes through, the
    // capture read fails 12 times.
    rig.drive.setFault({sim::Fault::SilentFromRegister, reg::kCaptureFirst});
    const StepTestResult result = runStepTest(rig.link, StepSettings{1000.0F, 200.0F, 1.0F});
    EXPECT_EQ(result.outcome, link::TxResult::GaveUp);
    EXPECT_EQ(result.stage, StepTestStage::Capture);
    EXPECT_TRUE(result.capture.empty());
    // Four writes succeed once each, then the capture read is tried 12 times, 16 frames in all.
    EXPECT_EQ(requestsHex(rig).size(), 4U + 12U);
    // Other texts are allowed here; just the restart message is ruled out.
    for (const QString& text : rig.messages.texts()) {
        EXPECT_NE(text, QStringLiteral("Please check connection and restart!"));
    }

    Rig silent;
    silent.drive.setFault({sim::Fault::Silent});
    const StepTestResult first = runStepTest(silent.link, StepSettings{1000.0F, 200.0F, 1.0F});
    EXPECT_EQ(first.outcome, link::TxResult::GaveUp);
    EXPECT_EQ(first.stage, StepTestStage::ProportionalGain);
    // Twelve copies of the first write and nothing after them: no later step is tried once one has
    // given up.
    EXPECT_EQ(requestsHex(silent), std::vector<std::string>(12, writeHex(0, 1000)));
}

// Samples are signed, unlike the stored parameters. Dividing by 1024 is exact in a float for these
// values, so plain equality works.
TEST(StepTest, CaptureInAmperes) {
    const std::vector<std::int16_t> capture{0, 1, -2047, 2560};
    EXPECT_EQ(captureAmperes(capture),
              (std::vector<float>{0.0F, 1.0F / 1024.0F, -2047.0F / 1024.0F, 2.5F}));
}

}  // namespace
}  // namespace veltrane::parameters
