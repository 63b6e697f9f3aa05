#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

#include "link/network_address.h"
#include "link/rfc2217_client.h"
#include "link/device_port.h"
#include "link/tls_check.h"

class QSslSocket;

namespace veltrane::link {

// The link's port on a serial device server: a raw TCP port, or an RFC 2217 server whose
// line this port sets up at open. Above the link nothing knows the line is a network.
//
// Open connects within a few seconds or fails with the reason (refused, unknown host, no
// answer). For RFC 2217 it also sets the server's line to the settings string and fails when
// the server confirms other values, refuses the com port option, or says nothing telnet at
// all. Where the link discards the port's buffers, an RFC 2217 server is asked to purge its
// own, in front of the next request. A connection that closes under an open port is a line
// that went away, as a pulled adapter: the port closes and lost(reason) comes once. A raw
// connection whose server opens with telnet negotiation is closed the same way, with the
// advice to use rfc2217://.
//
// Behind TLS (tcp+tls://, rfc2217+tls://) the handshake and the check of the server's
// certificate come right after the connection, and the moment after them in which a server
// turns our certificate (or its absence) down; only then does anything of the line's protocol
// go out, the RFC 2217 negotiation included. A refusal fails the open with its reason
// (judgeTls).
class NetworkPort final : public QObject, public DevicePort {
    Q_OBJECT
public:
    // At most this much of ours waits for a server to take it. The line's traffic is a
    // request and an answer or two at a time; a server that negotiates without end and reads
    // nothing ends the connection when it is full (kServerKeepsNegotiating).
    static constexpr std::size_t kMostOutputHeld = 16 * 1024;

    // How long open waits for the connection and for the server's answers to the line's
    // settings. Over a network a device server answers in milliseconds; a silent one must
    // not keep the user waiting.
    struct Timeouts {
        int connectMs = 3000;
        int negotiationMs = 2000;
        // The handshake over a network takes a few round trips; a server that will not take us
        // says so within one more after it. Bounded: a slow handshake gets as long as it took
        // three times, never more than this.
        int tlsSettleMostMs = 300;
    };

    // resolve maps the dialog's port number to an address (resolvePortDevice by default).
    explicit NetworkPort(PortResolver resolve = {}, QObject* parent = nullptr);
    ~NetworkPort() override;

    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    // How the next open trusts a server behind TLS and shows itself to it.
    void setTlsSettings(const TlsSettings& settings) { m_tls = settings; }
    const TlsSettings& tlsSettings() const { return m_tls; }
    // The handshake of the last open behind TLS, in milliseconds (-1 when there was none).
    qint64 handshakeMs() const { return m_handshakeMs; }

    OpenResult openDevice(const PortTarget& target) override;
    void close() override;
    bool isOpen() const override;
    void discardOutput() override;
    void discardInput() override;
    int bytesWaiting() override;
    Bytes readAll() override;
    void write(const Bytes& bytes) override;
    // Sleeps on the socket, woken by the first data byte that arrives; window events are
    // handled at least every 10 ms meanwhile.
    bool waitForInput(WaitHost& host, std::uint64_t deadlineUs) override;
    QString lossReason() const override { return m_lossReason; }

    // The address the last open() used, as the user wrote it.
    QString deviceName() const;
    // PURGE-DATA commands the server has answered since open (RFC 2217 only).
    int purgesAnswered() const { return m_telnet ? m_telnet->purgesAnswered() : 0; }

Q_SIGNALS:
    // The connection closed under an open port; emitted once per open.
    void lost(const QString& reason);

private:
    // The TLS configuration from the settings' files, before the connection.
    OpenResult prepareTls(const QString& shown);
    OpenResult secure(const QString& shown);
    OpenResult negotiate(const QString& shown);
    void pump();
    void acknowledgeAtOnce();
    void takeRaw(const QByteArray& chunk);
    void sendRaw(const Bytes& bytes);
    // Ends the connection with a server that misbehaves past a bound (why, without the
    // address): an open fails with it, an open port is lost.
    void refuseServer(const QString& why);
    void goLost(const QString& reason);
    void onDisconnected();

    // The connection's socket: a QSslSocket (m_tlsSocket) for a server behind TLS, a plain
    // one else, made again when the next open asks for the other kind.
    void useSocket(bool tls);

    Timeouts m_timeouts;
    std::unique_ptr<QTcpSocket> m_socket;
    QSslSocket* m_tlsSocket = nullptr;  // m_socket where it is one, else null
    TlsSettings m_tls;
    TlsObservation m_tlsSeen;  // the last handshake, for a server that closes just after it
    qint64 m_handshakeMs = -1;
    bool m_receivedAny = false;
    bool m_securing = false;  // between the handshake and the server's verdict on us  // the server has sent something since the connection opened
    std::optional<NetworkAddress> m_address;
    QString m_device;
    std::unique_ptr<Rfc2217Client> m_telnet;  // null on a raw port
    Bytes m_data;                             // received data, telnet commands taken out
    QByteArray m_head;  // raw: the connection's first byte while it may open a command
    bool m_headChecked = false;
    std::uint8_t m_pendingPurge = 0;  // PURGE-DATA to send in front of the next data
    bool m_open = false;
    bool m_lostReported = false;
    QString m_lossReason;
    QString m_refusal;  // why the server was refused (refuseServer), empty while it is not
};

}  // namespace veltrane::link
