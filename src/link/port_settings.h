#pragma once

#include <QString>

namespace veltrane::link {

// The connection dialog's settings string, "38400,n,8,2": baud, parity, data bits, stop bits.
// Both port bindings read it here.
struct PortSettings {
    enum class Parity { None, Even, Odd };
    int baud = 38400;
    Parity parity = Parity::None;
    int dataBits = 8;  // 5..8
    int stopBits = 2;  // 1 or 2
};

// "38400,n,8,2" -> baud 38400, no parity, 8 data bits, 2 stop bits. False when malformed;
// out is then left as it was.
bool parsePortSettings(const QString& text, PortSettings& out);

}  // namespace veltrane::link
