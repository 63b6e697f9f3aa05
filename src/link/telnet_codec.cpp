/*
 * Builds the telnet bytes sent to the server and takes the server's bytes apart into data and
 * events. The building half is stateless functions; the reading half is a state machine that takes
 * one byte per step and keeps its place, verb, option and payload in members, so input may break
 * off anywhere. feed() collects data and payloads itself and hands a byte that begins a command to
 * command(), which chooses the next state.
 */
#include "link/telnet_codec.h"

namespace veltrane::link::telnet {

Bytes escapeData(const Bytes& data) {
    Bytes out;
    out.reserve(data.size() + 2);
    for (const std::uint8_t byte : data) {
        out.push_back(byte);
        if (byte == kIac) out.push_back(kIac);
    }
    return out;
}

Bytes negotiation(std::uint8_t verb, std::uint8_t option) {
    return {kIac, verb, option};
}

Bytes comPortCommand(std::uint8_t command, const Bytes& value) {
    Bytes out{kIac, kSb, kComPortOption, command};
    // The command byte is not part of value, so escapeData() does not reach it and it is doubled
    // here.
    if (command == kIac) out.push_back(kIac);
    const Bytes escaped = escapeData(value);
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(kIac);
    out.push_back(kSe);
    return out;
}

Bytes baudRateValue(std::uint32_t baud) {
    // 38400 is 0x00009600 and gives 0, 0, 150, 0. A byte of 0xFF stays single here, because
    // comPortCommand() doubles it.
    return {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
            static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
}

void Reader::feed(const std::uint8_t* bytes, std::size_t size, Bytes& data,
                  std::vector<Event>& events) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (m_state) {
            case State::Data:
                if (byte == kIac)
                    m_state = State::Iac;
                else
                    data.push_back(byte);
                break;
            case State::Iac:
                if (byte == kIac) {
                    data.push_back(kIac);  // a doubled 0xFF is one data byte
                    m_state = State::Data;
                } else {
                    command(byte, events);
                }
                break;
            case State::Verb:
                events.push_back({Event::Kind::Negotiation, m_verb, byte, {}});
                m_state = State::Data;
                break;
            case State::SbOption:
                m_option = byte;
                m_payload.clear();
                m_overlong = false;
                m_state = State::SbPayload;
                break;
            case State::SbPayload:
                if (byte == kIac) {
                    m_state = State::SbIac;
                } else if (m_payload.size() < kMostPayload) {
                    m_payload.push_back(byte);
                } else {
                    // The excess is dropped, but the state stays, so the closing IAC is still
                    // found.
                    m_overlong = true;
                }
                break;
            case State::SbIac:
                if (byte == kIac) {
                    if (m_payload.size() < kMostPayload)
                        m_payload.push_back(kIac);
                    else
                        m_overlong = true;
                    m_state = State::SbPayload;
                } else {
                    // IAC SE ends the subnegotiation. Any other command inside one breaks the
                    // rules; it ends it as well, so that a lost SE cannot swallow the data.
                    if (m_overlong) ++m_cut;
                    events.push_back({Event::Kind::Subnegotiation, kSb, m_option, m_payload});
                    m_payload.clear();
                    if (byte == kSe) {
                        m_state = State::Data;
                    } else {
                        // This byte already follows an IAC, so it starts a command of its own: IAC
                        // WILL inside a payload ends the payload and leaves the reader waiting for
                        // WILL's option.
                        command(byte, events);
                    }
                }
                break;
        }
    }
}

void Reader::command(std::uint8_t byte, std::vector<Event>& events) {
    // WILL, WONT, DO and DONT are the consecutive codes 251 to 254, so one range test covers them.
    if (byte >= kWill && byte <= kDont) {
        m_verb = byte;
        m_state = State::Verb;
    } else if (byte == kSb) {
        m_state = State::SbOption;
    } else {
        // NOP, GA, BRK, a stray SE and the rest: nothing for the data.
        events.push_back({Event::Kind::Command, byte, 0, {}});
        m_state = State::Data;
    }
}

}  // namespace veltrane::link::telnet
