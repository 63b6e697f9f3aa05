/*
 * Turns a port number and a settings string into a target, or a refusal with its reason, and hands
 * a good target to the binding's openDevice().
 */
#include "link/device_port.h"

#include "link/translation.h"

#include "link/port_names.h"

namespace veltrane::link {

OpenResult resolvePortTarget(int portNumber, const QString& settings, const PortResolver& resolve,
                             PortTarget& target) {
    // Resolved before the settings are judged, so that target.device is filled in even when they
    // are refused.
    target.device = resolve(portNumber);
    if (!parsePortSettings(settings, target.settings)) {
        return {false, translated("link", "Invalid port settings \"%1\".").arg(settings), {}};
    }
    if (target.device.isEmpty()) {
        return {false, translated("link", "There is no serial device for COM%1.").arg(portNumber),
                translated("link", "Plug in the adapter, or set VELTRANE_COM%1 to its device.")
                    .arg(portNumber)};
    }
    return {true, {}, {}};
}

// Calling an empty std::function throws, so the default takes its place here.
DevicePort::DevicePort(PortResolver resolve)
    : m_resolve(resolve ? std::move(resolve) : resolvePortDevice) {}

OpenResult DevicePort::open(int portNumber, const QString& settings) {
    // Closed first, so a refused target also leaves the port closed.
    close();
    PortTarget target;
    const OpenResult resolved = resolvePortTarget(portNumber, settings, m_resolve, target);
    if (!resolved.ok) return resolved;
    return openDevice(target);
}

}  // namespace veltrane::link
