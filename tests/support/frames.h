#pragma once

#include <cstdint>
#include <string>

#include "link/bytes.h"
#include "link/crc.h"

namespace veltrane::testing {

// A request frame as the drive expects it, CRC included: what tests compare the wire with.
inline link::Bytes requestFrame(std::uint8_t function, std::uint16_t reg, std::uint16_t value) {
    link::Bytes frame{1,
                      function,
                      static_cast<std::uint8_t>(reg >> 8),
                      static_cast<std::uint8_t>(reg & 0xFF),
                      static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value & 0xFF)};
    const auto crc = link::ComputeCrc16(frame);
    frame.push_back(crc[0]);
    frame.push_back(crc[1]);
    return frame;
}

}  // namespace veltrane::testing
