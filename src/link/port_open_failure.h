#pragma once

#include <QString>
#include <QStringList>

#include "link/platform_advice.h"
#include "link/serial_port.h"

namespace veltrane::link {

// What the system says about a port that did not open.
struct PortOpenFacts {
    QString device;        // "/dev/ttyUSB0"
    QString reason;        // the system's words, possibly starting with the device
    QString hint;          // the serial binding's own advice, may be empty
    bool exists = true;    // the device file is there
    bool mayOpen = true;   // this user has read and write access to it
    QString holder;        // "process 4711 (minicom)" when another process has it open
    bool network = false;  // a device server's address, not a device file
    OsFamily os = kThisOs;  // whose advice the message gives
};

// The facts about device after the binding's failed open: whether the device file is there,
// whether this user may open it, and which other process holds it (where the system tells,
// Linux: /proc/PID/fd). A device server's address has no file to ask about.
PortOpenFacts portOpenFacts(const QString& device, const OpenResult& result);

// Whether this user may open the device for reading and writing (true for an address). On
// Windows, where a port has no permissions to read, the port is opened and closed again: a
// port another program holds cannot be opened.
bool mayOpenDevice(const QString& device);

// Whether the device is there at all (true for an address): a device file on Linux; on
// Windows a port the system lists ("COM3" is no file), or one that opens.
bool serialDeviceExists(const QString& device);

// The other processes that have device open, where the system tells, as HoldersText says
// them; empty when none is found.
QString portHolder(const QString& device);

// "process 4711 (minicom)", "process 4711 (minicom) and process 4712 (cat)"; past three, the
// first three and the count of the others: "process 1 (init), process 2 (a), process 3 (b)
// … and 41 more".
QString HoldersText(const QStringList& holders);

// One line, naming the device once: "cannot open /dev/ttyUSB0: it is in use by process 4711
// (minicom)". The advice about access (NoAccessAdvice) comes only when the user lacks it.
QString PortOpenMessage(const PortOpenFacts& facts);

}  // namespace veltrane::link
