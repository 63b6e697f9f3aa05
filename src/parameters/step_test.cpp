#include "parameters/step_test.h"

#include "link/codec.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

constexpr int kAttempts = 12;
constexpr link::TxWaits kShortPreWait{.preWait = link::PreWait::Short};
constexpr link::TxWaits kNoPostWait{.postWait = false};

}  // namespace

StepTestResult runStepTest(link::DriveLink& link, const StepSettingsSource& source) {
    StepTestResult result;
    link::TxReply last;
    // Each stage is one transaction, run when the stage is reached.
    const auto step = [&](StepTestStage stage, const auto& transaction) {
        result.stage = stage;
        last = transaction();
        result.outcome = last.result;
        if (result.outcome == link::TxResult::GaveUp) result.failure = link.lastFailure();
        return result.ok();
    };
    const auto write = [&](std::uint16_t reg, float value, const link::TxWaits& waits = {}) {
        return [&link, reg, value, waits] { return link.write(reg, value, kAttempts, waits); };
    };

    if (!step(StepTestStage::ProportionalGain,
              write(reg::kProportionalGain, source.proportionalGain())))
        return result;
    if (!step(StepTestStage::IntegralGain, write(reg::kIntegralGain, source.integralGain())))
        return result;
    // The amplitude goes out in drive units, 1024 per ampere.
    if (!step(StepTestStage::Amplitude,
              write(reg::kStepAmplitude, AmpsToCounts(source.testValue()), kShortPreWait)))
        return result;
    // Start the test. The capture read's own pre-wait (4060 / 38 + 50 = 156 ms at 38400 baud)
    // and its retries give the drive the time to finish, so neither step has a post-wait.
    if (!step(StepTestStage::Start, write(reg::kStepTest, 1.0F, kNoPostWait))) return result;
    if (!step(StepTestStage::Capture, [&] {
            return link.read(reg::kCaptureFirst, reg::kCaptureCount, kAttempts, kNoPostWait);
        }))
        return result;

    const std::vector<std::uint16_t>& read = last.words;
    result.capture.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        result.capture[i] = static_cast<std::int16_t>(read[i]);  // signed register values
    }
    return result;
}

StepTestResult runStepTest(link::DriveLink& link, const StepSettings& settings) {
    // The lambdas hold settings by reference, which is enough because the source is used only
    // during this call.
    return runStepTest(link, StepSettingsSource{[&] { return settings.proportionalGain; },
                                                [&] { return settings.integralGain; },
                                                [&] { return settings.testValue; }});
}

link::TxResult endTestMode(link::DriveLink& link) {
    // The short pre-wait is the poll wait, 8 / 38 + 50 = 50 ms.
    return link.write(reg::kStepTest, 0.0F, kAttempts, kShortPreWait);
}

link::TxResult writeGain(link::DriveLink& link, std::uint16_t reg, float gain) {
    return link.write(reg, gain, kAttempts);
}

std::vector<float> captureAmperes(std::span<const std::int16_t> capture) {
    std::vector<float> amperes;
    amperes.reserve(capture.size());
    for (const std::int16_t value : capture) {
        amperes.push_back(CountsToAmps(static_cast<float>(value)));
    }
    return amperes;
}

}  // namespace veltrane::parameters
