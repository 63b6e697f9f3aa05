/*
 * Holds the label and box places of the eight offset readings and turns a raw register value into
 * the text its box shows.
 */
#include "ui/diagnostics/offset_layout.h"

namespace veltrane::ui::diagnostics {

namespace {
constexpr int kBoxWidth = 850;
constexpr int kBoxHeight = 285;
constexpr int kDebugBoxWidth = 1200;
}  // namespace

const std::array<ReadingRow, 8>& ReadingRows() {
    // Rows are in register order, not screen order: 36 stands at 2205, below 37 at 1743 and 38 at
    // 1282.
    static const std::array<ReadingRow, 8> rows{{
        {34,
         "Analog 0-5V Speed Mode :",
         2295,
         360,
         "txtVoltage",
         {4320, 360, kBoxWidth, kBoxHeight}},
        {35, "External POT Mode :", 2655, 810, "txtEPOT", {4320, 821, kBoxWidth, kBoxHeight}},
        {36,
         "HiSpeed Potentiometer :",
         2385,
         2250,
         "txtMaxVelocity",
         {4320, 2205, kBoxWidth, kBoxHeight}},
        {37,
         "Decel / LoSpeed Potentiometer :",
         1845,
         1800,
         "txtMinVelocity",
         {4320, 1743, kBoxWidth, kBoxHeight}},
        {38,
         "Accel / Ramp Potentiometer :",
         2025,
         1260,
         "txtAcceleration",
         {4320, 1282, kBoxWidth, kBoxHeight}},
        {39,
         "A-phase Current Zero Point : ",
         495,
         3870,
         "txtAPhasePoint",
         {2610, 3825, kBoxWidth, kBoxHeight}},
        // The B phase has a label of its own.
        {40,
         "B-phase Current Zero Point : ",
         3915,
         3825,
         "txtBPhasePoint",
         {6165, 3825, kBoxWidth, kBoxHeight}},
        {41, "Debug State :", 630, 4365, "txtDebugState", {1980, 4410, kDebugBoxWidth, kBoxHeight}},
    }};
    return rows;
}

QString ReadingText(std::uint16_t reg, std::uint16_t value) {
    if (reg == kDebugStateRegister) {
        // Any nonzero value counts as debugging. OffsetController::readingsLine compares the box
        // with this exact spelling, so changing it here alone would make the copied line say
        // debug=0.
        return value == 0 ? QStringLiteral("Stop Debug") : QStringLiteral("Debuging");
    }
    // The value is unsigned, so 65535 shows as "65535" and not as -1.
    return QString::number(value);
}

}  // namespace veltrane::ui::diagnostics
