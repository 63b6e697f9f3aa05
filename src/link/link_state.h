#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>

#include "link/bytes.h"

namespace veltrane::link {

// The drive link's record of the last transaction, shared by the whole program. Zero at
// start-up. The request and reply fields and LinkFaultCount are written by the link alone:
// every request overwrites the request fields, every reply that reaches the check overwrites
// ReplyBuffer. The port's settings are the connection's, CommFault whoever gives up.
struct LinkState {
    std::array<std::uint8_t, 6> RequestBuffer{};  // last request without its CRC
    float LastRequestValue = 0.0F;                // value-or-count as passed, before rounding
    std::int16_t ExpectedReplyLength = 0;         // 2N + 6 for a read, 8 for a write
    Bytes ReplyBuffer;                            // last reply exactly as received
    std::vector<float> ReadValues;                // signed values of the last accepted read

    std::uint8_t LinkFaultCount = 0;  // 0 after ReceiveReply means the transaction succeeded
    std::int16_t BaudKilo = 0;        // baud / 1000, divisor of every wait formula
    bool CommFault = false;           // set by whatever gives up after its last attempt

    // Chosen in the connection dialog: 1..12, or a present port past them (Windows' COM17).
    std::uint16_t PortNumber = 0;
    QString PortSettings;         // "38400,n,8,2"
};

}  // namespace veltrane::link
