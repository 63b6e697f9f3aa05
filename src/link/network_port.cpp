#include "link/network_port.h"

#include "link/translation.h"

#include <algorithm>

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QSslSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "link/port_names.h"
#include "link/port_settings.h"
#include "link/tls_configuration.h"

namespace veltrane::link {

namespace {

// Why a raw connection ends whose server takes none of the requests.
constexpr char kServerReadsNothing[] =
    QT_TRANSLATE_NOOP("link", "the server reads nothing of what is sent");

// What to tell the user about a connection that did not come up, and what to do about it.
OpenResult connectFailure(const QAbstractSocket& socket, const NetworkAddress& address, int timeoutMs) {
    const QString shown = address.text();
    switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return {false, translated("link", "%1: the connection was refused").arg(shown),
                    translated("link", "Check that the device server runs and that %1 is its port.")
                        .arg(address.port)};
        case QAbstractSocket::HostNotFoundError:
            return {false,
                    translated("link", "%1: the host \"%2\" is not known").arg(shown, address.host),
                    translated("link", "Check the host name.")};
        case QAbstractSocket::SocketTimeoutError:
        case QAbstractSocket::UnknownSocketError:
            return {false,
                    translated("link", "%1: no answer from %2 within %3 s")
                        .arg(shown, address.host)
                        .arg(timeoutMs / 1000.0),
                    translated("link", "Check the address and that the server can be reached.")};
        case QAbstractSocket::RemoteHostClosedError:
            return {false, translated("link", "%1: the server closed the connection").arg(shown),
                    translated("link", "Another client may hold the server's port.")};
        default:
            return {false, QStringLiteral("%1: %2").arg(shown, socket.errorString()),
                    translated("link", "Check the address and that the server can be reached.")};
    }
}

// What a server said as it turned the client away ("Port's device already in use"): the
// bytes before the close when they are a short line of text, else nothing.
QString serverSaid(const Bytes& bytes) {
    if (bytes.empty() || bytes.size() > 120) return {};
    for (const std::uint8_t byte : bytes) {
        if ((byte < 0x20 && byte != '\r' && byte != '\n') || byte > 0x7E) return {};
    }
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()))
        .simplified();
}

// A server behind TLS answers what is no TLS with an alert: a record of type 21, version
// 3.0 .. 3.4, two bytes long (level and description). A drive's reply starts with its
// address and function; no reply of device 21 has a count of 0 and then 2.
constexpr std::uint8_t kTlsAlert = 21;
constexpr qsizetype kTlsAlertHead = 5;
bool opensWithTlsAlert(const QByteArray& head) {
    return head.size() >= kTlsAlertHead && static_cast<std::uint8_t>(head[0]) == kTlsAlert &&
           head[1] == 3 && head[2] >= 0 && head[2] <= 4 && head[3] == 0 && head[4] == 2;
}

// A telnet server opens the connection with negotiation: IAC and then WILL, WONT, DO, DONT
// or SB. A drive's reply starts with its address, never with these two bytes.
bool opensWithTelnet(const QByteArray& head) {
    if (head.size() < 2 || static_cast<std::uint8_t>(head[0]) != telnet::kIac) return false;
    const auto verb = static_cast<std::uint8_t>(head[1]);
    return (verb >= telnet::kWill && verb <= telnet::kDont) || verb == telnet::kSb;
}

// What the server's certificate says about itself, for the verdict.
void notePeer(const QSslCertificate& peer, TlsObservation& seen) {
    if (peer.isNull()) return;
    seen.peerSha256 = peer.digest(QCryptographicHash::Sha256);
    seen.peerNames = peer.subjectInfo(QSslCertificate::CommonName);
    const auto alternatives = peer.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        if (!seen.peerNames.contains(it.value())) seen.peerNames << it.value();
    }
    seen.peerNotBefore = peer.effectiveDate();
    seen.peerNotAfter = peer.expiryDate();
}

}  // namespace

NetworkPort::NetworkPort(PortResolver resolve, QObject* parent)
    : QObject(parent), DevicePort(std::move(resolve)) {
    useSocket(false);
}

