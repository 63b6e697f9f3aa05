// Our frames and CRC checked against an independent Modbus implementation (libmodbus).

#include <modbus/modbus.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "link/drive_link.h"
#include "pty_pair.h"
#include "support/fakes.h"
#include "ui/toolkit/link_messages.h"

namespace veltrane::link {
namespace {

using testing::PtyMasterPort;
using testing::PtyPair;
using testing::RealTimeHost;
using testing::RecordingLamp;
using testing::RecordingMessages;

// Serves both roles: for a master, slave 1 is the address it calls, for a server the address it
// answers to. Returns null on failure with nothing left to free; otherwise the caller must close
// and free the context.
modbus_t* openRtu(const std::string& path) {
    modbus_t* ctx = modbus_new_rtu(path.c_str(), 38400, 'N', 8, 2);
    if (ctx == nullptr) return nullptr;
    modbus_set_slave(ctx, 1);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

// Stops at the first read that gives no bytes or an error, so the descriptor has to be
// non-blocking; on a blocking one the last read would wait for more.
Bytes drain(int fd) {
    Bytes out;
    std::uint8_t chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return out;
        out.insert(out.end(), chunk, chunk + n);
    }
}

// libmodbus as the master: the frames it puts on the line are the frames we build.
TEST(ModbusPeer, LibmodbusBuildsTheSameRequestFramesAndCrc) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    modbus_t* client = openRtu(pty.slavePath());
    ASSERT_NE(client, nullptr);
    // The time is in microseconds, so each call below gives up its wait after 20 ms.
    modbus_set_response_timeout(client, 0, 20000);  // nobody answers; we only listen

    struct Case {
        bool write;
        int reg;
        int value;
    };
    for (const Case c :
         {Case{true, 12, 1}, Case{true, 31, 2560}, Case{true, 255, 6}, Case{true, 0, 65535},
          Case{false, 0, 1}, Case{false, 5, 125},  // libmodbus reads at most 125 registers
          Case{false, 16, 10}}) {
        // Clears anything left on the line, so that what is read after the call is this case's
        // request alone.
        drain(pty.master());
        std::uint16_t sink[200];
        if (c.write) {
            // The call is bound to fail for want of a reply, so its result is ignored; the bytes
            // it sent are what counts.
            modbus_write_register(client, c.reg, c.value);
        } else {
            modbus_read_registers(client, c.reg, c.value, sink);
        }
        const Bytes theirs = drain(pty.master());
        // For a read, the last argument is the number of registers rather than a value. Address 1
        // matches the slave set in openRtu.
        const auto ours = BuildRequest(1, c.write ? 6 : 3, static_cast<float>(c.reg),
                                       static_cast<float>(c.value));
        ASSERT_TRUE(ours.frame);
        EXPECT_EQ(toHex(theirs), toHex(Bytes(ours.frame->begin(), ours.frame->end())))
            << "register " << c.reg;
    }
    modbus_close(client);
    modbus_free(client);
}

// Answers requests on a thread of its own, so the test can make blocking link calls and then look
// at the registers. Check ok() before use: if the port did not open, no thread runs.
class ModbusServer {
public:
    explicit ModbusServer(const std::string& path) {
        // Gives 300 holding registers, 0 to 299, which covers register 255, the highest one
        // written here.
        m_mapping = modbus_mapping_new(0, 0, 300, 0);
        m_ctx = openRtu(path);
        if (m_ctx == nullptr) return;
        // A wait of at most 100 ms for a request lets the loop look at m_stop again. Without a
        // limit, receiving could block for good and the destructor's join would hang.
        modbus_set_indication_timeout(m_ctx, 0, 100000);
        m_thread = std::thread([this] {
            std::uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
            while (!m_stop) {
                const int rc = modbus_receive(m_ctx, query);
                // A result of -1 is a timeout or an error and 0 a request to ignore; neither gets
                // a reply.
                if (rc > 0) modbus_reply(m_ctx, query, rc, m_mapping);
            }
        });
    }
    // The thread must have ended before the context and the mapping are freed, because it uses
    // both. If opening failed there is no thread to join.
    ~ModbusServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_ctx != nullptr) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
        modbus_mapping_free(m_mapping);
    }
    bool ok() const { return m_ctx != nullptr; }
    std::uint16_t reg(int n) const { return m_mapping->tab_registers[n]; }
    void setReg(int n, std::uint16_t v) { m_mapping->tab_registers[n] = v; }

private:
    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_mapping = nullptr;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// libmodbus as the drive: it accepts our writes and its echo passes our check; its
// standard read reply (one-byte count) never makes the reply we wait for.
TEST(ModbusPeer, AStandardServerAcceptsOurWritesAndItsReadReplyTimesOut) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ModbusServer server(pty.slavePath());
    ASSERT_TRUE(server.ok());
    server.setReg(0, 1000);

    LinkState state;
    state.BaudKilo = 38;
    PtyMasterPort port(pty.master());
    RealTimeHost host;
    RecordingMessages messages;
    RecordingLamp lamp;
    veltrane::ui::LinkMessages messagesListener{messages, lamp};
    DriveLink link(state, port, host, messagesListener);
    link.lineOpened(LineEcho::Plain);  // no adapter between us and the server

    link.WriteRegisterChecked(1, 12, 1);
    EXPECT_FALSE(state.CommFault);
    EXPECT_EQ(server.reg(12), 1);
    // This call takes the register value, so the scaling is done here: 2.5 * 1024 = 2560.
    EXPECT_EQ(link.write(31, 2.5F * 1024.0F), TxResult::Done);
    EXPECT_EQ(server.reg(31), 2560);
    EXPECT_EQ(link.write(255, 6), TxResult::Done);
    EXPECT_EQ(server.reg(255), 6);

    // The server does answer, but in a form the link does not accept, so the read ends like one on
    // a silent line.
    EXPECT_EQ(link.read(0, 1, 1), TxResult::GaveUp);
    // Exactly 12 after three writes and one read: the accepted writes add no faults.
    EXPECT_EQ(state.LinkFaultCount, 12);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace veltrane::link
