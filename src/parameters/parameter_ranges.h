#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "parameters/app_state.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

// The step amplitude of the current-loop test (register 4), in amperes.
inline constexpr ParameterRange kStepAmplitudeRange{0.0F, 5.0F};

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

// The entries of a set whose value lies outside its range, as the messages list them:
// "User Set Micro Step = 5000 (1..512)", in set order; empty when every value is in range.
// Entries for which leaveOut answers true are not looked at.
QStringList OutOfRangeEntries(const std::array<float, kParameterCount>& values,
                              const std::function<bool(int)>& leaveOut = {});

}  // namespace veltrane::parameters
