#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "fake_view.h"
#include "link/bytes.h"
#include "support/frames.h"
#include "support/rig.h"
#include "support/traffic.h"
#include "ui/config_table/config_table_controller.h"
#include "ui/config_table/sqlite_config_store.h"

namespace veltrane::ui::config_table::test {

// The registers of the fifteen rows, in row order.
inline const std::vector<std::uint16_t> kRowRegisters{0,  1,  31, 32, 64, 65,  68, 69,
                                                      72, 73, 78, 79, 80, 153, 255};

// A record of the table as another program would see it.
struct TableRow {
    qint64 id;
    QString name;
    double value;
    QString range;
    double defaultValue;
};

// Reads the table with a connection of its own.
inline std::vector<TableRow> tableRows(const QString& path) {
    std::vector<TableRow> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test-reader"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT rowid, * FROM QZ318RL ORDER BY rowid"));
            while (query.next()) {
                rows.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                                query.value(2).toDouble(), query.value(3).toString(),
                                query.value(4).toDouble()});
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-reader"));
    return rows;
}

// A window's controller with a fake view and a real table store over the simulated drive,
// on the virtual clock.
struct Window {
    Window(testing::Rig& rig, const QString& databasePath, int busyTimeoutMs = 200)
        : store(databasePath, busyTimeoutMs),
          controller(rig.context(), view,
                     store) {}

    FakeView view;
    SqliteConfigStore store;
    ConfigTableController controller;
};

// The rig and a folder of the test's own for the table's database and the files a window
// reads and writes.
struct TableRig {
    QString databasePath() const { return dir.filePath(QStringLiteral("QZ318RL1.db")); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    testing::Rig rig;
};

struct Harness : TableRig {
    Harness() {
        auto& model = rig.drive.model();
        for (std::size_t i = 0; i < kRowRegisters.size(); ++i) {
            model.setReg(kRowRegisters[i], static_cast<std::uint16_t>(100 + i));
        }
        model.setReg(33, 7);
    }

    // The requests the drive received, in hex, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    // The requests from the given one on.
    std::vector<std::string> requestsFrom(std::size_t first) const {
        const auto all = requests();
        return std::vector<std::string>(all.begin() + static_cast<long>(first), all.end());
    }
    // When each request's last byte crossed the line, in microseconds.
    std::vector<std::uint64_t> requestTimesUs() const {
        return veltrane::testing::requestTimesUs(rig.drive);
    }
    bool strictlyAlternating() const { return veltrane::testing::strictlyAlternating(rig.drive); }

    std::unique_ptr<Window> window = std::make_unique<Window>(rig, databasePath());
    FakeView& view = window->view;
    ConfigTableController& controller = window->controller;
};

inline std::string hex(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    return link::toHex(testing::requestFrame(function, reg, value));
}
inline std::string readOf(std::uint16_t reg) {
    return hex(3, reg, 1);
}
inline std::string writeOf(std::uint16_t reg, std::uint16_t value) {
    return hex(6, reg, value);
}

}  // namespace veltrane::ui::config_table::test
