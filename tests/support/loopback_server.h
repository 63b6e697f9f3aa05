#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QtGlobal>

class QTcpSocket;
class QThread;

namespace veltrane::testing {

// What the server takes itself to be behind TLS: a certificate and its key (none: plain TCP).
struct ServerIdentity {
    QString certificateFile;
    QString keyFile;
};

// A server on 127.0.0.1 that accepts one client within waitMs and runs script on it, in a
// thread of its own, so that the test may block in the client's waits meanwhile. Behind TLS
// where an identity is given: the script begins once the handshake is done. The destructor
// waits for the script to end.
class LoopbackServer {
public:
    using Script = std::function<void(QTcpSocket&)>;

    LoopbackServer(int waitMs, Script script, const ServerIdentity& identity = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Waits for the script to end.
    void finish();
    // The port it listens on; 0 if it could not listen.
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};

// A port on 127.0.0.1 that nobody listens on: one the system has just given out and taken
// back (0 if it gave none).
quint16 freeLoopbackPort();

}  // namespace veltrane::testing
