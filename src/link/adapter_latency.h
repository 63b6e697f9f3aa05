#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

namespace veltrane::link {

// A USB serial adapter whose driver has a latency timer (FTDI's: ftdi_sio on Linux, FTDIBUS
// on Windows) holds the bytes it received until the timer runs out or its buffer fills: 16 ms
// by default, so every short reply of the drive comes up to 16 ms late. The drive's own
// timing does not notice; the fast link does.
struct AdapterLatency {
    QString device;         // "/dev/ttyUSB0", "COM3"
    bool hasTimer = false;  // the driver has a latency timer and its value was read
    int timerMs = 0;        // as found
    QString timerFile;      // Linux: the sysfs file it was read from
    bool lowered = false;   // low-latency mode was set, and the timer now reads 1 ms
    QString refusal;        // why it was not lowered, when that was asked and refused (for
                            // the trace, so in English)
    // Whether each reply may be held up for longer than a millisecond now.
    bool holdsReplies() const { return hasTimer && !lowered && timerMs > 1; }
};

// Linux: the latency timer of the ttyUSBn behind device (a /dev/serial/by-id link is
// followed), from sysRoot/bus/usb-serial/devices/ttyUSBn/latency_timer; none when the
// driver has no such file (not an FTDI adapter, a pseudo-terminal, a device server).
std::optional<int> sysfsLatencyTimerMs(const QString& device,
                                       const QString& sysRoot = QStringLiteral("/sys"));
// The file that holds it, for the advice; empty when there is none.
QString sysfsLatencyTimerFile(const QString& device,
                              const QString& sysRoot = QStringLiteral("/sys"));

// Linux: what the adapter behind device does, and with lower, the open port's file
// descriptor fd put in low-latency mode (ASYNC_LOW_LATENCY through TIOCSSERIAL, as
// "setserial low_latency" does; ftdi_sio then sets its timer to 1 ms). Done only where the
// timer reads 1 ms afterwards.
AdapterLatency linuxAdapterLatency(const QString& device, int fd, bool lower,
                                   const QString& sysRoot = QStringLiteral("/sys"));

// The registry as the FTDI driver leaves it, read only.
class RegistryReader {
public:
    virtual ~RegistryReader() = default;
    // The names of the subkeys of a key below HKEY_LOCAL_MACHINE; empty when none or absent.
    virtual QStringList subkeys(const QString& key) = 0;
    virtual std::optional<QString> text(const QString& key, const QString& name) = 0;
    virtual std::optional<std::uint32_t> number(const QString& key, const QString& name) = 0;
};
// Windows: LatencyTimer of the FTDIBUS device whose "Device Parameters" name portName
// ("COM3"), below SYSTEM\CurrentControlSet\Enum\FTDIBUS\<device>\<instance>.
std::optional<int> ftdiRegistryLatencyMs(const QString& portName, RegistryReader& registry);
// The system's registry (Windows only; nullptr elsewhere).
std::unique_ptr<RegistryReader> systemRegistry();
// Windows: what the FTDI adapter on portName holds replies for (never lowered from here:
// the driver takes its timer from the registry when the port is plugged in).
AdapterLatency windowsAdapterLatency(const QString& portName, RegistryReader& registry);

// What the system says of the adapter behind a port that is not open (for listing the ports):
// the sysfs timer on Linux, the FTDI driver's registry entry on Windows.
AdapterLatency adapterLatencyOf(const QString& device);

// "the adapter holds each reply up to 16 ms; to lower it to 1 ms: ..." with the way that fits
// the system: the sysfs file or a udev rule on Linux, the device manager on Windows.
QString latencyAdvice(const AdapterLatency& latency);
// What was found and done, for the trace: "-- /dev/ttyUSB0: latency timer 16 ms, low-latency
// mode set, now 1 ms".
QString latencyNote(const AdapterLatency& latency);

}  // namespace veltrane::link
