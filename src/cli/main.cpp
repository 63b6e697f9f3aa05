// veltrane-cli: the QZ318-RL drive from scripts and production lines. The commands live in
// the veltrane_cli library; this file gives them the machine's streams, ports and clock.

#include <cstdio>

#include <QCoreApplication>
#include <QFile>

#include "cli/cli_app.h"
#include "cli/system_platform.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Ctrl+C ends a watch at the end of its line and a step or tune after the running test,
    // so the drive leaves test mode; the other commands stop at once.
    if (arguments.contains(QStringLiteral("watch")) || arguments.contains(QStringLiteral("step")) ||
        arguments.contains(QStringLiteral("tune")))
        veltrane::cli::SystemPlatform::catchInterrupt();

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
#ifdef Q_OS_WIN
    const bool errIsTerminal = false;
#else
    const bool errIsTerminal = ::isatty(STDERR_FILENO) == 1;
#endif
    veltrane::cli::SystemPlatform platform;
    return veltrane::cli::RunCli(arguments, platform, out, err, errIsTerminal);
}
