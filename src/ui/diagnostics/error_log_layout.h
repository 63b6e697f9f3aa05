#pragma once

#include <array>

#include <QString>

namespace veltrane::ui::diagnostics {

// A place in the window's design, in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// An LED's fill, as plain numbers so that the controller needs no graphics library.
struct LedColour {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const LedColour&) const = default;
};
inline constexpr LedColour kLedRed{255, 0, 0};
inline constexpr LedColour kLedGreen{0, 255, 0};

// The error log's grid: ten records (columns) of sixteen bits (rows) each, the shape array
// `Shape1` with element 16 x k + r for record k and row r.
inline constexpr int kRecords = 10;
inline constexpr int kRows = 16;
inline constexpr int kLedCount = kRecords * kRows;
inline constexpr int kLedSizeTwips = 255;

// The client area. The design's 6480 x 1935 left "Release Protection", the column numbers
// and "ErrCounter:" below the bottom edge; 2760 twips shows them, with the button moved
// down below the numbers it would otherwise cover.
inline constexpr int kErrorLogWidthTwips = 6480;
inline constexpr int kErrorLogHeightTwips = 2760;

constexpr int LedIndex(int record, int row) {
    return kRows * record + row;
}
constexpr int LedRecord(int index) {
    return index / kRows;
}
constexpr int LedRow(int index) {
    return index % kRows;
}

// Rows the drive's flags paint: bits 0, 1, 2, 3, 4 and 6. Bits 5 and 7 stay green.
bool RowPainted(int row);
// Rows whose LEDs the design hides: low voltage (2), encoder (4) and tracking error (6).
// The others are visible, though rows 5 and 7 to 15 lie outside the client area.
bool RowShownAtStart(int row);
// Where LED index stands.
TwipsRect LedPlace(int index);

// The row labels `Label1(0)` .. `Label1(5)`.
struct RowLabel {
    int element;
    int row;  // the bit it names
    TwipsRect place;
    bool shown;
};
const std::array<RowLabel, 6>& RowLabels();
QString RowLabelText(int row);

// The grid lines: nine between the columns, three between the rows shown.
struct GridLine {
    int x1;
    int y1;
    int x2;
    int y2;
};
const std::array<GridLine, 12>& GridLines();

// The other controls.
inline constexpr TwipsRect kClearAllRecordsPlace{2205, 1350, 1935, 375};    // Command1(1)
inline constexpr TwipsRect kReleaseProtectionPlace{2205, 2310, 1935, 375};  // Command1(0)
inline constexpr TwipsRect kErrCounterPlace{45, 1980, 1320, 255};           // Label2(10)
// The column number `Label2(k)`.
TwipsRect ColumnNumberPlace(int record);

}  // namespace veltrane::ui::diagnostics
