#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/link_failure.h"

namespace veltrane::link {

inline constexpr std::uint8_t kDeviceAddress = 1;
inline constexpr std::uint8_t kReadRegisters = 3;
inline constexpr std::uint8_t kWriteRegister = 6;

using RequestFrame = std::array<std::uint8_t, 8>;

// Rounds to the nearest integer, halves to the even neighbour (1000.5 -> 1000, 1001.5 -> 1002).
// Only 0..65535 can go on the wire; anything else (or NaN) gives nullopt.
std::optional<std::uint16_t> encodeWord(float value);

struct BuiltRequest {
    std::optional<RequestFrame> frame;  // empty: register or value cannot be encoded
    // The length of a good reply: 2N + 6 for a read of N registers, 8 for a write. None for
    // another function: the link keeps the length it had.
    std::optional<std::int16_t> expectedReplyLength;
    bool unknownFunction = false;  // neither 3 nor 6 (nor 10): the front end says so
};

// The 8-byte request of the fields. An unknown function is built all the same.
BuiltRequest BuildRequest(std::uint8_t address, std::uint8_t function, float reg,
                          float valueOrCount);

// What a reply is checked against: the request that is waiting for it.
struct PendingRequest {
    std::uint8_t address = kDeviceAddress;
    std::uint8_t function = kReadRegisters;
    std::array<std::uint8_t, 6> fields{};  // the request without its CRC
    float valueOrCount = 0.0F;             // as passed, before rounding
    std::int16_t expectedReplyLength = 0;
};

struct ReplyCheck {
    std::optional<FailureReason> failure;  // empty: accepted
    // An accepted read: the registers' values as the drive sent them (unsigned).
    std::vector<std::uint16_t> words;

    bool accepted() const { return !failure.has_value(); }
};

// Checks the first expectedReplyLength bytes of reply against the request. Order: device and
// function, CRC, then byte count (read) or echo (write); the first failing step decides.
ReplyCheck CheckReply(const PendingRequest& request, std::span<const std::uint8_t> reply);

// A register's value as the signed 16-bit number it carries: FF FE is -2.
inline float signedWord(std::uint16_t word) {
    return static_cast<float>(word > 32767 ? static_cast<int>(word) - 65536 : word);
}

}  // namespace veltrane::link
