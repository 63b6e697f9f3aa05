#include "ui/config_table/config_rows.h"

#include "link/translation.h"

#include "parameters/register_map.h"

namespace veltrane::ui::config_table {

// The rows follow the stored set's order, whose first fifteen entries they are: the one
// entry the window leaves out is the last.
constexpr bool tableRowsFirst() {
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        const bool row = parameters::kStoredParameters[static_cast<std::size_t>(i)].configName;
        if (row != (i < kConfigRowCount)) return false;
    }
    return true;
}
static_assert(tableRowsFirst());

ConfigRows designedRows() {
    ConfigRows rows;
    for (int i = 0; i < kConfigRowCount; ++i) {
        const parameters::StoredParameter& design =
            parameters::kStoredParameters[static_cast<std::size_t>(i)];
        ConfigRow& row = rows[static_cast<std::size_t>(i)];
        row.name = QString::fromUtf16(design.configName);
        row.reg = design.reg;
        row.range = QString::fromUtf16(design.configRange);
        row.defaultValue = design.factory;
    }
    return rows;
}

QString gridFormat() {
    static const char* const headers[] = {
        QT_TRANSLATE_NOOP("ui_config_table", "Parameters"),
        QT_TRANSLATE_NOOP("ui_config_table", "CurrentValue"),
        QT_TRANSLATE_NOOP("ui_config_table", "Availablein"),
        QT_TRANSLATE_NOOP("ui_config_table", "Default"),
    };
    QString format;
    for (const char* header : headers) {
        format += QLatin1Char('|') + link::translated("ui_config_table", header);
    }
    return format;
}

QStringList gridHeaders(const QString& format) {
    // Empty parts are kept, so the leading bar yields the fixed column's blank header.
    return format.split(QLatin1Char('|'));
}

}  // namespace veltrane::ui::config_table
