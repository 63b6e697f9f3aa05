#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QString>

#include "cli/invocation.h"

namespace veltrane::cli {

// How far apart watch's lines and samples go and how long a recording lasts, as the command
// line takes them: whole milliseconds in 64 bits, so that every length the options allow is
// held exactly (a year is 31 536 000 000 ms; 32 bits end at 49.7 days).
using Milliseconds = std::chrono::duration<std::int64_t, std::milli>;

// --interval MS: 1 ms to an hour.
inline constexpr Milliseconds kLeastInterval{1};
inline constexpr Milliseconds kMostInterval{3'600'000};
// --duration S, in seconds with decimals, to the millisecond: 1 ms to 365 days.
inline constexpr Milliseconds kLeastDuration{1};
inline constexpr Milliseconds kMostDuration{31'536'000'000};

// The value of --interval, or nullopt when it is no whole number of milliseconds in range.
std::optional<Milliseconds> IntervalOption(const QString& text);
// The value of --duration: "4294967.5" is 4 294 967 500 ms; a value between two milliseconds
// goes to the nearer. nullopt when it is no number, or outside the range once so rounded.
std::optional<Milliseconds> DurationOption(const QString& text);

// The usage errors, naming the ranges: "--interval takes 1..3600000 milliseconds".
QString IntervalUsage();
QString DurationUsage();
// The ranges as the help lists them: "1..3600000 milliseconds", "0.001..31536000 seconds
// (365 days)".
QString IntervalRangeText();
QString DurationRangeText();

// watch's preparation (command_table.h): the interval, the count, and for the recorder the
// registers, the duration and a CSV file that can be written.
Prepared PrepareWatch(const Invocation& call);

}  // namespace veltrane::cli