NetworkPort::~NetworkPort() {
    // No signals into a half-destroyed port.
    m_socket->disconnect(this);
    m_socket->abort();
}

void NetworkPort::useSocket(bool tls) {
    if (m_socket && (m_tlsSocket != nullptr) == tls) return;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // A QSslSocket loads the TLS backend (OpenSSL, Schannel) as it is made, which costs a
    // process seconds under Wine: only a server behind TLS gets one.
    if (tls) {
        auto secured = std::make_unique<QSslSocket>();
        m_tlsSocket = secured.get();
        m_socket = std::move(secured);
    } else {
        m_tlsSocket = nullptr;
        m_socket = std::make_unique<QTcpSocket>();
    }
    connect(m_socket.get(), &QTcpSocket::readyRead, this, &NetworkPort::pump);
    connect(m_socket.get(), &QTcpSocket::disconnected, this, &NetworkPort::onDisconnected);
    connect(m_socket.get(), &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) {
                // waitForReadyRead reports its time-outs as errors; they are not.
                if (error == QAbstractSocket::SocketTimeoutError) return;
                if (m_open && m_socket->state() != QAbstractSocket::ConnectedState) onDisconnected();
            });
}

OpenResult NetworkPort::openDevice(const PortTarget& target) {
    close();
    m_lostReported = false;
    m_lossReason.clear();
    const PortSettings& parsed = target.settings;
    m_device = target.device;
    QString error;
    m_address = parseNetworkAddress(m_device, &error);
    if (!m_address) return {false, error, {}};
    const QString shown = m_address->text();
    useSocket(m_address->tls);

    m_handshakeMs = -1;
    m_receivedAny = false;
    m_refusal.clear();
    m_tlsSeen = {};
    // The TLS files are read and checked before the connection: a key that is not the
    // certificate's, or a file that is none, is said at once.
    if (m_address->tls) {
        const OpenResult prepared = prepareTls(shown);
        if (!prepared.ok) return prepared;
    }
    m_socket->connectToHost(m_address->host, m_address->port);
    if (!m_socket->waitForConnected(m_timeouts.connectMs)) {
        OpenResult result = connectFailure(*m_socket, *m_address, m_timeouts.connectMs);
        m_socket->abort();
        return result;
    }
    if (m_address->tls) {
        const OpenResult secured = secure(shown);
        if (!secured.ok) {
            m_socket->abort();
            return secured;
        }
    }
    // Each request byte goes out at once, not when the previous one is acknowledged.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Qt holds no more than the port does; the rest waits in the system's buffers.
    m_socket->setReadBufferSize(static_cast<qint64>(kMostInputHeld));
    m_data.clear();
    m_head.clear();
    m_headChecked = false;
    m_pendingPurge = 0;
    if (m_address->protocol == NetworkAddress::Protocol::Rfc2217) {
        m_telnet = std::make_unique<Rfc2217Client>(parsed);
        const OpenResult negotiated = negotiate(shown);
        if (!negotiated.ok) {
            m_telnet.reset();
            m_socket->abort();
            return negotiated;
        }
    } else {
        m_telnet.reset();
    }
    m_open = true;
    return {true, {}, {}};
}

OpenResult NetworkPort::prepareTls(const QString& shown) {
    if (!QSslSocket::supportsSsl()) {
#ifdef Q_OS_WIN
        const QString hint = translated(
            "link",
            "Qt's TLS backend for Windows, tls\\qschannelbackend.dll beside the program, is "
            "missing: install Veltrane again.");
#else
        const QString hint =
            translated("link", "Qt's TLS backend needs OpenSSL 3 (Debian: libssl3).");
#endif
        return {false, translated("link", "%1: this computer has no TLS library for Qt").arg(shown),
                hint};
    }
    QString problem;
    const QSslConfiguration config = tlsConfiguration(m_tls, problem);
    if (!problem.isEmpty()) return {false, QStringLiteral("%1: %2").arg(shown, problem), {}};
    m_tlsSocket->setSslConfiguration(config);
    return {true, {}, {}};
}

