#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <QString>
#include <QStringList>

#include "parameters/register_map.h"

namespace veltrane::parameters {

// --- Error records ------------------------------------------------------------------------
// The drive keeps ten error records in registers 16..25, record 0 the newest. Of each record
// only the low byte carries faults (`ErrorFlags`); bit r is one kind of fault.

struct FaultKind {
    int bit;
    std::string_view name;  // the error log's row label; FaultName gives it translated
};

// The fault kinds the drive reports, by bit. Bits 5 and 7 carry nothing the tool shows.
inline constexpr std::array<FaultKind, 6> kFaultKinds{{
    {0, QT_TRANSLATE_NOOP("parameters", "Over Current")},
    {1, QT_TRANSLATE_NOOP("parameters", "Over Voltage")},
    {2, QT_TRANSLATE_NOOP("parameters", "Low Voltage")},
    {3, QT_TRANSLATE_NOOP("parameters", "Phase Error")},
    // The design names these two in Chinese in every language.
    {4, QT_TRANSLATE_NOOP("parameters", "编码器")},
    {6, QT_TRANSLATE_NOOP("parameters", "跟踪误差")},
}};

// The low byte of a record.
inline std::uint8_t ErrorFlags(std::uint16_t record) {
    return static_cast<std::uint8_t>(record & 0xFFU);
}

// The name of a fault kind in the user's language.
QString FaultName(const FaultKind& kind);
// The names of the faults set in a record, in bit order, in the user's language.
QStringList FaultNames(std::uint16_t record);

// One record as a line of text: "Record 0: 0x0009 Over Current, Phase Error" ("none" when no
// fault is set).
QString DescribeErrorRecord(int index, std::uint16_t record);

// --- Live readings ------------------------------------------------------------------------
// Read one at a time, unsigned, unscaled. A reading is added, moved or renamed here and
// nowhere else in the program: the ranges and texts that name the readings, the offset
// window's boxes, the command line's watch and the recorder all read this table (the
// simulated drive keeps its own, as the firmware does, held against this one by a test).

struct Reading {
    std::uint16_t reg;
    std::string_view key;  // a short name for copies, traces and the command line
};

// In ascending register order, after the error records: the order of the watch's columns,
// the recorder's and the offset window's copy line.
inline constexpr auto kReadings = std::to_array<Reading>({
    {34, "analog"},
    {35, "external_pot"},
    {36, "hi_speed_pot"},
    {37, "decel_pot"},
    {38, "accel_pot"},
    {39, "a_zero"},
    {40, "b_zero"},
    {41, "debug"},
});

constexpr bool ReadingsAscendAfterTheRecords() {
    std::uint16_t below = reg::kErrorRecords + reg::kErrorRecordCount - 1;
    for (const Reading& reading : kReadings) {
        if (reading.reg <= below) return false;
        below = reading.reg;
    }
    return true;
}
static_assert(ReadingsAscendAfterTheRecords(),
              "the readings go in ascending register order, after the error records");

// The position of a reading in kReadings, -1 for a register that is no reading.
constexpr int IndexOfReading(std::uint16_t r) {
    for (std::size_t i = 0; i < kReadings.size(); ++i) {
        if (kReadings[i].reg == r) return static_cast<int>(i);
    }
    return -1;
}

// The key as text: "analog".
QString ReadingKey(const Reading& reading);

}  // namespace veltrane::parameters
