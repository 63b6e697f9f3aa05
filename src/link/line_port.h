#pragma once

#include <QObject>

#include "link/kept_ports.h"
#include "link/network_port.h"
#include "link/serial_port.h"
#include "link/system_serial_port.h"

namespace veltrane::link {

// The port the programs open by name: what the port number resolves to is either a serial
// device (the system's binding) or a device server's address, "tcp://HOST:PORT" or
// "rfc2217://HOST:PORT" (NetworkPort). Each open() picks the one its name asks for; the
// link, the windows and the commands see one port.
class LinePort final : public QObject, public SerialPort {
    Q_OBJECT
public:
    // resolve maps the dialog's port number to a device or an address (resolvePortDevice by
    // default). The number is resolved and the settings are read here, once; the binding the
    // name asks for opens the result.
    explicit LinePort(PortResolver resolve = {}, QObject* parent = nullptr);
    ~LinePort() override;

    OpenResult open(int portNumber, const QString& settings) override;
    void close() override { m_active->close(); }
    bool isOpen() const override { return m_active->isOpen(); }
    void discardOutput() override { m_active->discardOutput(); }
    void discardInput() override { m_active->discardInput(); }
    int bytesWaiting() override { return m_active->bytesWaiting(); }
    Bytes readAll() override { return m_active->readAll(); }
    void write(const Bytes& bytes) override { m_active->write(bytes); }
    bool waitForInput(WaitHost& host, std::uint64_t deadlineUs) override {
        return m_active->waitForInput(host, deadlineUs);
    }
    QString lossReason() const override { return m_active->lossReason(); }
    AdapterLatency adapterLatency(bool lower) override { return m_active->adapterLatency(lower); }

    // The device or address the last open() used.
    QString deviceName() const;
    bool isNetwork() const { return m_active == &m_network; }
    NetworkPort& networkPort() { return m_network; }
    // How the next open of a device server behind TLS trusts it and shows itself.
    void setTlsSettings(const TlsSettings& settings) { m_tls = settings; }
    // The kept network ports: a kept port's number (1001 ..) opens its address with its own
    // TLS settings, and the open reports its extra reply wait (OpenResult::replyWaitMs). None
    // by default.
    void setKeptPorts(const KeptPorts* kept) { m_kept = kept; }
    // Every open fails with why, where why is not empty: a kept port opened by its address
    // whose settings may not be used (KeptPort::problem).
    void setRefusal(const QString& why) { m_refusal = why; }
    // The extra reply wait an open of an address reports: a kept port opened by its address.
    void setReplyWaitMs(std::uint32_t ms) { m_replyWaitMs = ms; }

Q_SIGNALS:
    // The line went away under an open port (adapter pulled, connection closed).
    void lost(const QString& reason);

private:
    PortResolver m_resolve;
    const KeptPorts* m_kept = nullptr;
    TlsSettings m_tls;
    QString m_refusal;
    std::uint32_t m_replyWaitMs = 0;
    QString m_name;
    SystemSerialPort m_serial;
    NetworkPort m_network;
    DevicePort* m_active;
};

}  // namespace veltrane::link
