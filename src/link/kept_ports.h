#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "link/tls_check.h"

class QSettings;

namespace veltrane::link {

// A device server the user keeps in the program's settings, so that the windows reach it
// without an environment variable: a name, the address as the command line writes it
// ("tcp://HOST:PORT", "rfc2217+tls://HOST:PORT"), behind TLS how it is trusted, and the
// wait the user adds to every reply window of the link while it is open (a drive behind a
// slow network: DriveLink::setAddedWaitMs; 0..kMostReplyWaitMs).
struct KeptPort {
    QString name;
    QString address;
    TlsSettings tls = {};
    std::uint32_t replyWaitMs = 0;
    // Why the port may not be used as its entry in the settings stands (a pinned fingerprint
    // that is none: the port would trust the CA alone), in the user's words; empty when it
    // may.
    QString problem = {};
    // The pinned fingerprint as the settings hold it when it is none: kept as it is when the
    // ports are written, so that the port stays refused until the user mends it.
    QString malformedPin = {};
    // The same for the extra reply wait when the settings hold no 0..kMostReplyWaitMs.
    QString malformedReplyWait = {};
    bool operator==(const KeptPort&) const = default;
};

// The kept ports as read from the settings, and what of the settings was not read, in the
// user's words ("the settings name 2000000000 network ports; the first 99 are read, the
// rest is ignored"). A port that may not be used says so itself (KeptPort::problem).
struct KeptPortsReading {
    std::vector<KeptPort> ports;
    QStringList warnings;
};

// Kept ports are numbered after every serial port number: the first one kept is 1001, the
// next 1002, in the order they were kept (removing one moves the later ones down by one).
inline constexpr int kFirstKeptPortNumber = 1001;
inline constexpr int kMostKeptPorts = 99;
inline int keptPortNumber(std::size_t index) {
    return kFirstKeptPortNumber + static_cast<int>(index);
}
bool isKeptPortNumber(int number);
// How every window, message, journal and trace names a port: a kept network port by the name
// the user gave it and its address ("plant-7 — tcp://127.0.0.1:4711"), a serial port by
// its number ("COM3"). kept: the kept ports in their order.
QString portTitle(int number, const std::vector<KeptPort>& kept);
// The address a kept port's number opens; empty for any other number.
QString keptPortAddress(int number, const std::vector<KeptPort>& kept);

// Why a kept port's number opens nothing: none is kept under it (any more).
QString noKeptPortReason(int number);

// Why port may not be kept beside others (the ports already kept, without the one it
// replaces); empty when it may. A malformed address gets the command line's own reason.
QString keptPortProblem(const KeptPort& port, const std::vector<KeptPort>& others);

// The kept port of ports that a number (1001 ..) or a name (any case) names.
std::optional<KeptPort> keptPortByArgument(const std::vector<KeptPort>& ports,
                                           const QString& text);

// The settings the windows and the command line share (organisation and application
// "Veltrane", as the program's other settings).
QSettings& programSettings();

// The kept ports in settings, in their order. The store is one QSettings array,
// "networkPorts", each entry with name, address, tlsCa, tlsCert, tlsKey, tlsPin and, for a
// port with an extra reply wait, replyWaitMs.
class KeptPorts {
public:
    explicit KeptPorts(QSettings& settings) : m_settings(settings) {}

    // Reads at most kMostKeptPorts entries, whatever number the settings give.
    KeptPortsReading read() const;
    std::vector<KeptPort> list() const { return read().ports; }
    // Each returns why not (keptPortProblem, or no such entry); empty when done and written.
    QString add(const KeptPort& port);
    QString change(std::size_t index, const KeptPort& port);
    QString remove(std::size_t index);

    // The kept port a number (1001 ..) or a name (any case) names.
    std::optional<KeptPort> byNumber(int number) const;
    std::optional<KeptPort> byArgument(const QString& text) const;

private:
    void write(const std::vector<KeptPort>& ports);
    QSettings& m_settings;
};

}  // namespace veltrane::link
