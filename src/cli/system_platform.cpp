#include "cli/system_platform.h"

#include <csignal>

#include <QFileInfo>

#include "cli/demo_port.h"
#include "link/system_serial_port.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace veltrane::cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int) {
    g_interrupted = 1;
}

const QString kSettings = QStringLiteral("38400,n,8,2");

}  // namespace

SystemPlatform::SystemPlatform() = default;
SystemPlatform::~SystemPlatform() {
    if (m_port) m_port->close();
}

void SystemPlatform::catchInterrupt() {
    std::signal(SIGINT, onInterrupt);
}

CliPlatform::OpenedPort SystemPlatform::openPort(const QString& portArgument, bool demo) {
    OpenedPort opened;
    if (demo) {
        m_port = std::make_unique<DemoPort>();
        opened.device = QStringLiteral("the simulated drive");
    } else {
        QString error;
        const QString device = link::resolvePortArgument(
            portArgument.isEmpty() ? QStringLiteral("1") : portArgument, &error);
        if (device.isEmpty()) {
            opened.error = error;
            return opened;
        }
        opened.device = device;
        m_port = std::make_unique<link::SystemSerialPort>([device](int) { return device; });
    }
    const link::OpenResult result = m_port->open(1, kSettings);
    if (!result.ok) {
        opened.error = QStringLiteral("cannot open %1: %2").arg(opened.device, result.reason);
        if (!result.hint.isEmpty()) opened.error += QLatin1Char(' ') + result.hint;
        m_port.reset();
        return opened;
    }
    opened.port = m_port.get();
    return opened;
}

std::vector<link::SerialDeviceDetails> SystemPlatform::serialDevices() {
    return link::listSerialDevices();
}

QString SystemPlatform::deviceForNumber(int number) {
    return link::resolvePortDevice(number);
}

bool SystemPlatform::mayOpen(const QString& device) {
#ifdef Q_OS_WIN
    Q_UNUSED(device);
    return true;
#else
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0;
#endif
}

bool SystemPlatform::interrupted() {
    return g_interrupted != 0;
}

}  // namespace veltrane::cli
