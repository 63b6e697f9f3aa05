/*
 * Computes simulated ADC counts purely from the script and the time passed in. No state is kept
 * between calls, so a moment asked for twice gives the same reading, in whatever order. The
 * waveform follows seconds while its noise follows nowUs; the stepped potentiometers use seconds
 * alone.
 */
#include "sim/readings_script.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrane::sim {

namespace {
constexpr double kCentre = 2048.0;
constexpr double kSwing = 1800.0;

// Noise of the same moment is the same on every run.
int noise(std::uint64_t nowUs, int counts) {
    if (counts <= 0) return 0;
    std::uint32_t x = static_cast<std::uint32_t>(nowUs / 1000) * 2654435761U ^ 0x34U;
    x ^= x >> 15;
    x *= 2246822519U;
    x ^= x >> 13;
    // With counts 3 the remainder is 0..6, so the result is -3..3, both ends included.
    return static_cast<int>(x % static_cast<std::uint32_t>(2 * counts + 1)) - counts;
}
}  // namespace

std::uint16_t AnalogAt(const ReadingsScript& script, double seconds, std::uint64_t nowUs) {
    // The fraction of the period gone, from 0 up to 1: 25 s into a 20 s period gives 0.25, the
    // sine's peak. periodS must not be 0.
    const double phase = seconds / script.periodS - std::floor(seconds / script.periodS);
    double shape = 0.0;
    switch (script.shape) {
        case AnalogShape::Sine:
            shape = std::sin(2.0 * std::numbers::pi * phase);
            break;
        case AnalogShape::Square:
            shape = phase < 0.5 ? 1.0 : -1.0;
            break;
        case AnalogShape::Ramp:
            shape = 2.0 * phase - 1.0;
            break;
    }
    // The waveform alone stays within 248..3848; noise beyond 247 counts can leave the 12-bit
    // range, hence the clamp.
    const double value = kCentre + kSwing * shape + noise(nowUs, script.noiseCounts);
    return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 4095.0)));
}

std::uint16_t SteppedPotAt(const ReadingsScript& script, std::uint16_t reg, double seconds) {
    struct Pot {
        double low;
        double notch;
    };
    // 35 external pot, 36 high speed, 37 decel / low speed, 38 accel / ramp.
    const Pot pots[] = {{700, 150}, {2940, 30}, {1000, 250}, {600, 100}};
    const Pot& pot = pots[std::clamp(reg - 35, 0, 3)];
    // potStepS must be above 0 here. With 2 s steps, 11 s is step 5, which wraps to the lowest
    // notch.
    const auto notch = static_cast<long>(seconds / script.potStepS) % 5;
    return static_cast<std::uint16_t>(pot.low + pot.notch * static_cast<double>(notch));
}

std::optional<AnalogShape> analogShapeFromText(std::string_view text) {
    if (text == "sine") return AnalogShape::Sine;
    if (text == "square") return AnalogShape::Square;
    if (text == "ramp") return AnalogShape::Ramp;
    return std::nullopt;
}

}  // namespace veltrane::sim
