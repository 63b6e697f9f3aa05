#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/bytes.h"

namespace veltrane::sim {

// Finds the tool's 8-byte requests in the bytes the drive receives.
//
// The tool sends a request one byte at a time with more than a millisecond after each byte,
// longer than the 3.5-character silence that ends a standard Modbus frame at 38400 baud, so
// the drive cannot frame by silence. It takes the newest eight bytes as a request as soon as
// their CRC holds; bytes that never make a valid frame with what follows slide out.
class RequestFramer {
public:
    struct Frame {
        link::Bytes bytes;
        std::vector<std::uint64_t> byteTimesUs;  // when each byte had arrived
    };

    static constexpr std::size_t kRequestLength = 8;

    // Takes one received byte; gives the request it completes, if any.
    std::optional<Frame> push(std::uint8_t byte, std::uint64_t atUs);
    void reset();

private:
    link::Bytes m_bytes;
    std::vector<std::uint64_t> m_times;
};

}  // namespace veltrane::sim
