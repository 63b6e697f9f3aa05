#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sim/reply_line.h"

namespace veltrane::sim {

// A two-wire RS-485 adapter that hears its own transmission: every byte the tool sends comes
// back on the tool's input as it crosses the line, ahead of the drive's reply.
struct EchoConfig {
    bool on = false;
    // The echo of this request (1 for the first since the line opened) comes back with bit 0
    // of its fourth byte flipped, as noise on the line would do; 0: none.
    std::uint64_t flipRequest = 0;
};

// The byte the line hands back for the index-th byte the tool wrote (from 0); requests are
// eight bytes.
inline std::uint8_t echoedByte(const EchoConfig& echo, std::uint64_t index, std::uint8_t byte) {
    const bool flipped =
        echo.flipRequest != 0 && index / 8 + 1 == echo.flipRequest && index % 8 == 3;
    return flipped ? static_cast<std::uint8_t>(byte ^ 0x01) : byte;
}

// Puts an echoed byte on the tool's input line, which stays sorted by arrival.
inline void putEcho(std::vector<LineByte>& line, std::uint64_t atUs, std::uint8_t byte) {
    const auto at = std::upper_bound(line.begin(), line.end(), atUs,
                                     [](std::uint64_t t, const LineByte& b) { return t < b.atUs; });
    line.insert(at, LineByte{atUs, byte});
}

}  // namespace veltrane::sim
