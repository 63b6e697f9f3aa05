/*
 * Checks the conversion between text and numbers: Val reads a leading number leniently,
 * formatSingle writes a float, and the last test joins the two.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parameters/number_text.h"

namespace veltrane::parameters {
namespace {

// Reading stops at the first character that cannot continue the number, so "1,5" gives 1 and an
// exponent without digits, as in "2e+", is ignored.
TEST(NumberText, ValReadsTheNumberAtTheStartOfTheText) {
    const std::pair<const char*, double> cases[] = {
        {"", 0.0},          {"   ", 0.0},          {"abc", 0.0},      {"-", 0.0},
        {".", 0.0},         {"1200", 1200.0},      {"  12abc", 12.0}, {"1.2.3", 1.2},
        {".5", 0.5},        {"5.", 5.0},           {"007", 7.0},      {"-3.5x", -3.5},
        {"+4", 4.0},        {"2e3", 2000.0},       {"2e", 2.0},       {"2e+", 2.0},
        {"1E-2", 0.01},     {"\t 65535", 65535.0}, {"1,5", 1.0},      {"12 34", 12.0},
        {"70000", 70000.0}, {"0.0001", 0.0001},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(text)), value) << '"' << text << '"';
    }
    // Out of range input is no error: too large gives infinity, too small gives zero.
    EXPECT_EQ(Val(QStringLiteral("1e999")), HUGE_VAL);
    EXPECT_EQ(Val(QStringLiteral("1e-999")), 0.0);
}

// 9999999.5F is already 10000000 as a float, since neighbouring floats are 1 apart there.
TEST(NumberText, FormatSingleWritesUpToSevenSignificantDigitsWithoutExponent) {
    const std::pair<float, const char*> cases[] = {
        {5.0F, "5"},
        {1.5F, "1.5"},
        {65535.0F, "65535"},
        {0.0F, "0"},
        {-0.0F, "0"},
        {0.1F, "0.1"},
        {2.5F, "2.5"},
        {1.2F, "1.2"},
        {1.2345679F, "1.234568"},
        {0.0001F, "0.0001"},
        {1234567.8F, "1234568"},
        {1e10F, "10000000000"},
        {1.25e-5F, "0.0000125"},
        {-2.75F, "-2.75"},
        {100.0F, "100"},
        {9999999.5F, "10000000"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(formatSingle(value).toStdString(), text) << value;
}

// This holds for the values listed, not for every float: 1.2345679F is written as 1.234568, which
// reads back as the next float up.
TEST(NumberText, RewrittenTextsReadBackAsTheSameSingle) {
    for (float v : {1.5F, 0.1F, 2.5F, 4.999F, 65535.0F, 1234.5F, 0.0001F, 3.14159F}) {
        EXPECT_EQ(static_cast<float>(Val(formatSingle(v))), v) << v;
    }
}

}  // namespace
}  // namespace veltrane::parameters
