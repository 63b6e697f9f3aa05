#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane::fuzz {

// Feeds arbitrary bytes to the reply check and to ReceiveReply. Byte 0 chooses the request
// (read or write, count), byte 1 where the reply is split into two arrivals; the rest is
// the reply as it comes off the line.
int runReplyTarget(const std::uint8_t* data, std::size_t size);

}  // namespace veltrane::fuzz