OpenResult NetworkPort::secure(const QString& shown) {
    const QSslConfiguration config = m_tlsSocket->sslConfiguration();
    TlsObservation& seen = m_tlsSeen;
    seen.host = m_address->host;
    seen.sentCertificate = !m_tls.certificateFile.isEmpty();
    const QMetaObject::Connection errors = connect(
        m_tlsSocket, &QSslSocket::sslErrors, this, [this, &seen](const QList<QSslError>& list) {
            for (const QSslError& error : list) seen.certificateErrors.push_back(error.error());
            notePeer(m_tlsSocket->peerCertificate(), seen);
        });
    const QMetaObject::Connection alerts = connect(
        m_tlsSocket, &QSslSocket::alertReceived, this,
        [&seen](QSsl::AlertLevel level, QSsl::AlertType type, const QString&) {
            if (level == QSsl::AlertLevel::Fatal) seen.alertsReceived.push_back(type);
        });
    QElapsedTimer timer;
    timer.start();
    m_tlsSocket->startClientEncryption();
    seen.handshakeDone = m_tlsSocket->waitForEncrypted(m_timeouts.connectMs);
    seen.handshakeUnanswered =
        !seen.handshakeDone && m_socket->error() == QAbstractSocket::SocketTimeoutError;
    NetworkAddress plain = *m_address;
    plain.tls = false;
    seen.addressWithoutTls = plain.text();
    m_handshakeMs = timer.elapsed();
    if (seen.handshakeDone) {
        notePeer(m_tlsSocket->peerCertificate(), seen);
        if (!m_tls.caFile.isEmpty() && m_tls.pinnedSha256.isEmpty() &&
            backendAlsoTrustsSystemAuthorities(QSslSocket::activeBackend())) {
            const QList<QSslCertificate> chain = m_tlsSocket->peerCertificateChain();
            seen.chainEndsAtGivenAuthority =
                !chain.isEmpty() && config.caCertificates().contains(chain.last());
        }
        // The server's verdict on our certificate comes right after the handshake: a close,
        // an alert, or (RFC 2217) its first telnet options. The pin is checked first: to a
        // server that is not the pinned one we wait for nothing.
        const bool pinRefused = !m_tls.pinnedSha256.isEmpty() &&
                                seen.peerSha256 != m_tls.pinnedSha256;
        const qint64 settleMs = std::min<qint64>(m_timeouts.tlsSettleMostMs,
                                                 std::max<qint64>(50, 3 * m_handshakeMs));
        QElapsedTimer settle;
        settle.start();
        // What the server sends meanwhile waits in the socket for the line's protocol.
        m_securing = true;
        while (!pinRefused && m_socket->state() == QAbstractSocket::ConnectedState &&
               m_socket->bytesAvailable() == 0 && settle.elapsed() < settleMs) {
            m_socket->waitForReadyRead(static_cast<int>(settleMs - settle.elapsed()));
        }
        m_securing = false;
        seen.closedAfterHandshake =
            m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0;
    } else {
        seen.libraryError = m_socket->errorString();
    }
    disconnect(errors);
    disconnect(alerts);
    const TlsVerdict verdict = judgeTls(seen, m_tls);
    if (!verdict.ok()) {
        return {false, QStringLiteral("%1: %2").arg(shown, verdict.reason), verdict.hint};
    }
    return {true, {}, {}};
}

OpenResult NetworkPort::negotiate(const QString& shown) {
    sendRaw(m_telnet->start());
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        pump();
        if (!m_refusal.isEmpty()) return {false, QStringLiteral("%1: %2").arg(shown, m_refusal), {}};
        if (m_telnet->phase() == Rfc2217Client::Phase::Ready) return {true, {}, {}};
        if (m_telnet->phase() == Rfc2217Client::Phase::Failed) {
            return {false, QStringLiteral("%1: %2").arg(shown, m_telnet->problem()), {}};
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            QString why = translated("link",
                                     "the server closed the connection while the line was "
                                     "set up");
            const QString said = serverSaid(m_data);
            if (!said.isEmpty()) why += translated("link", " (it said \"%1\")").arg(said);
            return {false, QStringLiteral("%1: %2").arg(shown, why),
                    translated("link",
                               "Another client may hold the server's port, or its serial "
                               "device may not open.")};
        }
        const qint64 left = m_timeouts.negotiationMs - timer.elapsed();
        if (left <= 0) {
            return {false, QStringLiteral("%1: %2").arg(shown, m_telnet->problem()),
                    m_telnet->heardTelnet()
                        ? QString()
                        : translated("link", "A raw TCP port is named %1.")
                              .arg(networkScheme(NetworkAddress::Protocol::RawTcp, false).usage())};
        }
        m_socket->waitForReadyRead(static_cast<int>(left));
    }
}

