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
    std::string_view name;  // the error log's row label
};

// The fault kinds the drive reports, by bit. Bits 5 and 7 carry nothing the tool shows.
inline constexpr std::array<FaultKind, 6> kFaultKinds{{
    {0, "Over Current"},
    {1, "Over Voltage"},
    {2, "Low Voltage"},
    {3, "Phase Error"},
    {4, "编码器"},
    {6, "跟踪误差"},
}};

// The low byte of a record.
inline std::uint8_t ErrorFlags(std::uint16_t record) {
    return static_cast<std::uint8_t>(record & 0xFFU);
}

// The names of the faults set in a record, in bit order.
QStringList FaultNames(std::uint16_t record);

// One record as a line of text: "Record 0: 0x0009 Over Current, Phase Error" ("none" when no
// fault is set).
QString DescribeErrorRecord(int index, std::uint16_t record);

// --- Live readings ------------------------------------------------------------------------
// Registers 34..41, read one at a time, unsigned, unscaled.

struct Reading {
    std::uint16_t reg;
    std::string_view key;  // a short name for copies, traces and the command line
};

inline constexpr std::array<Reading, 8> kReadings{{
    {34, "analog"},
    {35, "external_pot"},
    {36, "hi_speed_pot"},
    {37, "decel_pot"},
    {38, "accel_pot"},
    {39, "a_zero"},
    {40, "b_zero"},
    {41, "debug"},
}};

}  // namespace veltrane::parameters
