/*
 * Keeps the grid's records in an SQLite table and shows them through a query model that lives as
 * long as the store. open() makes the folder, connection and table; replace() and remove() change
 * records in one transaction, and refresh() must follow before the grid shows the change. The
 * connection is looked up by its name for each operation and not held in a member, so that close()
 * can remove it once the model has let go of its query.
 */
#include "ui/config_table/sqlite_config_store.h"

#include <atomic>

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardPaths>

namespace veltrane::ui::config_table {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
const QString kFileName = QStringLiteral("QZ318RL1.db");

// The columns are parameter name, actual value, valid range and default value. No primary key is
// declared, so SQLite's own rowid serves as the record's id. An existing table keeps its records.
const QString kCreateTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS QZ318RL (\"参数名称\" TEXT, \"实际参数值\" REAL, "
    "\"参数有效范围\" TEXT, \"默认参数值\" REAL)");
// The placeholders are bound by position, 0 to 3, in replace(); both orders must match.
const QString kInsert = QStringLiteral(
    "INSERT INTO QZ318RL (\"参数名称\", \"实际参数值\", \"参数有效范围\", \"默认参数值\") "
    "VALUES (?, ?, ?, ?)");
const QString kDelete = QStringLiteral("DELETE FROM QZ318RL WHERE rowid = ?");
// The rowid comes first so that the model's column 0 is the id, and the order by rowid gives the
// grid its table order.
const QString kSelect = QStringLiteral(
    "SELECT rowid, \"参数名称\", \"实际参数值\", \"参数有效范围\", \"默认参数值\" "
    "FROM QZ318RL ORDER BY rowid");

QString errorText(const QSqlError& error) {
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("Unknown database error") : text;
}

// A Single as the grid shows it: 0.98F is stored as 0.98, not 0.9800000190734863.
double shownNumber(float value) {
    // Seven significant digits drop the noise of widening a float: 1234.5678F is stored as
    // 1234.568.
    return QString::number(static_cast<double>(value), 'g', 7).toDouble();
}

// Qt keeps connections by name for the whole process, and adding a name twice replaces the earlier
// connection. The counter gives each store its own name, ending in 0, 1 and so on.
QString uniqueConnectionName() {
    static std::atomic<int> next{0};
    return QStringLiteral("veltrane-config-table-%1").arg(next++);
}

}  // namespace

QString defaultConfigDatabasePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(kFileName);
}

SqliteConfigStore::SqliteConfigStore(QString path, int busyTimeoutMs)
    : m_path(std::move(path)),
      m_busyTimeoutMs(busyTimeoutMs),
      m_connection(uniqueConnectionName()),
      m_model(std::make_unique<QSqlQueryModel>()) {}

SqliteConfigStore::~SqliteConfigStore() {
    close();
}

QAbstractItemModel* SqliteConfigStore::model() const {
    return m_model.get();
}

std::optional<QString> SqliteConfigStore::open() {
    // A second open() counts as success and leaves the connection as it is.
    if (m_open) return std::nullopt;
    // The folder is made on first use; QSQLITE makes the file.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        return QStringLiteral("Cannot create the folder %1").arg(QFileInfo(m_path).absolutePath());
    }
    std::optional<QString> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, m_connection);
        db.setDatabaseName(m_path);
        // Connect options take effect only when set before open(). The timeout, in milliseconds,
        // is how long SQLite waits for a lock held by another connection.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        if (db.open()) {
            QSqlQuery query(db);
            // A scratch table that only feeds the grid: a write-ahead log without a flush
            // per commit keeps a rebuild quick, and two programs may share the file.
            query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            if (!query.exec(kCreateTable)) error = errorText(query.lastError());
        } else {
            error = errorText(db.lastError());
        }
    }
    // The connection is taken down only once nothing refers to it any more.
    m_open = true;
    // close() resets m_open and removes the connection name, so a failed open() can be tried again
    // from the start.
    if (error) close();
    return error;
}

// Runs inside the transaction that replace() started. The statement is prepared once and run per
// id; an id no longer in the table deletes nothing and is no error.
std::optional<QString> SqliteConfigStore::deleteRecords(const std::vector<qint64>& ids) {
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(kDelete)) return errorText(query.lastError());
    for (const qint64 id : ids) {
        query.bindValue(0, id);
        if (!query.exec()) return errorText(query.lastError());
    }
    return std::nullopt;
}

// appended is written only after the commit, so it keeps its old ids on failure. By then remove
// has been read, so a caller may pass the same vector for both.
std::optional<QString> SqliteConfigStore::replace(const std::vector<qint64>& remove,
                                                  std::span<const ConfigRecord> records,
                                                  std::vector<qint64>& appended) {
    if (!m_open) return QStringLiteral("The table store is not open");
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction()) return errorText(db.lastError());
    std::vector<qint64> ids;
    // Every failure after the transaction has begun must leave through here, or the transaction
    // would stay open.
    auto failed = [&db](const QString& error) -> std::optional<QString> {
        db.rollback();
        return error;
    };
    if (auto error = deleteRecords(remove)) return failed(*error);
    QSqlQuery insert(db);
    if (!insert.prepare(kInsert)) return failed(errorText(insert.lastError()));
    for (const ConfigRecord& record : records) {
        insert.bindValue(0, record.name);
        insert.bindValue(1, shownNumber(record.value));
        insert.bindValue(2, record.range);
        insert.bindValue(3, shownNumber(record.defaultValue));
        if (!insert.exec()) return failed(errorText(insert.lastError()));
        // For SQLite the last insert id is the new record's rowid, the value kDelete later takes.
        ids.push_back(insert.lastInsertId().toLongLong());
    }
    insert.finish();
    if (!db.commit()) return failed(errorText(db.lastError()));
    appended = std::move(ids);
    return std::nullopt;
}

// An empty replacement list turns replace() into a plain delete, with the same all-or-nothing
// result.
std::optional<QString> SqliteConfigStore::remove(const std::vector<qint64>& ids) {
    std::vector<qint64> none;
    return replace(ids, {}, none);
}

std::optional<QString> SqliteConfigStore::refresh() {
    if (!m_open) return QStringLiteral("The table store is not open");
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(kSelect)) return errorText(query.lastError());
    // Without a row count from SQLite, the model loads up to 256 rows at a time and rowCount()
    // counts only those loaded. The loop below is needed for the window to find the true last
    // record.
    m_model->setQuery(std::move(query));
    // The model fetches in pieces; the grid shows every record.
    while (m_model->canFetchMore()) m_model->fetchMore();
    if (m_model->lastError().isValid()) return errorText(m_model->lastError());
    return std::nullopt;
}

// Empties only the model; the table's records and the connection stay.
void SqliteConfigStore::clearGrid() {
    m_model->clear();
}

// Does nothing when the connection is already gone, so the destructor may call it after an
// explicit close.
void SqliteConfigStore::close() {
    if (!QSqlDatabase::contains(m_connection)) return;
    // The model's query holds the connection: it goes first.
    m_model->clear();
    {
        // The inner block ends this handle before removeDatabase(), which expects that no
        // QSqlDatabase or query still uses the connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
}

}  // namespace veltrane::ui::config_table
