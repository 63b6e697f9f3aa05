#include "link/win32_serial_port.h"

#include "link/translation.h"

#include <windows.h>

#include <algorithm>

#include "link/link_failure.h"
#include "link/port_names.h"
#include "link/windows_ports.h"

namespace veltrane::link {

namespace {

HANDLE handleOf(void* handle) {
    return static_cast<HANDLE>(handle);
}

// The system's words for an error code, without the trailing line break.
QString systemMessage(DWORD error) {
    wchar_t text[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text, static_cast<DWORD>(std::size(text)), nullptr);
    QString message = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    if (message.isEmpty()) message = translated("link", "system error %1").arg(error);
    return message;
}

// What to tell the user about an open that failed, beyond the system's own words.
QString hintFor(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return translated("link", "Check that the USB adapter is plugged in.");
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return translated("link", "Another program may hold the port.");
        default:
            return {};
    }
}

BYTE parityOf(PortSettings::Parity parity) {
    switch (parity) {
        case PortSettings::Parity::Even:
            return EVENPARITY;
        case PortSettings::Parity::Odd:
            return ODDPARITY;
        case PortSettings::Parity::None:
            break;
    }
    return NOPARITY;
}

}  // namespace

Win32SerialPort::Win32SerialPort(PortResolver resolve, QObject* parent)
    : QObject(parent), DevicePort(std::move(resolve)), m_handle(INVALID_HANDLE_VALUE) {}

Win32SerialPort::~Win32SerialPort() {
    close();
}

OpenResult Win32SerialPort::openDevice(const PortTarget& target) {
    close();
    const QString& device = target.device;
    const PortSettings& parsed = target.settings;
    m_device = device;
    const std::wstring path = windowsDevicePath(device).toStdWString();
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return {false, QStringLiteral("%1: %2").arg(device, systemMessage(error)), hintFor(error)};
    }
    auto refuse = [&](const char* call) {
        const DWORD error = GetLastError();
        CloseHandle(handle);
        return OpenResult{
            false,
            QStringLiteral("%1: %2: %3").arg(device, QLatin1String(call), systemMessage(error)),
            {}};
    };

    SetupComm(handle, 4096, 4096);
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle, &dcb)) return refuse("GetCommState");
    dcb.BaudRate = static_cast<DWORD>(parsed.baud);
    dcb.ByteSize = static_cast<BYTE>(parsed.dataBits);
    dcb.Parity = parityOf(parsed.parity);
    dcb.fParity = parsed.parity != PortSettings::Parity::None;
    dcb.StopBits = parsed.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    // No flow control of any kind: the drive has no handshake lines. DTR and RTS stay on, as
    // RS485 adapters that switch direction by themselves expect.
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(handle, &dcb)) return refuse("SetCommState");

    // Reads return at once with what has arrived (the documented MAXDWORD, 0, 0 case): the
    // link asks how much is waiting and never blocks in a read. A write of n characters of
    // 11 bits takes n x 11 / baud seconds (8 bytes at 38400: 2.3 ms); allowing twice that
    // plus 100 ms before the line is called stuck.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier =
        static_cast<DWORD>((2 * 11 * 1000 + parsed.baud - 1) / parsed.baud);
    timeouts.WriteTotalTimeoutConstant = 100;
    if (!SetCommTimeouts(handle, &timeouts)) return refuse("SetCommTimeouts");

    PurgeComm(handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    m_handle = handle;
    m_lostReported = false;
    return {true, {}, {}};
}

void Win32SerialPort::close() {
    m_lossReason.clear();
    if (!isOpen()) return;
    CloseHandle(handleOf(m_handle));
    m_handle = INVALID_HANDLE_VALUE;
}

bool Win32SerialPort::isOpen() const {
    return m_handle != INVALID_HANDLE_VALUE;
}

void Win32SerialPort::discardOutput() {
    if (!isOpen()) return;
    if (!PurgeComm(handleOf(m_handle), PURGE_TXABORT | PURGE_TXCLEAR)) {
        fail(QStringLiteral("PurgeComm"), GetLastError());
    }
}

void Win32SerialPort::discardInput() {
    if (!isOpen()) return;
    if (!PurgeComm(handleOf(m_handle), PURGE_RXABORT | PURGE_RXCLEAR)) {
        fail(QStringLiteral("PurgeComm"), GetLastError());
    }
}

int Win32SerialPort::bytesWaiting() {
    if (!isOpen()) return 0;
    DWORD errors = 0;
    COMSTAT status{};
    // Also clears a line error (framing, overrun), which would otherwise hold back input on
    // some drivers; the reply's CRC check catches the bytes it spoiled.
    if (!ClearCommError(handleOf(m_handle), &errors, &status)) {
        fail(QStringLiteral("ClearCommError"), GetLastError());
        return 0;
    }
    return static_cast<int>(status.cbInQue);
}

Bytes Win32SerialPort::readAll() {
    Bytes data;
    for (int waiting = bytesWaiting(); waiting > 0 && isOpen(); waiting = bytesWaiting()) {
        const std::size_t start = data.size();
        data.resize(start + static_cast<std::size_t>(waiting));
        DWORD got = 0;
        if (!ReadFile(handleOf(m_handle), data.data() + start, static_cast<DWORD>(waiting), &got,
                      nullptr)) {
            const DWORD error = GetLastError();
            data.resize(start);
            fail(QStringLiteral("ReadFile"), error);
            break;
        }
        data.resize(start + got);
        if (got == 0) break;
    }
    return data;
}

void Win32SerialPort::write(const Bytes& bytes) {
    if (!isOpen() || bytes.empty()) return;
    DWORD written = 0;
    if (!WriteFile(handleOf(m_handle), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr)) {
        fail(QStringLiteral("WriteFile"), GetLastError());
        return;
    }
    if (written < bytes.size()) fail(QStringLiteral("WriteFile"), ERROR_TIMEOUT);
}

QString Win32SerialPort::deviceName() const {
    return m_device;
}

AdapterLatency Win32SerialPort::adapterLatency(bool lower) {
    Q_UNUSED(lower);  // the driver takes its timer from the registry at plug-in: shown only
    QString portName = m_device;
    if (portName.startsWith(QLatin1String("\\\\.\\"))) portName = portName.mid(4);
    const std::unique_ptr<RegistryReader> registry = systemRegistry();
    if (!registry) return {};
    return windowsAdapterLatency(portName, *registry);
}

void Win32SerialPort::fail(const QString& what, unsigned long error) {
    // A pulled adapter fails every call while the handle stays valid: close at the first
    // failure and tell the user once.
    const QString reason =
        QStringLiteral("%1: %2: %3").arg(m_device, what, systemMessage(static_cast<DWORD>(error)));
    close();
    if (!m_lostReported) {
        m_lostReported = true;
        m_lossReason = portWentAwayText(reason);
        Q_EMIT lost(reason);
    }
}

}  // namespace veltrane::link
