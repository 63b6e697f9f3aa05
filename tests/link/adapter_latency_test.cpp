// The USB adapter's latency timer as the system keeps it: a fake sysfs tree for Linux's
// ftdi_sio, a fake registry for Windows' FTDIBUS, and the words that say how to lower it.

#include <map>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/adapter_latency.h"

namespace veltrane::link {
namespace {

void writeFile(const QString& path, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

struct SysfsCase {
    const char* name;
    const char* tty;       // the device's file name
    const char* contents;  // of latency_timer; nullptr: no such file
    int expected;          // -1: none
};

class SysfsLatency : public ::testing::TestWithParam<SysfsCase> {};

TEST_P(SysfsLatency, ReadsTheTimerOfTheTtyBehindTheDevice) {
    QTemporaryDir sys;
    const SysfsCase& row = GetParam();
    if (row.contents != nullptr) {
        writeFile(sys.filePath("bus/usb-serial/devices/ttyUSB0/latency_timer"), row.contents);
    }
    const std::optional<int> ms =
        sysfsLatencyTimerMs(QStringLiteral("/dev/") + row.tty, sys.path());
    EXPECT_EQ(ms.value_or(-1), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SysfsLatency,
    ::testing::Values(SysfsCase{"Default16", "ttyUSB0", "16\n", 16},
                      SysfsCase{"Lowered", "ttyUSB0", "1\n", 1},
                      SysfsCase{"AnotherTty", "ttyUSB1", "16\n", -1},
                      SysfsCase{"NoTimerFile", "ttyUSB0", nullptr, -1},
                      SysfsCase{"NotANumber", "ttyUSB0", "sixteen", -1},
                      SysfsCase{"Pty", "pts/3", nullptr, -1}),
    [](const auto& info) { return std::string(info.param.name); });

#ifdef Q_OS_LINUX
// /dev/serial/by-id holds symbolic links to the ttys; Windows has neither (QFile::link makes a
// shortcut file there, which no device path ever is).
TEST(SysfsLatency, AByIdLinkIsFollowedToItsTty) {
    QTemporaryDir sys;
    QTemporaryDir dev;
    writeFile(sys.filePath("bus/usb-serial/devices/ttyUSB3/latency_timer"), "16\n");
    writeFile(dev.filePath("ttyUSB3"), "");
    ASSERT_TRUE(QFile::link(dev.filePath("ttyUSB3"), dev.filePath("usb-FTDI_FT232R_A1-if00-port0")));
    EXPECT_EQ(sysfsLatencyTimerMs(dev.filePath("usb-FTDI_FT232R_A1-if00-port0"), sys.path()), 16);
}
#endif

TEST(LinuxLatency, FoundNotLoweredWithoutAPortAndSaysHowToLowerIt) {
#ifdef Q_OS_LINUX
    const QString refusal = QStringLiteral("the port is not open");
#else
    // Only Linux has a low-latency mode to ask a driver for: elsewhere it is refused as such,
    // open port or not.
    const QString refusal = QStringLiteral("this system has no low-latency mode");
#endif
    QTemporaryDir sys;
    writeFile(sys.filePath("bus/usb-serial/devices/ttyUSB0/latency_timer"), "16\n");
    const AdapterLatency asked = linuxAdapterLatency("/dev/ttyUSB0", -1, true, sys.path());
    EXPECT_TRUE(asked.hasTimer);
    EXPECT_EQ(asked.timerMs, 16);
    EXPECT_FALSE(asked.lowered);
    EXPECT_EQ(asked.refusal, refusal);
    EXPECT_TRUE(asked.holdsReplies());
    EXPECT_EQ(latencyNote(asked),
              "/dev/ttyUSB0: latency timer 16 ms, low-latency mode not set: " + refusal);
    EXPECT_EQ(latencyAdvice(asked),
              "the adapter holds each reply up to 16 ms; to lower it: echo 1 | sudo tee " +
                  sys.path() +
                  "/bus/usb-serial/devices/ttyUSB0/latency_timer, or for good a udev rule "
                  "(/etc/udev/rules.d/99-ftdi-latency.rules): ACTION==\"add\", "
                  "SUBSYSTEM==\"usb-serial\", DRIVER==\"ftdi_sio\", ATTR{latency_timer}=\"1\"");

    // A timer at 1 ms holds nothing up, and nothing is asked of the driver.
    writeFile(sys.filePath("bus/usb-serial/devices/ttyUSB0/latency_timer"), "1\n");
    const AdapterLatency low = linuxAdapterLatency("/dev/ttyUSB0", -1, true, sys.path());
    EXPECT_FALSE(low.holdsReplies());
    EXPECT_TRUE(low.refusal.isEmpty());
    EXPECT_TRUE(latencyAdvice(low).isEmpty());
}

TEST(LinuxLatency, APseudoTerminalHasNoTimer) {
    const AdapterLatency none = linuxAdapterLatency("/dev/pts/9", -1, true, "/nonexistent-sys");
    EXPECT_FALSE(none.hasTimer);
    EXPECT_FALSE(none.holdsReplies());
    EXPECT_EQ(latencyNote(none), "/dev/pts/9: no latency timer found");
}

// HKLM as a table: key -> (value name -> text or number).
class FakeRegistry final : public RegistryReader {
public:
    std::map<QString, QStringList> keys;
    std::map<std::pair<QString, QString>, QString> texts;
    std::map<std::pair<QString, QString>, std::uint32_t> numbers;

    QStringList subkeys(const QString& key) override {
        const auto found = keys.find(key);
        return found == keys.end() ? QStringList{} : found->second;
    }
    std::optional<QString> text(const QString& key, const QString& name) override {
        const auto found = texts.find({key, name});
        if (found == texts.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::uint32_t> number(const QString& key, const QString& name) override {
        const auto found = numbers.find({key, name});
        if (found == numbers.end()) return std::nullopt;
        return found->second;
    }
};

const QString kBus = QStringLiteral("SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS");

// Two FTDI adapters, on COM3 (16 ms) and COM7 (2 ms), and one without its timer on COM9.
FakeRegistry twoAdapters() {
    FakeRegistry registry;
    const QString a = QStringLiteral("VID_0403+PID_6001+A1B2C3A");
    const QString b = QStringLiteral("VID_0403+PID_6015+D4E5F6A");
    registry.keys[kBus] = {a, b};
    registry.keys[kBus + "\\" + a] = {"0000"};
    registry.keys[kBus + "\\" + b] = {"0000", "0001"};
    const QString pa = kBus + "\\" + a + "\\0000\\Device Parameters";
    const QString pb0 = kBus + "\\" + b + "\\0000\\Device Parameters";
    const QString pb1 = kBus + "\\" + b + "\\0001\\Device Parameters";
    registry.texts[{pa, "PortName"}] = "COM3";
    registry.numbers[{pa, "LatencyTimer"}] = 16;
    registry.texts[{pb0, "PortName"}] = "COM7";
    registry.numbers[{pb0, "LatencyTimer"}] = 2;
    registry.texts[{pb1, "PortName"}] = "COM9";
    return registry;
}

TEST(FtdiRegistry, TheTimerOfTheDeviceWhosePortNameMatches) {
    FakeRegistry registry = twoAdapters();
    EXPECT_EQ(ftdiRegistryLatencyMs("COM3", registry), 16);
    EXPECT_EQ(ftdiRegistryLatencyMs("com7", registry), 2);
    EXPECT_EQ(ftdiRegistryLatencyMs("COM9", registry), std::nullopt) << "no LatencyTimer value";
    EXPECT_EQ(ftdiRegistryLatencyMs("COM4", registry), std::nullopt) << "not an FTDI port";
    FakeRegistry empty;
    EXPECT_EQ(ftdiRegistryLatencyMs("COM3", empty), std::nullopt);

    const AdapterLatency latency = windowsAdapterLatency("COM3", registry);
    EXPECT_TRUE(latency.holdsReplies());
    EXPECT_EQ(latencyAdvice(latency),
              "the adapter holds each reply up to 16 ms; to lower it: Device Manager > Ports > "
              "the port > Properties > Port Settings > Advanced > Latency Timer (msec): 1, then "
              "plug the adapter in again");
}

}  // namespace
}  // namespace veltrane::link