void NetworkPort::close() {
    m_open = false;
    m_data.clear();
    if (m_socket->state() == QAbstractSocket::UnconnectedState) return;
    m_socket->flush();
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->waitForDisconnected(200);
    m_socket->abort();
}

bool NetworkPort::isOpen() const {
    return m_open && m_socket->state() == QAbstractSocket::ConnectedState;
}

void NetworkPort::discardOutput() {
    // Every write is pushed out at once: nothing of ours waits here. The server's transmit
    // buffer is purged with the next request.
    if (m_telnet) m_pendingPurge |= telnet::com::kPurgeTransmit;
}

void NetworkPort::discardInput() {
    if (!isOpen()) return;
    pump();  // telnet commands in what has come are still answered
    m_data.clear();
    if (m_telnet) m_pendingPurge |= telnet::com::kPurgeReceive;
}

int NetworkPort::bytesWaiting() {
    // What came before the server closed the connection is still there to be read.
    if (!isOpen()) return static_cast<int>(m_data.size());
    // Qt takes in received bytes only while events run: take in what the system holds now,
    // without blocking.
    if (m_socket->bytesAvailable() == 0) m_socket->waitForReadyRead(0);
    pump();
    return static_cast<int>(m_data.size());
}

Bytes NetworkPort::readAll() {
    if (isOpen()) pump();
    Bytes out;
    out.swap(m_data);
    return out;
}

void NetworkPort::write(const Bytes& bytes) {
    if (!isOpen()) return;
    if (!m_telnet) {
        sendRaw(bytes);
        return;
    }
    Bytes wire;
    if (m_pendingPurge != 0) {
        wire = m_telnet->purge(m_pendingPurge);
        m_pendingPurge = 0;
    }
    const Bytes data = Rfc2217Client::encodeData(bytes);
    wire.insert(wire.end(), data.begin(), data.end());
    sendRaw(wire);
}

bool NetworkPort::waitForInput(WaitHost& host, std::uint64_t deadlineUs) {
    if (!isOpen()) return false;
    pump();
    const std::size_t before = m_data.size();
    for (;;) {
        host.processEventsUs(0);
        pump();
        if (!isOpen()) return false;
        if (m_data.size() > before) return true;
        const std::uint64_t now = host.microsecondCount();
        if (now >= deadlineUs) return false;
        const std::uint64_t leftMs = (deadlineUs - now + 999) / 1000;
        m_socket->waitForReadyRead(static_cast<int>(std::min<std::uint64_t>(leftMs, 10)));
        pump();
        if (m_data.size() > before) return true;
    }
}

QString NetworkPort::deviceName() const {
    return m_address ? m_address->text() : m_device;
}

void NetworkPort::pump() {
    if (m_securing || m_socket->bytesAvailable() <= 0) return;
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty()) return;
    m_receivedAny = true;
    acknowledgeAtOnce();
    if (!m_telnet) {
        takeRaw(chunk);
        return;
    }
    const Bytes answer = m_telnet->receive(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                                           static_cast<std::size_t>(chunk.size()), m_data);
    if (m_data.size() > kMostInputHeld) m_data.resize(kMostInputHeld);
    if (m_telnet->keepsNegotiating()) {
        refuseServer(translated("link", kServerKeepsNegotiating));
        return;
    }
    if (!answer.empty()) sendRaw(answer);
}

