#include <gtest/gtest.h>

#include "link/port_names.h"
#include "link/port_settings.h"
#include "link/windows_ports.h"

namespace veltrane::link {
namespace {

TEST(PortSettings, ReadsTheSettingsStringOfTheConnectionDialog) {
    PortSettings settings;
    ASSERT_TRUE(parsePortSettings(QStringLiteral("38400,n,8,2"), settings));
    EXPECT_EQ(settings.baud, 38400);
    EXPECT_EQ(settings.parity, PortSettings::Parity::None);
    EXPECT_EQ(settings.dataBits, 8);
    EXPECT_EQ(settings.stopBits, 2);
    ASSERT_TRUE(parsePortSettings(QStringLiteral("9600,E,7,1"), settings));
    EXPECT_EQ(settings.baud, 9600);
    EXPECT_EQ(settings.parity, PortSettings::Parity::Even);
    EXPECT_EQ(settings.dataBits, 7);
    EXPECT_EQ(settings.stopBits, 1);
    for (const char* bad :
         {"", "38400", "fast,n,8,2", "38400,x,8,2", "38400,n,9,2", "38400,n,8,3"}) {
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

TEST(WindowsPorts, ComNamesBecomeDevicePaths) {
    EXPECT_EQ(windowsDevicePath(QStringLiteral("COM1")), QStringLiteral("\\\\.\\COM1"));
    EXPECT_EQ(windowsDevicePath(QStringLiteral("COM12")), QStringLiteral("\\\\.\\COM12"));
    EXPECT_EQ(windowsDevicePath(QStringLiteral("\\\\.\\COM3")), QStringLiteral("\\\\.\\COM3"));
}

TEST(WindowsPorts, UsbIdsComeFromTheHardwareId) {
    struct Case {
        const char* id;
        bool usb;
        quint16 vendor;
        quint16 product;
    };
    const Case cases[] = {
        {"USB\\VID_0403&PID_6001&REV_0600", true, 0x0403, 0x6001},
        {"FTDIBUS\\VID_0403+PID_6015+DK0AB1C2A\\0000", true, 0x0403, 0x6015},
        {"USB\\vid_067b&pid_2303", true, 0x067b, 0x2303},
        {"ACPI\\PNP0501", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        quint16 vendor = 0;
        quint16 product = 0;
        EXPECT_EQ(usbIdsFromHardwareId(QString::fromLatin1(c.id), vendor, product), c.usb) << c.id;
        EXPECT_EQ(vendor, c.vendor) << c.id;
        EXPECT_EQ(product, c.product) << c.id;
    }
}

TEST(WindowsPorts, TheRegistryListsThePortsTheDeviceManagerDescribes) {
    SerialDeviceDetails adapter;
    adapter.device = {QStringLiteral("com10"), {}, true};
    adapter.description = QStringLiteral("USB Serial Port (COM10)");
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    SerialDeviceDetails onlyKnown;
    onlyKnown.device = {QStringLiteral("COM4"), {}, false};
    onlyKnown.description = QStringLiteral("Communications Port (COM4)");
    SerialDeviceDetails printer;  // the device manager's port class without a name
    const auto ports = mergeWindowsPorts({QStringLiteral("COM10"), QStringLiteral("COM2"),
                                          QStringLiteral("COM1"), QStringLiteral("COM2")},
                                         {adapter, onlyKnown, printer});
    ASSERT_EQ(ports.size(), 4U);
    EXPECT_EQ(ports[0].device.systemLocation, QStringLiteral("COM1"));
    EXPECT_TRUE(ports[0].description.isEmpty());
    EXPECT_EQ(ports[1].device.systemLocation, QStringLiteral("COM2"));
    EXPECT_EQ(ports[2].device.systemLocation, QStringLiteral("COM4"));
    EXPECT_EQ(ports[2].description, QStringLiteral("Communications Port (COM4)"));
    // The registry's spelling of the name is kept; the device manager adds what it knows.
    EXPECT_EQ(ports[3].device.systemLocation, QStringLiteral("COM10"));
    EXPECT_EQ(ports[3].description, QStringLiteral("USB Serial Port (COM10)"));
    EXPECT_TRUE(ports[3].device.usb);
    EXPECT_EQ(ports[3].vendorId, 0x0403);
    EXPECT_EQ(ports[3].productId, 0x6001);
}

}  // namespace
}  // namespace veltrane::link
