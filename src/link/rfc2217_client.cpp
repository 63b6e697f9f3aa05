/*
 * Runs the client's half of a telnet com port negotiation as a state machine that sends nothing
 * itself: the caller sends the bytes that start(), receive() and purge() return. start() comes
 * first, since the server's answers are read against the states it sets in m_us and m_him. The
 * server's DO for the com port option then releases the four line settings, once. Their answers
 * are kept and compared with m_settings until the phase leaves Negotiating; Ready and Failed are
 * both final.
 */
#include "link/rfc2217_client.h"

#include "link/translation.h"

#include <cstring>

#include <QStringList>

#include "link/network_address.h"

namespace veltrane::link {

namespace {

constexpr const char* kSignatureText = "Veltrane";

// Any other option the server asks of us with DO is refused with WONT in onNegotiation().
bool weMayPerform(std::uint8_t option) {
    return option == telnet::kBinary || option == telnet::kSuppressGoAhead ||
           option == telnet::kComPortOption;
}

// The server may perform binary transmission and suppress-go-ahead; a server that offers
// the com port option itself (some do, the wrong way round) is let do so as well. Echo is
// refused: every request would come back as if it were the drive's reply.
bool serverMayPerform(std::uint8_t option) {
    return option == telnet::kBinary || option == telnet::kSuppressGoAhead ||
           option == telnet::kComPortOption;
}

// None shares the return after the switch, so a value outside the enumeration also goes out as no
// parity.
std::uint8_t parityCode(PortSettings::Parity parity) {
    switch (parity) {
        case PortSettings::Parity::Odd:
            return telnet::com::kParityOdd;
        case PortSettings::Parity::Even:
            return telnet::com::kParityEven;
        case PortSettings::Parity::None:
            break;
    }
    return telnet::com::kParityNone;
}

// A code of the line's set-up and its words; another code is named by its number.
struct CodeText {
    std::uint8_t code;
    // The source text, not yet translated: codeText() translates it at each call, which lets the
    // tables stay constexpr.
    const char* text;
};

// sendSettings() never asks for 3; its row only puts a server's differing answer into words.
constexpr CodeText kStopSizes[] = {
    {telnet::com::kStopOne, QT_TRANSLATE_NOOP("link", "1 stop bit")},
    {telnet::com::kStopTwo, QT_TRANSLATE_NOOP("link", "2 stop bits")},
    {3, QT_TRANSLATE_NOOP("link", "1.5 stop bits")}};
// Likewise 4 and 5 are never asked for by parityCode().
constexpr CodeText kParities[] = {
    {telnet::com::kParityNone, QT_TRANSLATE_NOOP("link", "no parity")},
    {telnet::com::kParityOdd, QT_TRANSLATE_NOOP("link", "odd parity")},
    {telnet::com::kParityEven, QT_TRANSLATE_NOOP("link", "even parity")},
    {4, QT_TRANSLATE_NOOP("link", "mark parity")},
    {5, QT_TRANSLATE_NOOP("link", "space parity")}};

// The text other must hold a %1, which takes the number of a code that no row names: stop size 7
// becomes "stop size 7".
template <std::size_t N>
QString codeText(const CodeText (&table)[N], std::uint8_t code, const char* other) {
    for (const CodeText& row : table) {
        if (row.code == code) return translated("link", row.text);
    }
    return translated("link", other).arg(code);
}

QString stopSizeText(std::uint8_t code) {
    return codeText(kStopSizes, code, QT_TRANSLATE_NOOP("link", "stop size %1"));
}

}  // namespace

QString describeParity(std::uint8_t code) {
    return codeText(kParities, code, QT_TRANSLATE_NOOP("link", "parity %1"));
}

Rfc2217Client::Rfc2217Client(const PortSettings& settings) : m_settings(settings) {}

// Returns five commands of three bytes, 15 bytes in all, beginning with 255, 251, 44. Each state
// is WantYes before the server can answer, so that its agreement closes our offer; from No the
// same bytes would look like a new request and be answered.
Bytes Rfc2217Client::start() {
    Bytes out;
    auto ask = [&out](std::uint8_t verb, std::uint8_t option) {
        const Bytes command = telnet::negotiation(verb, option);
        out.insert(out.end(), command.begin(), command.end());
    };
    m_us[telnet::kComPortOption] = State::WantYes;
    ask(telnet::kWill, telnet::kComPortOption);
    m_us[telnet::kBinary] = State::WantYes;
    ask(telnet::kWill, telnet::kBinary);
    m_him[telnet::kBinary] = State::WantYes;
    ask(telnet::kDo, telnet::kBinary);
    m_us[telnet::kSuppressGoAhead] = State::WantYes;
    ask(telnet::kWill, telnet::kSuppressGoAhead);
    m_him[telnet::kSuppressGoAhead] = State::WantYes;
    ask(telnet::kDo, telnet::kSuppressGoAhead);
    return out;
}

// The reader keeps a command cut between two reads, so the bytes may come in pieces of any size.
// All of their data is appended to data before the first command is handled, and the answers are
// joined in the order of the events.
Bytes Rfc2217Client::receive(const std::uint8_t* bytes, std::size_t size, Bytes& data) {
    std::vector<telnet::Event> events;
    m_reader.feed(bytes, size, data, events);
    Bytes out;
    for (const telnet::Event& event : events) {
        // Even a command that needs no answer counts, because problem() uses this to tell a raw
        // port from a telnet server.
        m_heardTelnet = true;
        if (event.kind == telnet::Event::Kind::Negotiation) {
            onNegotiation(event.verb, event.option, out);
        } else if (event.kind == telnet::Event::Kind::Subnegotiation &&
                   event.option == telnet::kComPortOption) {
            onComPort(event.payload, out);
        }
        // Other subnegotiations and two-byte commands (NOP, GA) need no answer.
    }
    return out;
}

// DO and DONT change m_us, WILL and WONT change m_him. The state changes together with the answer,
// so a repeat finds nothing left to change. For example, the first DO 44 after our WILL 44 turns
// WantYes into Yes without an answer, and a second DO 44 only raises m_unanswered.
void Rfc2217Client::onNegotiation(std::uint8_t verb, std::uint8_t option, Bytes& out) {
    auto answer = [&out](std::uint8_t answerVerb, std::uint8_t answerOption) {
        const Bytes command = telnet::negotiation(answerVerb, answerOption);
        out.insert(out.end(), command.begin(), command.end());
    };
    // A request that changes nothing agreed gets no answer (RFC 1143): it is counted.
    auto settled = [this] { ++m_unanswered; };
    // The server asks that one side of the option be on (DO: ours, WILL: its own): agreed
    // with yes, refused with no (once: the server has our answer, a repeat changes nothing),
    // or the agreement to our own offer.
    auto askedOn = [&](State& side, bool allowed, std::bitset<256>& refused, std::uint8_t yes,
                       std::uint8_t no) {
        // A refused option stays in the state No, so the state cannot tell a repeat from the first
        // request; the bit does, and it is not cleared again.
        if (!allowed) {
            if (refused[option]) {
                settled();
            } else {
                refused[option] = true;
                answer(no, option);
            }
        } else if (side == State::No) {
            side = State::Yes;
            answer(yes, option);
        } else if (side == State::WantYes) {
            side = State::Yes;
        } else {
            settled();
        }
    };
    // A byte cannot exceed 255, so it indexes the 256 entries without a range check.
    State& us = m_us[option];
    State& him = m_him[option];
    switch (verb) {
        case telnet::kDo:
            askedOn(us, weMayPerform(option), m_refusedDo, telnet::kWill, telnet::kWont);
            // This follows askedOn() so that a WILL, where one is due, goes out ahead of the
            // settings. m_settingsSent keeps a repeated DO, or one that follows a DONT, from
            // sending them twice.
            if (option == telnet::kComPortOption && us == State::Yes && !m_settingsSent)
                sendSettings(out);
            break;
        case telnet::kDont:
            if (us == State::Yes) {
                us = State::No;
                answer(telnet::kWont, option);
            } else if (us == State::WantYes) {
                us = State::No;  // the server's refusal of our offer
            } else {
                settled();
            }
            // Losing the option while the settings are still open is final, even if the server had
            // agreed to it before. After Ready the phase stays as it is, but comPortAccepted()
            // turns false and purge() returns nothing.
            if (option == telnet::kComPortOption && m_phase == Phase::Negotiating) {
                fail(translated("link",
                                "the server refused RFC 2217's com port option: it does not "
                                "let a client set up its serial line"));
            }
            break;
        case telnet::kWill:
            askedOn(him, serverMayPerform(option), m_refusedWill, telnet::kDo, telnet::kDont);
            break;
        case telnet::kWont:
            // WantYes matches neither branch: the server declined our DO, so the state drops to No
            // with no answer and no count.
            if (him == State::Yes) {
                answer(telnet::kDont, option);
            } else if (him == State::No) {
                settled();
            }
            him = State::No;
            break;
        default:
            break;
    }
}

// Puts the four commands into one buffer without waiting for an answer in between. Setting
// m_settingsSent also opens onComPort() to the answers; settings reported before that are ignored.
void Rfc2217Client::sendSettings(Bytes& out) {
    m_settingsSent = true;
    auto add = [&out](std::uint8_t command, const Bytes& value) {
        const Bytes bytes = telnet::comPortCommand(command, value);
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    // 38400 baud travels as the four bytes 0, 0, 150, 0.
    add(telnet::com::kSetBaudRate,
        telnet::baudRateValue(static_cast<std::uint32_t>(m_settings.baud)));
    add(telnet::com::kSetDataSize, {static_cast<std::uint8_t>(m_settings.dataBits)});
    add(telnet::com::kSetParity, {parityCode(m_settings.parity)});
    // Any count other than 2 is asked for as one stop bit. checkReady() has to map it the same
    // way, or a correct answer would count as a mismatch.
    add(telnet::com::kSetStopSize,
        {m_settings.stopBits == 2 ? telnet::com::kStopTwo : telnet::com::kStopOne});
}

// The first payload byte is the command code and the rest its value. An empty payload has no code
// and must be dropped before front() is called.
void Rfc2217Client::onComPort(const Bytes& payload, Bytes& out) {
    if (payload.empty()) return;
    const std::uint8_t command = payload.front();
    const Bytes value(payload.begin() + 1, payload.end());
    // Signatures (code 100) and purge answers (code 112) are handled ahead of the phase check, so
    // they also count after the negotiation has ended.
    if (command == telnet::com::kServerOffset + telnet::com::kSignature) {
        // An empty signature asks for ours.
        if (value.empty()) {
            // The length from strlen() leaves out the closing zero, so only the letters are sent.
            const Bytes text(kSignatureText, kSignatureText + std::strlen(kSignatureText));
            const Bytes bytes = telnet::comPortCommand(telnet::com::kSignature, text);
            out.insert(out.end(), bytes.begin(), bytes.end());
        } else {
            m_signature = QString::fromLatin1(reinterpret_cast<const char*>(value.data()),
                                              static_cast<qsizetype>(value.size()));
        }
        return;
    }
    if (command == telnet::com::kServerOffset + telnet::com::kPurgeData) {
        ++m_purgesAnswered;
        return;
    }
    // The line's settings count only while the telnet::negotiation runs; notifications of line and
    // modem state and answers to other commands need nothing.
    if (m_phase != Phase::Negotiating || !m_settingsSent) return;
    // Fails the negotiation and leaves the stored answers unchanged. The command name is put in as
    // the protocol spells it, untranslated.
    auto malformed = [this](const char* what) {
        fail(translated("link", "the server's answer to %1 is malformed").arg(QLatin1String(what)));
    };
    switch (command) {
        case telnet::com::kServerOffset + telnet::com::kSetBaudRate:
            if (value.size() != 4) return malformed("SET-BAUDRATE");
            // Each byte is widened before its shift, because a top byte of 128 or more would
            // overflow an int. The bytes 0, 0, 37, 128 give 37 * 256 + 128 = 9600.
            m_baudAnswer = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                           (std::uint32_t{value[2]} << 8) | std::uint32_t{value[3]};
            break;
        case telnet::com::kServerOffset + telnet::com::kSetDataSize:
            if (value.size() != 1) return malformed("SET-DATASIZE");
            m_dataSizeAnswer = value[0];
            break;
        case telnet::com::kServerOffset + telnet::com::kSetParity:
            if (value.size() != 1) return malformed("SET-PARITY");
            m_parityAnswer = value[0];
            break;
        case telnet::com::kServerOffset + telnet::com::kSetStopSize:
            if (value.size() != 1) return malformed("SET-STOPSIZE");
            m_stopSizeAnswer = value[0];
            break;
        // No answer was stored, so there is nothing new to check.
        default:
            return;
    }
    checkReady();
}

// Runs after every stored answer, so one wrong value fails at once without waiting for the others.
// The answers may come in any order; Ready needs all four present and equal to what was asked.
void Rfc2217Client::checkReady() {
    const std::uint8_t parity = parityCode(m_settings.parity);
    const std::uint8_t stop =
        m_settings.stopBits == 2 ? telnet::com::kStopTwo : telnet::com::kStopOne;
    if (m_baudAnswer && *m_baudAnswer != static_cast<std::uint32_t>(m_settings.baud)) {
        return fail(translated("link", "the server set %1 baud where %2 was asked")
                        .arg(*m_baudAnswer)
                        .arg(m_settings.baud));
    }
    if (m_dataSizeAnswer && *m_dataSizeAnswer != m_settings.dataBits) {
        return fail(translated("link", "the server set %1 data bits where %2 were asked")
                        .arg(*m_dataSizeAnswer)
                        .arg(m_settings.dataBits));
    }
    if (m_parityAnswer && *m_parityAnswer != parity) {
        return fail(translated("link", "the server set %1 where %2 was asked")
                        .arg(describeParity(*m_parityAnswer), describeParity(parity)));
    }
    if (m_stopSizeAnswer && *m_stopSizeAnswer != stop) {
        return fail(translated("link", "the server set %1 where %2 were asked")
                        .arg(stopSizeText(*m_stopSizeAnswer), stopSizeText(stop)));
    }
    if (m_baudAnswer && m_dataSizeAnswer && m_parityAnswer && m_stopSizeAnswer) {
        m_phase = Phase::Ready;
    }
}

// The first reason is kept, since later failures may only follow from it.
void Rfc2217Client::fail(const QString& why) {
    if (m_phase == Phase::Failed) return;
    m_phase = Phase::Failed;
    m_problem = why;
}

// This depends on the option's state and not on the phase, so a purge can be sent before the line
// is Ready. The server's answer comes later through receive() and raises m_purgesAnswered.
Bytes Rfc2217Client::purge(std::uint8_t which) {
    if (m_us[telnet::kComPortOption] != State::Yes) return {};
    return telnet::comPortCommand(telnet::com::kPurgeData, {which});
}

// While negotiating, the checks go from the outer layer inward: any telnet at all, then the
// option, then the single answers. If only baud rate and parity were confirmed, the text ends in
// "data bits, stop bits".
QString Rfc2217Client::problem() const {
    if (m_phase == Phase::Failed) return m_problem;
    if (m_phase == Phase::Ready) return {};
    if (!m_heardTelnet) {
        return translated("link",
                          "the server did not answer the telnet negotiation; is it a raw TCP port "
                          "(%1)?")
            .arg(networkScheme(NetworkAddress::Protocol::RawTcp, false).prefix());
    }
    if (!comPortAccepted()) {
        return translated("link",
                          "the server speaks telnet but did not take RFC 2217's com port "
                          "option");
    }
    QStringList missing;
    if (!m_baudAnswer) missing << translated("link", "baud rate");
    if (!m_dataSizeAnswer) missing << translated("link", "data bits");
    if (!m_parityAnswer) missing << translated("link", "parity");
    if (!m_stopSizeAnswer) missing << translated("link", "stop bits");
    return translated("link", "the server did not confirm the line's %1")
        .arg(missing.join(QStringLiteral(", ")));
}

}  // namespace veltrane::link
