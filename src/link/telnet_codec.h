#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/bytes.h"

// The telnet layer of an RFC 2217 device server, as values: bytes in, data and commands out.
// No socket, no clock.
namespace veltrane::link::telnet {

// Telnet's command bytes (RFC 854).
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;

// The options this client knows: binary transmission (RFC 856), echo (RFC 857, refused),
// suppress-go-ahead (RFC 858) and the com port option (RFC 2217).
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;

// RFC 2217's commands from client to server; the server answers each with the code + 100.
namespace com {
inline constexpr std::uint8_t kSignature = 0;
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kNotifyLineState = 6;
inline constexpr std::uint8_t kNotifyModemState = 7;
inline constexpr std::uint8_t kFlowControlSuspend = 8;
inline constexpr std::uint8_t kFlowControlResume = 9;
inline constexpr std::uint8_t kSetLineStateMask = 10;
inline constexpr std::uint8_t kSetModemStateMask = 11;
inline constexpr std::uint8_t kPurgeData = 12;
inline constexpr std::uint8_t kServerOffset = 100;

// SET-PARITY's values.
inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kParityOdd = 2;
inline constexpr std::uint8_t kParityEven = 3;
// SET-STOPSIZE's values (3 is one and a half).
inline constexpr std::uint8_t kStopOne = 1;
inline constexpr std::uint8_t kStopTwo = 2;
// PURGE-DATA's values: the server's receive buffer (what the line brought in), its
// transmit buffer (what waits to go out on the line), or both.
inline constexpr std::uint8_t kPurgeReceive = 1;
inline constexpr std::uint8_t kPurgeTransmit = 2;
inline constexpr std::uint8_t kPurgeBoth = 3;
}  // namespace com

// Data for the wire: every 0xFF doubled, so that the server takes it as data.
Bytes escapeData(const Bytes& data);
// IAC verb option: "IAC WILL 44".
Bytes negotiation(std::uint8_t verb, std::uint8_t option);
// IAC SB 44 command value... IAC SE, with 0xFF in the value doubled.
Bytes comPortCommand(std::uint8_t command, const Bytes& value);
// SET-BAUDRATE's value: four bytes, most significant first.
Bytes baudRateValue(std::uint32_t baud);

// What the reader found besides data.
struct Event {
    enum class Kind {
        Negotiation,     // IAC WILL/WONT/DO/DONT option: verb and option
        Subnegotiation,  // IAC SB option payload IAC SE: option and payload (IAC undoubled)
        Command,         // any other two-byte command (NOP, GA, BRK...): verb
    };
    Kind kind = Kind::Command;
    std::uint8_t verb = 0;
    std::uint8_t option = 0;
    Bytes payload;
    bool operator==(const Event&) const = default;
};

// Splits what the server sends into data and telnet commands. A command may be cut anywhere
// across two reads; the reader keeps its place between calls.
class Reader {
public:
    // A subnegotiation longer than this is cut: its payload keeps the first bytes and the
    // event says so (RFC 2217's longest is a signature text).
    static constexpr std::size_t kMostPayload = 256;

    // Appends the data in bytes to data and the commands to events, in the order they came.
    void feed(const std::uint8_t* bytes, std::size_t size, Bytes& data, std::vector<Event>& events);
    void feed(const Bytes& bytes, Bytes& data, std::vector<Event>& events) {
        feed(bytes.data(), bytes.size(), data, events);
    }
    // Whether the last byte fed left a command unfinished.
    bool midCommand() const { return m_state != State::Data; }
    // How many subnegotiations were cut at kMostPayload so far.
    int cutSubnegotiations() const { return m_cut; }

private:
    enum class State { Data, Iac, Verb, SbOption, SbPayload, SbIac };
    // The byte after IAC that is neither a doubled 0xFF nor the end of a subnegotiation.
    void command(std::uint8_t byte, std::vector<Event>& events);
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    std::uint8_t m_option = 0;
    Bytes m_payload;
    bool m_overlong = false;
    int m_cut = 0;
};

}  // namespace veltrane::link::telnet
