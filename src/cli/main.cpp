// veltrane-cli: the QZ318-RL drive from scripts and production lines. The commands live in
// the veltrane_cli library; this file gives them the machine's streams, ports and clock.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "cli/cli_app.h"
#include "cli/system_platform.h"

#ifdef Q_OS_WIN
#include <io.h>
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Ctrl+C, SIGTERM and SIGHUP end a watch at the end of its line and a step or tune after
    // the running test, so the drive leaves test mode with its old gains; the other commands
    // stop at once.
    if (arguments.contains(QStringLiteral("watch")) || arguments.contains(QStringLiteral("step")) ||
        arguments.contains(QStringLiteral("tune")))
        veltrane::cli::SystemPlatform::catchStopSignals();
    veltrane::cli::SystemPlatform::ignoreBrokenPipe();

    // The descriptors themselves, unbuffered: every line is out when it is written (a watch
    // into a file or a pipe), and a write that fails is seen at once.
    QFile out;
    QFile err;
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
#ifdef Q_OS_WIN
    const bool errIsTerminal = false;
#else
    const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
#endif
    veltrane::cli::SystemPlatform platform;
    return veltrane::cli::RunCli(arguments, platform, out, err, errIsTerminal);
}
