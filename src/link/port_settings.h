#pragma once

#include <cstdint>

#include <QString>

namespace veltrane::link {

// The line the drive is spoken to on: the connection dialog always opens it at 38400 baud,
// and so do the command line and the probe.
inline constexpr int kDriveBaud = 38400;
// Its baud rate in thousands, as the link's waits take it: 38400 div 1000 = 38.
inline constexpr std::int16_t kDriveBaudKilo = kDriveBaud / 1000;
// The settings string after the baud: no parity, 8 data bits, 2 stop bits.
inline constexpr char kSettingsTail[] = ",n,8,2";
// The drive's line as a settings string: "38400,n,8,2".
QString driveLineSettings();

// The connection dialog's settings string, "38400,n,8,2": baud, parity, data bits, stop bits.
// Both port bindings read it here.
struct PortSettings {
    enum class Parity { None, Even, Odd };
    int baud = kDriveBaud;
    Parity parity = Parity::None;
    int dataBits = 8;  // 5..8
    int stopBits = 2;  // 1 or 2
};

// "38400,n,8,2" -> baud 38400, no parity, 8 data bits, 2 stop bits. False when malformed;
// out is then left as it was.
bool parsePortSettings(const QString& text, PortSettings& out);

}  // namespace veltrane::link
