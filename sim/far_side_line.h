#pragma once

#include <string>

#include "link/bytes.h"

namespace veltrane::sim {

// The line settings the far side of the simulated drive's line made: what a client (the tool,
// or a device server in front of the drive) set on the pseudo-terminal. Linux shows the rate,
// the stop bits and odd parity there; it keeps a pseudo-terminal at 8 data bits without
// parity whatever the client asks, so fewer data bits and even parity cannot be seen.
struct FarSideLine {
    enum class Parity { None, Even, Odd };
    int baud = 38400;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 2;
    bool operator==(const FarSideLine&) const = default;
};

// The drive's own line: 38400 baud, 8 data bits, no parity, 2 stop bits.
inline constexpr FarSideLine kDriveLine{};

// "38400 8N2".
std::string describeLine(const FarSideLine& line);

// The drive's reply as a far side set up as line receives it. The drive sends its bytes back
// to back at 38400 baud, 8 data bits, 2 stop bits. The far side's receiver finds each start
// bit and samples its own bit times: at another rate the bits smear into other bytes, with
// fewer data bits the top bits are lost, and a parity bit is read where the drive sends a stop
// bit. A byte with a framing or parity error arrives as 0x00, as a serial port without
// parity marking delivers it. A far side at one stop bit would still read the drive's two;
// the drive's receiver, checking two, would lose the far side's requests instead. The sim
// shows that mismatch on the replies too, as framing errors, so that every wrong setting
// shows in what the tool receives.
link::Bytes asReceivedBy(const link::Bytes& sent, const FarSideLine& line);

}  // namespace veltrane::sim
