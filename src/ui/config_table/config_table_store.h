#pragma once

#include <optional>
#include <span>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace veltrane::ui::config_table {

// One record of the table behind the grid: a row's name, value, range text and default.
struct ConfigRecord {
    QString name;
    float value = 0.0F;
    QString range;
    float defaultValue = 0.0F;
};

// The store of the configuration window's grid: one table, "QZ318RL", whose records the grid
// shows in table order. Other programs may keep records in the same table; a window removes
// only the records it appended, by the ids it was given. Every operation gives the error's
// own description when it fails and nullopt when it worked.
class ConfigTableStore {
public:
    virtual ~ConfigTableStore() = default;

    // Opens the store, making its file and the table when they are missing.
    virtual std::optional<QString> open() = 0;
    // In one step: removes the records with the ids in remove and appends records, whose
    // new ids go to appended. When it fails nothing has changed.
    virtual std::optional<QString> replace(const std::vector<qint64>& remove,
                                           std::span<const ConfigRecord> records,
                                           std::vector<qint64>& appended) = 0;
    virtual std::optional<QString> remove(const std::vector<qint64>& ids) = 0;
    // The grid reads the table afresh.
    virtual std::optional<QString> refresh() = 0;
    // The grid shows nothing (a store that failed).
    virtual void clearGrid() = 0;
    virtual void close() = 0;
};

}  // namespace veltrane::ui::config_table
