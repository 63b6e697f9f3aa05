// What the user is told of a transaction that got no good reply.

#include <gtest/gtest.h>

#include "link/link_failure.h"

namespace veltrane::link {
namespace {

// A read of one register at address 0. A good reply takes 8 bytes because this device sends a
// two-byte count: 01 03, then 00 02, the value 03 E8 and two CRC bytes. Standard Modbus has a
// one-byte count and so needs 7.
const Bytes kRead0 = fromHex("01 03 00 00 00 01 84 0A");
// A write of 10 hex to register 20 hex. Standard Modbus answers such a write with the same eight
// bytes, so its echo looks just like a reply.
const Bytes kWrite32 = fromHex("01 06 00 20 00 10 89 CC");

TEST(DescribeFailure, SaysWhatCameInTheUsersWords) {
    const struct {
        const char* name;
        // Filled by position: the reason, the request sent, the reply length expected, the bytes
        // received and whether the line is known to repeat requests.
        LinkFailure failure;
        const char* expected;
    } cases[] = {
        {"nothing", {FailureReason::TimedOut, kRead0, 8, {}, false}, ""},
        {"standard Modbus read reply",
         {FailureReason::ShortReply, kRead0, 8, fromHex("01 03 02 03 E8 B8 FA"), false},
         "7 of 8 bytes; a one-byte count: this device speaks standard Modbus, not the QZ318-RL "
         "framing (01 03 02 03 E8 B8 FA)"},
        {"surplus",
         {FailureReason::SurplusBytes, kRead0, 8, fromHex("01 03 00 02 03 E8 E4 B4 00"), false},
         "9 bytes for a reply of 8: a good reply and 1 surplus byte(s) (noise on the line, or a "
         "second device) (01 03 00 02 03 E8 E4 B4 00)"},
        // Our request ahead of the reply on a line not known to repeat it.
        {"our own request first",
         {FailureReason::SurplusBytes, kRead0, 8,
          fromHex("01 03 00 00 00 01 84 0A 01 03 00 02 03 E8 E4 B4"), false},
         "16 bytes for a reply of 8, our own request first (the line repeats our requests: a "
         "two-wire RS-485 adapter) (01 03 00 00 00 01 84 0A 01 03 00 02 03 E8 E4 B4)"},
        // On a line known to echo, the echo is no part of what is described.
        {"CRC behind an echo",
         {FailureReason::CrcFailed, kRead0, 8,
          fromHex("01 03 00 00 00 01 84 0A 01 03 00 02 03 E8 B4 E4"), true},
         "a reply with a bad CRC (noise on the line or another baud rate) (01 03 00 02 03 E8 B4 "
         "E4)"},
        {"echo only",
         {FailureReason::OwnEchoOnly, kWrite32, 8, kWrite32, true},
         "only our own request came back; the line repeats our requests: a two-wire RS-485 "
         "adapter"},
        {"changed echo",
         {FailureReason::OwnEchoCorrupted, kRead0, 8, fromHex("01 03 00 01 00 01 84 0A"), true},
         "our request came back from the line with bytes changed: noise on the line (the line "
         "repeats our requests: a two-wire RS-485 adapter) (01 03 00 01 00 01 84 0A)"},
        {"port closed",
         {FailureReason::PortClosed, kRead0, 8, {}, false},
         "the port went away (adapter unplugged?)"},
    };
    for (const auto& c : cases) {
        // The whole text is compared, so a change of wording in describeFailure has to be made
        // here too.
        EXPECT_EQ(describeFailure(c.failure).toStdString(), c.expected) << c.name;
    }
}

// The reason decides, not whether bytes came: OwnEchoOnly is silent with eight bytes received, and
// OwnEchoCorrupted is not silent even with none.
TEST(DescribeFailure, SilenceIsNothingOrOnlyOurOwnRequest) {
    // The extra parentheses keep the preprocessor from splitting the macro's argument at the
    // commas inside the braces.
    EXPECT_TRUE((LinkFailure{FailureReason::TimedOut, kRead0, 8, {}, false}.silent()));
    EXPECT_TRUE((LinkFailure{FailureReason::OwnEchoOnly, kRead0, 8, kRead0, true}.silent()));
    EXPECT_FALSE((LinkFailure{FailureReason::ShortReply, kRead0, 8, {1}, false}.silent()));
    EXPECT_FALSE((LinkFailure{FailureReason::OwnEchoCorrupted, kRead0, 8, {}, true}.silent()));
}

}  // namespace
}  // namespace veltrane::link
