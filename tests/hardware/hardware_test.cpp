// Checks against a real QZ318-RL, opt in. With VELTRANE_TEST_PORT naming the drive's port
// (/dev/ttyUSB0, COM3) the suite reads the parameter set, the error records and the live
// readings and checks what can be known without knowing the drive: every read answered at
// the first attempt, every reply's CRC good, every request a read, every stored value inside
// what the tool's windows accept. With VELTRANE_TEST_WRITE=1 as well, it writes the
// proportional gain back with the value it read and reads it again; nothing is committed to
// EEPROM. Without the variables every test is skipped.
//
// A failing test writes the line's traffic to VELTRANE_TEST_TRACE (default
// veltrane-hardware-trace.txt in the working directory).

#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "link/crc.h"
#include "link/drive_link.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "parameters/drive_diagnostics.h"
#include "parameters/drive_records.h"
#include "parameters/parameter_ranges.h"
#include "parameters/register_map.h"
#include "support/fakes.h"
#include "tracing_port.h"
#include "ui/main/parameter_commands.h"
#include "ui/toolkit/link_messages.h"

namespace veltrane::testing {
namespace {

const QString kSettings = QStringLiteral("38400,n,8,2");

bool crcGood(const link::Bytes& frame) {
    if (frame.size() < 4) return false;
    const auto crc =
        link::ComputeCrc16(std::span<const std::uint8_t>(frame.data(), frame.size() - 2));
    return frame[frame.size() - 2] == crc[0] && frame[frame.size() - 1] == crc[1];
}

QString messagesText(const RecordingMessages& messages) {
    QStringList lines;
    for (const ui::Message& m : messages.shown) lines << m.title + QStringLiteral(": ") + m.text;
    return lines.join(QLatin1Char('\n'));
}

class RealDrive : public ::testing::Test {
protected:
    void SetUp() override {
        const QString device = qEnvironmentVariable("VELTRANE_TEST_PORT");
        if (device.isEmpty()) {
            GTEST_SKIP() << "set VELTRANE_TEST_PORT to the drive's port (/dev/ttyUSB0) to run";
        }
        m_serial = std::make_unique<link::SystemSerialPort>([device](int) { return device; });
        m_port = std::make_unique<TracingPort>(*m_serial);
        const link::OpenResult opened = m_port->open(1, kSettings);
        ASSERT_TRUE(opened.ok) << device.toStdString() << ": " << opened.reason.toStdString() << " "
                               << opened.hint.toStdString();
        m_state.link.PortNumber = 1;
        m_state.link.PortSettings = kSettings;
        m_state.link.BaudKilo = 38;
        parameters::BuildParameterNames(m_state);
        m_link =
            std::make_unique<link::DriveLink>(m_state.link, *m_port, m_host, m_messagesListener);
    }

    void TearDown() override {
        if (m_port == nullptr) return;
        if (m_port->isOpen()) m_port->close();
        if (HasFailure()) {
            QString path = qEnvironmentVariable("VELTRANE_TEST_TRACE");
            if (path.isEmpty()) path = QStringLiteral("veltrane-hardware-trace.txt");
            const std::string name =
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
            m_port->save(path);
            std::fprintf(stderr, "%s: the line's traffic is in %s\n", name.c_str(),
                         qPrintable(path));
        }
    }

    // What every exchange must show: each request answered once, with a good CRC, and no
    // message from the link.
    void expectCleanExchanges(std::size_t requests) {
        EXPECT_EQ(m_port->requests().size(), requests)
            << "requests were repeated: a reply came late, short or spoiled";
        for (const link::Bytes& reply : m_port->replies()) {
            EXPECT_TRUE(crcGood(reply)) << "reply " << link::toHex(reply);
        }
        EXPECT_TRUE(m_messages.shown.empty()) << messagesText(m_messages).toStdString();
        EXPECT_FALSE(m_state.link.CommFault);
    }

    void expectReadsOnly() {
        for (const link::Bytes& request : m_port->requests()) {
            ASSERT_GE(request.size(), 2U);
            EXPECT_EQ(request[1], link::kReadRegisters)
                << "a request that is not a read: " << link::toHex(request);
        }
    }

