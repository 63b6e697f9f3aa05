/*
 * Maps a port number to a serial device or a network address and keeps one pointer to the binding
 * that serves it, through which the class's reads, writes and waits go. open() closes the old
 * binding before it may move that pointer, then resolves, picks and opens. A refused or unknown
 * kept port returns early, with the name cleared and the pointer left where it was.
 */
#include "link/line_port.h"

#include "link/network_address.h"
#include "link/port_names.h"
#include "link/port_open_failure.h"

namespace veltrane::link {

LinePort::LinePort(PortResolver resolve, QObject* parent)
    : QObject(parent),
      m_resolve(resolve ? std::move(resolve) : resolvePortDevice),
      m_active(&m_serial) {
    connect(&m_serial, &SystemSerialPort::lost, this, &LinePort::lost);
    connect(&m_network, &NetworkPort::lost, this, &LinePort::lost);
}

LinePort::~LinePort() = default;

OpenResult LinePort::open(int portNumber, const QString& settings) {
    m_active->close();
    PortTarget target;
    OpenResult result;
    const std::optional<KeptPort> kept =
        m_kept != nullptr ? m_kept->byNumber(portNumber) : std::nullopt;
    // A kept port answers with its own problem alone; m_refusal counts only for other numbers.
    const QString refusal = kept ? kept->problem : m_refusal;
    if (!refusal.isEmpty()) {
        m_name.clear();
        return {false, refusal, {}};
    }
    if (kept) {
        const QString address = kept->address;
        result = resolvePortTarget(portNumber, settings,
                                   [&address](int) { return address; }, target);
        m_network.setTlsSettings(kept->tls);
    } else if (isKeptPortNumber(portNumber)) {
        m_name.clear();
        return {false, noKeptPortReason(portNumber), {}};
    } else {
        result = resolvePortTarget(portNumber, settings, m_resolve, target);
        // Set on each open, since an earlier kept port may have left its own settings in
        // m_network.
        m_network.setTlsSettings(m_tls);
    }
    // Taken even when resolving failed, so the message below can name the target.
    m_name = target.device;
    m_active = looksLikeNetworkAddress(m_name) ? static_cast<DevicePort*>(&m_network)
                                               : static_cast<DevicePort*>(&m_serial);
    if (result.ok) result = m_active->openDevice(target);
    if (result.ok) result.replyWaitMs = kept ? kept->replyWaitMs : m_replyWaitMs;
    if (!result.ok && !m_name.isEmpty()) {
        // Why, in the user's words, for every front end alike.
        const PortOpenFacts facts = portOpenFacts(m_name, result);
        result.holder = facts.holder;
        result.message = PortOpenMessage(facts);
    }
    return result;
}

QString LinePort::deviceName() const {
    return isNetwork() ? m_network.deviceName() : m_serial.deviceName();
}

}  // namespace veltrane::link
