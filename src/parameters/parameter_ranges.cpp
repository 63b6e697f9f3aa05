/*
 * Decides whether a number can go to its drive register, and words ranges and refusals for the
 * messages. A value is tested against its range first, then encoded to a register word and decoded
 * again, and the two numbers are compared as file text. The readers of parameter sets put their
 * values through this check. Nothing is kept between calls, so they may come in any order.
 */
#include "parameters/parameter_ranges.h"

#include <cmath>

#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

std::optional<int> ParameterIndexOf(const QString& name) {
    const QString wanted = name.trimmed();
    for (int i = 0; i < kParameterCount; ++i) {
        if (ParameterName(i) == wanted) return i;
    }
    return std::nullopt;
}

float NearestHeldValue(int index, float value) {
    // When no word can be made the value comes back unchanged, so a caller cannot tell that case
    // from a value held exactly.
    const std::optional<std::uint16_t> word = EncodeStoredValue(index, value);
    if (!word) return value;
    return StoredValueFromRegister(index, *word);
}

ValueCheck CheckParameterValue(int index, float value) {
    // Tested before any encoding; NaN and the infinities are refused here whatever the range is.
    if (!std::isfinite(value) || !RangeOf(index).contains(value)) {
        return {ValueVerdict::OutOfRange, value};
    }
    const float nearest = NearestHeldValue(index, value);
    // Compared as a file writes them: what diff and a later read see.
    if (FormatParameterValue(nearest) != FormatParameterValue(value)) {
        return {ValueVerdict::NotHeld, nearest};
    }
    return {ValueVerdict::Fits, value};
}

QString RangeText(int index) {
    const ParameterRange range = RangeOf(index);
    QString text = QStringLiteral("%1..%2").arg(FormatParameterValue(range.low).trimmed(),
                                                FormatParameterValue(range.high).trimmed());
    const std::string_view unit = kStoredParameters.at(index).unit;
    if (!unit.empty()) {
        text += QLatin1Char(' ') +
                QString::fromLatin1(unit.data(), static_cast<qsizetype>(unit.size()));
    }
    return text;
}

QStringList OutOfRangeEntries(const std::array<float, kParameterCount>& values,
                              const std::function<bool(int)>& leaveOut) {
    QStringList out;
    for (int i = 0; i < kParameterCount; ++i) {
        if (leaveOut && leaveOut(i)) continue;
        const float value = values[static_cast<std::size_t>(i)];
        // An entry that is in range but NotHeld is passed over: this list is about ranges alone.
        if (CheckParameterValue(i, value).verdict != ValueVerdict::OutOfRange) continue;
        out.push_back(
            QStringLiteral("%1 = %2 (%3)")
                .arg(ParameterCaption(i), FormatParameterValue(value).trimmed(), RangeText(i)));
    }
    return out;
}

}  // namespace veltrane::parameters
