/*
 * Runs the gain tuner over the real link code against the simulated drive, and judges it by its
 * result, by the drive's registers afterwards and by the frames that crossed the line. Each test
 * puts a winding and starting gains into the drive and passes the same gains to the tuner.
 * Cancelling and line failures are brought about from a callback that the virtual clock runs while
 * the link waits, because the tuner does not return until it is done.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/codec.h"
#include "parameters/gain_tuner.h"
#include "parameters/register_map.h"
#include "sim/step_response.h"
#include "support/frames.h"
#include "support/rig.h"

namespace veltrane::parameters {
namespace {

using testing::requestFrame;
using testing::Rig;

// Goes out to the drive as an amplitude of 2048, which the check of the written frames relies on.
constexpr float kTestValue = 2.0F;

// A rig whose drive has the given winding and gains.
struct TuneRig : Rig {
    // Sets the model directly and not over the line, so the recorded requests hold only what the
    // tuner sends.
    TuneRig(const sim::Winding& winding, std::uint16_t p, std::uint16_t i) {
        drive.model().setWinding(winding);
        drive.model().setReg(reg::kProportionalGain, p);
        drive.model().setReg(reg::kIntegralGain, i);
    }
    // Every write request as (register, value), in order.
    std::vector<std::pair<int, int>> writes() const {
        // Rebuilds the numbers from their high and low bytes: 01 06 00 20 00 10 gives (32, 16).
        // Requests the drive left unanswered are in the list too.
        std::vector<std::pair<int, int>> out;
        for (const auto& f : drive.requests()) {
            if (f.at(1) == link::kWriteRegister)
                out.push_back({f[2] * 256 + f[3], f[4] * 256 + f[5]});
        }
        return out;
    }
};

struct Case {
    // Becomes part of the test's name, so it may hold only letters and digits.
    const char* name;
    sim::Winding winding;
    std::uint16_t p;
    std::uint16_t i;
};

class TunerMeetsTarget : public ::testing::TestWithParam<Case> {};

TEST_P(TunerMeetsTarget, WithinTheTestLimitAndTheBounds) {
    const Case& c = GetParam();
    TuneRig rig(c.winding, c.p, c.i);
    TuneOptions options;
    options.testValue = kTestValue;
    GainTuner tuner(rig.link, options);
    std::vector<int> trialNumbers;
    // Counts the reports, which must come once for each trial in the result.
    tuner.onTrial = [&](const TuneTrial& t) {
        trialNumbers.push_back(t.number);
        EXPECT_EQ(t.capture.size(), 200U);
    };

    const TuneResult r = tuner.run(c.p, c.i);

    ASSERT_EQ(r.outcome, TuneOutcome::TargetMet);
    // Fatal, because best is dereferenced from here on.
    ASSERT_TRUE(r.best);
    EXPECT_LE(r.trials.size(), 25U);
    EXPECT_EQ(static_cast<int>(trialNumbers.size()), static_cast<int>(r.trials.size()));
    EXPECT_LE(*r.best->metrics.overshootPercent, 5.0F);
    EXPECT_TRUE(r.best->metrics.settlingSamples.has_value());
    // The first test ran at the drive's own gains: those are the "before" figures.
    EXPECT_EQ(r.before()->proportionalGain, c.p);
    // Together with the line above, this shows that the tuner measures the starting gains before
    // it tries others.
    EXPECT_EQ(r.before()->integralGain, c.i);
    // The drive is left out of test mode, with the best gains, nothing committed.
    const auto& model = rig.drive.model();
    EXPECT_FALSE(model.inTestMode());
    EXPECT_EQ(model.reg(reg::kProportionalGain), r.best->proportionalGain);
    EXPECT_EQ(model.reg(reg::kIntegralGain), r.best->integralGain);
    EXPECT_EQ(model.eepromCommits(), 0);
    // Each trial stands for one step test in the drive, with none run unreported.
    EXPECT_EQ(model.stepTestsRun(), static_cast<int>(r.trials.size()));
    // Every frame written: gains in their bounds, the amplitude exactly the test value.
    for (const auto& [reg, value] : rig.writes()) {
        // The loop variable does not hide the namespace of the same name in the case labels:
        // before a double colon only namespaces and types are looked up.
        switch (reg) {
            case reg::kProportionalGain:
                EXPECT_GE(value, 1);
                EXPECT_LE(value, 3000);
                break;
            case reg::kIntegralGain:
                // The value is built from unsigned bytes and cannot be negative, so an integral
                // gain of 0 is allowed and only the upper bound is tested.
                EXPECT_LE(value, 1000);
                break;
            case reg::kStepAmplitude:
                EXPECT_EQ(value, 2048);
                break;
            case reg::kStepTest:
                EXPECT_TRUE(value == 0 || value == 1);
                break;
            default:
                // Any other register fails the test, so a tuner that starts to write a further one
                // has to be given a case here.
                ADD_FAILURE() << "write to register " << reg;
        }
    }
    EXPECT_TRUE(rig.messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Windings, TunerMeetsTarget,
    ::testing::Values(Case{"StandardFromLowGains", sim::kStandardWinding, 50, 5},
                      Case{"StandardFromRinging", sim::kStandardWinding, 3000, 1000},
                      Case{"SmallFromLowGains", sim::kSmallWinding, 50, 5},
                      Case{"SmallFromRinging", sim::kSmallWinding, 3000, 1000},
                      Case{"OtherMotorFromFactory", sim::Winding{3.0, 1.2e-3}, 1000, 200}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GainTuner, TestsNoMoreThanTheLimit) {
    // Starts from the low gains, far enough from the target that both allowed tests are used up.
    TuneRig rig(sim::kStandardWinding, 50, 5);
    TuneOptions options;
    options.testValue = kTestValue;
    options.maxTests = 2;
    GainTuner tuner(rig.link, options);
    const TuneResult r = tuner.run(50, 5);
    EXPECT_EQ(r.trials.size(), 2U);
    EXPECT_EQ(rig.drive.model().stepTestsRun(), 2);
}

TEST(GainTuner, CancelStopsAfterTheRunningTestAndPutsTheOldGainsBack) {
    TuneRig rig(sim::kStandardWinding, 1000, 200);
    TuneOptions options;
    options.testValue = kTestValue;
    GainTuner tuner(rig.link, options);
    // Esc pressed while the second test waits for its capture.
    rig.clock.everyEvents([&] {
        // The callback runs again and again while the link waits; the second condition makes it
        // cancel just once.
        if (rig.drive.model().stepTestsRun() == 2 && !tuner.cancelled()) tuner.cancel();
    });

    const TuneResult r = tuner.run(1000, 200);

    EXPECT_EQ(r.outcome, TuneOutcome::Cancelled);
    EXPECT_EQ(r.trials.size(), 2U);  // the running test finished, no other began
    EXPECT_TRUE(r.gainsRestored);
    const auto writes = rig.writes();
    ASSERT_GE(writes.size(), 3U);
    using Writes = std::vector<std::pair<int, int>>;
    // The order matters: register 2 is set to 0 first, which takes the drive out of test mode, and
    // then the starting gains go back to registers 0 and 1.
    const Writes last(writes.end() - 3, writes.end());
    EXPECT_EQ(last, (Writes{{2, 0}, {0, 1000}, {1, 200}}));
    EXPECT_FALSE(rig.drive.model().inTestMode());
    EXPECT_EQ(rig.drive.model().reg(0), 1000);
    EXPECT_EQ(rig.drive.model().reg(1), 200);
    EXPECT_EQ(rig.drive.model().eepromCommits(), 0);
}

TEST(GainTuner, ADriveThatStopsAnsweringStopsTheTuneAndTheOldGainsGoBack) {
    TuneRig rig(sim::kStandardWinding, 1000, 200);
    TuneOptions options;
    options.testValue = kTestValue;
    GainTuner tuner(rig.link, options);
    // After the second capture the drive is silent for twelve requests: the third test's
    // first write gives up; then it answers again.
    bool silenced = false;
    rig.clock.everyEvents([&] {
        // Ten requests received and two tests run mark the point after the second capture. The
        // flag keeps the fault from being set again on later calls, which would renew the twelve
        // silent requests and could swallow the restoring writes.
        if (!silenced && rig.drive.model().stepTestsRun() == 2 &&
            rig.drive.model().requestsReceived() == 10) {
            silenced = true;
            rig.drive.setFault({sim::Fault::Silent, 0, 0, 0, 12});
        }
    });

    const TuneResult r = tuner.run(1000, 200);

    EXPECT_EQ(r.outcome, TuneOutcome::GaveUp);
    EXPECT_EQ(r.trials.size(), 2U);
    EXPECT_TRUE(r.gainsRestored);
    const auto requests = rig.drive.requests();
    // Ten requests for two tests, twelve unanswered ones, and at least the three that restore the
    // drive.
    ASSERT_GE(requests.size(), 10U + 12U + 3U);
    EXPECT_EQ(requests[requests.size() - 3], requestFrame(link::kWriteRegister, 2, 0));
    EXPECT_EQ(requests[requests.size() - 2], requestFrame(link::kWriteRegister, 0, 1000));
    EXPECT_EQ(requests[requests.size() - 1], requestFrame(link::kWriteRegister, 1, 200));
    EXPECT_FALSE(rig.drive.model().inTestMode());
    EXPECT_EQ(rig.drive.model().reg(0), 1000);
    EXPECT_EQ(rig.drive.model().reg(1), 200);
    // The tuner reports the failure through its outcome and shows no message box of its own.
    EXPECT_TRUE(rig.messages.shown.empty());  // the caller says it, once
}

TEST(GainTuner, ALineThatStaysDeadGivesUpWithoutRestoring) {
    TuneRig rig(sim::kStandardWinding, 1000, 200);
    TuneOptions options;
    options.testValue = kTestValue;
    GainTuner tuner(rig.link, options);
    // Without a count the silence does not end, so the restoring writes go unanswered as well, and
    // the result must not claim that the old gains are back.
    rig.drive.setFault({sim::Fault::Silent});
    const TuneResult r = tuner.run(1000, 200);
    EXPECT_EQ(r.outcome, TuneOutcome::GaveUp);
    EXPECT_TRUE(r.trials.empty());
    EXPECT_FALSE(r.gainsRestored);
}

TEST(GainTuner, RefusedFromInsideAnotherTransactionsWait) {
    TuneRig rig(sim::kStandardWinding, 1000, 200);
    TuneOptions options;
    GainTuner tuner(rig.link, options);
    std::optional<TuneOutcome> inside;
    rig.clock.everyEvents([&] {
        // Runs the tuner from within the wait of the read below. The outcome is stored once, so
        // later calls do not try again.
        if (!inside) inside = tuner.run(1000, 200).outcome;
    });
    ASSERT_EQ(rig.link.read(0), link::TxResult::Done);
    EXPECT_EQ(inside, TuneOutcome::Refused);
    // The refused run put nothing on the line and left the read undisturbed.
    EXPECT_EQ(rig.drive.requests().size(), 1U);  // only the read that was waiting
}

TEST(GainTuner, ProgressText) {
    TuneTrial t;
    t.number = 7;
    t.proportionalGain = 1450;
    t.integralGain = 310;
    t.metrics.overshootPercent = 3.14F;
    // The overshoot is rounded to one decimal, 3.14 to 3.1, and the limit of tests is passed in by
    // the caller.
    EXPECT_EQ(trialSummary(t, 25), QStringLiteral("Test 7/25: P 1450, I 310, overshoot 3.1 %"));
}

}  // namespace
}  // namespace veltrane::parameters
