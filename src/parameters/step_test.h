#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/drive_link.h"

namespace veltrane::parameters {

// What a step test is run with: the gains as registers 0 and 1 take them and the step
// amplitude in amperes (0 to 5).
struct StepSettings {
    float proportionalGain = 0.0F;
    float integralGain = 0.0F;
    float testValue = 0.0F;
};

// The values of a step test, each asked for just before the step that writes it: the
// current-loop window takes each box as its turn comes, as the user may type meanwhile.
struct StepSettingsSource {
    std::function<float()> proportionalGain;
    std::function<float()> integralGain;
    std::function<float()> testValue;
};

// The steps of the test, in the order they go out.
enum class StepTestStage { ProportionalGain, IntegralGain, Amplitude, Start, Capture };

struct StepTestResult {
    link::TxResult outcome = link::TxResult::Done;
    StepTestStage stage = StepTestStage::Capture;  // the last step tried
    std::vector<std::int16_t> capture;             // 200 signed samples when Done
    // Why the step that gave up failed, with its request: taken when it failed, before
    // ending test mode or putting gains back makes other requests the link's last.
    std::optional<link::LinkFailure> failure;
    bool ok() const { return outcome == link::TxResult::Done; }
};

// The drive's step test, as a 12-attempt transaction each at device address 1:
//   write register 0 = proportional gain, post-wait;
//   write register 1 = integral gain, post-wait;
//   write register 4 = amplitude x 1024 with the short pre-wait, post-wait;
//   write register 2 = 1 (start), no post-wait;
//   read 200 registers from 5 (the capture), no post-wait.
// A failed step stops the test there; the earlier writes stay in effect on the drive and the
// drive stays in test mode until endTestMode(). Nothing here shows a message or touches the
// status lamp: the caller does, and holds a DriveLink::Sequence around the whole test.
StepTestResult runStepTest(link::DriveLink& link, const StepSettingsSource& source);
StepTestResult runStepTest(link::DriveLink& link, const StepSettings& settings);

// Ends test mode: register 2 = 0 with the short pre-wait, then the post-wait.
link::TxResult endTestMode(link::DriveLink& link);

// Writes one gain (register 0 or 1) as Enter in the window's boxes does: 12 attempts, post-wait.
link::TxResult writeGain(link::DriveLink& link, std::uint16_t reg, float gain);

// A capture in amperes (register value / 1024).
std::vector<float> captureAmperes(std::span<const std::int16_t> capture);

}  // namespace veltrane::parameters
