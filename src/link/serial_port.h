#pragma once

#include <QString>

#include "link/bytes.h"

namespace veltrane::link {

struct OpenResult {
    bool ok = false;
    QString reason;  // what the system said, for the message's detail text
    QString hint;    // what the user can do about it, may be empty
};

// The serial line as the link uses it. Two implementations: the Qt binding on a real
// port and the simulated drive.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // portNumber is the 1..12 of the connection dialog; settings is "38400,n,8,2".
    virtual OpenResult open(int portNumber, const QString& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void discardOutput() = 0;
    virtual void discardInput() = 0;
    virtual int bytesWaiting() = 0;
    virtual Bytes readAll() = 0;
    virtual void write(const Bytes& bytes) = 0;
};

}  // namespace veltrane::link
