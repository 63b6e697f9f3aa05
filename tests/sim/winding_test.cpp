/*
 * Checks how a motor winding is read from text and how it shapes the simulated step response. The
 * first test runs a table of texts through the parser; the second compares the peaks of captures
 * simulated with different gains and windings, then sees that the drive model keeps the winding it
 * is given.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "sim/drive_model.h"
#include "sim/step_response.h"

namespace veltrane::sim {
namespace {

TEST(Winding, ReadFromTheCommandLine) {
    struct Row {
        const char* text;
        std::optional<Winding> expected;
    };
    // The text gives ohms and millihenries, so "0.8,3.5" becomes 0.8 ohm and 0.0035 H. Zero,
    // negative, missing and trailing parts are refused.
    const Row rows[] = {
        {"standard", kStandardWinding},
        {"small", kSmallWinding},
        {"0.8,3.5", Winding{0.8, 3.5e-3}},
        {"2,1", Winding{2.0, 1e-3}},
        {"", std::nullopt},
        {"big", std::nullopt},
        {"1", std::nullopt},
        {"0,2", std::nullopt},
        {"1,-2", std::nullopt},
        {"1,2x", std::nullopt},
    };
    for (const Row& row : rows) {
        const auto got = windingFromText(row.text);
        // Must be fatal: past it, a parsed result implies an expected one, which is dereferenced
        // below.
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << '"' << row.text << '"';
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->resistanceOhm, row.expected->resistanceOhm) << row.text;
        EXPECT_DOUBLE_EQ(got->inductanceH, row.expected->inductanceH) << row.text;
    }
}

// The factory gains are well damped on the standard motor and ring on the small one; the
// default motor's response is the one it always was.
TEST(Winding, TheSameGainsRingOnTheSmallWinding) {
    // Dereferences the largest element, so the capture must not be empty.
    const auto peak = [](const Capture& c) { return *std::max_element(c.begin(), c.end()); };
    const Capture standard = simulateStep(1000, 200, 2048);
    EXPECT_EQ(standard, simulateStep(1000, 200, 2048, kStandardWinding));
    const Capture small = simulateStep(3000, 1000, 2048, kSmallWinding);
    // In whole numbers the limit is 2662, for a step of 2048.
    EXPECT_GT(peak(small), 2048 * 13 / 10);  // more than 30 % overshoot
    EXPECT_LT(peak(simulateStep(3000, 1000, 2048)), peak(small));

    DriveModel model;
    model.setWinding(kSmallWinding);
    EXPECT_DOUBLE_EQ(model.winding().inductanceH, 0.5e-3);
}

}  // namespace
}  // namespace veltrane::sim
