#pragma once

#include <QString>
#include <QStringList>

namespace veltrane::cli {

// Several ports in one --port: "1,2,5-8", "COM3,/dev/ttyUSB0", "all",
// "tcp://10.0.0.5:4001,tcp://10.0.0.5:4002". Each item is what --port takes for one port (a
// number, COMn, a device path or a device server's address); "N-M" is the numbers N to M,
// "COMn-COMm" the COM names n to m.
// A malformed address is an error of the list.
bool IsPortList(const QString& text);

struct PortListExpansion {
    QStringList ports;  // one --port value each, in the order given, each once
    QString error;      // empty when the list is good
};
// allDevices: the serial devices that "ports" lists, for "all".
PortListExpansion ExpandPortList(const QString& text, const QStringList& allDevices);

// A short name for a port in file names and reports: "COM3" for 3 and COM3, the file name
// of a device path (ttyUSB0), host and port of a device server (10.0.0.5-4001).
QString PortLabel(const QString& port);

}  // namespace veltrane::cli
