// The registry reader of the Windows build (compiled there only).

#include <windows.h>

#include <string>

#include "link/adapter_latency.h"

namespace veltrane::link {

namespace {

class Win32Registry final : public RegistryReader {
public:
    // Keys are paths below HKEY_LOCAL_MACHINE. One that cannot be opened gives an empty list, just
    // like one without subkeys.
    QStringList subkeys(const QString& key) override {
        QStringList names;
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(key.utf16()), 0,
                          KEY_READ, &handle) != ERROR_SUCCESS) {
            return names;
        }
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            // Reset on every round: the call takes the buffer's capacity in characters and
            // overwrites it with the name's length, without the terminator.
            DWORD length = 256;
            // Any failure ends the loop, the normal end of the list included.
            if (RegEnumKeyExW(handle, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            names << QString::fromWCharArray(name, static_cast<qsizetype>(length));
        }
        RegCloseKey(handle);
        return names;
    }
    std::optional<QString> text(const QString& key, const QString& name) override {
        wchar_t value[256];
        // In bytes, not characters. A text that does not fit with its terminator makes the call
        // fail and gives nullopt.
        DWORD size = sizeof(value);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(key.utf16()),
                         reinterpret_cast<LPCWSTR>(name.utf16()), RRF_RT_REG_SZ, nullptr, value,
                         &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // No length is needed, as RegGetValueW ensures the terminator for string types.
        return QString::fromWCharArray(value);
    }
    std::optional<std::uint32_t> number(const QString& key, const QString& name) override {
        DWORD value = 0;
        DWORD size = sizeof(value);
        // The type flag makes a value of another type fail instead of being reinterpreted.
        if (RegGetValueW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(key.utf16()),
                         reinterpret_cast<LPCWSTR>(name.utf16()), RRF_RT_REG_DWORD, nullptr,
                         &value, &size) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    }
};

}  // namespace

std::unique_ptr<RegistryReader> systemRegistry() {
    return std::make_unique<Win32Registry>();
}

}  // namespace veltrane::link
