#include "cli/system_platform.h"

#include "link/translation.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <QFile>

#include "cli/demo_port.h"
#include "link/line_port.h"
#include "link/network_address.h"
#include "link/port_open_failure.h"
#include "link/port_settings.h"

#ifdef Q_OS_WIN
#include "cli/windows_stop_events.h"
#else
#include <unistd.h>
#include <cerrno>
#endif

namespace veltrane::cli {

namespace {

// A handler may interrupt the program anywhere, so it writes just this type. Nothing here sets it
// back to 0: a stop request stays in force.
volatile std::sig_atomic_t g_interrupted = 0;

// The line a second stop writes before it ends the program, ready for the signal handler:
// g_atOnceLength is 0 while the line is being changed or none is set.
char g_atOnceLine[1024];
volatile std::sig_atomic_t g_atOnceLength = 0;

extern "C" void onInterrupt(int) {
#ifndef Q_OS_WIN
    const auto length = static_cast<std::size_t>(g_atOnceLength);
    if (g_interrupted != 0 && length != 0) {
        // write and _exit are safe in a signal handler; the port and the files close with
        // the process.
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, g_atOnceLine, length);
        ::_exit(1);
    }
#endif
    g_interrupted = 1;
}


}  // namespace

SystemPlatform::SystemPlatform() = default;
SystemPlatform::~SystemPlatform() {
    // Null when no port was opened or the last open failed.
    if (m_port) m_port->close();
}

void SystemPlatform::catchStopSignals() {
#ifdef Q_OS_WIN
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    // Console and session events set the same flag, so interrupted() has one place to look.
    catchWindowsStopEvents(g_interrupted);
#else
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls are restarted: the link's waits and the port go on.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

void SystemPlatform::commandEnded(int exitCode) {
#ifdef Q_OS_WIN
    windowsCommandEnded(exitCode);
#else
    Q_UNUSED(exitCode);
#endif
}

void SystemPlatform::ignoreBrokenPipe() {
#ifndef Q_OS_WIN
    // A closed pipe then fails the write instead of ending the program at once.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

std::vector<link::KeptPort> SystemPlatform::keptPorts() {
    return link::KeptPorts(link::programSettings()).list();
}

QStringList SystemPlatform::keptPortWarnings() {
    return link::KeptPorts(link::programSettings()).read().warnings;
}

CliPlatform::OpenedPort SystemPlatform::openPort(const QString& portArgument, bool demo,
                                                 const link::TlsSettings& tls) {
    OpenedPort opened;
    if (demo) {
        m_port = std::make_unique<DemoPort>();
        opened.device = link::translated("cli", "the simulated drive");
    } else {
        QString error;
        const QString device = link::resolvePortArgument(
            portArgument.isEmpty() ? QStringLiteral("1") : portArgument, &error);
        if (device.isEmpty()) {
            opened.error = error;
            return opened;
        }
        opened.device = device;
        // A device path, or a device server's address (tcp://, rfc2217://).
        auto line = std::make_unique<link::LinePort>([device](int) { return device; });
        line->setTlsSettings(tls);
        m_port = std::move(line);
    }
    const link::OpenResult result = m_port->open(1, link::driveLineSettings());
    if (!result.ok) {
        // The port that opens by name has asked the system why (link::portOpenFacts).
        link::PortOpenFacts facts;
        facts.device = opened.device;
        facts.reason = result.reason;
        facts.hint = result.hint;
        opened.error = !result.message.isEmpty() ? result.message : link::PortOpenMessage(facts);
        m_port.reset();
        return opened;
    }
    opened.port = m_port.get();
    return opened;
}

std::vector<link::NumberedPort> SystemPlatform::numberedPorts() {
    return link::numberedPorts();
}

QString SystemPlatform::deviceForNumber(int number) {
    return link::resolvePortDevice(number);
}

bool SystemPlatform::mayOpen(const QString& device) {
    return link::mayOpenDevice(device);
}

bool SystemPlatform::deviceExists(const QString& device) {
    return link::serialDeviceExists(device);
}

bool SystemPlatform::interrupted() {
    return g_interrupted != 0;
}

void SystemPlatform::setAtOnceStopWarning(const QString& warning) {
    g_atOnceLength = 0;
    if (warning.isEmpty()) return;
    // On a terminal the progress line goes first, as CliOutput::error does.
    QByteArray line = (QStringLiteral("veltrane-cli: ") + warning + QLatin1Char('\n')).toUtf8();
#ifndef Q_OS_WIN
    if (::isatty(STDERR_FILENO) == 1) line.prepend("\r\x1b[K");
#endif
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(line.size()),
                                              sizeof g_atOnceLine);
    std::memcpy(g_atOnceLine, line.constData(), length);
    g_atOnceLength = static_cast<std::sig_atomic_t>(length);
}

QByteArray SystemPlatform::readStandardInput(qint64 most) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    QByteArray bytes;
    // A pipe can deliver its data in pieces, so reading goes on until the limit, the end of input
    // or an error; what arrived before an error is still returned.
    while (bytes.size() < most) {
        const QByteArray piece = in.read(most - bytes.size());
        if (piece.isEmpty()) break;
        bytes += piece;
    }
    return bytes;
}

}  // namespace veltrane::cli
