#pragma once

#include <cstddef>
#include <cstdint>

namespace veltrane::fuzz {

// Feeds arbitrary bytes, as an RFC 2217 server might send them, to the telnet reader and to
// the RFC 2217 client. Byte 0 chooses where the input is cut into two arrivals; the rest is
// what the server sends. Traps when the reader's result depends on the cut, or when the
// client answers with anything but well-formed telnet commands.
int runTelnetTarget(const std::uint8_t* data, std::size_t size);

}  // namespace veltrane::fuzz
