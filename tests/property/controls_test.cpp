/*
 * Checks the pure conversions behind the property window: readout texts, pulse word bits and
 * rounding.
 */
#include <gtest/gtest.h>

#include "ui/property/property_controls.h"

namespace veltrane::ui::property {
namespace {

TEST(PropertyControlsTest, VelocityReadoutKeepsTheSeparatorAndDropsTrailingZeros) {
    // Positions count hundredths, so 1234 reads 12.34. Zeros go from the right but the separator
    // stays, which turns 100 into "1.".
    const std::pair<int, const char*> cases[] = {{10, "0.1"},   {1234, "12.34"}, {100, "1."},
                                                 {6000, "60."}, {505, "5.05"},   {11, "0.11"}};
    for (const auto& [position, text] : cases) {
        EXPECT_EQ(velocityText(position), QString::fromLatin1(text)) << position;
    }
}

TEST(PropertyControlsTest, CurrentShowsTwoDecimalsOfAmperes) {
    // An ampere is 1024 counts, so 2355 / 1024 = 2.2998 shows as 2.30.
    EXPECT_EQ(currentText(3072), "3.00");
    EXPECT_EQ(currentText(2355), "2.30");
    EXPECT_EQ(currentText(1), "0.00");
    EXPECT_EQ(currentText(7168), "7.00");
}

TEST(PropertyControlsTest, EachOptionChangesOneBitOfThePulseWord) {
    // Options 0 and 1 clear and set bit 1, 2 and 3 bit 0, 4 and 5 bit 2. The high byte of 0xFF07
    // must survive.
    const std::tuple<int, int, int> cases[] = {{0xFF07, 0, 0xFF05}, {0, 1, 2},  {0xFF07, 2, 0xFF06},
                                               {8, 3, 9},           {13, 4, 9}, {9, 5, 13}};
    for (const auto& [word, option, result] : cases) {
        EXPECT_EQ(pulseWordWithOption(word, option), result) << word << " option " << option;
    }
}

TEST(PropertyControlsTest, RoundingSendsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(roundHalfEven(12.5), 12.0);
    EXPECT_EQ(roundHalfEven(13.5), 14.0);
    EXPECT_EQ(roundHalfEven(0.5), 0.0);
    EXPECT_EQ(roundHalfEven(2.6), 3.0);
}

}  // namespace
}  // namespace veltrane::ui::property
