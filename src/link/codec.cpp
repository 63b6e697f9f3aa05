/*
 * Turns a register request into its eight bytes and judges the reply against it. BuildRequest()
 * leaves the sent bytes, the requested value and the expected reply length in the LinkState;
 * CheckReply() relies on all three, so it must follow the request it belongs to, with ReplyBuffer
 * filled in between. Register values come out signed through ReadValues or unsigned through
 * replyWord().
 */
#include "link/codec.h"

#include <cmath>

#include "link/crc.h"

namespace veltrane::link {

std::optional<std::uint16_t> encodeWord(float value) {
    // NaN compares false with both bounds below and would reach the cast.
    if (std::isnan(value)) return std::nullopt;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(static_cast<double>(value));
    // Tested after rounding: 65535.4 still fits as 65535, while 65535.5 becomes 65536 and is
    // refused.
    if (rounded < 0.0 || rounded > 65535.0) return std::nullopt;
    return static_cast<std::uint16_t>(rounded);
}

BuildOutcome BuildRequest(LinkState& state, std::uint8_t address, std::uint8_t function, float reg,
                          float valueOrCount) {
    BuildOutcome outcome;
    const auto regWord = encodeWord(reg);
    const auto valueWord = encodeWord(valueOrCount);
    if (!regWord || !valueWord) return outcome;
    // The waits multiply the reply length by 10 in 16 bits: at most 3276 bytes, 1635
    // registers, far above anything the drive serves.
    const double readLength = std::nearbyint(2.0 * static_cast<double>(valueOrCount) + 6.0);
    // 1635 registers give 3276 bytes, and 32760 still fits a signed 16-bit number; 1636 would give
    // 32780, which does not.
    if (function == kReadRegisters && readLength > 3276.0) return outcome;

    state.LastRequestValue = valueOrCount;
    state.RequestBuffer = {address,
                           function,
                           static_cast<std::uint8_t>(*regWord >> 8),
                           static_cast<std::uint8_t>(*regWord & 0xFF),
                           static_cast<std::uint8_t>(*valueWord >> 8),
                           static_cast<std::uint8_t>(*valueWord & 0xFF)};
    const auto crc = ComputeCrc16(state.RequestBuffer);

    if (function == kReadRegisters) {
        // Read reply: address, function, two count bytes, 2N data bytes, CRC.
        state.ExpectedReplyLength = static_cast<std::int16_t>(readLength);
    } else if (function == kWriteRegister) {
        state.ExpectedReplyLength = 8;  // the echo
    } else {
        outcome.unknownFunction = function != 10;
    }

    RequestFrame frame{};
    std::copy(state.RequestBuffer.begin(), state.RequestBuffer.end(), frame.begin());
    frame[6] = crc[0];
    frame[7] = crc[1];
    outcome.frame = frame;
    return outcome;
}

CheckResult CheckReply(LinkState& state, std::uint8_t address, std::uint8_t function) {
    const Bytes& reply = state.ReplyBuffer;
    // A negative length would turn into a huge unsigned one; as 0 it is refused below.
    const auto length =
        static_cast<std::size_t>(state.ExpectedReplyLength < 0 ? 0 : state.ExpectedReplyLength);
    if (reply.size() < 2 || reply[0] != address || reply[1] != function) {
        return CheckResult::WrongDeviceOrFunction;
    }
    // At least four bytes keep length - 2 from wrapping and make the count bytes readable. A reply
    // that is too short is reported as a CRC failure.
    if (length < 4 || reply.size() < length) return CheckResult::CrcFailed;

    const auto crc = ComputeCrc16(std::span<const std::uint8_t>(reply.data(), length - 2));
    if (reply[length - 2] != crc[0] || reply[length - 1] != crc[1]) return CheckResult::CrcFailed;

    if (function == kReadRegisters) {
        // The drive sends the byte count in two bytes, unlike standard Modbus.
        const unsigned count = reply[2] * 256U + reply[3];
        if (static_cast<float>(count) != 2.0F * state.LastRequestValue) {
            return CheckResult::ByteCountMismatch;
        }
        const std::size_t n = count / 2;
        // The four leading bytes and the data must end before the CRC: one register needs 4 + 2 =
        // 6 of 8 bytes.
        if (4 + 2 * n > length - 2) return CheckResult::ByteCountMismatch;
        state.ReadValues.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            int value = reply[4 + 2 * i] * 256 + reply[5 + 2 * i];
            // Two's complement by hand: FF FE is 65534 and becomes -2.
            if (value > 32767) value -= 65536;
            state.ReadValues[i] = static_cast<float>(value);
        }
        return CheckResult::Accepted;
    }
    if (function == kWriteRegister) {
        for (std::size_t i = 2; i < 6; ++i) {
            if (reply[i] != state.RequestBuffer[i]) return CheckResult::EchoMismatch;
        }
        return CheckResult::Accepted;
    }
    // Other functions are accepted on address, function and CRC alone.
    return CheckResult::Accepted;
}

std::uint16_t replyWord(const LinkState& state) {
    // A short buffer gives 0, which looks the same as a register holding 0.
    if (state.ReplyBuffer.size() < 6) return 0;
    return static_cast<std::uint16_t>(state.ReplyBuffer[4] * 256 + state.ReplyBuffer[5]);
}

}  // namespace veltrane::link
