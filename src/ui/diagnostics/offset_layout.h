#pragma once

#include <array>
#include <cstdint>

#include <QString>

#include "ui/diagnostics/error_log_layout.h"

namespace veltrane::ui::diagnostics {

// The offset window's design, in twips. All controls sit in `Frame1`; places are inside it.
// The design's 3615-twip frame clipped the zero points and the debug state; the frame and
// the window are taller so that every row shows.
inline constexpr int kOffsetClientWidthTwips = 7815;
inline constexpr int kOffsetClientHeightTwips = 4965;
inline constexpr TwipsRect kFrame1Place{45, 0, 7710, 4800};
inline constexpr TwipsRect kCmdBeginPlace{3105, 2880, 1455, 420};

// The reading that is a state, not a number: its box says "Debuging" or "Stop Debug".
inline constexpr std::uint16_t kDebugStateRegister = 41;

// One reading's row: its label and box.
struct ReadingRow {
    std::uint16_t reg;
    const char* label;  // UTF-8
    int labelLeft;
    int labelTop;
    const char* box;  // the box's name
    TwipsRect boxPlace;
};
const std::array<ReadingRow, 8>& ReadingRows();

// What a box shows for a value: the decimal number, unsigned; the debug state in words.
QString ReadingText(std::uint16_t reg, std::uint16_t value);

}  // namespace veltrane::ui::diagnostics
