#pragma once

#include <array>
#include <optional>

#include <QString>

#include "parameters/app_state.h"

namespace veltrane::parameters {

// The range of values the windows accept for a setting, in the units DriveParameters holds
// (the current in amperes, everything else as the register takes it).
struct ParameterRange {
    float low;
    float high;
    bool contains(float value) const { return value >= low && value <= high; }
};

// Per stored parameter, in DriveParameters order, the widest range the windows accept: the
// property window's sliders and boxes, the current-loop window's gain ranges and the
// configuration table's range texts. The command line refuses values outside them; the
// windows take their slider ranges and box limits from here.
inline constexpr std::array<ParameterRange, kParameterCount> kParameterRanges{{
    {0.0F, 3000.0F},   // 0 Proportional Gain
    {0.0F, 1000.0F},   // 1 Integral Gain
    {0.0F, 7.0F},      // 31 User Set Current Value, amperes
    {1.0F, 512.0F},    // 32 User Set Micro Step
    {0.0F, 3500.0F},   // 64 Amplitude1
    {0.0F, 1608.0F},   // 65 Phase1
    {0.0F, 3500.0F},   // 68 Amplitude2
    {0.0F, 1608.0F},   // 69 Phase2
    {0.0F, 256.0F},    // 72 Amplitude3
    {0.0F, 256.0F},    // 73 Phase3
    {0.0F, 100.0F},    // 78 Idle Current, percent
    {10.0F, 3000.0F},  // 79 Idle Current Delay, milliseconds
    {0.0F, 1.0F},      // 80 Input Pulse Filter Enable
    {0.0F, 6000.0F},   // 153 Moderato Control Coefficient
    {0.0F, 65535.0F},  // 255 Input Pulse Mode: bits 3..15 are the drive's own
    {0.0F, 1.0F},      // 33 Motor Stop Mode
}};

// DriveParameters indexes of the settings the windows limit.
namespace entry {
inline constexpr int kProportionalGain = 0;
inline constexpr int kIntegralGain = 1;
inline constexpr int kUserCurrent = 2;
inline constexpr int kMicroStep = 3;
inline constexpr int kAmplitude1 = 4;
inline constexpr int kPhase1 = 5;
inline constexpr int kAmplitude2 = 6;
inline constexpr int kPhase2 = 7;
inline constexpr int kAmplitude3 = 8;
inline constexpr int kPhase3 = 9;
inline constexpr int kDamping = 13;
}  // namespace entry

inline constexpr const ParameterRange& RangeOf(int index) { return kParameterRanges.at(index); }

// The step amplitude of the current-loop test (register 4), in amperes.
inline constexpr ParameterRange kStepAmplitudeRange{0.0F, 5.0F};

// "Proportional Gain", the name as a file writes it without the blank before "=".
QString ParameterName(int index);
// The entry whose name this is ("Proportional Gain", blanks around it ignored), if any.
std::optional<int> ParameterIndexOf(const QString& name);

// Whether a value can go to its register as it is. A value is held exactly when the
// register, read back, gives the same number as a file writes it: registers hold whole
// numbers, the current a whole number of 1/1024 A shown to two decimals.
enum class ValueVerdict { Fits, OutOfRange, NotHeld };
struct ValueCheck {
    ValueVerdict verdict = ValueVerdict::Fits;
    float nearest = 0.0F;  // NotHeld: the nearest value the register holds
};
ValueCheck CheckParameterValue(int index, float value);

// The nearest value the register of entry index holds (the value itself when it is held).
float NearestHeldValue(int index, float value);

// "0..3000", "0..7 A", "10..3000 ms": a range as the messages write it.
QString RangeText(int index);

}  // namespace veltrane::parameters
