// The recorder's figures, side by side in one run:
//  - the sampling period of registers 16..25 and 34..41 with the fast link, the real serial
//    binding and the Qt event loop against veltrane-sim, beside the wire time of the same two
//    requests and replies at 38400 8N2 (11 bits a byte): goal at most 1.15 x;
//  - an hour of samples at that rate: the memory the recording takes (goal at most 64 MB),
//    the per-column min/max for a 900-pixel plot at full zoom-out
//    and at a 10 s zoom (what a redraw computes, for the five lanes shown at first and for
//    all eighteen; goal at most 4 ms; from the block summaries as the window reads them, and
//    sample by sample beside it), and the CPU of the CSV
//    stream over the hour (goal at most 1 % of a core).

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/app_state.h"
#include "recorder/column_decimation.h"
#include "recorder/csv_stream.h"
#include "recorder/recording.h"
#include "recorder/sampler.h"
#include "support/sim_drive.h"
#include "ui/toolkit/link_messages.h"

namespace {

using veltrane::bench::Clock;
using veltrane::bench::msSince;
namespace rec = veltrane::recorder;

constexpr int kSampleRunMs = 5000;
constexpr int kPlotColumns = 900;
constexpr double kPeriodGoal = 1.15;
constexpr double kMemoryGoalMb = 64.0;
constexpr double kRedrawGoalMs = 4.0;
constexpr double kCsvGoal = 0.01;

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class NullSink final : public rec::CsvSink {
public:
    bool write(const QByteArray& lines) override {
        bytes += lines.size();
        return true;
    }
    QString error() const override { return {}; }
    qint64 bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    veltrane::bench::SimulatedDrive sim;
    if (!sim.start("", {QStringLiteral("--steady")})) return 1;
    const QString device = sim.device();

    veltrane::parameters::AppState state;
    veltrane::link::SystemSerialPort port([device](int) { return device; });
    veltrane::link::QtWaitHost host;
    veltrane::bench::CountingMessages messages;
    veltrane::bench::NoLamp lamp;
    veltrane::ui::LinkMessages listener{messages, lamp};
    veltrane::link::DriveLink link(state.link, port, host, listener);
    if (!port.open(1, QStringLiteral("38400,n,8,2")).ok) {
        std::printf("cannot open %s\n", qPrintable(device));
        return 1;
    }
    state.link.BaudKilo = 38;
    link.lineOpened(veltrane::link::LineEcho::Plain);
    link.setFastTiming(true);

    rec::Sampler sampler(link, rec::AllRecordable());
    rec::Recording recording(sampler.registers());
    const auto start = Clock::now();
    rec::Sample sample;
    while (msSince(start) < kSampleRunMs) {
        if (sampler.read(sample) != rec::SampleOutcome::Done) {
            std::printf("a sample failed\n");
            return 1;
        }
        recording.append(sample);
    }
    sim.stop(2000);
    // Requests 8 bytes each; replies 5 + 2 x 10 and 5 + 2 x 8 bytes.
    const double wireMs = (8 + 25 + 8 + 21) * 11 * 1000.0 / 38400.0;
    const double periodMs = 1000.0 / *recording.rate();
    std::printf("sampling 16..25 and 34..41 with the fast link against veltrane-sim on %s\n",
                qPrintable(device));
    std::printf("  %zu samples in %.1f s: a sample every %.2f ms; wire time %.2f ms: %.3f x "
                "(goal %.2f x) %s\n",
                recording.size(), recording.lastTimeS(), periodMs, wireMs, periodMs / wireMs,
                kPeriodGoal, periodMs / wireMs <= kPeriodGoal ? "ok" : "OVER");

    // An hour at that rate, values as the drive moves them.
    const auto hourSamples = static_cast<std::size_t>(3600.0 * 1000.0 / periodMs);
    const long rssBefore = maxRssKb();
    rec::Recording hour(rec::AllRecordable());
    rec::Sample s;
    s.values.assign(hour.registers().size(), 0);
    NullSink sink;
    rec::CsvStream csv(sink, hour.registers(), 0);
    double csvMs = 0.0;
    for (std::size_t i = 0; i < hourSamples; ++i) {
        s.timeS = static_cast<double>(i) * periodMs / 1000.0;
        // The records (the first ten columns) as a drive keeps them between faults; the
        // readings moving.
        for (std::size_t c = 0; c < s.values.size(); ++c) {
            s.values[c] = c < 10 ? static_cast<std::uint16_t>(c == 0 ? 2 : 0)
                                 : static_cast<std::uint16_t>((i * (c + 3) + c * 97) % 4096);
        }
        hour.append(s);
        const auto csvStart = Clock::now();
        csv.add(s, static_cast<std::uint64_t>(s.timeS * 1000.0));
        csvMs += msSince(csvStart);
    }
    csv.finish();
    const double memoryMb = static_cast<double>(maxRssKb() - rssBefore) / 1024.0;
    std::printf("an hour at that rate: %zu samples of 18 registers\n", hour.size());
    std::printf("  memory: %.1f MB (goal at most %.0f MB) %s\n", memoryMb, kMemoryGoalMb,
                memoryMb <= kMemoryGoalMb ? "ok" : "OVER");
    const double csvShare = csvMs / 3'600'000.0;
    std::printf("  CSV: %.1f MB in %.0f ms of CPU, %.4f %% of a core over the hour (goal at "
                "most %.0f %%) %s\n",
                static_cast<double>(sink.bytes) / 1e6, csvMs, csvShare * 100.0, kCsvGoal * 100,
                csvShare <= kCsvGoal ? "ok" : "OVER");

    // The window's lanes at first (34..38) and every register shown; the window reads the
    // block summaries, the sample-by-sample walk is shown beside it.
    for (const bool fromBlocks : {true, false}) {
        std::printf("  per-column min/max %s:\n",
                    fromBlocks ? "from the block summaries (as the window draws)"
                               : "sample by sample");
        for (const std::size_t shown : {std::size_t{5}, hour.registers().size()}) {
            for (const double width : {hour.lastTimeS(), 10.0}) {
                std::vector<double> runs;
                for (int run = 0; run < 9; ++run) {
                    const auto t = Clock::now();
                    const double from = hour.lastTimeS() - width;
                    std::size_t strokes = 0;
                    for (std::size_t c = 0; c < shown; ++c) {
                        const int column = static_cast<int>(hour.registers().size() - 1 - c);
                        strokes += (fromBlocks ? rec::MinMaxColumns(hour.times(),
                                                                    hour.column(column),
                                                                    hour.blocks(column), from,
                                                                    hour.lastTimeS(), kPlotColumns)
                                               : rec::MinMaxColumns(hour.times(),
                                                                    hour.column(column), from,
                                                                    hour.lastTimeS(), kPlotColumns))
                                       .size();
                    }
                    runs.push_back(msSince(t));
                    if (strokes == 0) std::printf("no strokes\n");
                }
                const double ms = veltrane::bench::median(runs);
                if (fromBlocks) {
                    std::printf("    columns of %zu readings, %d px, span %.0f s: %.2f ms (goal "
                                "at most %.0f ms) %s\n",
                                shown, kPlotColumns, width, ms, kRedrawGoalMs,
                                ms <= kRedrawGoalMs ? "ok" : "OVER");
                } else {
                    std::printf("    columns of %zu readings, %d px, span %.0f s: %.2f ms\n", shown,
                                kPlotColumns, width, ms);
                }
            }
        }
    }
    return 0;
}
