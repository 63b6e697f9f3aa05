#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include <QString>

#include "link/bytes.h"
#include "link/port_settings.h"
#include "link/telnet_codec.h"

namespace veltrane::link {

// The client side of RFC 2217 as a value: what to send, what the server's bytes mean, and
// whether the server's line is set up as asked. The network port moves the bytes.
//
// At start it offers the com port option (WILL 44) and binary transmission both ways, and
// asks for suppress-go-ahead both ways. Once the server takes the com port option (DO 44) it
// sets the line: SET-BAUDRATE, SET-DATASIZE, SET-PARITY and SET-STOPSIZE, and it is ready
// when the server's four answers name the values asked for. The server's own offers and
// requests are answered by the telnet rules: the options above are taken, every other one
// (echo among them) is refused. A request is answered only when it changes what the two
// sides agreed: an option already in the state asked for is not answered again, nor is a
// request refused before, so the negotiation cannot loop. A server that keeps asking what
// is settled is not reading our answers (keepsNegotiating()).
class Rfc2217Client {
public:
    enum class Phase { Negotiating, Ready, Failed };

    // Requests left unanswered because they change nothing, past which the server is taken
    // to be one that keeps negotiating. A server may repeat an offer now and then; one that
    // does it this often in a connection is not listening.
    static constexpr int kMostUnansweredRequests = 64;

    explicit Rfc2217Client(const PortSettings& settings);

    // The bytes that open the negotiation, sent once the connection is up.
    Bytes start();
    // Takes bytes from the server: their data goes to data, and the answer to send back is
    // returned (empty when there is none).
    Bytes receive(const std::uint8_t* bytes, std::size_t size, Bytes& data);
    Bytes receive(const Bytes& bytes, Bytes& data) {
        return receive(bytes.data(), bytes.size(), data);
    }
    // Data for the wire (0xFF doubled).
    static Bytes encodeData(const Bytes& data) { return telnet::escapeData(data); }
    // PURGE-DATA for the server's receive buffer, transmit buffer or both (telnet::com::
    // kPurge...); empty before the server has taken the com port option.
    Bytes purge(std::uint8_t which);

    Phase phase() const { return m_phase; }
    // Why the negotiation failed, or what it still waits for, in the user's words: "the
    // server set 9600 baud where 38400 was asked".
    QString problem() const;
    // Whether the server has sent any telnet command at all (a raw port sends none).
    bool heardTelnet() const { return m_heardTelnet; }
    bool comPortAccepted() const { return m_us[telnet::kComPortOption] == State::Yes; }
    bool binaryBothWays() const {
        return m_us[telnet::kBinary] == State::Yes && m_him[telnet::kBinary] == State::Yes;
    }
    int purgesAnswered() const { return m_purgesAnswered; }
    // The server has asked more than kMostUnansweredRequests times for what is settled.
    bool keepsNegotiating() const { return m_unanswered > kMostUnansweredRequests; }
    // The server's signature, when it sent one.
    const QString& serverSignature() const { return m_signature; }

private:
    enum class State : std::uint8_t { No, WantYes, Yes };

    void onNegotiation(std::uint8_t verb, std::uint8_t option, Bytes& out);
    void onComPort(const Bytes& payload, Bytes& out);
    void sendSettings(Bytes& out);
    void fail(const QString& why);
    void checkReady();

    PortSettings m_settings;
    Phase m_phase = Phase::Negotiating;
    QString m_problem;
    telnet::Reader m_reader;
    std::array<State, 256> m_us{};   // options this side performs (WILL)
    std::array<State, 256> m_him{};  // options the server performs (DO)
    std::bitset<256> m_refusedDo;    // options we said WONT to
    std::bitset<256> m_refusedWill;  // options we said DONT to
    int m_unanswered = 0;
    bool m_settingsSent = false;
    std::optional<std::uint32_t> m_baudAnswer;
    std::optional<std::uint8_t> m_dataSizeAnswer;
    std::optional<std::uint8_t> m_parityAnswer;
    std::optional<std::uint8_t> m_stopSizeAnswer;
    bool m_heardTelnet = false;
    int m_purgesAnswered = 0;
    QString m_signature;
};

// Why a connection ends whose server sends negotiation without end and reads nothing of
// ours: the answers would pile up unsent.
inline constexpr char kServerKeepsNegotiating[] =
    QT_TRANSLATE_NOOP("link", "the server keeps negotiating and reads nothing");

// The words for a line's settings: "38400 baud, 8 data bits, no parity, 2 stop bits".
QString describeParity(std::uint8_t rfc2217Parity);

}  // namespace veltrane::link
