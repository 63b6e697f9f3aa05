// Rebuilding the configuration table: remove the window's fifteen records, append fifteen,
// and read the table afresh for the grid, on a database file. The 200 ms timer and the user
// never wait on it; the goal is at most 5 ms for one rebuild.
//
//   veltrane_config_table_bench [folder]   the database file goes to a new folder inside
//                                          folder (the system's temporary folder by default)

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ui/config_table/config_rows.h"
#include "ui/config_table/sqlite_config_store.h"

namespace {

using veltrane::ui::config_table::ConfigRecord;
using veltrane::ui::config_table::designedRows;
using veltrane::ui::config_table::SqliteConfigStore;

constexpr int kRebuilds = 1000;
constexpr double kGoalMs = 5.0;

// The time this thread ran. On a loaded machine the wall clock also counts the time other
// programs had the processor.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Figures {
    double median;
    double p99;
    double worst;
};

Figures figuresOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

const char* verdict(double ms) {
    return ms <= kGoalMs ? "ok" : "over";
}

void report(const char* clock, const Figures& f) {
    std::printf("  %-5s median %.3f ms (%s)  p99 %.3f ms  worst %.3f ms (%s)\n", clock, f.median,
                verdict(f.median), f.p99, f.worst, verdict(f.worst));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir temporary(QDir(folder).filePath(QStringLiteral("config-bench-XXXXXX")));
    if (!temporary.isValid()) {
        std::fprintf(stderr, "cannot make a folder for the database in %s\n", qPrintable(folder));
        return 1;
    }
    SqliteConfigStore store(temporary.filePath(QStringLiteral("QZ318RL1.db")));
    if (const auto error = store.open()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(*error));
        return 1;
    }
    std::vector<ConfigRecord> records;
    float value = 0.0F;
    for (const auto& row : designedRows()) {
        records.push_back({row.name, value, row.range, row.defaultValue});
        value += 1.25F;
    }

    std::vector<qint64> own;
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    for (int i = 0; i < kRebuilds; ++i) {
        records[2].value = static_cast<float>(i % 56) / 10.0F;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        std::vector<qint64> appended;
        if (const auto error = store.replace(own, records, appended)) {
            std::fprintf(stderr, "replace: %s\n", qPrintable(*error));
            return 1;
        }
        own = std::move(appended);
        if (const auto error = store.refresh()) {
            std::fprintf(stderr, "refresh: %s\n", qPrintable(*error));
            return 1;
        }
        cpuMs.push_back(threadCpuMs() - cpuStart);
        wallMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    if (store.model()->rowCount() != 15) {
        std::fprintf(stderr, "the grid shows %d records, not 15\n", store.model()->rowCount());
        return 1;
    }
    std::printf("config table rebuild, %d times, %s, goal %.0f ms\n", kRebuilds,
                qPrintable(store.path()), kGoalMs);
    report("wall", figuresOf(wallMs));
    report("cpu", figuresOf(cpuMs));
    store.close();
    return 0;
}
