// How long watch records and how far apart its samples go, as the command line takes them:
// exact milliseconds, whatever the length the options allow.

#include <optional>
#include <ostream>

#include <gtest/gtest.h>

#include "cli/watch_options.h"

namespace veltrane::testing {
namespace {

using cli::Milliseconds;

// Checks how the two length options of watch turn text into a count of milliseconds or refuse it.
// Each row pairs a text with the expected count, and one parameterised test per option runs
// through its table: a refusal ends at the early return, an accepted text goes on to the
// comparison. Duration rows are written in seconds and interval rows in milliseconds. The last
// test pins the usage texts to the same limits the tables probe.
struct LengthCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> ms;  // nullopt: refused
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const LengthCase& row, std::ostream* out) {
    *out << row.name;
}

// Shares its name with the function under test, which is why the test body has to write
// cli::DurationOption.
class DurationOption : public ::testing::TestWithParam<LengthCase> {};

TEST_P(DurationOption, IsExactMillisecondsOrRefused) {
    const std::optional<Milliseconds> taken =
        cli::DurationOption(QString::fromUtf8(GetParam().text));
    if (!GetParam().ms) {
        // The streamed part is evaluated only when the check fails, that is when taken holds a
        // value.
        EXPECT_FALSE(taken) << taken->count();
        return;
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->count(), *GetParam().ms);
}

// Rounding shows in two rows: 2.0015 s is 2001.5 ms and becomes 2002, while 0.0004 s is 0.4 ms and
// is refused. PastAYear is one millisecond over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, DurationOption,
    ::testing::Values(
        LengthCase{"Decimals", "1.5", 1'500}, LengthCase{"Least", "0.001", 1},
        LengthCase{"BelowAMillisecond", "0.0004", std::nullopt},
        LengthCase{"HalfAMillisecondAbove", "2.0015", 2'002}, LengthCase{"Zero", "0", std::nullopt},
        LengthCase{"Negative", "-1", std::nullopt},
        // 2^32 ms is 4 294 967.296 s: 32 bits would make this 204 ms.
        LengthCase{"PastThirtyTwoBits", "4294967.5", 4'294'967'500},
        // 60 days: 32 bits would make it about 10.
        LengthCase{"SixtyDays", "5184000", 5'184'000'000},
        LengthCase{"AYear", "31536000", 31'536'000'000},
        LengthCase{"PastAYear", "31536000.001", std::nullopt},
        LengthCase{"WithBlanks", " 60 ", 60'000}, LengthCase{"Exponent", "1e3", 1'000'000},
        LengthCase{"Huge", "1e300", std::nullopt}, LengthCase{"Infinite", "inf", std::nullopt},
        LengthCase{"NotANumber", "nan", std::nullopt},
        LengthCase{"Words", "a minute", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class IntervalOption : public ::testing::TestWithParam<LengthCase> {};

TEST_P(IntervalOption, IsWholeMillisecondsOrRefused) {
    const std::optional<Milliseconds> taken =
        cli::IntervalOption(QString::fromUtf8(GetParam().text));
    if (!GetParam().ms) {
        EXPECT_FALSE(taken) << taken->count();
        return;
    }
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->count(), *GetParam().ms);
}

// Fractions are refused here, although the duration option takes them.
INSTANTIATE_TEST_SUITE_P(
    Table, IntervalOption,
    ::testing::Values(LengthCase{"Least", "1", 1}, LengthCase{"AnHour", "3600000", 3'600'000},
                      LengthCase{"PastAnHour", "3600001", std::nullopt},
                      // 2^32 + 500 would be 500 in 32 bits.
                      LengthCase{"PastThirtyTwoBits", "4294967796", std::nullopt},
                      LengthCase{"Zero", "0", std::nullopt},
                      LengthCase{"Fraction", "2.5", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WatchOptions, TheUsageErrorsNameTheLimits) {
    EXPECT_EQ(cli::DurationUsage(), "--duration takes 0.001..31536000 seconds (365 days)");
    EXPECT_EQ(cli::IntervalUsage(), "--interval takes 1..3600000 milliseconds");
}

}  // namespace
}  // namespace veltrane::testing
