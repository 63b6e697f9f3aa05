/*
 * Checks the frame logic of the link without a port or a clock: the CRC, the building of an
 * eight-byte request and the judging of a reply. Two tables drive most of it, one row per frame,
 * with the bytes written as spaced hex. The reply tests first call BuildRequest on the same
 * LinkState. CheckReply is given only the state, the device and the function, so it has to take
 * the register, value and expected length from what that request left behind.
 */
#include <gtest/gtest.h>

#include "link/codec.h"
#include "link/crc.h"

namespace veltrane::link {
namespace {

TEST(Crc16, MatchesTheCheckValueAndTheEmptyInput) {
    const std::string text = "123456789";
    const Bytes ascii(text.begin(), text.end());
    // The CRC goes out low byte first: the check value 0x4B37 for these nine digits appears as 37
    // 4B. With no input the start value FF FF comes back unchanged.
    EXPECT_EQ(ComputeCrc16(ascii), (std::array<std::uint8_t, 2>{0x37, 0x4B}));
    EXPECT_EQ(ComputeCrc16(Bytes{}), (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
}

struct RequestCase {
    const char* name;
    std::uint8_t function;
    float reg;
    float value;
    const char* frame;  // empty: refused
    // Length of the whole reply in bytes. A read reply has four bytes before the data, two per
    // register and two of CRC, so 1 register gives 8 and 200 give 406. A write is echoed, which
    // gives 8 again.
    std::int16_t expectedLength;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. A failing case is then reported by its name instead of as raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(BuildRequestTest, BuildsTheFrameAndTheReplyLength) {
    const RequestCase& c = GetParam();
    LinkState state;
    state.ExpectedReplyLength = -7;  // shows whether a refused request touched it
    const BuildOutcome out = BuildRequest(state, 1, c.function, c.reg, c.value);
    if (std::string(c.frame).empty()) {
        EXPECT_FALSE(out.frame.has_value());
        EXPECT_EQ(state.ExpectedReplyLength, -7);
        return;
    }
    ASSERT_TRUE(out.frame.has_value());
    EXPECT_EQ(toHex(Bytes(out.frame->begin(), out.frame->end())), c.frame);
    EXPECT_EQ(state.ExpectedReplyLength, c.expectedLength);
    EXPECT_EQ(state.LastRequestValue, c.value);
    // The stored copy stops before the CRC: six bytes are 12 hex digits and 5 spaces, so 17
    // characters.
    EXPECT_EQ(toHex(Bytes(state.RequestBuffer.begin(), state.RequestBuffer.end())),
              std::string(c.frame).substr(0, 17));
}

// Values are rounded to the nearest integer with ties to even, and the limit applies to the
// rounded result: 65535.4 goes out as FF FF, while 65535.6 would become 65536 and no longer fit 16
// bits. The register is rounded in the same way.
INSTANTIATE_TEST_SUITE_P(
    Frames, BuildRequestTest,
    ::testing::Values(
        RequestCase{"ReadOneAtZero", 3, 0, 1, "01 03 00 00 00 01 84 0A", 8},
        RequestCase{"WriteOneToTwelve", 6, 12, 1, "01 06 00 0C 00 01 88 09", 8},
        RequestCase{"ReadCaptureOf200", 3, 5, 200, "01 03 00 05 00 C8 54 5D", 406},
        RequestCase{"MicrostepSixteen", 6, 32, 16, "01 06 00 20 00 10 89 CC", 8},
        RequestCase{"HalfRoundsDownToEven", 6, 0, 1000.5F, "01 06 00 00 03 E8 89 74", 8},
        RequestCase{"HalfRoundsUpToEven", 6, 0, 1001.5F, "01 06 00 00 03 EA 08 B5", 8},
        RequestCase{"JustBelowTheTopRoundsIn", 6, 0, 65535.4F, "01 06 00 00 FF FF 88 7A", 8},
        RequestCase{"RegisterJustBelowTheTop", 3, 65535.4F, 1, "01 03 FF FF 00 01 84 2E", 8},
        RequestCase{"AboveTheTopIsRefused", 6, 0, 65535.6F, "", 0},
        RequestCase{"NegativeIsRefused", 6, 0, -1, "", 0},
        RequestCase{"NegativeRegisterIsRefused", 6, -1, 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BuildRequest, UnknownFunctionKeepsTheReplyLengthAndAsksForAMessage) {
    LinkState state;
    state.ExpectedReplyLength = 8;
    // Function 4 is still framed, but it sets no reply length of its own, so the 8 from before has
    // to survive.
    BuildOutcome out = BuildRequest(state, 1, 4, 0, 1);
    EXPECT_TRUE(out.frame.has_value());
    EXPECT_TRUE(out.unknownFunction);
    EXPECT_EQ(state.ExpectedReplyLength, 8);
    out = BuildRequest(state, 1, 10, 0, 1);
    EXPECT_FALSE(out.unknownFunction);  // code 10 passes without a message
}

struct ReplyCase {
    const char* name;
    std::uint8_t function;
    float reg;
    float value;
    const char* reply;
    CheckResult result;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name << ": " << c.reply;
}

class CheckReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CheckReplyTest, JudgesTheReplyInOrder) {
    const ReplyCase& c = GetParam();
    LinkState state;
    ASSERT_TRUE(BuildRequest(state, 1, c.function, c.reg, c.value).frame);
    state.ReplyBuffer = fromHex(c.reply);
    EXPECT_EQ(CheckReply(state, 1, c.function), c.result);
}

// The count and echo rows carry a CRC that matches their changed bytes, so the CRC check cannot be
// what rejects them.
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckReplyTest,
    ::testing::Values(
        ReplyCase{"ReadAccepted", 3, 0, 1, "01 03 00 02 03 E8 E4 B4", CheckResult::Accepted},
        ReplyCase{"WriteEchoAccepted", 6, 12, 1, "01 06 00 0C 00 01 88 09", CheckResult::Accepted},
        ReplyCase{"OtherDevice", 3, 0, 1, "02 03 00 02 03 E8 E4 B4",
                  CheckResult::WrongDeviceOrFunction},
        ReplyCase{"OtherFunction", 3, 0, 1, "01 04 00 02 03 E8 E4 B4",
                  CheckResult::WrongDeviceOrFunction},
        ReplyCase{"SwappedCrc", 3, 0, 1, "01 03 00 02 03 E8 B4 E4", CheckResult::CrcFailed},
        // A wrong device is reported before the CRC is looked at.
        ReplyCase{"OtherDeviceAndBadCrc", 3, 0, 1, "02 03 00 02 03 E8 00 00",
                  CheckResult::WrongDeviceOrFunction},
        ReplyCase{"CountOfFour", 3, 0, 1, "01 03 00 04 03 E8 04 B5",
                  CheckResult::ByteCountMismatch},
        ReplyCase{"CountHighByteSet", 3, 0, 1, "01 03 80 02 03 E8 CD 74",
                  CheckResult::ByteCountMismatch},
        ReplyCase{"EchoWithOtherValue", 6, 12, 1, "01 06 00 0C 00 02 C8 08",
                  CheckResult::EchoMismatch},
        ReplyCase{"EchoWithOtherRegister", 6, 12, 1, "01 06 00 0D 00 01 D9 C9",
                  CheckResult::EchoMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckReply, ReadValuesAreSignedAndTheReplyWordUnsigned) {
    LinkState state;
    ASSERT_TRUE(BuildRequest(state, 1, 3, 0, 1).frame);
    // The word FF FE is read in two ways: as a signed register value it is -2, as an unsigned word
    // 65534.
    Bytes reply{0x01, 0x03, 0x00, 0x02, 0xFF, 0xFE};
    const auto crc = ComputeCrc16(reply);
    reply.insert(reply.end(), crc.begin(), crc.end());
    state.ReplyBuffer = reply;
    ASSERT_EQ(CheckReply(state, 1, 3), CheckResult::Accepted);
    ASSERT_EQ(state.ReadValues.size(), 1U);
    EXPECT_EQ(state.ReadValues[0], -2.0F);
    EXPECT_EQ(replyWord(state), 65534);
}

TEST(CheckReply, ARejectedReadKeepsThePreviousValues) {
    LinkState state;
    // The 7 stands for an earlier good read. A reply with swapped CRC bytes must not replace it.
    state.ReadValues = {7.0F};
    ASSERT_TRUE(BuildRequest(state, 1, 3, 0, 1).frame);
    state.ReplyBuffer = fromHex("01 03 00 02 03 E8 B4 E4");
    EXPECT_EQ(CheckReply(state, 1, 3), CheckResult::CrcFailed);
    EXPECT_EQ(state.ReadValues, std::vector<float>{7.0F});
}

TEST(CheckReply, OnlyTheExpectedLengthTakesPart) {
    LinkState state;
    ASSERT_TRUE(BuildRequest(state, 1, 3, 0, 1).frame);
    // With an expected length of 8 the CRC is looked for in the seventh and eighth byte. Taken
    // from the end of all ten bytes it would be 55 66 and fail.
    state.ReplyBuffer = fromHex("01 03 00 02 03 E8 E4 B4 55 66");
    EXPECT_EQ(CheckReply(state, 1, 3), CheckResult::Accepted);
}

TEST(CheckReply, ShortOrEmptyBuffersNeverReadPastTheEnd) {
    LinkState state;
    ASSERT_TRUE(BuildRequest(state, 1, 3, 0, 1).frame);
    // A full reply has 8 bytes. These end before the device, before the function, before the count
    // and inside the value.
    for (const char* text : {"", "01", "01 03", "01 03 00 02 03"}) {
        state.ReplyBuffer = fromHex(text);
        EXPECT_NE(CheckReply(state, 1, 3), CheckResult::Accepted) << text;
    }
}

}  // namespace
}  // namespace veltrane::link