void NetworkPort::acknowledgeAtOnce() {
#ifdef Q_OS_LINUX
    // A server that sends a reply in pieces (an RFC 2217 answer, then the data) without
    // TCP_NODELAY holds each piece until the one before is acknowledged, and Linux delays an
    // acknowledgement up to 40 ms: a read of the set would take eight times as long. Quick
    // acknowledgement lasts only until the next delayed one, so it is asked for again after
    // every read.
    const int fd = static_cast<int>(m_socket->socketDescriptor());
    if (fd < 0) return;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void NetworkPort::takeRaw(const QByteArray& chunk) {
    if (m_headChecked) {
        const std::size_t room = kMostInputHeld - std::min(m_data.size(), kMostInputHeld);
        const auto taken = static_cast<qsizetype>(std::min<std::size_t>(room, chunk.size()));
        m_data.insert(m_data.end(), chunk.begin(), chunk.begin() + taken);
        return;
    }
    m_head += chunk;
    // A lone 0xFF may be the start of a command: wait for the byte after it; a TLS alert's
    // type, for the rest of its head.
    const auto first = static_cast<std::uint8_t>(m_head[0]);
    if (m_head.size() < 2 && first == telnet::kIac) return;
    if (m_head.size() < kTlsAlertHead && first == kTlsAlert && m_socket->state() == QAbstractSocket::ConnectedState) return;
    m_headChecked = true;
    if (opensWithTlsAlert(m_head)) {
        m_head.clear();
        NetworkAddress secured = *m_address;
        secured.tls = true;
        goLost(speaksTlsReason(deviceName(), secured.text()));
        return;
    }
    if (opensWithTelnet(m_head)) {
        m_head.clear();
        goLost(translated("link", "the server at %1 speaks telnet; for an RFC 2217 server use %2%3")
                   .arg(deviceName(),
                        networkScheme(NetworkAddress::Protocol::Rfc2217, false).prefix(),
                        deviceName().section(QStringLiteral("://"), 1)));
        return;
    }
    m_data.insert(m_data.end(), m_head.begin(), m_head.end());
    m_head.clear();
}

void NetworkPort::sendRaw(const Bytes& bytes) {
    if (bytes.empty() || !m_refusal.isEmpty()) return;
    m_socket->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Out now, not when the event loop next runs: the drive's timing starts with the byte.
    m_socket->flush();
    // What the server has not taken stays here: a server that reads nothing would make it
    // grow for ever, so past kMostOutputHeld the connection ends instead. (At most one
    // answer to what came in one read more: the read buffer's 64 KiB bound that.)
    const qint64 held = m_socket->bytesToWrite() +
                        (m_tlsSocket != nullptr ? m_tlsSocket->encryptedBytesToWrite() : 0);
    if (held > static_cast<qint64>(kMostOutputHeld)) {
        refuseServer(translated("link", m_telnet ? kServerKeepsNegotiating : kServerReadsNothing));
    }
}

void NetworkPort::refuseServer(const QString& why) {
    if (!m_refusal.isEmpty()) return;
    m_refusal = why;
    // An open port is lost; an open under way returns the reason itself.
    if (m_open) goLost(QStringLiteral("%1: %2").arg(deviceName(), why));
}

void NetworkPort::goLost(const QString& reason) {
    const bool wasOpen = m_open;
    m_open = false;
    m_socket->abort();
    if (!wasOpen || m_lostReported) return;
    m_lostReported = true;
    m_lossReason = reason;
    Q_EMIT lost(reason);
}

void NetworkPort::onDisconnected() {
    if (!m_open) return;
    pump();  // the last bytes, which may say why
    if (!m_open) return;
    QString reason = translated("link", "the server at %1 closed the connection").arg(deviceName());
    if (m_address && m_address->tls && !m_receivedAny) {
        // Closed before it ever answered: a server that took its time to turn us down.
        TlsObservation seen = m_tlsSeen;
        m_securing = false;
        seen.closedAfterHandshake = true;
        const TlsVerdict verdict = judgeTls(seen, m_tls);
        if (!verdict.ok()) reason = QStringLiteral("%1: %2").arg(deviceName(), verdict.reason);
    }
    Bytes last = m_data;
    last.insert(last.end(), m_head.begin(), m_head.end());
    const QString said = serverSaid(last);
    if (!said.isEmpty()) reason += translated("link", " (it said \"%1\")").arg(said);
    goLost(reason);
}

}  // namespace veltrane::link
