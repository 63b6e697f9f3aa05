/*
 * Pins how a position in the stored parameter set maps to a drive register, how a register word
 * becomes a value and how a value becomes a word again. The tables feed one case at a time to
 * StoredValueFromRegister and EncodeStoredValue, with index 2 as the scaled entry and a few others
 * as plain whole numbers. Factory values and names are checked by the same positions, so a
 * reordering of the set shows up in several tests at once.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "parameters/app_state.h"
#include "parameters/parameter_names.h"
#include "parameters/register_map.h"
#include "qt_print.h"

namespace veltrane::parameters {
namespace {

// Positions are not in register order: register 33 comes last, after 255. A parameter added
// without extending the list would be compared with a zero-filled element.
TEST(RegisterMap, WholeSetOrder) {
    const std::array<int, kParameterCount> expected{0,  1,  31, 32, 64, 65,  68,  69,
                                                    72, 73, 78, 79, 80, 153, 255, 33};
    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(StoredRegister(i), expected[i]) << i;
}

struct CurrentCase {
    std::uint16_t counts;
    float amperes;
};

class CurrentFromRegister : public ::testing::TestWithParam<CurrentCase> {};

// register / 1024 rounded to hundredths, a half going to the even neighbour.
TEST_P(CurrentFromRegister, RoundsToHundredthsHalvesToEven) {
    // The comparison is exact, so the result must be the very float the literal gives. 1000 / 1024
    // = 0.9765625 is 97.65625 hundredths, which rounds to 98 and gives 0.98F.
    EXPECT_EQ(StoredValueFromRegister(2, GetParam().counts), GetParam().amperes)
        << GetParam().counts;
}

INSTANTIATE_TEST_SUITE_P(Table, CurrentFromRegister,
                         ::testing::Values(CurrentCase{2560, 2.5F},   // exact
                                           CurrentCase{1000, 0.98F},  // 0.9765625
                                           CurrentCase{1034, 1.01F},  // 1.009765625
                                           CurrentCase{128, 0.12F},   // 0.125: half, 12 is even
                                           CurrentCase{384, 0.38F},   // 0.375: half, 37 is odd
                                           CurrentCase{640, 0.62F},   // 0.625: half to 62
                                           CurrentCase{1664, 1.62F},  // 1.625: half to 162
                                           CurrentCase{0, 0.0F},
                                           CurrentCase{1, 0.0F},         // 0.0009765625
                                           CurrentCase{65535, 64.0F}));  // 63.9990234375

// 0x8000 must come back as 32768, not -32768: the word is never taken as signed here.
TEST(RegisterMap, OtherEntriesTakeTheRegisterUnsigned) {
    EXPECT_EQ(StoredValueFromRegister(0, 0xFFFF), 65535.0F);
    EXPECT_EQ(StoredValueFromRegister(14, 0x8000), 32768.0F);
    EXPECT_EQ(StoredValueFromRegister(15, 2), 2.0F);
}

// An empty word means the value has no register form and must be refused rather than clamped or
// wrapped.
struct EncodeCase {
    int index;
    float value;
    std::optional<std::uint16_t> word;
};

class EncodeStored : public ::testing::TestWithParam<EncodeCase> {};

// Only index 2 is multiplied by 1024 before rounding. Reading and writing back need not restore
// the word: 1000 reads as 0.98, which encodes to 1004.
TEST_P(EncodeStored, ScalesTheCurrentAndRoundsHalvesToEven) {
    EXPECT_EQ(EncodeStoredValue(GetParam().index, GetParam().value), GetParam().word);
}

// The upper limit applies after scaling: 64.0 at index 2 becomes 65536 and is refused, although a
// register of 65535 reads as 64.0.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodeStored,
    ::testing::Values(EncodeCase{2, 2.5F, 2560}, EncodeCase{2, 0.98F, 1004},  // 1003.52
                      EncodeCase{2, 1.0F, 1024}, EncodeCase{2, 63.99F, 65526},
                      EncodeCase{2, 64.0F, std::nullopt},  // 65536
                      EncodeCase{0, 1000.5F, 1000}, EncodeCase{0, 1001.5F, 1002},
                      EncodeCase{0, 65535.0F, 65535}, EncodeCase{0, 65536.0F, std::nullopt},
                      EncodeCase{5, -1.0F, std::nullopt},
                      EncodeCase{5, std::nanf(""), std::nullopt}));

TEST(RegisterMap, FactoryDefaults) {
    const std::array<float, kParameterCount> expected{1000, 200, 1,  1,    0, 0,    0, 0,
                                                      128,  128, 50, 2000, 0, 1000, 0, 0};
    EXPECT_EQ(FactoryDefaults(), expected);
    // The set holds index 2 in amperes, so its default of 1 goes out as 1024.
    EXPECT_EQ(EncodeStoredValue(2, FactoryDefaults()[2]), 1024);
}

// FormatParameterLine puts its "=" straight after the name, so the blank before it in a file comes
// from here. Without it the size would be 17.
TEST(RegisterMap, NamesKeepTheirTrailingBlank) {
    AppState state;
    BuildParameterNames(state);
    EXPECT_EQ(state.ParameterNames[0], QStringLiteral("Proportional Gain "));
    EXPECT_EQ(state.ParameterNames[0].size(), 18);
    EXPECT_EQ(state.ParameterNames[2], QStringLiteral("User Set Current Value "));
    EXPECT_EQ(state.ParameterNames[13], QStringLiteral("Moderato Control Coefficient "));
    EXPECT_EQ(state.ParameterNames[15], QStringLiteral("Motor Stop Mode "));
    for (const QString& name : state.ParameterNames) EXPECT_TRUE(name.endsWith(QLatin1Char(' ')));
}

}  // namespace
}  // namespace veltrane::parameters
