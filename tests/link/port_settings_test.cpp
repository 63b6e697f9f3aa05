#include <gtest/gtest.h>

#include "link/port_names.h"
#include "link/qt_serial_port.h"

namespace veltrane::link {
namespace {

TEST(PortSettings, ReadsTheSettingsStringOfTheConnectionDialog) {
    PortSettings settings;
    ASSERT_TRUE(parsePortSettings(QStringLiteral("38400,n,8,2"), settings));
    EXPECT_EQ(settings.baud, 38400);
    EXPECT_EQ(settings.parity, QSerialPort::NoParity);
    EXPECT_EQ(settings.dataBits, QSerialPort::Data8);
    EXPECT_EQ(settings.stopBits, QSerialPort::TwoStop);
    for (const char* bad : {"", "38400", "fast,n,8,2", "38400,x,8,2", "38400,n,9,2", "38400,n,8,3"}) {
        EXPECT_FALSE(parsePortSettings(QString::fromLatin1(bad), settings)) << bad;
    }
}

TEST(PortNames, TheEnvironmentNamesTheDeviceOfAPortNumber) {
    qputenv("VELTRANE_COM7", "/dev/ttyFAKE7");
    EXPECT_EQ(resolvePortDevice(7), QStringLiteral("/dev/ttyFAKE7"));
    qunsetenv("VELTRANE_COM7");
}

TEST(PortNames, UsbAdaptersComeFirstByTheirIdName) {
    const QStringList order = orderSerialDevices({
        {QStringLiteral("/dev/ttyS0"), {}, false},
        {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("usb-Prolific-if00"), true},
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("usb-FTDI_FT232R-if00"), true},
        {QStringLiteral("/dev/ttyACM0"), {}, true},
    });
    EXPECT_EQ(order, (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1"),
                                  QStringLiteral("/dev/ttyACM0"), QStringLiteral("/dev/ttyS0")}));
}

}  // namespace
}  // namespace veltrane::link
