/*
 * Turns register requests into 8-byte frames and checks raw replies against them, keeping no state
 * between calls. BuildRequest passes both numbers through encodeWord and derives the reply length,
 * which the link later hands back in a PendingRequest. CheckReply leans on its own order: data
 * bytes are decoded after address, length and CRC have passed.
 */
#include "link/codec.h"

#include <cmath>

#include "link/crc.h"

namespace veltrane::link {

std::optional<std::uint16_t> encodeWord(float value) {
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return std::nullopt;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // The range is tested after rounding: 65535.4 becomes 65535 and passes, 65535.5 becomes 65536
    // and does not, and -0.4 goes out as 0.
    if (rounded < 0.0 || rounded > 65535.0) return std::nullopt;
    return static_cast<std::uint16_t>(rounded);
}

BuiltRequest BuildRequest(std::uint8_t address, std::uint8_t function, float reg,
                          float valueOrCount) {
    BuiltRequest built;
    const auto regWord = encodeWord(reg);
    const auto valueWord = encodeWord(valueOrCount);
    if (!regWord || !valueWord) return built;
    // The waits multiply the reply length by 10 in 16 bits: at most 3276 bytes, 1635
    // registers, far above anything the drive serves.
    const double readLength = std::nearbyint(2.0 * static_cast<double>(valueOrCount) + 6.0);
    if (function == kReadRegisters && readLength > 3276.0) return built;

    // Register and value go high byte first: reading 2 registers from 300 (0x012C) gives 01 03 01
    // 2C 00 02.
    const std::array<std::uint8_t, 6> fields{address,
                                             function,
                                             static_cast<std::uint8_t>(*regWord >> 8),
                                             static_cast<std::uint8_t>(*regWord & 0xFF),
                                             static_cast<std::uint8_t>(*valueWord >> 8),
                                             static_cast<std::uint8_t>(*valueWord & 0xFF)};
    const auto crc = ComputeCrc16(fields);

    if (function == kReadRegisters) {
        // Read reply: address, function, two count bytes, 2N data bytes, CRC.
        built.expectedReplyLength = static_cast<std::int16_t>(readLength);
    } else if (function == kWriteRegister) {
        built.expectedReplyLength = 8;  // the echo
    } else {
        // Function 10 is not flagged, but like an unknown one it sets no reply length.
        built.unknownFunction = function != 10;
    }

    RequestFrame frame{};
    std::copy(fields.begin(), fields.end(), frame.begin());
    // The CRC goes low byte first, the opposite of the fields before it.
    frame[6] = crc[0];
    frame[7] = crc[1];
    built.frame = frame;
    return built;
}

ReplyCheck CheckReply(const PendingRequest& request, std::span<const std::uint8_t> reply) {
    const auto rejected = [](FailureReason reason) { return ReplyCheck{reason, {}}; };
    // A negative length would turn into a huge size_t; as 0 it is refused below.
    const auto length =
        static_cast<std::size_t>(request.expectedReplyLength < 0 ? 0 : request.expectedReplyLength);
    if (reply.size() < 2 || reply[0] != request.address || reply[1] != request.function) {
        return rejected(FailureReason::WrongDeviceOrFunction);
    }
    // At least 4 bytes keep length - 2 from wrapping and make the two count bytes readable. Bytes
    // beyond length are ignored.
    if (length < 4 || reply.size() < length) return rejected(FailureReason::CrcFailed);

    const auto crc = ComputeCrc16(reply.first(length - 2));
    if (reply[length - 2] != crc[0] || reply[length - 1] != crc[1]) {
        return rejected(FailureReason::CrcFailed);
    }

    if (request.function == kReadRegisters) {
        // The drive sends the byte count in two bytes, unlike standard Modbus.
        const unsigned count = reply[2] * 256U + reply[3];
        if (static_cast<float>(count) != 2.0F * request.valueOrCount) {
            return rejected(FailureReason::ByteCountMismatch);
        }
        const std::size_t n = count / 2;
        // Keeps the loop out of the CRC: 3 registers have count 6 and data ending at 4 + 6 = 10,
        // which is just length - 2 for a 12-byte reply.
        if (4 + 2 * n > length - 2) return rejected(FailureReason::ByteCountMismatch);
        ReplyCheck accepted;
        accepted.words.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            accepted.words[i] =
                static_cast<std::uint16_t>(reply[4 + 2 * i] * 256 + reply[5 + 2 * i]);
        }
        return accepted;
    }
    if (request.function == kWriteRegister) {
        // Bytes 0 and 1 were compared above; these four are the register and the value.
        for (std::size_t i = 2; i < 6; ++i) {
            if (reply[i] != request.fields[i]) return rejected(FailureReason::EchoMismatch);
        }
    }
    return {};
}

}  // namespace veltrane::link
