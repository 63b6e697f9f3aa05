/*
 * Carries TCP bytes between loopback clients and a loopback target, holding each chunk back for a
 * computed time. A worker thread runs the server and its event loop; each accepted client becomes
 * a Connection, whose two Pipes queue chunks stamped by a DelaySchedule and write them once due.
 * Sockets, timers and queues stay on that thread and need no lock; only the port number goes back
 * to the constructor, through a promise.
 */
#include "support/delaying_relay.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <limits>

#include <QByteArray>
#include <QEventLoop>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace veltrane::testing {

// m_lastUs starts at the smallest value so that the first chunk is held by nothing. jitterMs must
// not be negative, or the distribution's lower bound would lie above its upper one.
DelaySchedule::DelaySchedule(const RelayDelays& delays, std::uint64_t stream)
    : m_jitterUs(-std::int64_t{delays.jitterMs} * 1000, std::int64_t{delays.jitterMs} * 1000),
      m_oneWayUs(std::int64_t{delays.oneWayMs} * 1000),
      m_lastUs(std::numeric_limits<std::int64_t>::min()) {
    std::seed_seq seeds{delays.seed, static_cast<std::uint32_t>(stream),
                        static_cast<std::uint32_t>(stream >> 32)};
    m_random.seed(seeds);
}

// With a delay of 200 ms and a jitter of 100 ms, a chunk that came at 0 and drew +100000 leaves at
// 300000; the next, come at 1000 with a draw of -100000, would leave at 101000 but is held until
// 300000.
std::int64_t DelaySchedule::leaveAtUs(std::int64_t arrivedUs) {
    // A jitter beyond the delay is cut at zero: 50 ms with a draw of -80 ms gives 0, not a moment
    // before the arrival.
    const std::int64_t delayUs = std::max<std::int64_t>(0, m_oneWayUs + m_jitterUs(m_random));
    m_lastUs = std::max(m_lastUs, arrivedUs + delayUs);
    return m_lastUs;
}

namespace {

std::int64_t monotonicUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One direction of one connection: chunks wait for their time, in order, and go to `to`
// once it is connected. A close waits its turn like a chunk.
class Pipe {
public:
    Pipe(const RelayDelays& delays, std::uint64_t stream, QTcpSocket& to, QObject& context)
        : m_schedule(delays, stream), m_to(to) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &context, [this] { deliverDue(); });
    }

    void push(QByteArray bytes) {
        if (m_gone) return;
        // The delay runs from here even while the far socket is still connecting, so time spent
        // connecting counts towards it.
        m_chunks.push_back({m_schedule.leaveAtUs(monotonicUs()), std::move(bytes), false});
        deliverDue();
    }
    void pushClose() {
        if (m_gone || m_closing) return;
        m_closing = true;
        m_chunks.push_back({m_schedule.leaveAtUs(monotonicUs()), {}, true});
        deliverDue();
    }
    // The far side is gone: nothing more can reach it.
    void drop() {
        m_gone = true;
        m_chunks.clear();
        m_timer.stop();
    }
    bool empty() const { return m_chunks.empty(); }

    void deliverDue() {
        if (m_to.state() != QAbstractSocket::ConnectedState) return;  // again once it is
        const std::int64_t now = monotonicUs();
        while (!m_chunks.empty() && m_chunks.front().atUs <= now) {
            // Taken off the queue before the socket is touched: writing or closing may signal at
            // once, and the handler's drop() clears m_chunks.
            Chunk chunk = std::move(m_chunks.front());
            m_chunks.pop_front();
            if (chunk.close) {
                m_to.flush();
                m_to.disconnectFromHost();
                m_chunks.clear();
                break;
            }
            m_to.write(chunk.bytes);
            m_to.flush();
        }
        if (!m_chunks.empty()) {
            const std::int64_t leftUs = m_chunks.front().atUs - monotonicUs();
            // Rounded up to whole milliseconds, 1500 us to 2 ms, since a timer that fires early
            // would find nothing due and have to start again.
            m_timer.start(static_cast<int>(std::max<std::int64_t>(0, (leftUs + 999) / 1000)));
        }
    }

