/*
 * Checks how text about serial ports turns into structured data and back again: settings strings,
 * port numbers, Windows device names and hardware ids. The tests hand literal input to free
 * functions and compare what returns, and none of them opens a port. Where a function needs to
 * know which device belongs to a number, a lambda answers in place of the real lookup; one test
 * sets an environment variable instead and removes it afterwards. The numbering tests share a
 * small helper that builds device records.
 */
#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "link/device_port.h"
#include "link/port_names.h"
#include "link/port_settings.h"
#include "link/windows_ports.h"

namespace veltrane::link {
namespace {

// Both good strings are parsed into the same object and differ in all four fields, so a value left
// over from the first parse would show up in the second. The parity letter is accepted in lower
// case (n) and in upper case (E).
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
    // Each string fails for its own reason: empty, fields missing, a baud rate that is no number,
    // an unknown parity letter, 9 data bits, 3 stop bits. What settings holds after a failed parse
    // is left unchecked.
    for (const char* bad :
         {"", "38400", "fast,n,8,2", "38400,x,8,2", "38400,n,9,2", "38400,n,8,3"}) {
        EXPECT_FALSE(parsePortSettings(QString::fromLatin1(bad), settings)) << bad;
    }
}

// The opening every binding shares: settings read, number resolved, in that order of
// blame, and the device kept for the port that picks its binding by name.
TEST(PortTarget, TheNumberIsResolvedAndTheSettingsReadOnceForEveryBinding) {
    const struct {
        const char* settings;
        const char* device;  // what the number resolves to
        bool ok;
        const char* reason;
        const char* hint;
    } cases[] = {
        {"38400,n,8,2", "/dev/ttyUSB0", true, "", ""},
        {"38400,n,8,2", "tcp://10.0.0.5:4001", true, "", ""},
        {"38400,n,8,2", "", false, "There is no serial device for COM7.",
         "Plug in the adapter, or set VELTRANE_COM7 to its device."},
        {"38400,n,8,3", "/dev/ttyUSB0", false, "Invalid port settings \"38400,n,8,3\".", ""},
        // Bad settings are told before a number with no device.
        {"fast", "", false, "Invalid port settings \"fast\".", ""},
    };
    for (const auto& c : cases) {
        // Starts at a value no row asks for, so finding 7 afterwards proves that the resolver ran.
        // That holds for the rows with bad settings too: the number is resolved even when the
        // settings are what gets blamed.
        int asked = 0;
        const PortResolver resolve = [&](int number) {
            asked = number;
            return QString::fromLatin1(c.device);
        };
        PortTarget target;
        const OpenResult result =
            resolvePortTarget(7, QString::fromLatin1(c.settings), resolve, target);
        EXPECT_EQ(asked, 7);
        EXPECT_EQ(result.ok, c.ok) << c.settings << " " << c.device;
        EXPECT_EQ(result.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(result.hint, QString::fromLatin1(c.hint));
        // The device is filled in on failure as well: "38400,n,8,3" is refused, yet the target
        // still holds /dev/ttyUSB0. The parsed settings are compared only when the call succeeded.
        EXPECT_EQ(target.device, QString::fromLatin1(c.device));
        if (c.ok) {
            EXPECT_EQ(target.settings.baud, 38400);
            EXPECT_EQ(target.settings.stopBits, 2);
        }
    }
}

TEST(PortNames, TheEnvironmentNamesTheDeviceOfAPortNumber) {
    qputenv("VELTRANE_COM7", "/dev/ttyFAKE7");
    EXPECT_EQ(resolvePortDevice(7), QStringLiteral("/dev/ttyFAKE7"));
    // The environment belongs to the whole process, so a variable left set would reach later
    // tests. EXPECT_EQ does not end the test, so this line runs even after a mismatch.
    qunsetenv("VELTRANE_COM7");
}

// The id name decides before the path: FTDI sorts ahead of Prolific although it is given later.
// ttyACM0 is a USB device without an id name, so it follows those that have one, and the port that
// is not USB comes last.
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

// Unescaped, the expected path is \\.\COM1. Windows needs that prefix to open COM10 and above, and
// the low numbers get it too. A name that already has it comes back unchanged, so converting twice
// does no harm.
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
    // The ids are hexadecimal digits after VID_ and PID_, in either case, joined by & or by +.
    // Without them the result is false and both numbers are 0.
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
    // Seven entries become four ports. The repeated COM2 is merged, com10 matches COM10 whatever
    // its case, COM4 is kept though only the device manager knows it, and the nameless record is
    // dropped. The order follows the number: as plain text, COM10 would come before COM2.
    const auto ports = mergeWindowsPorts({QStringLiteral("COM10"), QStringLiteral("COM2"),
                                          QStringLiteral("COM1"), QStringLiteral("COM2")},
                                         {adapter, onlyKnown, printer});
    // Stops the test on a wrong size, since the indexing below would otherwise run past the end.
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

SerialDeviceDetails device(const char* name, const char* description = "") {
    SerialDeviceDetails details;
    details.device.systemLocation = QString::fromLatin1(name);
    details.description = QString::fromUtf8(description);
    return details;
}

struct NumberingCase {
    const char* name;
    bool windowsNames;
    std::map<int, QString> configured;
    std::vector<std::pair<int, const char*>> expected;  // number (0: none) and device
};

TEST(PortNumbers, EachPortTheSystemHasGetsTheNumberThatOpensIt) {
    // COM256 still gets its number while COM300 gets 0, and CNCA0 gets 0 because its name holds no
    // COM number. Ports without a number go last, in the order they have here.
    const std::vector<SerialDeviceDetails> windows = {device("COM1"), device("COM3"),
                                                      device("COM17"), device("COM256"),
                                                      device("COM300"), device("CNCA0")};
    const std::vector<SerialDeviceDetails> byOrder = {device("/dev/ttyUSB0"), device("/dev/ttyUSB1"),
                                                    device("/dev/ttyS0")};
    // In ByOrderConfigured, number 2 goes to the configured path and ttyUSB1, which had that
    // place, drops to 0. ttyS0 keeps 3 instead of moving, so configuring one number does not
    // renumber the others.
    const NumberingCase cases[] = {
        // Windows: the number is the name's, however many ports lie between; only what the
        // system has is listed (no COM2, no COM4..COM12).
        {"WindowsByName",
         true,
         {},
         {{1, "COM1"}, {3, "COM3"}, {17, "COM17"}, {256, "COM256"}, {0, "COM300"}, {0, "CNCA0"}}},
        // A number set to another device reaches that device; the port of its name is then
        // reached by its device only.
        {"WindowsConfigured",
         true,
         {{3, QStringLiteral("tcp://10.0.0.5:4001")}, {20, QStringLiteral("COM17")}},
         {{1, "COM1"}, {3, "tcp://10.0.0.5:4001"}, {17, "COM17"}, {20, "COM17"}, {256, "COM256"},
          {0, "COM3"}, {0, "COM300"}, {0, "CNCA0"}}},
        // Elsewhere the number is the place in the list.
        {"ByOrder", false, {}, {{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}, {3, "/dev/ttyS0"}}},
        {"ByOrderConfigured",
         false,
         {{2, QStringLiteral("/tmp/line/qz318-2")}},
         {{1, "/dev/ttyUSB0"}, {2, "/tmp/line/qz318-2"}, {3, "/dev/ttyS0"}, {0, "/dev/ttyUSB1"}}},
    };
    for (const NumberingCase& c : cases) {
        const auto ports = numberPorts(c.windowsNames ? windows : byOrder, c.windowsNames,
                                       [&c](int n) {
                                           // An empty string tells numberPorts that nothing is
                                           // configured for this number.
                                           const auto found = c.configured.find(n);
                                           return found == c.configured.end() ? QString()
                                                                              : found->second;
                                       });
        std::vector<std::pair<int, QString>> got;
        for (const NumberedPort& port : ports) {
            got.emplace_back(port.number, port.details.device.systemLocation);
        }
        // Converted to QString so that the pairs compare by text and not by pointer; comparing
        // whole vectors checks the order as well.
        std::vector<std::pair<int, QString>> expected;
        for (const auto& [number, name] : c.expected) {
            expected.emplace_back(number, QString::fromLatin1(name));
        }
        EXPECT_EQ(got, expected) << c.name;
    }
}

TEST(PortNumbers, AConfiguredDeviceTheSystemListsKeepsItsDetails) {
    SerialDeviceDetails adapter = device("COM17", "USB Serial Port (COM17)");
    adapter.device.usb = true;
    adapter.vendorId = 0x0403;
    adapter.productId = 0x6001;
    // The setting is spelled com17 and the system lists COM17. The description expected below has
    // the listed spelling and the adapter's details, so the match ignores case.
    const auto ports = numberPorts({adapter}, true, [](int n) {
        return n == 2 ? QStringLiteral("com17") : QString();
    });
    // 2 opens it as set, and 17 by its name still does.
    ASSERT_EQ(ports.size(), 2U);
    EXPECT_EQ(ports[0].number, 2);
    EXPECT_EQ(ports[1].number, 17);
    // The ids are printed as four hex digits with leading zeros, 0x0403 as 0403. A port with no
    // description that is not USB is described by its device alone.
    EXPECT_EQ(describeNumberedPort(ports[0]),
              QStringLiteral("COM17 \u2014 USB Serial Port (COM17), USB 0403:6001"));
    EXPECT_EQ(describeNumberedPort({1, device("/dev/ttyS0")}), QStringLiteral("/dev/ttyS0"));
}

TEST(PortNumbers, APortNumberIsDigitsWithOrWithoutCom) {
    struct Case {
        const char* text;
        bool comName;
        bool number;
        int value;
    };
    // comName is true once the trimmed text starts with com, even if no number follows, as in
    // COMx. A sign or an inner space spoils the number. "0" is a valid number with value 0, so
    // only the number flag tells it from a failed read.
    const Case cases[] = {
        {"17", false, true, 17},  {"COM17", true, true, 17}, {" com3 ", true, true, 3},
        {"COM", true, false, 0},  {"COMx", true, false, 0},  {"+3", false, false, 0},
        {"COM-1", true, false, 0}, {"/dev/ttyS0", false, false, 0}, {"0", false, true, 0},
        {"COM 3", true, false, 0},
    };
    for (const Case& c : cases) {
        const PortNumberText read = readPortNumber(QString::fromLatin1(c.text));
        EXPECT_EQ(read.comName, c.comName) << c.text;
        EXPECT_EQ(read.number, c.number) << c.text;
        EXPECT_EQ(read.value, c.value) << c.text;
    }
}

}  // namespace
}  // namespace veltrane::link
