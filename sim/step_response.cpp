#include "sim/step_response.h"

#include <algorithm>
#include <cmath>

namespace veltrane::sim {

namespace {

constexpr double kResistanceOhm = 1.0;
constexpr double kInductanceH = 2e-3;
constexpr double kPeriodS = 50e-6;
constexpr double kSupplyV = 48.0;
constexpr double kVoltsPerAmpPerKp = 0.002;
constexpr double kVoltsPerAmpPerKi = 0.0005;
constexpr double kCountsPerAmp = 1024.0;

}  // namespace

Capture simulateStep(std::uint16_t kp, std::uint16_t ki, std::uint16_t amplitude) {
    // Exact discretisation of L di/dt = v - R i over one period with v held constant.
    const double decay = std::exp(-kResistanceOhm * kPeriodS / kInductanceH);
    const double gain = (1.0 - decay) / kResistanceOhm;
    const double setPoint = amplitude / kCountsPerAmp;
    const double p = kp * kVoltsPerAmpPerKp;
    const double i = ki * kVoltsPerAmpPerKi;

    Capture capture{};
    double current = 0.0;
    double integral = 0.0;
    double applied = 0.0;  // the PWM still holds the previous period's voltage
    for (auto& sample : capture) {
        const double counts = std::round(current * kCountsPerAmp);
        sample = static_cast<std::int16_t>(std::clamp(counts, -32768.0, 32767.0));
        const double error = setPoint - current;
        // The integrator stops at the supply limit so that it does not wind up.
        integral = std::clamp(integral + i * error, -kSupplyV, kSupplyV);
        const double demand = std::clamp(p * error + integral, -kSupplyV, kSupplyV);
        current = decay * current + gain * applied;
        applied = demand;
    }
    return capture;
}

}  // namespace veltrane::sim
