#pragma once

#include <optional>

#include <QString>

#include "link/bytes.h"
#include "link/link_state.h"
#include "link/serial_port.h"

namespace veltrane::cli {

// The serial line with a record of the last request that got no good reply and of what
// arrived for it, so that a command that gives up can say what came instead. Bytes the link
// leaves on the line (a short or overlong reply is never taken) are read just before it
// discards them, which changes nothing on the wire. state is the link's, for the request
// each reply belongs to.
class ReplyWitness final : public link::SerialPort {
public:
    ReplyWitness(link::SerialPort& port, const link::LinkState& state)
        : m_port(port), m_state(state) {}

    link::OpenResult open(int portNumber, const QString& settings) override {
        return m_port.open(portNumber, settings);
    }
    void close() override { m_port.close(); }
    bool isOpen() const override { return m_port.isOpen(); }
    void discardOutput() override { m_port.discardOutput(); }
    void discardInput() override;
    int bytesWaiting() override { return m_port.bytesWaiting(); }
    link::Bytes readAll() override;
    void write(const link::Bytes& bytes) override;

    struct Failure {
        link::Bytes request;  // without its CRC
        int expected = 0;     // the length of a good reply
        link::Bytes arrived;  // what came instead, empty when nothing did
    };
    // The last attempt that got no good reply, the bytes still waiting included (they are
    // taken now: call it once the transaction has ended); nullopt when every reply was good.
    std::optional<Failure> lastFailure();

private:
    void takeWaiting();
    void finishAttempt();

    link::SerialPort& m_port;
    const link::LinkState& m_state;
    link::Bytes m_arrived;
    bool m_writing = false;  // a request goes out byte by byte
    bool m_pending = false;  // a request went out and its reply is not judged yet
    std::optional<Failure> m_lastFailure;
};

// What a reply that failed was, in the user's words: "7 of 8 bytes; a one-byte count: this
// device speaks standard Modbus, not the QZ318-RL framing (01 03 02 03 E8 B8 FA)". request is
// the frame sent, expected the length of a good reply; arrived is not empty.
QString DescribeArrival(const link::Bytes& request, int expected, const link::Bytes& arrived);

}  // namespace veltrane::cli
