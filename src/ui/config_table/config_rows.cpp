/*
 * Builds the table's working rows from the constant design and splits the grid's header text. The
 * controller calls designedRows again on each Open, which discards values read or loaded before.
 */
#include "ui/config_table/config_rows.h"

#include "parameters/register_map.h"

namespace veltrane::ui::config_table {

// The rows follow the stored set's order, whose first fifteen entries they are.
static_assert(kConfigRowCount + 1 == parameters::kParameterCount);

ConfigRows designedRows() {
    ConfigRows rows;
    for (int i = 0; i < kConfigRowCount; ++i) {
        const ConfigRowDesign& design = kConfigRowDesign[static_cast<std::size_t>(i)];
        ConfigRow& row = rows[static_cast<std::size_t>(i)];
        row.name = QString::fromUtf16(design.name);
        row.reg = design.reg;
        row.range = QString::fromUtf16(design.range);
        row.defaultValue = design.defaultValue;
    }
    return rows;
}

QStringList gridHeaders(const QString& format) {
    // Empty parts are kept, so the leading bar yields the fixed column's blank header.
    return format.split(QLatin1Char('|'));
}

}  // namespace veltrane::ui::config_table
