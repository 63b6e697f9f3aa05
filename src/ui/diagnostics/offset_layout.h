#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QString>
#include <QtGlobal>

#include "parameters/drive_records.h"
#include "ui/diagnostics/error_log_layout.h"

namespace veltrane::ui::diagnostics {

// The offset window's design, in twips. All controls sit in `Frame1`; places are inside it.
// The design's 3615-twip frame clipped the zero points and the debug state; the frame and
// the window are taller so that every row shows.
inline constexpr int kOffsetClientWidthTwips = 7815;
inline constexpr TwipsRect kCmdBeginPlace{3105, 2880, 1455, 420};

// One reading's row: its label and box.
struct ReadingRow {
    std::uint16_t reg;
    QString label;
    int labelLeft;
    int labelTop;
    QString box;  // the box's name
    TwipsRect boxPlace;
    // The zero points and the debug state take the focus (their texts can be selected and
    // copied); the other readings are for display only.
    bool takesFocus;
};

// The window's rows and the size they make it.
struct OffsetLayout {
    std::vector<ReadingRow> rows;  // one per reading, in the readings' order
    TwipsRect frame;               // Frame1
    int clientHeightTwips;
};

// Each reading at its design place (the design knows the readings by their keys); a reading
// the design has no place for (one the drive gained) gets a row of its own below the design's,
// labelled with its key, and the frame and the window grow by a row for it.
OffsetLayout LayOutReadings(std::span<const parameters::Reading> readings = parameters::kReadings);

// The window's words, translated where they are shown (OffsetText): the button's two
// captions, the debug state's two values, and what its box says once cleared after "Stop".
inline constexpr const char* kReadCaption = QT_TRANSLATE_NOOP("ui_diagnostics", "Read");
inline constexpr const char* kStopCaption = QT_TRANSLATE_NOOP("ui_diagnostics", "Stop");
inline constexpr const char* kDebuging = QT_TRANSLATE_NOOP("ui_diagnostics", "Debuging");
inline constexpr const char* kStopDebug = QT_TRANSLATE_NOOP("ui_diagnostics", "Stop Debug");
inline constexpr const char* kStopRead = QT_TRANSLATE_NOOP("ui_diagnostics", "Stop Read");
QString OffsetText(const char* text);

// The reading that is a state, not a number: its box says "Debuging" or "Stop Debug".
bool IsDebugState(std::uint16_t reg);

// What a box shows for a value: the decimal number, unsigned; the debug state in words.
QString ReadingText(std::uint16_t reg, std::uint16_t value);

}  // namespace veltrane::ui::diagnostics
