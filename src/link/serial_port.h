#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <QString>

#include "link/adapter_latency.h"
#include "link/bytes.h"
#include "link/wait_host.h"

namespace veltrane::link {

// The most received bytes a port holds for its user: far more than the longest reply the tool
// asks for (the 406-byte capture) and little memory. A line that floods the port loses the
// rest, as a serial adapter's full receive buffer does.
inline constexpr std::size_t kMostInputHeld = 64 * 1024;

struct OpenResult {
    OpenResult(bool ok_ = false, QString reason_ = {}, QString hint_ = {})
        : ok(ok_), reason(std::move(reason_)), hint(std::move(hint_)) {}

    bool ok = false;
    QString reason;  // what the system said, for the message's detail text
    QString hint;    // what the user can do about it, may be empty
    // Filled by the port that opens by name (LinePort) from what the system tells about the
    // device (PortOpenFacts): another process that holds it, "process 4711 (minicom)", and
    // the whole story in one line, "cannot open /dev/ttyUSB0: it is in use by process 4711
    // (minicom)." Empty where nobody asked.
    QString holder;
    QString message;
    // The wait the opened port asks the link to add to every reply window
    // (DriveLink::setAddedWaitMs): a kept network port's extra reply wait; 0 for the others.
    std::uint32_t replyWaitMs = 0;
};

// The serial line as the link uses it. Implementations: the system's binding on a real port,
// a serial device server on the network, and the simulated drive.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // portNumber is the 1..12 of the connection dialog; settings is "38400,n,8,2".
    virtual OpenResult open(int portNumber, const QString& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void discardOutput() = 0;
    virtual void discardInput() = 0;
    // What arrived and was not read yet. A port that went away under its user may still hand
    // over what had arrived before (a server that answered and then closed); otherwise 0.
    virtual int bytesWaiting() = 0;
    virtual Bytes readAll() = 0;
    virtual void write(const Bytes& bytes) = 0;

    // Returns once more bytes are waiting than at the call (true), or at the deadline on
    // host.microsecondCount() (false), processing the host's events meanwhile. This port
    // looks again every millisecond; a port that can be woken by its input does better.
    virtual bool waitForInput(WaitHost& host, std::uint64_t deadlineUs);

    // Why an open port closed under its user (a network server ended the connection), in
    // the user's words; empty when the port does not know or did not close that way.
    virtual QString lossReason() const { return {}; }

    // The open port's USB adapter and its latency timer, with lower (the fast link is on) put
    // in low-latency mode where the system allows; nothing known for a port with no adapter.
    virtual AdapterLatency adapterLatency(bool lower) {
        Q_UNUSED(lower);
        return {};
    }
};

}  // namespace veltrane::link
