#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane::sim {

// How the live readings move when they are told to (veltrane-sim --analog and friends), to
// show and test the recorder: the 0-5 V speed input as a chosen waveform with ADC noise, the
// potentiometers stepping as an operator turns them notch by notch, and an over-voltage trip
// at a given moment.
enum class AnalogShape { Sine, Square, Ramp };

struct ReadingsScript {
    AnalogShape shape = AnalogShape::Sine;
    double periodS = 20.0;
    int noiseCounts = 0;           // up to this many ADC counts either way, fresh every ms
    double potStepS = 0.0;         // 0: the potentiometers drift; else a notch every potStepS
    std::optional<double> tripAtS; // the drive logs an over voltage then (and is protected)
};

// Register 34 at seconds (12-bit counts, 248..3848 about mid-scale).
std::uint16_t AnalogAt(const ReadingsScript& script, double seconds, std::uint64_t nowUs);
// Registers 35..38 when they step: five notches each, one further every potStepS.
std::uint16_t SteppedPotAt(const ReadingsScript& script, std::uint16_t reg, double seconds);

std::optional<AnalogShape> analogShapeFromText(std::string_view text);

}  // namespace veltrane::sim
