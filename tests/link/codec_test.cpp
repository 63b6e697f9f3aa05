/*
 * Checks the frame codec without a port or a clock: the CRC, the building of request frames and
 * the judging of reply bytes. Tables of rows feed BuildRequest and CheckReply, with frames written
 * as hex text. The reply tests get their pending request from BuildRequest too, so a reply is
 * compared with the bytes that would really have been sent. The last test ties the failure reasons
 * to the table that describes them.
 */
#include <gtest/gtest.h>

#include "link/codec.h"
#include "link/crc.h"

namespace veltrane::link {
namespace {

TEST(Crc16, MatchesTheCheckValueAndTheEmptyInput) {
    const std::string text = "123456789";
    const Bytes ascii(text.begin(), text.end());
    // The well-known Modbus check value for this text is 0x4B37, and the array holds the low byte
    // first, as it goes on the wire. Empty input leaves the start value 0xFFFF untouched.
    EXPECT_EQ(ComputeCrc16(ascii), (std::array<std::uint8_t, 2>{0x37, 0x4B}));
    EXPECT_EQ(ComputeCrc16(Bytes{}), (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
}

// One request and what has to come of it. Register and value are floats, as BuildRequest takes
// them, so the rows can try fractions and numbers outside the 16-bit range.
struct RequestCase {
    const char* name;
    std::uint8_t function;
    float reg;
    float value;
    const char* frame;  // empty: refused
    std::int16_t expectedLength;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class BuildRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(BuildRequestTest, BuildsTheFrameAndTheReplyLength) {
    const RequestCase& c = GetParam();
    const BuiltRequest out = BuildRequest(1, c.function, c.reg, c.value);
    // A refused request gives neither a frame nor a length, so a caller can't take a length for a
    // request that was never built.
    if (std::string(c.frame).empty()) {
        EXPECT_FALSE(out.frame.has_value());
        EXPECT_FALSE(out.expectedReplyLength.has_value());
        return;
    }
    ASSERT_TRUE(out.frame.has_value());
    EXPECT_EQ(toHex(Bytes(out.frame->begin(), out.frame->end())), c.frame);
    EXPECT_EQ(out.expectedReplyLength, c.expectedLength);
}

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

TEST(BuildRequest, UnknownFunctionGivesNoReplyLengthAndAsksForAMessage) {
    // Function 4 still gets its frame. The flag and the absent length tell the caller that the
    // reply can't be sized.
    BuiltRequest out = BuildRequest(1, 4, 0, 1);
    EXPECT_TRUE(out.frame.has_value());
    EXPECT_TRUE(out.unknownFunction);
    EXPECT_FALSE(out.expectedReplyLength.has_value());  // the link keeps the length it had
    out = BuildRequest(1, 10, 0, 1);
    EXPECT_FALSE(out.unknownFunction);  // code 10 passes without a message
}

// The request a reply is checked against, as the link keeps it after sending.
PendingRequest pendingFor(std::uint8_t function, float reg, float value) {
    const BuiltRequest built = BuildRequest(1, function, reg, value);
    EXPECT_TRUE(built.frame.has_value());
    PendingRequest pending;
    pending.address = 1;
    pending.function = function;
    // The six bytes are address, function, register and value or count, without the CRC. The test
    // for a frame is needed because EXPECT_TRUE above doesn't stop the function, and an empty
    // optional must not be dereferenced.
    if (built.frame) std::copy_n(built.frame->begin(), 6, pending.fields.begin());
    pending.valueOrCount = value;
    pending.expectedReplyLength = built.expectedReplyLength.value_or(0);
    return pending;
}

// A request, the reply bytes given to it and the verdict. Function, register and value must
// describe the request, not the reply, since a row may make the two differ on purpose.
struct ReplyCase {
    const char* name;
    std::uint8_t function;
    float reg;
    float value;
    const char* reply;
    std::optional<FailureReason> result;  // empty: accepted
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name << ": " << c.reply;
}

class CheckReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CheckReplyTest, JudgesTheReplyInOrder) {
    const ReplyCase& c = GetParam();
    EXPECT_EQ(CheckReply(pendingFor(c.function, c.reg, c.value), fromHex(c.reply)).failure,
              c.result);
}

// The OtherDevice and OtherFunction rows keep the CRC of the good reply, so they also show that
// the address and function come first. The count and echo rows carry a CRC that fits their altered
// bytes, which leaves one fault to find. In CountHighByteSet the count is 80 02: a check of the
// low byte alone would see 2 and accept it.
INSTANTIATE_TEST_SUITE_P(
    Replies, CheckReplyTest,
    ::testing::Values(
        ReplyCase{"ReadAccepted", 3, 0, 1, "01 03 00 02 03 E8 E4 B4", std::nullopt},
        ReplyCase{"WriteEchoAccepted", 6, 12, 1, "01 06 00 0C 00 01 88 09", std::nullopt},
        ReplyCase{"OtherDevice", 3, 0, 1, "02 03 00 02 03 E8 E4 B4",
                  FailureReason::WrongDeviceOrFunction},
        ReplyCase{"OtherFunction", 3, 0, 1, "01 04 00 02 03 E8 E4 B4",
                  FailureReason::WrongDeviceOrFunction},
        ReplyCase{"SwappedCrc", 3, 0, 1, "01 03 00 02 03 E8 B4 E4", FailureReason::CrcFailed},
        // A wrong device is reported before the CRC is looked at.
        ReplyCase{"OtherDeviceAndBadCrc", 3, 0, 1, "02 03 00 02 03 E8 00 00",
                  FailureReason::WrongDeviceOrFunction},
        ReplyCase{"CountOfFour", 3, 0, 1, "01 03 00 04 03 E8 04 B5",
                  FailureReason::ByteCountMismatch},
        ReplyCase{"CountHighByteSet", 3, 0, 1, "01 03 80 02 03 E8 CD 74",
                  FailureReason::ByteCountMismatch},
        ReplyCase{"EchoWithOtherValue", 6, 12, 1, "01 06 00 0C 00 02 C8 08",
                  FailureReason::EchoMismatch},
        ReplyCase{"EchoWithOtherRegister", 6, 12, 1, "01 06 00 0D 00 01 D9 C9",
                  FailureReason::EchoMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckReply, ReadValuesAreSignedAndTheReplyWordUnsigned) {
    // The CRC is computed here so that the reply passes. The word FF FE is 65534 unsigned, and
    // read as signed it is 65534 - 65536 = -2.
    Bytes reply{0x01, 0x03, 0x00, 0x02, 0xFF, 0xFE};
    const auto crc = ComputeCrc16(reply);
    reply.insert(reply.end(), crc.begin(), crc.end());
    const ReplyCheck check = CheckReply(pendingFor(3, 0, 1), reply);
    ASSERT_EQ(check.failure, std::nullopt);
    ASSERT_EQ(check.words.size(), 1U);
    EXPECT_EQ(signedWord(check.words[0]), -2.0F);
    EXPECT_EQ(check.words[0], 65534);
}

TEST(CheckReply, ARejectedReadGivesNoValues) {
    const ReplyCheck check = CheckReply(pendingFor(3, 0, 1), fromHex("01 03 00 02 03 E8 B4 E4"));
    EXPECT_EQ(check.failure, FailureReason::CrcFailed);
    // The data bytes 03 E8 are intact in this reply, yet no word is handed out once the CRC has
    // failed.
    EXPECT_TRUE(check.words.empty());
}

TEST(CheckReply, OnlyTheExpectedLengthTakesPart) {
    // Ten bytes arrive for an expected length of 8. The CRC is taken from bytes seven and eight,
    // so the trailing 55 66 changes nothing.
    EXPECT_EQ(CheckReply(pendingFor(3, 0, 1), fromHex("01 03 00 02 03 E8 E4 B4 55 66")).failure,
              std::nullopt);
}

TEST(CheckReply, ShortOrEmptyBuffersNeverReadPastTheEnd) {
    const PendingRequest pending = pendingFor(3, 0, 1);
    // The texts give 0, 1, 2 and 6 bytes, short of the expected 8. The test asks for some failure
    // and leaves open which one.
    for (const char* text : {"", "01", "01 03", "01 03 00 02 03"}) {
        EXPECT_NE(CheckReply(pending, fromHex(text)).failure, std::nullopt) << text;
    }
}

// Every reason a transaction fails for has its row, and the check's verdicts have their
// trace names.
TEST(FailureReasons, EveryReasonHasItsRow) {
    const FailureReason reasons[] = {
        FailureReason::TimedOut,         FailureReason::ShortReply,
        FailureReason::SurplusBytes,     FailureReason::WrongDeviceOrFunction,
        FailureReason::CrcFailed,        FailureReason::ByteCountMismatch,
        FailureReason::EchoMismatch,     FailureReason::OwnEchoOnly,
        FailureReason::OwnEchoCorrupted, FailureReason::PortClosed,
        FailureReason::AnsweredTwice,    FailureReason::UnplacedReply,
    };
    // Comparing the sizes catches a row added to the table without an entry in this list. The loop
    // below catches a lookup that lands on another reason's row.
    EXPECT_EQ(std::size(kFailureReasons), std::size(reasons));
    for (const FailureReason reason : reasons) {
        EXPECT_EQ(failureRow(reason).reason, reason) << static_cast<int>(reason);
    }
    // These four are the verdicts the CheckReply rows above expect. A listener that turns
    // checkVerdict into a string relies on it not being null.
    for (const FailureReason verdict :
         {FailureReason::WrongDeviceOrFunction, FailureReason::CrcFailed,
          FailureReason::ByteCountMismatch, FailureReason::EchoMismatch}) {
        EXPECT_NE(failureRow(verdict).checkVerdict, nullptr) << static_cast<int>(verdict);
    }
}

}  // namespace
}  // namespace veltrane::link
