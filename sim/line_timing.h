#pragma once

#include <cstdint>

namespace veltrane::sim {

// The drive's line runs at 38400 baud, 8 data bits, no parity, 2 stop bits: with the start
// bit that is 11 bits a byte, 11 / 38400 s = 286.46 us.
inline constexpr int kDriveBaud = 38400;
inline constexpr int kBitsPerByte = 11;

// Time from the start of a burst until the end of its n-th byte (n counted from 1), in whole
// microseconds, computed from the start so that long replies do not drift:
// 406 bytes at 38400 baud = 406 x 11 / 38400 s = 116302 us.
inline constexpr std::uint64_t lineTimeUs(std::uint64_t bytes, int baud = kDriveBaud) {
    return bytes * kBitsPerByte * 1'000'000ULL / static_cast<std::uint64_t>(baud);
}

}  // namespace veltrane::sim