private:
    struct Chunk {
        std::int64_t atUs;
        QByteArray bytes;
        bool close;
    };
    DelaySchedule m_schedule;
    QTcpSocket& m_to;
    QTimer m_timer;
    std::deque<Chunk> m_chunks;
    bool m_closing = false;
    bool m_gone = false;
};

// A client of the relay and its own connection to the target.
class Connection : public QObject {
public:
    // Streams 2n and 2n+1 give each direction its own jitter: connection 3 draws from 6 and 7.
    Connection(QTcpSocket* client, quint16 targetPort, const RelayDelays& delays,
               std::uint64_t number, QObject* parent)
        : QObject(parent),
          m_client(client),
          m_up(delays, 2 * number, m_target, *this),
          m_down(delays, 2 * number + 1, *m_client, *this) {
        m_client->setParent(this);
        m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(m_client, &QTcpSocket::readyRead, this, [this] { m_up.push(m_client->readAll()); });
        connect(m_client, &QTcpSocket::disconnected, this, [this] {
            m_down.drop();
            m_up.pushClose();
            endIfDone();
        });
        connect(&m_target, &QTcpSocket::connected, this, [this] {
            m_target.setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_up.deliverDue();
        });
        connect(&m_target, &QTcpSocket::readyRead, this,
                [this] { m_down.push(m_target.readAll()); });
        connect(&m_target, &QTcpSocket::disconnected, this, [this] {
            m_up.drop();
            m_down.pushClose();
            endIfDone();
        });
        // A refused connect does not emit disconnected, so the close is passed on here. An error
        // reported while the socket is still connected is left to the disconnected handler.
        connect(&m_target, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            if (m_target.state() != QAbstractSocket::UnconnectedState) return;
            // Refused or lost: the client hears the close as late as it would hear bytes.
            m_up.drop();
            m_down.pushClose();
            endIfDone();
        });
        m_target.connectToHost(QHostAddress::LocalHost, targetPort);
        // Bytes that came with the connection.
        if (m_client->bytesAvailable() > 0) m_up.push(m_client->readAll());
    }
    ~Connection() override {
        // The sockets may still signal as they go; the pipes go first.
        m_target.disconnect();
        m_client->disconnect();
    }

private:
    // Deletion is deferred because this can run inside deliverDue() of a pipe that is a member of
    // this object.
    void endIfDone() {
        if (m_client->state() == QAbstractSocket::UnconnectedState &&
            m_target.state() == QAbstractSocket::UnconnectedState && m_up.empty() &&
            m_down.empty()) {
            deleteLater();
        }
    }

    QTcpSocket* m_client;
    // Declared before the pipes because m_up is built with a reference to it; it is also destroyed
    // after them.
    QTcpSocket m_target{this};
    Pipe m_up;    // client to target
    Pipe m_down;  // target to client
};

}  // namespace

DelayingRelay::DelayingRelay(quint16 targetPort, const RelayDelays& delays) {
    std::promise<quint16> listening;
    auto port = listening.get_future();
    m_thread.reset(QThread::create([targetPort, delays, &listening] {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            listening.set_value(0);
            return;
        }
        std::uint64_t connections = 0;
        QObject::connect(&server, &QTcpServer::newConnection, &server,
                         [&server, &connections, targetPort, delays] {
                             while (QTcpSocket* client = server.nextPendingConnection()) {
                                 // A child of server, so connections still open at quit() are
                                 // deleted on this thread as server goes out of scope, and their
                                 // queued chunks are dropped.
                                 new Connection(client, targetPort, delays, connections++, &server);
                             }
                         });
        listening.set_value(server.serverPort());
        // Until the relay is destroyed: QThread::quit() ends this loop, even before it runs.
        QEventLoop loop;
        loop.exec();
    }));
    m_thread->start();
    // Blocks until the thread has reported; both outcomes of listen() set the promise, a failure
    // as 0.
    m_port = port.get();
}

DelayingRelay::~DelayingRelay() {
    m_thread->quit();
    m_thread->wait();
}

}  // namespace veltrane::testing
