/*
 * Turns an LED index, a row or a record of the error log window into a place in twips, a
 * visibility or a name. An LED index is split into record and row first, and these then give its
 * left and top. Nothing here changes once it is built, so the calls may come in any order.
 */
#include "ui/diagnostics/error_log_layout.h"

#include "link/translation.h"
#include "parameters/drive_records.h"

namespace veltrane::ui::diagnostics {

namespace {

constexpr int kColumnStepTwips = 480;
constexpr int kLabelLeftTwips = 120;
constexpr int kLabelWidthTwips = 1320;
constexpr int kLabelHeightTwips = 255;

// The top of each row's LEDs. Low voltage sits at the place of the phase error; rows 7 to 15
// continue below at 3840 + 360 x (r - 7).
int ledTop(int row) {
    constexpr int kTops[7] = {120, 480, 840, 840, 1965, 3480, 2955};
    if (row < 7) return kTops[row];
    return 3840 + 360 * (row - 7);
}

int ledLeft(int record, int row) {
    const int step = kColumnStepTwips * record;
    if (row <= 3) return 1560 + step;
    if (row == 4) return 1515 + step;
    return 1200 + step;
}

}  // namespace

bool RowPainted(int row) {
    return (row >= 0 && row <= 4) || row == 6;
}

// A hidden row can still be painted red, and a blink pass then makes its LED of record 0 visible.
bool RowShownAtStart(int row) {
    return row != 2 && row != 4 && row != 6;
}

TwipsRect LedPlace(int index) {
    const int record = LedRecord(index);
    const int row = LedRow(index);
    // Index 35 is record 2, row 3: left 1560 + 960 = 2520 and top 840, between the grid lines at
    // 2400 and 2880.
    return {ledLeft(record, row), ledTop(row), kLedSizeTwips, kLedSizeTwips};
}

const std::array<RowLabel, 6>& RowLabels() {
    // Element and row differ at the end: element 5 names row 6, as row 5 has no label.
    static const std::array<RowLabel, 6> labels{{
        {0, 0, {kLabelLeftTwips, 120, kLabelWidthTwips, kLabelHeightTwips}, true},
        {1, 1, {kLabelLeftTwips, 480, kLabelWidthTwips, kLabelHeightTwips}, true},
        {2, 2, {kLabelLeftTwips, 840, kLabelWidthTwips, kLabelHeightTwips}, false},
        {3, 3, {kLabelLeftTwips, 840, kLabelWidthTwips, kLabelHeightTwips}, true},
        {4, 4, {kLabelLeftTwips, 2340, kLabelWidthTwips, kLabelHeightTwips}, false},
        {5, 6, {kLabelLeftTwips, 2955, kLabelWidthTwips, kLabelHeightTwips}, false},
    }};
    return labels;
}

QString RowLabelText(int row) {
    for (const parameters::FaultKind& kind : parameters::kFaultKinds) {
        if (kind.bit == row) {
            // The fault kinds are the register map's: their names are translated there.
            return link::translated("parameters", kind.name.data());
        }
    }
    // No fault kind has this bit; the empty name makes the tooltip give the record alone.
    return {};
}

const std::array<GridLine, 12>& GridLines() {
    static const std::array<GridLine, 12> lines{{
        {1920, 120, 1920, 1150},
        {2400, 120, 2400, 1150},
        {2880, 120, 2880, 1150},
        {3375, 120, 3375, 1150},
        {3840, 120, 3840, 1150},
        {4320, 120, 4320, 1150},
        {4800, 120, 4800, 1150},
        {5280, 120, 5280, 1150},
        {5760, 120, 5760, 1150},
        {1440, 420, 6240, 420},
        {1440, 780, 6240, 780},
        {1440, 1140, 6240, 1140},
    }};
    return lines;
}

TwipsRect ColumnNumberPlace(int record) {
    // The first number stands a little right of its column's LED.
    const int left = record == 0 ? 1530 : 1515 + kColumnStepTwips * record;
    // The LEDs of row 4 have the same top, so a number and such an LED overlap once the LED is
    // shown.
    return {left, 1965, 255, 255};
}

}  // namespace veltrane::ui::diagnostics
