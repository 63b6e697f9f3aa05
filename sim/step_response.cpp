/*
 * Computes a current step response sample by sample, with a PI controller whose clamped voltage
 * reaches the winding one period later, and turns winding text into the values it needs. Nothing
 * is kept between calls, so equal arguments give equal captures.
 */
#include "sim/step_response.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace veltrane::sim {

namespace {

constexpr double kPeriodS = 50e-6;
constexpr double kSupplyV = 48.0;
constexpr double kVoltsPerAmpPerKp = 0.002;
constexpr double kVoltsPerAmpPerKi = 0.0005;
constexpr double kCountsPerAmp = 1024.0;

// from_chars accepts "inf" and "nan", hence the isfinite test, and stops at the first character it
// cannot use, so "0.8x" and "0.8 " fail the end test.
bool parsePositive(std::string_view text, double& out) {
    const std::string copy(text);
    const auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), out);
    return error == std::errc() && end == copy.data() + copy.size() && std::isfinite(out) &&
           out > 0.0;
}

}  // namespace

std::optional<Winding> windingFromText(std::string_view text) {
    if (text == "standard") return kStandardWinding;
    if (text == "small") return kSmallWinding;
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    double ohms = 0.0;
    double millihenry = 0.0;
    if (!parsePositive(text.substr(0, comma), ohms) ||
        !parsePositive(text.substr(comma + 1), millihenry))
        return std::nullopt;
    return Winding{ohms, millihenry * 1e-3};
}

Capture simulateStep(std::uint16_t kp, std::uint16_t ki, std::uint16_t amplitude,
                     const Winding& winding) {
    // Exact discretisation of L di/dt = v - R i over one period with v held constant.
    const double resistance = winding.resistanceOhm;
    // For 1 ohm and 2 mH, decay is exp(-0.025), about 0.975, and gain about 0.0247 A per volt.
    const double decay = std::exp(-resistance * kPeriodS / winding.inductanceH);
    const double gain = (1.0 - decay) / resistance;
    const double setPoint = amplitude / kCountsPerAmp;
    const double p = kp * kVoltsPerAmpPerKp;
    const double i = ki * kVoltsPerAmpPerKi;

    Capture capture{};
    double current = 0.0;
    double integral = 0.0;
    double applied = 0.0;  // the PWM still holds the previous period's voltage
    for (auto& sample : capture) {
        const double counts = std::round(current * kCountsPerAmp);
        // 48 V on 1 ohm settles at 48 A or 49152 counts, more than a signed 16-bit sample can
        // hold.
        sample = static_cast<std::int16_t>(std::clamp(counts, -32768.0, 32767.0));
        const double error = setPoint - current;
        // The integrator stops at the supply limit so that it does not wind up.
        integral = std::clamp(integral + i * error, -kSupplyV, kSupplyV);
        const double demand = std::clamp(p * error + integral, -kSupplyV, kSupplyV);
        // Uses the old `applied` before it is replaced, so the first two samples are always zero.
        current = decay * current + gain * applied;
        applied = demand;
    }
    return capture;
}

}  // namespace veltrane::sim
