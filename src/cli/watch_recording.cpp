#include "cli/watch_recording.h"

#include "link/translation.h"

#include <algorithm>

#include "recorder/recording.h"
#include "recorder/sampler.h"

namespace veltrane::cli {

namespace {

// Waits are cut into pieces this long so that a stop request ends a watch promptly.
constexpr std::int32_t kInterruptCheckMs = 100;

// The host's clock in whole milliseconds, without the tick count's wrap-around at 2^32 ms.
Milliseconds clockNow(Session& session) {
    const auto us = static_cast<std::int64_t>(session.platform().host().microsecondCount());
    return Milliseconds{us / 1000};
}

// Waits, processing events, until clockNow reaches due or a stop is requested; the wait is
// cut into short pieces so that a stop ends it promptly.
void waitUntil(Session& session, Milliseconds due) {
    while (!session.stopRequested()) {
        const std::int64_t left = (due - clockNow(session)).count();
        if (left <= 0) break;
        // WaitMs(n) returns at the first tick more than n ms on: n - 1 lands on the tick.
        session.link().WaitMs(
            static_cast<std::int32_t>(std::min<std::int64_t>(left, kInterruptCheckMs)) - 1);
    }
}

// Standard output as the CSV's sink: every line goes out as it is handed over.
class OutputSink final : public recorder::CsvSink {
public:
    explicit OutputSink(CliOutput& output) : m_output(output) {}
    bool write(const QByteArray& lines) override { return m_output.printBytes(lines); }
    QString error() const override { return m_output.outError(); }

private:
    CliOutput& m_output;
};

QString summary(const recorder::Recording& recording) {
    QString text;
    const double end = recording.lastTimeS();
    for (std::size_t c = 0; c < recording.registers().size(); ++c) {
        const QString name = recorder::ColumnName(recording.registers()[c]);
        const auto figures = recording.figures(static_cast<int>(c), 0.0, end);
        if (!figures) {
            text += link::translated("cli", "%1: 0 samples\n").arg(name);
            continue;
        }
        text += link::translated("cli", "%1: %2 samples, min %3, max %4, mean %5\n")
                    .arg(name)
                    .arg(figures->samples)
                    .arg(figures->min)
                    .arg(figures->max)
                    .arg(figures->mean, 0, 'f', 1);
    }
    if (const auto rate = recording.rate()) {
        text += link::translated("cli", "%1 samples in %2 s, %3 samples/s\n")
                    .arg(recording.size())
                    .arg(end, 0, 'f', 3)
                    .arg(*rate, 0, 'f', 1);
    }
    return text;
}

// "reading registers 16..41" for the failure line.
QString what(const recorder::RegisterList& registers) {
    if (registers.size() == 1) return link::translated("cli", "reading register %1").arg(registers.front());
    return link::translated("cli", "reading registers %1..%2").arg(registers.front()).arg(registers.back());
}

// The lines of readings name the register whose read failed ("reading register 38"); the
// recorder's layout names the registers it records.
QString failedWhat(const recorder::Sampler& sampler, recorder::CsvLayout layout) {
    const std::optional<recorder::Run>& run = sampler.failedRun();
    if (layout != recorder::CsvLayout::Readings || !run) return what(sampler.registers());
    recorder::RegisterList registers;
    for (int k = 0; k < run->count; ++k)
        registers.push_back(static_cast<std::uint16_t>(run->first + k));
    return what(registers);
}

}  // namespace

int WatchCommand(Session& session, const WatchOptions& options) {
    link::DriveLink& link = session.link();
    CliOutput& output = session.output();
    const bool readings = options.layout == recorder::CsvLayout::Readings;

    recorder::CsvFileSink file;
    OutputSink standardOutput(output);
    recorder::CsvSink* sink = &standardOutput;
    if (!options.csvFile.isEmpty() && options.csvFile != QLatin1String("-")) {
        const QString why = file.open(options.csvFile);
        if (!why.isEmpty()) {
            output.error(link::translated("cli", "cannot write %1: %2").arg(options.csvFile, why));
            return kExitOutput;
        }
        sink = &file;
    }

    recorder::Sampler sampler(link, options.registers,
                              readings ? recorder::Sampler::Requests::AsTheDriveTimes
                                       : recorder::Sampler::Requests::AsTheLinkTimes);
    recorder::Recording recording(options.registers);
    const Milliseconds start = clockNow(session);
    recorder::CsvStream csv(*sink, options.registers, static_cast<std::uint64_t>(start.count()),
                            options.layout);
    // No duration: no end of its own (64-bit milliseconds outlast any run).
    const Milliseconds end = options.duration ? start + *options.duration : Milliseconds::max();
    int code = kExitOk;
    while (!session.stopRequested() && clockNow(session) < end) {
        const Milliseconds sampleStart = clockNow(session);
        recorder::Sample sample;
        if (sampler.read(sample) != recorder::SampleOutcome::Done) {
            code = session.driveFailure(failedWhat(sampler, options.layout));
            break;
        }
        // A line of readings carries the host's clock in whole milliseconds as the line began,
        // the clock its interval is kept by.
        if (readings) sample.timeS = static_cast<double>((sampleStart - start).count()) / 1000.0;
        recording.append(sample);
        for (std::size_t m = recording.markers().size(); m-- > 0;) {
            const recorder::Marker& marker = recording.markers()[m];
            if (marker.timeS != sample.timeS) break;
            output.note(link::translated("cli", "%1 s: record %2: %3")
                            .arg(marker.timeS, 0, 'f', 3)
                            .arg(marker.record)
                            .arg(marker.text));
        }
        if (!csv.add(sample, static_cast<std::uint64_t>(clockNow(session).count()))) break;
        if (options.count != 0 && recording.size() >= static_cast<std::size_t>(options.count)) {
            break;
        }
        if (options.interval.count() == 0) continue;
        // The next sample is due one interval after this one started; a slow line is followed
        // at once.
        waitUntil(session, std::min(sampleStart + options.interval, end));
    }
    if (sink == &file) {
        // The file takes its name now, or the message says where the recording is. Standard
        // output that failed is told once, by the program (cli_app.cpp).
        const QString failed = recorder::FinishCsvFile(csv, file);
        if (!failed.isEmpty()) {
            output.error(failed);
            if (code == kExitOk) code = kExitOutput;
        }
    } else {
        csv.finish();
    }
    if (!readings) output.summary(summary(recording));
    return code;
}

}  // namespace veltrane::cli
