// veltrane-cli: the QZ318-RL drive from scripts and production lines. The commands live in
// the veltrane_cli library; this file gives them the machine's streams, ports and clock.

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include "cli/cli_app.h"
#include "cli/fleet.h"
#include "cli/fleet_report.h"
#include "cli/system_platform.h"
#include "link/language.h"

#ifdef Q_OS_WIN
#include <io.h>
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

namespace {

// The step PNG has text, which needs the system's fonts and so a GUI application object;
// without a display it draws offscreen. Other runs need Qt Core only.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, bool gui) {
    if (!gui) return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the command's own lines only: the platform's remarks while it
    // starts (no runtime folder, no display) are dropped.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return application;
}

}  // namespace

int main(int argc, char** argv) {
    // The arguments as the commands' parser reads them, before any application object.
    QStringList given;
    for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    const veltrane::cli::StartupNeeds needs = veltrane::cli::StartupNeedsOf(given);
    const std::unique_ptr<QCoreApplication> application =
        makeApplication(argc, argv, needs.guiApplication);
    QCoreApplication::setApplicationName(QStringLiteral("veltrane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
    // The messages and the help in the language LANG, LC_ALL or LC_MESSAGES name, as other
    // tools speak; what scripts read (files, JSON, CSV, the trace, exit codes) stays English.
    // A run for one drive of several is the line's: its messages, error records and
    // differences go into the report, which reads the same in every language.
    if (!qEnvironmentVariableIsSet(veltrane::cli::kFleetResultVariable)) {
        veltrane::link::installLanguage(
            veltrane::link::chosenLanguage({}, {}, QLocale::system().uiLanguages()));
    }

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // Ctrl+C, SIGTERM and SIGHUP (on Windows also Ctrl+Break, a closed console, log-off and
    // shut-down) end a watch at the end of its line and a step or tune after the running
    // test, so the drive leaves test mode with its old gains; the other commands stop at once.
    if (needs.catchStopSignals) veltrane::cli::SystemPlatform::catchStopSignals();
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
    // The production line: several ports run this program once per port, each of which
    // shows its progress to the line on a pipe.
    int code = 0;
    if (veltrane::cli::IsFleetRun(arguments)) {
        veltrane::cli::SystemPlatform::catchStopSignals();
        code = veltrane::cli::RunFleet(arguments, QCoreApplication::applicationFilePath(),
                                       platform, out, err, errIsTerminal);
    } else {
        const bool showsProgress =
            errIsTerminal || qEnvironmentVariableIsSet(veltrane::cli::kFleetProgressVariable);
        code = veltrane::cli::RunCli(arguments, platform, out, err, showsProgress,
                                     qEnvironmentVariable(veltrane::cli::kFleetResultVariable));
    }
    veltrane::cli::SystemPlatform::commandEnded(code);
    return code;
}
