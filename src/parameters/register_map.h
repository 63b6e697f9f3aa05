#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>


namespace veltrane::parameters {

enum class Encoding { Raw, Amperes1024 };

// The range of values the windows accept for a setting, in the units DriveParameters holds
// (the current in amperes, everything else as the register takes it).
struct ParameterRange {
    float low;
    float high;
    constexpr bool contains(float value) const { return value >= low && value <= high; }
};

// One stored parameter: everything any window, file reader, journal or command knows of it.
struct StoredParameter {
    std::uint16_t reg;
    // ParameterNames entry, trailing blank included: the English of the files, which
    // ParameterCaption gives in the user's language.
    std::string_view name;
    Encoding encoding;
    // The widest range the windows accept: the property window's sliders and boxes, the
    // current-loop window's gain ranges and the configuration table's range texts. The
    // command line refuses values outside it; the windows take their limits from here.
    ParameterRange range;
    std::string_view unit;  // after a range in the messages ("0..7 A"); empty when none
    // FactoryDefaults value (entry 2 in amperes), also the configuration table's default.
    float factory;
    // The configuration table's row: its name and range text as the window design has them;
    // nullptr for the one parameter that table leaves out.
    const char16_t* configName;
    const char16_t* configRange;
};

// The registers the program names: the stored parameters' and those outside the set.
namespace reg {
inline constexpr std::uint16_t kProportionalGain = 0;
inline constexpr std::uint16_t kIntegralGain = 1;
inline constexpr std::uint16_t kStepTest = 2;       // 1 starts the step test, 0 leaves it
inline constexpr std::uint16_t kStepAmplitude = 4;  // amperes x 1024
inline constexpr std::uint16_t kCaptureFirst = 5;   // 200 signed samples from here
inline constexpr std::uint16_t kCaptureCount = 200;
inline constexpr std::uint16_t kPulseGenerator = 9;
inline constexpr std::uint16_t kEepromCommit = 12;  // 1 stores the parameters in EEPROM
inline constexpr std::uint16_t kErrorRecords = 16;  // read 10; write 0 release, 1 clear
inline constexpr std::uint16_t kErrorRecordCount = 10;
inline constexpr std::uint16_t kPulseVelocity = 22;
inline constexpr std::uint16_t kPulseDistance = 24;
inline constexpr std::uint16_t kPulseRepeat = 25;
inline constexpr std::uint16_t kPulsePositive = 26;
inline constexpr std::uint16_t kPulseInterval = 27;
inline constexpr std::uint16_t kPulseBothWays = 28;
inline constexpr std::uint16_t kUserCurrent = 31;
inline constexpr std::uint16_t kMicroStep = 32;
inline constexpr std::uint16_t kAmplitude1 = 64;
inline constexpr std::uint16_t kPhase1 = 65;
inline constexpr std::uint16_t kAmplitude2 = 68;
inline constexpr std::uint16_t kPhase2 = 69;
inline constexpr std::uint16_t kAmplitude3 = 72;
inline constexpr std::uint16_t kPhase3 = 73;
inline constexpr std::uint16_t kIdleCurrent = 78;
inline constexpr std::uint16_t kIdleCurrentDelay = 79;
inline constexpr std::uint16_t kPulseFilter = 80;
inline constexpr std::uint16_t kStopMode = 33;
inline constexpr std::uint16_t kThresholds[] = {66, 67, 70, 71, 74, 75};
inline constexpr std::uint16_t kPulserClose = 76;
inline constexpr std::uint16_t kDamping = 153;
inline constexpr std::uint16_t kPulseInputMode = 255;
}  // namespace reg

// The stored parameters in DriveParameters order: every whole-set read, write and file
// follows this order, and every count of them is this table's. A parameter is added or
// renamed here and nowhere else in the program (the simulated drive keeps its own copy, as
// the firmware does, held against this one by a test).
// clang-format off
inline constexpr auto kStoredParameters = std::to_array<StoredParameter>({
    // register, name, encoding, range, unit, factory,
    //     configuration table name and range text
    {reg::kProportionalGain, QT_TRANSLATE_NOOP("parameters", "Proportional Gain "),
        Encoding::Raw, {0.0F, 3000.0F}, "", 1000.0F, u"电流环比例增益P", u"0--3000"},
    {reg::kIntegralGain, QT_TRANSLATE_NOOP("parameters", "Integral Gain "),
        Encoding::Raw, {0.0F, 1000.0F}, "", 200.0F, u"电流环积分增益I", u"0--1000"},
    {reg::kUserCurrent, QT_TRANSLATE_NOOP("parameters", "User Set Current Value "),
        Encoding::Amperes1024, {0.0F, 7.0F}, "A", 1.0F, u"用户设置电流值", u"0.1--5.6 单位0.1A"},
    {reg::kMicroStep, QT_TRANSLATE_NOOP("parameters", "User Set Micro Step "),
        Encoding::Raw, {1.0F, 512.0F}, "", 1.0F, u"用户设置细分数", u"1--512"},
    {reg::kAmplitude1, QT_TRANSLATE_NOOP("parameters", "Amplitude1 "),
        Encoding::Raw, {0.0F, 3500.0F}, "", 0.0F, u"低速振动抑制幅值1", u"0--3500"},
    {reg::kPhase1, QT_TRANSLATE_NOOP("parameters", "Phase1 "),
        Encoding::Raw, {0.0F, 1608.0F}, "", 0.0F, u"低速振动抑制相位1", u"0--1608"},
    {reg::kAmplitude2, QT_TRANSLATE_NOOP("parameters", "Amplitude2 "),
        Encoding::Raw, {0.0F, 3500.0F}, "", 0.0F, u"低速振动抑制幅值2", u"0--3500"},
    {reg::kPhase2, QT_TRANSLATE_NOOP("parameters", "Phase2 "),
        Encoding::Raw, {0.0F, 1608.0F}, "", 0.0F, u"低速振动抑制相位2", u"0--1608"},
    {reg::kAmplitude3, QT_TRANSLATE_NOOP("parameters", "Amplitude3 "),
        Encoding::Raw, {0.0F, 256.0F}, "", 128.0F, u"低速振动抑制幅值3", u"0--256"},
    {reg::kPhase3, QT_TRANSLATE_NOOP("parameters", "Phase3 "),
        Encoding::Raw, {0.0F, 256.0F}, "", 128.0F, u"低速振动抑制相位3", u"0--256"},
    {reg::kIdleCurrent, QT_TRANSLATE_NOOP("parameters", "Idle Current "),
        Encoding::Raw, {0.0F, 100.0F}, "%", 50.0F, u"空闲电流幅度", u"0--100 单位：%"},
    {reg::kIdleCurrentDelay, QT_TRANSLATE_NOOP("parameters", "Idle Current Delay "),
        Encoding::Raw, {10.0F, 3000.0F}, "ms", 2000.0F, u"空闲电流时间", u"10--3000 单位：ms"},
    {reg::kPulseFilter, QT_TRANSLATE_NOOP("parameters", "Input Pulse Filter Enable "),
        Encoding::Raw, {0.0F, 1.0F}, "", 0.0F, u"输入脉冲滤波使能", u"0或者1"},
    {reg::kDamping, QT_TRANSLATE_NOOP("parameters", "Moderato Control Coefficient "),
        Encoding::Raw, {0.0F, 6000.0F}, "", 1000.0F, u"中速振动抑制系数", u"0--6000"},
    // Bits 3..15 are the drive's own: the whole word is accepted.
    {reg::kPulseInputMode, QT_TRANSLATE_NOOP("parameters", "Input Pulse Mode "),
        Encoding::Raw, {0.0F, 65535.0F}, "", 0.0F, u"脉冲输入模式选择", u""},
    {reg::kStopMode, QT_TRANSLATE_NOOP("parameters", "Motor Stop Mode "),
        Encoding::Raw, {0.0F, 1.0F}, "", 0.0F, nullptr, nullptr},
});
// clang-format on

// How many parameters the drive stores: the table's rows.
inline constexpr int kParameterCount = static_cast<int>(kStoredParameters.size());

// The count as the texts say it, in the user's language: "sixteen" (the number itself past
// twenty).
QString CountInWords(int n);
// "the sixteen parameters": the set's count in words.
inline QString ParameterCountWords() { return CountInWords(kParameterCount); }

// The DriveParameters entry of a stored register, -1 for a register outside the set.
constexpr int IndexOfRegister(std::uint16_t r) {
    for (int i = 0; i < kParameterCount; ++i) {
        if (kStoredParameters[static_cast<std::size_t>(i)].reg == r) return i;
    }
    return -1;
}

// DriveParameters indexes by name, found in the table through their registers.
namespace entry {
inline constexpr int kProportionalGain = IndexOfRegister(reg::kProportionalGain);
inline constexpr int kIntegralGain = IndexOfRegister(reg::kIntegralGain);
inline constexpr int kUserCurrent = IndexOfRegister(reg::kUserCurrent);
inline constexpr int kMicroStep = IndexOfRegister(reg::kMicroStep);
inline constexpr int kAmplitude1 = IndexOfRegister(reg::kAmplitude1);
inline constexpr int kPhase1 = IndexOfRegister(reg::kPhase1);
inline constexpr int kAmplitude2 = IndexOfRegister(reg::kAmplitude2);
inline constexpr int kPhase2 = IndexOfRegister(reg::kPhase2);
inline constexpr int kAmplitude3 = IndexOfRegister(reg::kAmplitude3);
inline constexpr int kPhase3 = IndexOfRegister(reg::kPhase3);
inline constexpr int kIdleCurrent = IndexOfRegister(reg::kIdleCurrent);
inline constexpr int kIdleCurrentDelay = IndexOfRegister(reg::kIdleCurrentDelay);
inline constexpr int kPulseFilter = IndexOfRegister(reg::kPulseFilter);
inline constexpr int kDamping = IndexOfRegister(reg::kDamping);
inline constexpr int kPulseInputMode = IndexOfRegister(reg::kPulseInputMode);
inline constexpr int kStopMode = IndexOfRegister(reg::kStopMode);
}  // namespace entry

// What the written registers outside the stored set do, as the journal of changes names them.
struct CommandRegister {
    std::uint16_t reg;
    std::string_view purpose;
};
inline constexpr std::array<CommandRegister, 12> kCommandRegisters{{
    {reg::kStepTest, QT_TRANSLATE_NOOP("parameters", "Step test mode")},
    {reg::kStepAmplitude, QT_TRANSLATE_NOOP("parameters", "Step test value")},
    {reg::kPulseGenerator, QT_TRANSLATE_NOOP("parameters", "Pulse generator")},
    {reg::kEepromCommit, QT_TRANSLATE_NOOP("parameters", "EEPROM commit")},
    {reg::kErrorRecords, QT_TRANSLATE_NOOP("parameters", "Error records")},
    {reg::kPulseVelocity, QT_TRANSLATE_NOOP("parameters", "Pulse generator velocity")},
    {reg::kPulseDistance, QT_TRANSLATE_NOOP("parameters", "Pulse generator move distance")},
    {reg::kPulseRepeat, QT_TRANSLATE_NOOP("parameters", "Pulse generator repeat times")},
    {reg::kPulsePositive, QT_TRANSLATE_NOOP("parameters", "Pulse generator direction")},
    {reg::kPulseInterval, QT_TRANSLATE_NOOP("parameters", "Pulse generator interval")},
    {reg::kPulseBothWays, QT_TRANSLATE_NOOP("parameters", "Pulse generator both ways")},
    {reg::kPulserClose, QT_TRANSLATE_NOOP("parameters", "Pulse generator close")},
}};

// Amperes to the drive's current unit and back (1024 units per ampere), in Single arithmetic.
inline float AmpsToCounts(float amperes) {
    return amperes * 1024.0F;
}
inline float CountsToAmps(float counts) {
    return counts / 1024.0F;
}

// "Proportional Gain": the name of entry index without the blank that stands before "=" in a
// file, as every message, report and journal line writes it.
QString ParameterName(int index);
// "Proportional Gain ": the name as ParameterNames holds it from the start.
QString ParameterNameAsHeld(int index);
// The name of entry index as the user reads it, in the user's language ("Proportional Gain",
// "比例增益"): for windows and messages; files and what reads them keep ParameterName.
QString ParameterCaption(int index);
// What a register is called, in the user's language: its parameter's caption, or what the
// command does ("EEPROM commit"); empty for a register the program does not name.
QString RegisterName(std::uint16_t reg);

// The range the windows accept for entry index.
constexpr const ParameterRange& RangeOf(int index) {
    return kStoredParameters.at(index).range;
}

// The register of DriveParameters entry index.
inline std::uint16_t StoredRegister(int index) {
    return kStoredParameters.at(index).reg;
}

// A register value as DriveParameters holds it: the raw value, or for the current
// register / 1024 rounded to 2 decimals with halves going to the even neighbour
// (1000 -> 0.98, 128 -> 0.12, 2560 -> 2.5).
float StoredValueFromRegister(int index, std::uint16_t registerValue);

// What a whole-set write hands to the encoder for entry index: the value as held, the
// current x 1024. Rounding to an integer is the encoder's business.
float StoredValueToRegister(int index, float value);

// The register value a whole-set write would put on the wire for entry index; nullopt when
// it cannot be encoded (outside 0..65535 after scaling and rounding, or not a number).
std::optional<std::uint16_t> EncodeStoredValue(int index, float value);

// FactoryDefaults in DriveParameters order (entry 2 in amperes).
std::array<float, kParameterCount> FactoryDefaults();

}  // namespace veltrane::parameters
