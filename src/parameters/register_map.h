#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "parameters/app_state.h"

namespace veltrane::parameters {

enum class Encoding { Raw, Amperes1024 };

struct StoredParameter {
    std::uint16_t reg;
    std::string_view name;  // ParameterNames entry, trailing blank included
    float factory;          // FactoryDefaults value (entry 2 in amperes)
    Encoding encoding;
};

// The stored parameters in DriveParameters order: every whole-set read, write and file
// follows this order.
inline constexpr std::array<StoredParameter, kParameterCount> kStoredParameters{{
    {0, "Proportional Gain ", 1000.0F, Encoding::Raw},
    {1, "Integral Gain ", 200.0F, Encoding::Raw},
    {31, "User Set Current Value ", 1.0F, Encoding::Amperes1024},
    {32, "User Set Micro Step ", 1.0F, Encoding::Raw},
    {64, "Amplitude1 ", 0.0F, Encoding::Raw},
    {65, "Phase1 ", 0.0F, Encoding::Raw},
    {68, "Amplitude2 ", 0.0F, Encoding::Raw},
    {69, "Phase2 ", 0.0F, Encoding::Raw},
    {72, "Amplitude3 ", 128.0F, Encoding::Raw},
    {73, "Phase3 ", 128.0F, Encoding::Raw},
    {78, "Idle Current ", 50.0F, Encoding::Raw},
    {79, "Idle Current Delay ", 2000.0F, Encoding::Raw},
    {80, "Input Pulse Filter Enable ", 0.0F, Encoding::Raw},
    {153, "Moderato Control Coefficient ", 1000.0F, Encoding::Raw},
    {255, "Input Pulse Mode ", 0.0F, Encoding::Raw},
    {33, "Motor Stop Mode ", 0.0F, Encoding::Raw},
}};

// Commands and data registers outside the stored set.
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
inline constexpr std::uint16_t kStopMode = 33;
inline constexpr std::uint16_t kReadingsFirst = 34;  // 34..41 live readings
inline constexpr std::uint16_t kReadingsLast = 41;
inline constexpr std::uint16_t kThresholds[] = {66, 67, 70, 71, 74, 75};
inline constexpr std::uint16_t kPulserClose = 76;
inline constexpr std::uint16_t kDamping = 153;
inline constexpr std::uint16_t kPulseInputMode = 255;
}  // namespace reg

// Amperes to the drive's current unit and back (1024 units per ampere), in Single arithmetic.
inline float AmpsToCounts(float amperes) { return amperes * 1024.0F; }
inline float CountsToAmps(float counts) { return counts / 1024.0F; }

// The register of DriveParameters entry index.
inline std::uint16_t StoredRegister(int index) { return kStoredParameters.at(index).reg; }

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
