#pragma once

#include <QString>

namespace veltrane::cli {

// What the system says about a port that did not open.
struct PortOpenFacts {
    QString device;        // "/dev/ttyUSB0"
    QString reason;        // the system's words, possibly starting with the device
    QString hint;          // the serial binding's own advice, may be empty
    bool exists = true;    // the device file is there
    bool mayOpen = true;   // this user has read and write access to it
    QString holder;        // "process 4711 (minicom)" when another process has it open
    bool network = false;  // a device server's address, not a device file
};

// One line, naming the device once: "cannot open /dev/ttyUSB0: it is in use by process 4711
// (minicom)". The dialout advice comes only when the user lacks access to the device.
QString PortOpenMessage(const PortOpenFacts& facts);

}  // namespace veltrane::cli
