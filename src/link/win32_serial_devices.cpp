#include <windows.h>

#include <setupapi.h>

#include <QStringList>

#include "link/system_serial_devices.h"
#include "link/windows_ports.h"

namespace veltrane::link {

namespace {

// The device-manager class of serial and parallel ports, {4D36E978-E325-11CE-BFC1-08002BE10318}.
const GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM: one value per COM port the system has, its data the
// port's name ("COM3"). Every serial driver writes here, Wine's mapped ports included.
QStringList registryPorts() {
    QStringList ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS) {
        return ports;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = static_cast<DWORD>(std::size(name));
        wchar_t data[256] = {};
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);  // room for a missing terminator
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        ports << QString::fromWCharArray(data).trimmed();
    }
    RegCloseKey(key);
    return ports;
}

QString deviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[1024] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                           reinterpret_cast<BYTE*>(text),
                                           sizeof(text) - 2 * sizeof(wchar_t), nullptr)) {
        return {};
    }
    // REG_MULTI_SZ (hardware ids): the strings one after another; the first names the device
    // most exactly.
    return QString::fromWCharArray(text);
}

// The ports the device manager knows, with their description and USB ids. Empty where
// SetupAPI does not answer.
std::vector<SerialDeviceDetails> deviceManagerPorts() {
    std::vector<SerialDeviceDetails> ports;
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return ports;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        HKEY key =
            SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
        if (key == INVALID_HANDLE_VALUE) continue;
        wchar_t name[256] = {};
        DWORD nameBytes = sizeof(name) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                             reinterpret_cast<BYTE*>(name), &nameBytes);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        SerialDeviceDetails details;
        details.device.systemLocation = QString::fromWCharArray(name).trimmed();
        if (!details.device.systemLocation.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
            continue;  // a printer port (LPT1) of the same class
        }
        details.description = deviceProperty(set, device, SPDRP_FRIENDLYNAME);
        if (details.description.isEmpty()) {
            details.description = deviceProperty(set, device, SPDRP_DEVICEDESC);
        }
        details.device.usb = usbIdsFromHardwareId(deviceProperty(set, device, SPDRP_HARDWAREID),
                                                  details.vendorId, details.productId);
        ports.push_back(details);
    }
    SetupDiDestroyDeviceInfoList(set);
    return ports;
}

}  // namespace

std::vector<SerialDeviceDetails> systemSerialDevices() {
    return mergeWindowsPorts(registryPorts(), deviceManagerPorts());
}

}  // namespace veltrane::link
