/*
 * Decides where each live reading's label and box stand, in twips, and which words the offset
 * window shows. LayOutReadings looks up every reading by key in a fixed table; a reading without
 * an entry gets a row below the last one, and frame and client height grow with it. The text
 * functions translate on each call, and the debug state is recognised by the same key that places
 * its row.
 */
#include "ui/diagnostics/offset_layout.h"

#include <string_view>

#include "link/translation.h"

namespace veltrane::ui::diagnostics {

namespace {

constexpr int kBoxWidth = 850;
constexpr int kBoxHeight = 285;
constexpr int kDebugBoxWidth = 1200;
constexpr std::string_view kDebugStateKey = "debug";

// The design's frame and client height, and the place of a row it has not: one row pitch
// below the last (the debug state's), label and box in the zero points' columns.
constexpr TwipsRect kDesignFrame{45, 0, 7710, 4800};
constexpr int kDesignClientHeightTwips = 4965;
constexpr int kRowPitch = 450;
// The top of the debug state's box, not of its label (4365); added rows are measured from it.
constexpr int kLastDesignRowTop = 4410;
constexpr int kAddedLabelLeft = 495;
constexpr int kAddedBoxLeft = 2610;

// The key must equal the reading's key exactly, or the reading is laid out as an added row.
struct DesignRow {
    std::string_view key;
    const char* label;  // translated where the row is laid out
    int labelLeft;
    int labelTop;
    const char* box;
    TwipsRect boxPlace;
    bool takesFocus;
};

// clang-format off
constexpr DesignRow kDesignRows[] = {
    {"analog", QT_TRANSLATE_NOOP("ui_diagnostics", "Analog 0-5V Speed Mode :"), 2295, 360, "txtVoltage",
        {4320, 360, kBoxWidth, kBoxHeight}, false},
    {"external_pot", QT_TRANSLATE_NOOP("ui_diagnostics", "External POT Mode :"), 2655, 810, "txtEPOT",
        {4320, 821, kBoxWidth, kBoxHeight}, false},
    {"hi_speed_pot", QT_TRANSLATE_NOOP("ui_diagnostics", "HiSpeed Potentiometer :"), 2385, 2250, "txtMaxVelocity",
        {4320, 2205, kBoxWidth, kBoxHeight}, false},
    {"decel_pot", QT_TRANSLATE_NOOP("ui_diagnostics", "Decel / LoSpeed Potentiometer :"), 1845, 1800, "txtMinVelocity",
        {4320, 1743, kBoxWidth, kBoxHeight}, false},
    {"accel_pot", QT_TRANSLATE_NOOP("ui_diagnostics", "Accel / Ramp Potentiometer :"), 2025, 1260, "txtAcceleration",
        {4320, 1282, kBoxWidth, kBoxHeight}, false},
    {"a_zero", QT_TRANSLATE_NOOP("ui_diagnostics", "A-phase Current Zero Point : "), 495, 3870, "txtAPhasePoint",
        {2610, 3825, kBoxWidth, kBoxHeight}, true},
    // The B phase has a label of its own.
    {"b_zero", QT_TRANSLATE_NOOP("ui_diagnostics", "B-phase Current Zero Point : "), 3915, 3825, "txtBPhasePoint",
        {6165, 3825, kBoxWidth, kBoxHeight}, true},
    {kDebugStateKey, QT_TRANSLATE_NOOP("ui_diagnostics", "Debug State :"), 630, 4365, "txtDebugState",
        {1980, 4410, kDebugBoxWidth, kBoxHeight}, true},
};
// clang-format on

const DesignRow* designRowOf(std::string_view key) {
    for (const DesignRow& row : kDesignRows) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

}  // namespace

// Rows follow the order of `readings`, not of the table, and take the register from the reading,
// so a renumbered register needs no change here.
OffsetLayout LayOutReadings(std::span<const parameters::Reading> readings) {
    OffsetLayout layout{{}, kDesignFrame, kDesignClientHeightTwips};
    for (const parameters::Reading& reading : readings) {
        if (const DesignRow* row = designRowOf(reading.key)) {
            layout.rows.push_back({reading.reg, link::translated("ui_diagnostics", row->label),
                                   row->labelLeft, row->labelTop, QString::fromUtf8(row->box),
                                   row->boxPlace, row->takesFocus});
            continue;
        }
        const QString key = parameters::ReadingKey(reading);
        // Grows before `top` is taken from it: the first added row makes the frame 5250 high and
        // stands at 4410 + 5250 - 4800 = 4860, the second at 5310.
        layout.frame.height += kRowPitch;
        layout.clientHeightTwips += kRowPitch;
        const int top = kLastDesignRowTop + layout.frame.height - kDesignFrame.height;
        layout.rows.push_back({reading.reg,
                               key + QStringLiteral(" :"),
                               kAddedLabelLeft,
                               top,
                               QStringLiteral("txt_") + key,
                               {kAddedBoxLeft, top, kBoxWidth, kBoxHeight},
                               false});
    }
    return layout;
}

// The controller compares the button's caption with this result, so captions must be set through
// it too.
QString OffsetText(const char* text) {
    return link::translated("ui_diagnostics", text);
}

bool IsDebugState(std::uint16_t reg) {
    const int index = parameters::IndexOfReading(reg);
    // The sign is tested before the cast: a negative index would become a huge one and at() would
    // throw.
    return index >= 0 &&
           parameters::kReadings.at(static_cast<std::size_t>(index)).key == kDebugStateKey;
}

QString ReadingText(std::uint16_t reg, std::uint16_t value) {
    if (IsDebugState(reg)) {
        // Any value but 0 counts as debugging, 1 and 7 alike.
        return OffsetText(value == 0 ? kStopDebug : kDebuging);
    }
    return QString::number(value);
}

}  // namespace veltrane::ui::diagnostics
