#pragma once

#include <array>
#include <cstdint>

#include <QString>
#include <QStringList>

#include "parameters/config_file_format.h"

namespace veltrane::ui::config_table {

using parameters::kConfigRowCount;

// ConfigRows: the window's own fifteen rows.
struct ConfigRow {
    QString name;
    std::uint16_t reg = 0;
    QString range;
    float defaultValue = 0.0F;
    float value = 0.0F;
    // The value was read from the drive or loaded from a file in this window; until then it
    // is the design's 0 and no write sends it as the drive's set.
    bool known = false;
};
using ConfigRows = std::array<ConfigRow, kConfigRowCount>;

// Names, registers, range texts and defaults from the design; values 0. Row i is entry i of
// the drive's stored parameter set: its name and range text are the configuration table's
// of the register map's row, its register, scaling and default (the factory value) those of
// the same row; row 2 holds amperes, the register amperes x 1024.
ConfigRows designedRows();

// The grid's header format in the user's language: an empty header over the fixed column,
// then the four fields ("|Parameters|CurrentValue|Availablein|Default").
QString gridFormat();
// The headers a format text gives, fixed column first: "|A|B" -> "", "A", "B".
QStringList gridHeaders(const QString& format);

// Widths of the grid's columns in twips, the fixed column first.
inline constexpr std::array<int, 5> kGridColumnTwips{0, 1800, 1200, 1800, 1200};

}  // namespace veltrane::ui::config_table
