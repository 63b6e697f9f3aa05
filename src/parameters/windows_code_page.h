#pragma once

// Windows only: text in one of the system's code pages, converted by the system itself with
// explicit lengths, so that every byte counts (NUL bytes included). Qt's own conversion
// drops a trailing NUL there, and without ICU it knows no GB18030.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <windows.h>

namespace veltrane::parameters {

inline QString FromCodePage(UINT codePage, QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()),
                        length);
    return text;
}

inline QByteArray ToCodePage(UINT codePage, const QString& text) {
    if (text.isEmpty()) return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(codePage, 0, wide, size, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(length, Qt::Uninitialized);
    WideCharToMultiByte(codePage, 0, wide, size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// GB18030 is code page 54936; where that is missing (Wine), GBK (936), its two-byte part,
// which holds every name the drive's tables use.
inline UINT Gb18030CodePage() {
    return IsValidCodePage(54936) ? 54936 : 936;
}

}  // namespace veltrane::parameters
