#include "parameters/step_test.h"

#include "link/codec.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

namespace {

constexpr int kAttempts = 12;

link::TxReply transact(link::DriveLink& link, std::uint8_t function, float reg, float valueOrCount,
                       link::PreWait preWait, bool postWait) {
    return parameters::transact(link, function, reg, valueOrCount, kAttempts, preWait, postWait);
}

}  // namespace

StepTestResult runStepTest(link::DriveLink& link, const StepSettingsSource& source) {
    StepTestResult result;
    link::TxReply last;
    const auto step = [&](StepTestStage stage, std::uint8_t function, float reg, float value,
                          link::PreWait preWait, bool postWait) {
        result.stage = stage;
        last = transact(link, function, reg, value, preWait, postWait);
        result.outcome = last.result;
        if (result.outcome == link::TxResult::GaveUp) result.failure = link.lastFailure();
        return result.ok();
    };

    if (!step(StepTestStage::ProportionalGain, link::kWriteRegister, reg::kProportionalGain,
              source.proportionalGain(), link::PreWait::Normal, true))
        return result;
    if (!step(StepTestStage::IntegralGain, link::kWriteRegister, reg::kIntegralGain,
              source.integralGain(), link::PreWait::Normal, true))
        return result;
    // The amplitude goes out in drive units, 1024 per ampere.
    if (!step(StepTestStage::Amplitude, link::kWriteRegister, reg::kStepAmplitude,
              AmpsToCounts(source.testValue()), link::PreWait::Short, true))
        return result;
    // Start the test. The capture read's own pre-wait (4060 / 38 + 50 = 156 ms at 38400 baud)
    // and its retries give the drive the time to finish, so neither step has a post-wait.
    if (!step(StepTestStage::Start, link::kWriteRegister, reg::kStepTest, 1.0F,
              link::PreWait::Normal, false))
        return result;
    if (!step(StepTestStage::Capture, link::kReadRegisters, reg::kCaptureFirst, reg::kCaptureCount,
              link::PreWait::Normal, false))
        return result;

    const std::vector<std::uint16_t>& read = last.words;
    result.capture.resize(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        result.capture[i] = static_cast<std::int16_t>(read[i]);  // signed register values
    }
    return result;
}

StepTestResult runStepTest(link::DriveLink& link, const StepSettings& settings) {
    return runStepTest(link, StepSettingsSource{[&] { return settings.proportionalGain; },
                                                [&] { return settings.integralGain; },
                                                [&] { return settings.testValue; }});
}

link::TxResult endTestMode(link::DriveLink& link) {
    // The short pre-wait is the poll wait, 8 / 38 + 50 = 50 ms.
    return transact(link, link::kWriteRegister, reg::kStepTest, 0.0F, link::PreWait::Short, true);
}

link::TxResult writeGain(link::DriveLink& link, std::uint16_t reg, float gain) {
    return transact(link, link::kWriteRegister, reg, gain, link::PreWait::Normal, true);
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
