#pragma once

#include <array>
#include <cstdint>

namespace veltrane::sim {

inline constexpr std::size_t kCaptureSamples = 200;
using Capture = std::array<std::int16_t, kCaptureSamples>;

// The drive's step test: its PI current loop drives one motor winding (an R-L load) from
// rest towards `amplitude` (amperes x 1024) and captures the winding current every control
// period, in the same unit, as signed 16-bit samples.
//
// The winding is 1 ohm and 2 mH (time constant 2 ms); the loop runs every 50 us, so the
// capture spans 10 ms. The PWM output follows the controller one period late and is limited
// by the 48 V supply. In volts per ampere the proportional gain is register 0 x 0.002 and
// the integral gain register 1 x 0.0005 per period. The factory gains 1000 / 200 give a
// rise (10 to 90 %) of about 27 samples and 9 % overshoot; low gains rise slowly, high
// gains overshoot more and ring, and the one-period delay makes very high gains unstable.
Capture simulateStep(std::uint16_t kp, std::uint16_t ki, std::uint16_t amplitude);

}  // namespace veltrane::sim