    parameters::AppState m_state;
    link::QtWaitHost m_host;
    RecordingMessages m_messages;
    RecordingLamp m_lamp;
    ui::ToolWindows m_windows;
    ui::LinkMessages m_messagesListener{m_messages, m_lamp};
    std::unique_ptr<link::SystemSerialPort> m_serial;
    std::unique_ptr<TracingPort> m_port;
    std::unique_ptr<link::DriveLink> m_link;
};

TEST_F(RealDrive, ReadsTheParameterSet) {
    RecordingBusy busy;
    ui::main::ParameterCommands commands(
        ui::UiContext{m_state, *m_link, m_messages, m_lamp, m_windows}, busy);
    m_state.DriveParameters.fill(-1.0F);  // no drive value is negative
    ASSERT_TRUE(commands.ReadAllParameters()) << messagesText(m_messages).toStdString();
    expectCleanExchanges(parameters::kParameterCount);
    expectReadsOnly();
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        const double value = m_state.DriveParameters[static_cast<std::size_t>(i)];
        const parameters::ParameterRange range = parameters::RangeOf(i);
        std::printf("  %-30s= %g\n", qPrintable(m_state.ParameterNames[std::size_t(i)]), value);
        EXPECT_TRUE(value >= range.low && value <= range.high)
            << "register " << parameters::StoredRegister(i) << " ("
            << m_state.ParameterNames[std::size_t(i)].toStdString() << ") = " << value
            << ", outside " << range.low << " .. " << range.high;
    }
}

TEST_F(RealDrive, ReadsTheErrorRecords) {
    parameters::ErrorRecords records{};
    ASSERT_EQ(parameters::ReadErrorRecords(*m_link, records), link::TxResult::Done)
        << messagesText(m_messages).toStdString();
    expectCleanExchanges(1);
    expectReadsOnly();
    // Ten registers behind a two-byte count: 2 + 2 + 20 + 2 bytes.
    ASSERT_EQ(m_port->replies().size(), 1U);
    EXPECT_EQ(m_port->replies()[0].size(), 26U);
    std::printf("  error records:");
    for (std::uint16_t record : records) std::printf(" %04X", record);
    std::printf("\n");
}

TEST_F(RealDrive, ReadsTheLiveReadings) {
    int read = 0;
    for (const parameters::Reading& reading : parameters::kReadings) {
        const std::uint16_t reg = reading.reg;
        std::uint16_t value = 0;
        ASSERT_EQ(parameters::ReadLiveReading(*m_link, reg, value), link::TxResult::Done)
            << "register " << reg << "\n"
            << messagesText(m_messages).toStdString();
        std::printf("  register %u = %u\n", unsigned(reg), unsigned(value));
        ++read;
    }
    expectCleanExchanges(std::size_t(read));
    expectReadsOnly();
}

// Writes the proportional gain back unchanged and reads it again; register 12 (the EEPROM
// commit) is never written, so a power cycle brings back what the drive held anyway.
TEST_F(RealDrive, WritesAParameterBackUnchanged) {
    if (qEnvironmentVariable("VELTRANE_TEST_WRITE") != QStringLiteral("1")) {
        GTEST_SKIP() << "set VELTRANE_TEST_WRITE=1 as well to write a parameter back";
    }
    const std::uint16_t reg = parameters::reg::kProportionalGain;
    std::uint16_t before = 0;
    ASSERT_EQ(parameters::ReadLiveReading(*m_link, reg, before), link::TxResult::Done);
    ASSERT_EQ(m_link->WriteRegisterChecked(link::kDeviceAddress, reg, before), link::TxResult::Done)
        << messagesText(m_messages).toStdString();
    std::uint16_t after = 0;
    ASSERT_EQ(parameters::ReadLiveReading(*m_link, reg, after), link::TxResult::Done);
    EXPECT_EQ(after, before);
    expectCleanExchanges(3);

    // One write, to register 0 and nothing else (no EEPROM commit); the drive echoes it.
    const auto requests = m_port->requests();
    ASSERT_EQ(requests.size(), 3U);
    EXPECT_EQ(link::toHex(requests[0]).substr(0, 5), "01 03");
    EXPECT_EQ(link::toHex(requests[1]).substr(0, 11), "01 06 00 00");
    EXPECT_EQ(link::toHex(requests[2]).substr(0, 5), "01 03");
    ASSERT_EQ(m_port->replies().size(), 3U);
    EXPECT_EQ(link::toHex(m_port->replies()[1]), link::toHex(requests[1]));
}

}  // namespace
}  // namespace veltrane::testing
