#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "link/drive_link.h"
#include "parameters/parameter_ranges.h"
#include "parameters/step_metrics.h"
#include "parameters/step_test.h"

namespace veltrane::parameters {

// The range the tuner keeps the gains in: the gain boxes' ranges.
struct GainBounds {
    float minProportional = 1.0F;
    float maxProportional = RangeOf(entry::kProportionalGain).high;
    float minIntegral = RangeOf(entry::kIntegralGain).low;
    float maxIntegral = RangeOf(entry::kIntegralGain).high;
};

struct TuneOptions {
    float testValue = 1.0F;  // step amplitude in amperes, 0 to 5
    GainBounds bounds;
    float maxOvershootPercent = 5.0F;  // and the response settles within the capture
    int maxTests = 25;
};

// One step test of a tuning run.
struct TuneTrial {
    int number = 0;  // 1 for the first test
    float proportionalGain = 0.0F;
    float integralGain = 0.0F;
    std::vector<std::int16_t> capture;
    StepMetrics metrics;
    bool meetsTarget = false;
};

enum class TuneOutcome {
    TargetMet,     // the best gains are on the drive (not committed)
    TargetMissed,  // no test met the target; the old gains are back
    Cancelled,     // stopped after the running test; the old gains are back
    GaveUp,        // a transaction failed 12 times; the old gains were written back if possible
    Refused,       // started while another transaction was waiting; nothing was sent
};

struct TuneResult {
    TuneOutcome outcome = TuneOutcome::Refused;
    float oldProportionalGain = 0.0F;
    float oldIntegralGain = 0.0F;
    std::vector<TuneTrial> trials;
    std::optional<TuneTrial> best;  // the quickest trial that met the target
    bool gainsRestored = false;     // the old gains were written back and answered
    // Why the first transaction that gave up failed, with its request.
    std::optional<link::LinkFailure> failure;
    const TuneTrial* before() const { return trials.empty() ? nullptr : &trials.front(); }
};

// "Test 7/25: P 1450, I 310, overshoot 3.1 %"
QString trialSummary(const TuneTrial& trial, int maxTests);
// "P 1450, I 310: overshoot 3.1 %, rise (10-90 %) 8.2 samples, settling (5 %) 20 samples"
QString trialFigures(const TuneTrial& trial);

// Finds current-loop gains for the quickest rise that meets the target, with the drive's own
// step test (runStepTest), at most maxTests tests.
//
// The search: the first test runs at the drive's gains (brought into the bounds). A loop
// model (LoopModel) is fitted to every capture so far; the gains it predicts to rise quickest
// within the target, with a safety margin on the overshoot, are tested next. A test that
// overshoots more than predicted tightens the margin, one that meets the target loosens it.
// The search stops when a test no longer improves the best result, when the model proposes
// gains already tested, at maxTests, on cancel() or on a failed transaction.
//
// Safety: every gain written lies in the bounds; the amplitude is the caller's test value.
// At the end test mode is left (register 2 = 0); when the target was met the best gains are
// on the drive, otherwise the gains the drive had before are written back. Nothing is
// committed to EEPROM. The tuner shows no message: the caller does, from the result.
class GainTuner {
public:
    GainTuner(link::DriveLink& link, TuneOptions options);

    // Called after each test, with the test's capture: the window draws it.
    std::function<void(const TuneTrial&)> onTrial;

    // Runs the whole search; holds a DriveLink::Sequence for its whole length. Called from
    // inside another transaction's wait it sends nothing and gives Refused.
    // oldProportional and oldIntegral: the gains the drive has now, put back unless kept.
    TuneResult run(float oldProportional, float oldIntegral);

    // Stops after the running test (from an event inside one of the run's waits).
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    const TuneOptions& options() const { return m_options; }

private:
    link::DriveLink& m_link;
    TuneOptions m_options;
    bool m_cancelled = false;
};

// Writes both gains (registers 0 and 1), 12 attempts each: the put-back of old gains.
link::TxResult writeGains(link::DriveLink& link, float proportional, float integral);

}  // namespace veltrane::parameters
