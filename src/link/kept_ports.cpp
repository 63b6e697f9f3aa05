/*
 * Keeps the user's network ports in one settings array and finds them again by number or name. An
 * entry's number is 1001 plus its place in the list that was read, so every function that takes a
 * number needs that list in its order. Changes go one way: read the list afresh, check the new
 * entry with keptPortProblem, then write the whole array back. Reading skips entries without a
 * name or a parsable address, but loads one with a malformed pin or wait, marked with a problem
 * and carrying the raw text for the next write.
 */
#include "link/kept_ports.h"

#include "link/translation.h"

#include <algorithm>

#include <QSettings>

#include "link/network_address.h"
#include "link/port_names.h"
#include "link/reply_wait.h"

namespace veltrane::link {

namespace {

const QString kArray = QStringLiteral("networkPorts");
const QString kReplyWaitKey = QStringLiteral("replyWaitMs");

}  // namespace

// True for 1001 to 1099. It speaks of the range only: a number in it may have no port behind it.
bool isKeptPortNumber(int number) {
    return number >= kFirstKeptPortNumber && number < kFirstKeptPortNumber + kMostKeptPorts;
}

namespace {

// Returns a pointer into the caller's list, valid only while that list is neither changed nor
// destroyed. The range check comes first so that the subtraction cannot go below zero before the
// cast. With three ports kept, 1003 gives index 2 and 1004 gives null.
const KeptPort* keptPortOf(int number, const std::vector<KeptPort>& kept) {
    if (!isKeptPortNumber(number)) return nullptr;
    const auto index = static_cast<std::size_t>(number - kFirstKeptPortNumber);
    return index < kept.size() ? &kept[index] : nullptr;
}

}  // namespace

QString portTitle(int number, const std::vector<KeptPort>& kept) {
    if (const KeptPort* port = keptPortOf(number, kept)) {
        // Both texts are filled in by one call, so a "%2" inside the user's own name stays as
        // typed.
        return QStringLiteral("%1 \u2014 %2").arg(port->name, port->address);
    }
    // In the kept range but past the end of the list, for example after a removal: it must not be
    // shown as a serial port.
    if (isKeptPortNumber(number)) return translated("link", "network port %1").arg(number);
    return QStringLiteral("COM%1").arg(number);
}

QString keptPortAddress(int number, const std::vector<KeptPort>& kept) {
    const KeptPort* port = keptPortOf(number, kept);
    return port != nullptr ? port->address : QString();
}

QString noKeptPortReason(int number) {
    return translated("link",
                      "no network port is kept as %1; the kept ones are listed after the "
                      "serial ports (Connect To Drive, \"Net…\"; veltrane-cli ports)")
        .arg(number);
}

QString keptPortProblem(const KeptPort& port, const std::vector<KeptPort>& others) {
    const QString name = port.name.trimmed();
    if (name.isEmpty()) return translated("link", "The port needs a name.");
    // keptPortByArgument tries a number before any name, so a port named "1002" could not be
    // reached by that name.
    if (looksLikeNetworkAddress(name) || readPortNumber(name).number) {
        return translated("link",
                          "\"%1\" is a port number or an address; give the port a name "
                          "such as \"plant-7\".")
            .arg(name);
    }
    // Names are compared without regard to case because the lookup does so too: of "Plant" and
    // "plant" only the first would ever be found.
    for (const KeptPort& other : others) {
        if (other.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return translated("link", "A port named \"%1\" is kept already.").arg(name);
        }
    }
    if (!looksLikeNetworkAddress(port.address)) {
        return QStringLiteral("%1: %2").arg(port.address.trimmed(), notNetworkAddressReason());
    }
    // The parser's own reason is more exact than the general one above, so it is passed on as it
    // stands.
    QString why;
    const auto address = parseNetworkAddress(port.address, &why);
    if (!address) return why;
    // Whether TLS settings fit depends on the address's scheme, so this check needs the parsed
    // address.
    switch (tlsPartsClash(address->tls, TlsParts::of(port.tls))) {
        case TlsPartsClash::None:
            break;
        case TlsPartsClash::WithoutTls:
            return translated("link", "The TLS settings go with a port behind TLS: %1.")
                .arg(schemeList(true, SchemeShown::Usage));
        case TlsPartsClash::CertificateWithoutKey:
            return translated("link", "The client certificate needs its key.");
        case TlsPartsClash::KeyWithoutCertificate:
            return translated("link", "The key needs its client certificate.");
    }
    // The wait is unsigned, so only its upper end needs a check.
    if (port.replyWaitMs > kMostReplyWaitMs) {
        return translated("link", "The extra reply wait is 0..%1 ms.").arg(kMostReplyWaitMs);
    }
    // others leaves out the port being replaced: changing one of 99 counts 98 and passes, while
    // adding a hundredth counts 99 and is refused.
    if (others.size() >= static_cast<std::size_t>(kMostKeptPorts)) {
        return translated("link", "At most %1 network ports are kept.").arg(kMostKeptPorts);
    }
    return {};
}

// Built on the first call and shared by every later one, so all callers work on the same QSettings
// object.
QSettings& programSettings() {
    static QSettings settings(QStringLiteral("Veltrane"), QStringLiteral("Veltrane"));
    return settings;
}

KeptPortsReading KeptPorts::read() const {
    KeptPortsReading reading;
    const int count = m_settings.beginReadArray(kArray);
    // The settings file is the user's to edit: its count is not taken on trust.
    const int read = std::clamp(count, 0, kMostKeptPorts);
    // A count of 120 reads 99 entries and warns; a negative one reads none and gives no warning.
    if (count > read) {
        reading.warnings << translated("link",
                                       "the settings name %1 network ports; the first %2 are "
                                       "read, the rest is ignored (%3)")
                                .arg(count)
                                .arg(read)
                                .arg(m_settings.fileName());
    }
    for (int i = 0; i < read; ++i) {
        m_settings.setArrayIndex(i);
        KeptPort port;
        port.name = m_settings.value(QStringLiteral("name")).toString();
        port.address = m_settings.value(QStringLiteral("address")).toString();
        port.tls.caFile = m_settings.value(QStringLiteral("tlsCa")).toString();
        port.tls.certificateFile = m_settings.value(QStringLiteral("tlsCert")).toString();
        port.tls.keyFile = m_settings.value(QStringLiteral("tlsKey")).toString();
        // An entry edited by hand into something unusable is left out, not guessed at.
        if (port.name.isEmpty() || !parseNetworkAddress(port.address)) continue;
        // A blank pin means that none was set. Only text that fails to parse marks the port as
        // refused.
        const QString pin = m_settings.value(QStringLiteral("tlsPin")).toString();
        if (!pin.trimmed().isEmpty()) {
            QString why;
            const auto sha256 = parseSha256Fingerprint(pin, &why);
            if (sha256) {
                port.tls.pinnedSha256 = *sha256;
            } else {
                // Without its pin the port would take any certificate the CA signed.
                port.malformedPin = pin;
                // The port is appended further down, so the present size of the list is its index.
                // Entries skipped above use up no number.
                port.problem =
                    translated("link",
                               "the network port %1 (%2) is not used: its pinned fingerprint %3")
                        .arg(port.name)
                        .arg(keptPortNumber(reading.ports.size()))
                        .arg(why);
            }
        }
        // Without the wait the user set, every reply of a slow line would time out.
        const QString wait = m_settings.value(kReplyWaitKey).toString();
        // Blank or absent leaves the wait at 0, which is valid and no problem.
        if (!wait.trimmed().isEmpty()) {
            const std::optional<std::uint32_t> ms = readReplyWaitMs(wait);
            if (ms) {
                port.replyWaitMs = *ms;
            } else {
                port.malformedReplyWait = wait;
                // A bad pin is reported ahead of a bad wait, but the raw text of both is kept, so
                // writing loses neither.
                if (port.problem.isEmpty()) {
                    port.problem =
                        translated("link",
                                   "the network port %1 (%2) is not used: its extra "
                                   "reply wait \"%3\" is not 0..%4 milliseconds")
                            .arg(port.name, QString::number(keptPortNumber(reading.ports.size())),
                                 wait, QString::number(kMostReplyWaitMs));
                }
            }
        }
        // A port with a problem is still listed. It keeps its number and can be shown with its
        // reason; whoever opens ports has to look at problem first.
        reading.ports.push_back(port);
    }
    m_settings.endArray();
    return reading;
}

// Replaces the whole array. Without the removal, going from three entries to two would leave the
// third one's keys behind, and an entry whose wait was cleared would keep its old replyWaitMs.
void KeptPorts::write(const std::vector<KeptPort>& ports) {
    m_settings.remove(kArray);
    m_settings.beginWriteArray(kArray, static_cast<int>(ports.size()));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const KeptPort& port = ports[i];
        m_settings.setArrayIndex(static_cast<int>(i));
        m_settings.setValue(QStringLiteral("name"), port.name.trimmed());
        m_settings.setValue(QStringLiteral("address"), port.address.trimmed());
        m_settings.setValue(QStringLiteral("tlsCa"), port.tls.caFile);
        m_settings.setValue(QStringLiteral("tlsCert"), port.tls.certificateFile);
        m_settings.setValue(QStringLiteral("tlsKey"), port.tls.keyFile);
        // A valid pin wins over malformed text. With neither, an empty value is written, which
        // read() takes as no pin.
        m_settings.setValue(QStringLiteral("tlsPin"),
                            port.tls.pinnedSha256.isEmpty()
                                ? port.malformedPin
                                : sha256FingerprintText(port.tls.pinnedSha256));
        // Only where the port has one: an entry without stays as it was.
        if (port.replyWaitMs > 0) {
            m_settings.setValue(kReplyWaitKey, port.replyWaitMs);
        } else if (!port.malformedReplyWait.isEmpty()) {
            // Put back as it was found, so the next read refuses the port again instead of running
            // it without the wait.
            m_settings.setValue(kReplyWaitKey, port.malformedReplyWait);
        }
    }
    m_settings.endArray();
    // Written out at once, so that another process sharing these settings can see the change.
    m_settings.sync();
}

