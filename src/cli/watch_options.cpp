/*
 * Turns the option texts of watch into a WatchOptions and returns a job that runs WatchCommand
 * with it. A parser answers nullopt for text it refuses, and PrepareWatch then returns a usage
 * error whose range is built from the same limits the parser checks. PrepareWatch stops at the
 * first option that fails, so WatchCommand gets its session only after all of them have passed.
 */
#include "cli/watch_options.h"

#include "link/translation.h"

#include <cmath>

#include "cli/diagnostics_commands.h"
#include "cli/watch_recording.h"

namespace veltrane::cli {

namespace {

constexpr Milliseconds kDefaultWatchInterval{500};  // as the offset window polls

constexpr std::int64_t kMsPerDay = 86'400'000;

// A length in seconds as the help writes it: 31536000000 ms is "31536000", 1 ms "0.001".
QString secondsText(Milliseconds length) {
    const std::int64_t ms = length.count();
    if (ms % 1000 == 0) return QString::number(ms / 1000);
    // Three decimals show a millisecond exactly, trailing zeros included: 1500 ms is "1.500".
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 3);
}

}  // namespace

std::optional<Milliseconds> IntervalOption(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    // 0 is refused, so back-to-back sampling comes only from leaving --interval out in the
    // recorder's layout.
    if (!ok || value < kLeastInterval.count() || value > kMostInterval.count()) {
        return std::nullopt;
    }
    return Milliseconds{value};
}

std::optional<Milliseconds> DurationOption(const QString& text) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // Past the limit (and "inf", "nan") is refused before any conversion: the milliseconds of
    // a year are exact in a double, and rounding them can only meet the limit, not pass it.
    const double most = static_cast<double>(kMostDuration.count()) / 1000.0;
    // Written as "not inside the range" because every comparison with NaN is false: testing for
    // "outside" would let it through to llround.
    if (!ok || !(seconds >= 0.0 && seconds <= most)) return std::nullopt;
    const auto ms = static_cast<std::int64_t>(std::llround(seconds * 1000.0));
    // The lower limit is checked after rounding: 0.0004 s becomes 0 ms and is refused, 0.0006 s
    // becomes 1 ms and passes.
    if (ms < kLeastDuration.count() || ms > kMostDuration.count()) return std::nullopt;
    return Milliseconds{ms};
}

QString IntervalRangeText() {
    return link::translated("cli", "%1..%2 milliseconds")
        .arg(kLeastInterval.count())
        .arg(kMostInterval.count());
}

QString DurationRangeText() {
    static_assert(kMostDuration.count() % kMsPerDay == 0, "the text names whole days");
    return link::translated("cli", "%1..%2 seconds (%3 days)")
        .arg(secondsText(kLeastDuration), secondsText(kMostDuration))
        .arg(kMostDuration.count() / kMsPerDay);
}

QString IntervalUsage() {
    return link::translated("cli", "--interval takes %1").arg(IntervalRangeText());
}

QString DurationUsage() {
    return link::translated("cli", "--duration takes %1").arg(DurationRangeText());
}

Prepared PrepareWatch(const Invocation& call) {
    WatchOptions options;
    const bool recorder =
        call.isSet(Opt::Registers) || call.isSet(Opt::Duration) || call.isSet(Opt::Csv);
    // The recorder reads as fast as the line allows unless told otherwise.
    options.interval = recorder ? Milliseconds{0} : kDefaultWatchInterval;
    if (recorder) options.layout = recorder::CsvLayout::Recording;
    // Read after the default is set, so a given interval wins in both layouts.
    if (call.isSet(Opt::Interval)) {
        const auto value = IntervalOption(call.value(Opt::Interval));
        if (!value) return call.usage(IntervalUsage());
        options.interval = *value;
    }
    if (call.isSet(Opt::Count)) {
        // The upper bound fits the int of WatchOptions::count, where 0 stands for no limit.
        const auto value = WholeNumberIn(call.value(Opt::Count), 1, 1'000'000'000);
        if (!value) return call.usage(link::translated("cli", "--count takes a number of lines from 1"));
        options.count = *value;
    }
    if (call.isSet(Opt::Registers)) {
        QString error;
        const auto registers = recorder::ParseRegisterList(call.value(Opt::Registers), error);
        if (!registers) return call.usage(error);
        options.registers = *registers;
    }
    if (call.isSet(Opt::Duration)) {
        const auto duration = DurationOption(call.value(Opt::Duration));
        if (!duration) return call.usage(DurationUsage());
        options.duration = *duration;
    }
    options.csvFile = call.value(Opt::Csv);
    if (const auto code = call.unwritable(options.csvFile)) return *code;
    // The options are captured by value because the job runs after this function's locals are
    // gone.
    return Run([options](Session& session) { return WatchCommand(session, options); });
}

}  // namespace veltrane::cli
