#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane::sim {

inline constexpr std::size_t kCaptureSamples = 200;
using Capture = std::array<std::int16_t, kCaptureSamples>;

// The motor winding the drive's current loop works into: an R-L load.
struct Winding {
    double resistanceOhm = 1.0;
    double inductanceH = 2e-3;
};

// The motor the simulated drive has unless told otherwise: 1 ohm, 2 mH (time constant 2 ms).
inline constexpr Winding kStandardWinding{1.0, 2e-3};
// A smaller motor: 1 ohm, 0.5 mH (time constant 0.5 ms). The same gains ring on it much
// sooner: its quickest clean rise needs a proportional gain well inside the box's range,
// where the standard winding's needs the top of it.
inline constexpr Winding kSmallWinding{1.0, 0.5e-3};

// "standard", "small", or "OHMS,MILLIHENRY" (for example "0.8,3.5"); nullopt for anything
// else or values that are not positive.
std::optional<Winding> windingFromText(std::string_view text);

// The drive's step test: its PI current loop drives one motor winding from rest towards
// `amplitude` (amperes x 1024) and captures the winding current every control period, in
// the same unit, as signed 16-bit samples.
//
// The loop runs every 50 us, so the capture spans 10 ms. The PWM output follows the controller one
// period late and is limited by the 48 V supply. In volts per ampere the proportional gain is
// register 0 x 0.002 and the integral gain register 1 x 0.0005 per period. The factory gains 1000 /
// 200 give a rise (10 to 90 %) of about 27 samples and 9 % overshoot on the standard winding; low
// gains rise slowly, high gains overshoot more and ring, and the one-period delay makes very high
// gains unstable.
Capture simulateStep(std::uint16_t kp, std::uint16_t ki, std::uint16_t amplitude,
                     const Winding& winding = kStandardWinding);

}  // namespace veltrane::sim
