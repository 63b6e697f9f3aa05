#pragma once

#include <memory>

#include <QSqlDatabase>

#include "ui/config_table/config_table_store.h"

class QAbstractItemModel;
class QSqlQueryModel;

namespace veltrane::ui::config_table {

// The database file in the user's application-data folder: the program's own folder is not
// writable once it is installed.
QString defaultConfigDatabasePath();

// The table store in an SQLite file (Qt's QSQLITE driver). The table has the four fields
// "参数名称", "实际参数值", "参数有效范围" and "默认参数值"; the grid's model shows the
// record's rowid first (the grid's fixed column), then the four fields. Every value reaches
// SQL through bound parameters.
class SqliteConfigStore final : public ConfigTableStore {
public:
    // busyTimeoutMs: how long a write waits for another program that holds the file.
    explicit SqliteConfigStore(QString path, int busyTimeoutMs = 2000);
    ~SqliteConfigStore() override;
    SqliteConfigStore(const SqliteConfigStore&) = delete;
    SqliteConfigStore& operator=(const SqliteConfigStore&) = delete;

    std::optional<QString> open() override;
    std::optional<QString> replace(const std::vector<qint64>& remove,
                                   std::span<const ConfigRecord> records,
                                   std::vector<qint64>& appended) override;
    std::optional<QString> remove(const std::vector<qint64>& ids) override;
    std::optional<QString> refresh() override;
    void clearGrid() override;
    void close() override;

    // What the grid is bound to.
    QAbstractItemModel* model() const;
    const QString& path() const { return m_path; }

private:
    std::optional<QString> deleteRecords(const std::vector<qint64>& ids);

    QString m_path;
    int m_busyTimeoutMs;
    QString m_connection;
    std::unique_ptr<QSqlQueryModel> m_model;
    bool m_open = false;
};

}  // namespace veltrane::ui::config_table
