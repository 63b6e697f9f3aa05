#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/link_state.h"

namespace veltrane::link {

inline constexpr std::uint8_t kDeviceAddress = 1;
inline constexpr std::uint8_t kReadRegisters = 3;
inline constexpr std::uint8_t kWriteRegister = 6;

using RequestFrame = std::array<std::uint8_t, 8>;

enum class CheckResult {
    Accepted,
    WrongDeviceOrFunction,
    CrcFailed,
    ByteCountMismatch,
    EchoMismatch
};

// Rounds to the nearest integer, halves to the even neighbour (1000.5 -> 1000, 1001.5 -> 1002).
// Only 0..65535 can go on the wire; anything else (or NaN) gives nullopt.
std::optional<std::uint16_t> encodeWord(float value);

struct BuildOutcome {
    std::optional<RequestFrame> frame;  // empty: register or value cannot be encoded
    bool unknownFunction = false;       // neither 3 nor 6 (nor 10): the caller says "PC Error!"
};

// Builds the 8-byte request and records it in the link state (RequestBuffer,
// LastRequestValue, ExpectedReplyLength). A refused request leaves the state untouched.
// An unknown function keeps the previous ExpectedReplyLength but the frame is still built.
BuildOutcome BuildRequest(LinkState& state, std::uint8_t address, std::uint8_t function, float reg,
                          float valueOrCount);

// Checks the first ExpectedReplyLength bytes of ReplyBuffer against the pending request.
// Order: device and function, CRC, then byte count (read) or echo (write). An accepted read
// fills ReadValues with the signed 16-bit values.
CheckResult CheckReply(LinkState& state, std::uint8_t address, std::uint8_t function);

// Unsigned value of a one-register read reply: offsets 4 and 5 of ReplyBuffer.
std::uint16_t replyWord(const LinkState& state);

}  // namespace veltrane::link
