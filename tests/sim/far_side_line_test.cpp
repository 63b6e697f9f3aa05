#include <gtest/gtest.h>

#include "sim/far_side_line.h"

namespace veltrane::sim {
namespace {

using Parity = FarSideLine::Parity;

struct LineCase {
    FarSideLine line;
    const char* sent;
    const char* received;
};

TEST(FarSideLine, AReplyOnALineSetUpOtherwiseArrivesAsTheReceiverTakesIt) {
    const LineCase cases[] = {
        // The drive's own settings: every byte as sent.
        {{38400, 8, Parity::None, 2}, "01 03 00 02 03 E8 E4 B4", "01 03 00 02 03 E8 E4 B4"},
        // Seven data bits: the eighth is read as the stop bit, a framing error where it is 0.
        {{38400, 7, Parity::None, 2}, "81 01 FF", "01 00 7F"},
        // Even parity, read from the drive's first stop bit (always 1): good for an odd count
        // of ones, a parity error (0x00) otherwise.
        {{38400, 8, Parity::Even, 2}, "01 03 07", "01 00 07"},
        {{38400, 8, Parity::Odd, 2}, "01 03 07", "00 03 00"},
        // One stop bit: shown as framing errors on every other byte.
        {{38400, 8, Parity::None, 1}, "01 03 00 02", "00 03 00 02"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(link::toHex(asReceivedBy(link::fromHex(c.sent), c.line)),
                  link::toHex(link::fromHex(c.received)))
            << describeLine(c.line);
    }
}

TEST(FarSideLine, AnotherRateSmearsTheBitsIntoOtherBytes) {
    const link::Bytes reply = link::fromHex("01 03 00 02 03 E8 E4 B4");
    for (const int baud : {9600, 19200, 57600, 115200}) {
        const link::Bytes received = asReceivedBy(reply, {baud, 8, Parity::None, 2});
        EXPECT_NE(received, reply) << baud;
    }
    // Slower than the drive: fewer bytes than were sent.
    EXPECT_LT(asReceivedBy(reply, {9600, 8, Parity::None, 2}).size(), reply.size());
    EXPECT_EQ(describeLine({9600, 7, Parity::Even, 1}), "9600 7E1");
}

}  // namespace
}  // namespace veltrane::sim
