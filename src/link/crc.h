#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace veltrane::link {

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final XOR) kept as the two bytes
// the drive sends: element 0 is the low byte, which goes first on the wire.
std::array<std::uint8_t, 2> ComputeCrc16(std::span<const std::uint8_t> bytes);

}  // namespace veltrane::link
