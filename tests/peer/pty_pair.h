/*
 * Gives a link under test a serial line to a peer in the same process. PtyPair owns the master
 * descriptor and names the slave device, PtyMasterPort reads and writes that descriptor without
 * owning it, and RealTimeHost makes the link's waits take real time while the peer's thread works.
 * Bytes from the peer pass through take() into the port's buffer, where the link collects them.
 * The pair must outlive a port built on its descriptor.
 */
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>

#include "link/serial_port.h"
#include "link/wait_host.h"

namespace veltrane::testing {

// A pseudo-terminal: the peer opens slavePath() as its serial device, the link talks
// through the master side.
class PtyPair {
public:
    // Non-blocking mode lets read loops stop on an empty line, and raw mode keeps the terminal
    // from echoing or translating frame bytes. If grantpt or unlockpt fails, the path stays empty
    // and ok() is false, but the destructor still closes the master.
    PtyPair() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        termios tio{};
        tcgetattr(m_master, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_master, TCSANOW, &tio);
        m_slavePath = ptsname(m_master);
    }
    ~PtyPair() {
        if (m_master >= 0) ::close(m_master);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0 && !m_slavePath.empty(); }
    int master() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    std::string m_slavePath;
};

// The link's port on the master side of a pseudo-terminal.
class PtyMasterPort final : public link::SerialPort {
public:
    explicit PtyMasterPort(int fd) : m_fd(fd) {}
    link::OpenResult open(int, const QString&) override { return {true, {}, {}}; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void discardOutput() override {}
    void discardInput() override {
        // Fetches what the kernel still holds before clearing, or those stale bytes would turn up
        // in the next read.
        take();
        m_buffer.clear();
    }
    int bytesWaiting() override {
        take();
        return static_cast<int>(m_buffer.size());
    }
    link::Bytes readAll() override {
        take();
        link::Bytes out;
        out.swap(m_buffer);
        return out;
    }
    void write(const link::Bytes& bytes) override {
        // A failed write shows up only through isOpen().
        if (::write(m_fd, bytes.data(), bytes.size()) < 0) m_open = false;
    }

private:
    void take() {
        std::uint8_t chunk[512];
        for (;;) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n <= 0) return;
            m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        }
    }
    int m_fd;
    bool m_open = true;
    link::Bytes m_buffer;
};

// Real time for the link's waits against a peer in another thread.
class RealTimeHost final : public link::WaitHost {
public:
    std::uint32_t tickCount() override {
        using namespace std::chrono;
        // The cast wraps after 2^32 ms, about 49.7 days; an unsigned difference of two ticks stays
        // right across the wrap.
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void processEvents(std::uint32_t) override {
        // Sleeps instead of spinning, which gives the peer's thread time to answer between two
        // polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void post(std::function<void()>) override {}  // nothing is held back in these tests
    void postAfter(std::uint32_t, std::function<void()>) override {}
};

}  // namespace veltrane::testing
