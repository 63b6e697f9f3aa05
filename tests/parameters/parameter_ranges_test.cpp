// The windows' ranges and what a register holds exactly: the checks write and diff share.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "parameters/parameter_file_format.h"
#include "parameters/parameter_ranges.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {
namespace {

// One value for one entry with the verdict expected. Rows whose verdict is not NotHeld carry 0 as
// nearest, and it is not compared.
struct ValueCase {
    const char* name;
    int index;
    float value;
    ValueVerdict verdict;
    float nearest;  // NotHeld: the value the register would give back
};
// GoogleTest finds this by the argument's type and uses it to print the parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const ValueCase& row, std::ostream* out) {
    *out << row.name;
}

class Values : public ::testing::TestWithParam<ValueCase> {};

TEST_P(Values, AreJudgedAgainstTheRangeAndTheRegister) {
    const ValueCheck check = CheckParameterValue(GetParam().index, GetParam().value);
    EXPECT_EQ(check.verdict, GetParam().verdict);
    if (GetParam().verdict == ValueVerdict::NotHeld) {
        EXPECT_EQ(check.nearest, GetParam().nearest);
    }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// Whole-number registers round halves to even, so 50.5 would come back as 50 and 50.7 as 51. The
// current 2.555 becomes 2616.32 counts, is sent as 2616 and reads back as 2.5547, that is 2.55.
// Out of range is judged against the windows' limits, which are narrower than the register: a gain
// of 3001 would fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, Values,
    ::testing::Values(
        ValueCase{"GainAtItsTop", 0, 3000.0F, ValueVerdict::Fits, 0},
        ValueCase{"GainAboveTheWindows", 0, 3001.0F, ValueVerdict::OutOfRange, 0},
        ValueCase{"GainHalfRoundsToEven", 0, 50.5F, ValueVerdict::NotHeld, 50.0F},
        ValueCase{"GainFractionRoundsUp", 0, 50.7F, ValueVerdict::NotHeld, 51.0F},
        ValueCase{"MicroStepZero", 3, 0.0F, ValueVerdict::OutOfRange, 0},
        ValueCase{"MicroStepTop", 3, 512.0F, ValueVerdict::Fits, 0},
        ValueCase{"IdleDelayBelowTen", 11, 9.0F, ValueVerdict::OutOfRange, 0},
        // The current reads back to two decimals: any two-decimal value is held.
        ValueCase{"CurrentTwoDecimals", 2, 0.98F, ValueVerdict::Fits, 0},
        ValueCase{"CurrentThreeDecimals", 2, 2.555F, ValueVerdict::NotHeld, 2.55F},
        ValueCase{"CurrentAtSeven", 2, 7.0F, ValueVerdict::Fits, 0},
        ValueCase{"CurrentAboveSeven", 2, 7.01F, ValueVerdict::OutOfRange, 0},
        ValueCase{"PulseModeWholeWord", 14, 65535.0F, ValueVerdict::Fits, 0},
        ValueCase{"StopModeTwo", 15, 2.0F, ValueVerdict::OutOfRange, 0},
        ValueCase{"NotANumber", 4, kNan, ValueVerdict::OutOfRange, 0},
        ValueCase{"NegativeZero", 4, -0.0F, ValueVerdict::Fits, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that fits comes back from its register as a file writes it: what write sends,
// diff and read see.
TEST(Ranges, EveryHeldValueReadsBackTheSame) {
    for (int i = 0; i < kParameterCount; ++i) {
        const ParameterRange range = RangeOf(i);
        // Register 31 holds the current, which has two decimals; the other registers hold whole
        // numbers.
        const float step = StoredRegister(i) == 31 ? 0.01F : 1.0F;
        // Keeps the work to about a thousand values per entry. For 10..3000 the stride is 2990 /
        // 997, about 3; for the current 7 / 997 is below 0.01, so each hundredth is tried.
        const float stride = std::fmax(step, (range.high - range.low) / 997.0F);
        for (float v = range.low; v <= range.high; v += stride) {
            // A stride that is not a multiple of the step lands between values, and repeated
            // adding drifts, so each point is moved to the nearest step.
            const float value = std::round(v / step) * step;
            if (CheckParameterValue(i, value).verdict != ValueVerdict::Fits) continue;
            const auto word = EncodeStoredValue(i, value);
            ASSERT_TRUE(word.has_value()) << i << " " << value;
            // The texts are compared, not the floats: round(v / step) * step can differ in its
            // last bit from the float the register gives, while both are written alike.
            EXPECT_EQ(FormatParameterValue(StoredValueFromRegister(i, *word)),
                      FormatParameterValue(value))
                << i << " " << value;
        }
    }
}

TEST(Ranges, NamesAreThoseTheWindowsWrite) {
    EXPECT_EQ(ParameterName(0), "Proportional Gain");
    // The lookup ignores blanks around the name but not its case, as the next line shows.
    EXPECT_EQ(ParameterIndexOf(QStringLiteral(" Motor Stop Mode ")), 15);
    EXPECT_FALSE(ParameterIndexOf(QStringLiteral("motor stop mode")).has_value());
    EXPECT_EQ(RangeText(2), "0..7 A");
    EXPECT_EQ(RangeText(11), "10..3000 ms");
}

}  // namespace
}  // namespace veltrane::parameters
