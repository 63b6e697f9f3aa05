/*
 * Runs a server for a single client on a worker thread, plain or behind TLS depending on whether a
 * certificate file is named. The constructor waits only for the port; accepting, the handshake and
 * the script then go on in the thread with blocking waits, without an event loop. If the client or
 * the handshake does not come in time, the script is not run.
 */
#include "support/loopback_server.h"

#include <future>

#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

namespace veltrane::testing {
namespace {

// Accepts connections as TLS connections with the identity's certificate.
class TlsListener final : public QTcpServer {
public:
    explicit TlsListener(const ServerIdentity& identity) : m_identity(identity) {}

protected:
    // Replaces the default, which would queue a plain QTcpSocket. startServerEncryption() only
    // begins the handshake; the server's thread waits for its end.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        QFile key(m_identity.keyFile);
        key.open(QIODevice::ReadOnly);
        socket->setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        socket->setLocalCertificate(m_identity.certificateFile);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
        addPendingConnection(socket);
    }

private:
    ServerIdentity m_identity;
};

}  // namespace

LoopbackServer::LoopbackServer(int waitMs, Script script, const ServerIdentity& identity) {
    std::promise<quint16> listening;
    auto port = listening.get_future();
    m_thread.reset(QThread::create([waitMs, identity, script = std::move(script), &listening] {
        const bool tls = !identity.certificateFile.isEmpty();
        std::unique_ptr<QTcpServer> server = tls ? std::make_unique<TlsListener>(identity)
                                                 : std::make_unique<QTcpServer>();
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            listening.set_value(0);
            return;
        }
        listening.set_value(server->serverPort());
        if (!server->waitForNewConnection(waitMs)) return;
        QTcpSocket* client = server->nextPendingConnection();
        // The cast holds because with tls set the listener queues nothing but QSslSocket objects.
        if (tls && !static_cast<QSslSocket*>(client)->waitForEncrypted(waitMs)) return;
        script(*client);
    }));
    m_thread->start();
    m_port = port.get();
}

LoopbackServer::~LoopbackServer() { finish(); }

// No time limit: a script that never returns blocks here. Waiting again on an ended thread returns
// at once, so the destructor may follow an explicit call.
void LoopbackServer::finish() { m_thread->wait(); }

// The probe closes as it goes out of scope, and nothing reserves the port afterwards.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

}  // namespace veltrane::testing