// Nothing is written when a reason is returned. The new port goes to the end and leaves the other
// numbers alone: after three ports it becomes 1004.
QString KeptPorts::add(const KeptPort& port) {
    std::vector<KeptPort> ports = list();
    const QString problem = keptPortProblem(port, ports);
    if (!problem.isEmpty()) return problem;
    KeptPort kept = port;
    kept.name = kept.name.trimmed();
    kept.address = kept.address.trimmed();
    ports.push_back(kept);
    write(ports);
    return {};
}

// index counts from zero in the order of list(), so number 1002 is index 1.
QString KeptPorts::change(std::size_t index, const KeptPort& port) {
    std::vector<KeptPort> ports = list();
    if (index >= ports.size()) return translated("link", "There is no such network port.");
    // The entry itself is left out, otherwise keeping its name would clash with itself.
    std::vector<KeptPort> others = ports;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(index));
    const QString problem = keptPortProblem(port, others);
    if (!problem.isEmpty()) return problem;
    // The whole entry is replaced, malformedPin and malformedReplyWait included. A caller that
    // hands them back without a valid value keeps the port refused.
    ports[index] = port;
    ports[index].name = port.name.trimmed();
    ports[index].address = port.address.trimmed();
    write(ports);
    return {};
}

// Numbers and indexes taken before a removal may name a different port afterwards, so callers need
// to read the list again.
QString KeptPorts::remove(std::size_t index) {
    std::vector<KeptPort> ports = list();
    if (index >= ports.size()) return translated("link", "There is no such network port.");
    ports.erase(ports.begin() + static_cast<std::ptrdiff_t>(index));
    write(ports);
    return {};
}

// Goes through the text lookup, so that a number given as an int and one typed by the user find
// the same port.
std::optional<KeptPort> KeptPorts::byNumber(int number) const {
    if (!isKeptPortNumber(number)) return std::nullopt;
    return keptPortByArgument(list(), QString::number(number));
}

std::optional<KeptPort> KeptPorts::byArgument(const QString& text) const {
    return keptPortByArgument(list(), text);
}

// Returns a copy, so it outlives the list. A port with a problem is returned like any other.
std::optional<KeptPort> keptPortByArgument(const std::vector<KeptPort>& ports,
                                           const QString& given) {
    const QString text = given.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const PortNumberText read = readPortNumber(text);
    // A plain number is settled here and never tried as a name; text read as a COM name goes on to
    // the name search.
    if (read.number && !read.comName) {
        if (!isKeptPortNumber(read.value)) return std::nullopt;
        const auto index = static_cast<std::size_t>(read.value - kFirstKeptPortNumber);
        if (index >= ports.size()) return std::nullopt;
        return ports[index];
    }
    for (const KeptPort& port : ports) {
        if (port.name.compare(text, Qt::CaseInsensitive) == 0) return port;
    }
    return std::nullopt;
}

}  // namespace veltrane::link
