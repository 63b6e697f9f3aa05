// The Win32 binding of the port (Windows builds only). What it does with ports that are not
// there and with a closed port needs no hardware; with VELTRANE_TEST_PORT naming a port with a
// drive on it (under Wine: COM1 mapped to veltrane-sim, scripts/test-windows.sh) it also
// exchanges a read with the drive byte for byte.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "link/crc.h"
#include "link/qt_wait_host.h"
#include "link/win32_serial_port.h"

namespace veltrane::link {
namespace {

const QString kSettings = QStringLiteral("38400,n,8,2");

TEST(Win32SerialPort, APortThatIsNotThereSaysSoAndWhatToCheck) {
    struct Case {
        QString device;
        QString reason;  // the start of it; the rest is the system's words
        QString hint;
    };
    const Case cases[] = {
        {QStringLiteral("COM250"), QStringLiteral("COM250: "),
         QStringLiteral("Check that the USB adapter is plugged in.")},
        {QStringLiteral("\\\\.\\COM251"), QStringLiteral("\\\\.\\COM251: "),
         QStringLiteral("Check that the USB adapter is plugged in.")},
        {QString(), QStringLiteral("There is no serial device for COM1."),
         QStringLiteral("Plug in the adapter, or set VELTRANE_COM1 to its device.")},
    };
    for (const Case& c : cases) {
        Win32SerialPort port([&c](int) { return c.device; });
        const OpenResult result = port.open(1, kSettings);
        EXPECT_FALSE(result.ok) << c.device.toStdString();
        EXPECT_TRUE(result.reason.startsWith(c.reason)) << result.reason.toStdString();
        if (!c.device.isEmpty()) {
            EXPECT_GT(result.reason.size(), c.reason.size()) << "no system words";
        }
        EXPECT_EQ(result.hint, c.hint) << c.device.toStdString();
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(Win32SerialPort, MalformedSettingsAreRefusedBeforeThePortIsTouched) {
    // The number is resolved once for every binding, also when the open cannot go on (the
    // port that picks its binding by name needs the device); the port itself is never
    // opened. COM250 is not there: an open would have said so instead.
    int asked = 0;
    Win32SerialPort port([&asked](int) {
        ++asked;
        return QStringLiteral("COM250");
    });
    const OpenResult result = port.open(1, QStringLiteral("38400,n,8,3"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.reason, QStringLiteral("Invalid port settings \"38400,n,8,3\"."));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.deviceName(), QString()) << "an open of the device was tried";
}

TEST(Win32SerialPort, AClosedPortDoesNothingAndReportsNoLoss) {
    Win32SerialPort port([](int) { return QStringLiteral("COM250"); });
    int lost = 0;
    QObject::connect(&port, &Win32SerialPort::lost, &port, [&lost](const QString&) { ++lost; });
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_TRUE(port.readAll().empty());
    port.write(Bytes{0x01, 0x03});
    port.discardInput();
    port.discardOutput();
    port.close();
    EXPECT_EQ(lost, 0);
}

// Reads register 0 of the drive at address 1: "01 03 00 00 00 01 84 0A". The drive answers
// with the two-byte count: "01 03 00 02 hi lo crc crc".
TEST(Win32SerialPort, ExchangesAReadWithTheDriveOnTheTestPort) {
    const QString device = qEnvironmentVariable("VELTRANE_TEST_PORT");
    if (device.isEmpty()) {
        GTEST_SKIP() << "set VELTRANE_TEST_PORT to a port with the drive on it (COM1)";
    }
    Win32SerialPort port([device](int) { return device; });
    const OpenResult opened = port.open(1, kSettings);
    ASSERT_TRUE(opened.ok) << opened.reason.toStdString();
    EXPECT_EQ(port.deviceName(), device);
    QtWaitHost host;
    for (int round = 0; round < 3; ++round) {
        port.discardInput();
        EXPECT_EQ(port.bytesWaiting(), 0);
        port.write(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A});
        // 16 bytes of 11 bits at 38400 baud and the drive's reaction: well under 100 ms.
        const std::uint64_t deadline = host.microsecondCount() + 1'000'000;
        while (port.bytesWaiting() < 8 && port.waitForInput(host, deadline)) {
        }
        ASSERT_EQ(port.bytesWaiting(), 8) << "round " << round;
        const Bytes reply = port.readAll();
        ASSERT_EQ(reply.size(), 8U);
        EXPECT_EQ(toHex(Bytes(reply.begin(), reply.begin() + 4)), "01 03 00 02");
        const auto crc = ComputeCrc16(std::span<const std::uint8_t>(reply.data(), 6));
        EXPECT_EQ(reply[6], crc[0]);
        EXPECT_EQ(reply[7], crc[1]);
        EXPECT_EQ(port.bytesWaiting(), 0);
        EXPECT_TRUE(port.readAll().empty()) << "a read with nothing waiting returns at once";
    }
    port.close();
    EXPECT_FALSE(port.isOpen());
    // Closed: the port can be opened again at once (the handle was really given back).
    EXPECT_TRUE(port.open(1, kSettings).ok);
}

}  // namespace
}  // namespace veltrane::link

// The waits process events: the suite needs an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
