// Veltrane: the QZ318-RL tuning tool. Builds the shared state, the serial line and the link,
// then the main window, and hands over to the event loop.

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QSettings>

#include "app/console_messages.h"
#include "app/tool_windows.h"
#include "app/unattended.h"
#include "link/drive_link.h"
#include "link/frame_trace.h"
#include "link/kept_ports.h"
#include "link/language.h"
#include "link/line_port.h"
#include "link/port_names.h"
#include "link/qt_wait_host.h"
#include "link/system_serial_port.h"
#include "link/translation.h"
#include "parameters/app_state.h"
#include "ui/main/main_window.h"
#include "ui/main/product_icon.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/message_box_service.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::ui::UiContext;
using veltrane::ui::main::MDIForm1;

// The program's options, one list for the help text and the parsing.
struct ProgramOptions {
    QCommandLineParser parser;
    // --trace FILE: every frame on the line into FILE while the tool runs, for support.
    QCommandLineOption trace{
        QStringLiteral("trace"),
        veltrane::link::translated("app",
                                   "Write every request and reply on the serial line to <file> "
                                   "(- for standard error)."),
        QStringLiteral("file")};  // the value's name is the option's syntax, as the command line's
    // --fast: the fast link for this run, whatever the "Fast Link" entry was left at.
    QCommandLineOption fast{
        QStringLiteral("fast"),
        veltrane::link::translated("app",
                                   "Take each reply as soon as it is complete (the \"Fast Link\" "
                                   "entry of the Drive menu) for this run; the requests stay the "
                                   "same.")};

    // --language CODE: the windows' language for this run, whatever the settings say.
    QCommandLineOption language{
        QStringLiteral("language"),
        veltrane::link::translated("app", "Show the windows in <language>: en or zh_CN."),
        QStringLiteral("language")};

    ProgramOptions() {
        parser.setApplicationDescription(
            veltrane::link::translated("app", "Tunes and configures the QZ318-RL drive."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(trace);
        parser.addOption(fast);
        parser.addOption(language);
    }
};

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Veltrane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
}

// The language of this run: --language, else the one chosen in "Language", else the
// system's. Installed before any text is made.
QString runLanguage(const QStringList& arguments) {
    ProgramOptions options;
    options.parser.parse(arguments);
    return veltrane::link::chosenLanguage(options.parser.value(options.language),
                                          veltrane::link::rememberedLanguage(
                                              veltrane::link::programSettings()),
                                          QLocale::system().uiLanguages());
}

// --help, --version and a wrong option are answered before the windows' application
// exists: it needs a display, and printing a help text must not (an ssh session, a
// package build). QCommandLineParser::process prints and ends the program for these.
void answerTheCommandLineWithoutADisplay(int argc, char** argv) {
    QCoreApplication console(argc, argv);
    nameTheProgram();
    veltrane::link::installLanguage(runLanguage(QCoreApplication::arguments()));
    ProgramOptions options;
    options.parser.process(console);
}

}  // namespace

int main(int argc, char** argv) {
    answerTheCommandLineWithoutADisplay(argc, argv);

    QApplication application(argc, argv);
    nameTheProgram();
    const QString language = runLanguage(QCoreApplication::arguments());
    veltrane::link::installLanguage(language);
    QApplication::setWindowIcon(veltrane::ui::main::productIcon());
    veltrane::ui::installDesignFonts();

    ProgramOptions programOptions;
    QCommandLineParser& options = programOptions.parser;
    const QCommandLineOption& traceOption = programOptions.trace;
    const QCommandLineOption& fastOption = programOptions.fast;
    options.process(application);
    std::unique_ptr<veltrane::link::FrameTrace> trace;
    if (options.isSet(traceOption)) {
        QString error;
        trace = veltrane::link::FrameTrace::openFile(options.value(traceOption), error);
        if (!trace) {
            std::fprintf(stderr, "veltrane: %s\n", qPrintable(error));
            return 2;
        }
    }

    const bool autoconnect = veltrane::app::autoconnectRequested();

    veltrane::parameters::AppState state;
    veltrane::link::QtWaitHost host;
    // A serial device, or a device server that VELTRANE_COMn names (tcp://, rfc2217://).
    veltrane::link::LinePort port(veltrane::link::resolvePortDevice);
    // And the network ports kept in the settings, by their numbers from 1001 on, each with its
    // TLS settings; the connection dialog keeps them, the command line reads the same ones.
    veltrane::link::KeptPorts keptPorts(veltrane::link::programSettings());
    port.setKeptPorts(&keptPorts);
    veltrane::ui::QtMessageService messageBoxes;
    veltrane::app::ConsoleMessages consoleMessages;
    veltrane::ui::MessageService& messages =
        autoconnect ? static_cast<veltrane::ui::MessageService&>(consoleMessages) : messageBoxes;
    veltrane::ui::StatusLampPanel lamp;
    veltrane::ui::LinkMessages linkMessages(messages, lamp);
    veltrane::link::DriveLink link(state.link, port, host, linkMessages);
    link.setTrace(trace.get());
    veltrane::ui::ToolWindows windows;
    UiContext context{state, link, messages, lamp, windows};

    MDIForm1 window(context, lamp);
    messageBoxes.setParentWidget(&window);
    window.setKeptPorts(&keptPorts);
    // Whether the user left the fast link on.
    QSettings& settings = veltrane::link::programSettings();
    const QString fastKey = QStringLiteral("link/fast");
    window.setFastLink(options.isSet(fastOption) || settings.value(fastKey, false).toBool());
    window.setFastLinkListener([&settings, fastKey](bool on) { settings.setValue(fastKey, on); });
    window.setLanguage(language, [&settings](const QString& code) {
        veltrane::link::rememberLanguage(settings, code);
    });
    veltrane::app::registerToolWindows(window, context);

    // A pulled adapter or a closed connection: the port has closed itself; the menus follow
    // and the user is told once.
    QObject::connect(&port, &veltrane::link::LinePort::lost, &window,
                     [&window](const QString& reason) { window.portLost(reason); });

    int exitCode = 0;
    window.show();
    if (veltrane::app::startupProbeRequested()) veltrane::app::startStartupProbe(window);
    if (autoconnect) veltrane::app::startAutoconnect(window, exitCode);

    const int loopCode = QApplication::exec();
    int code = loopCode != 0 ? loopCode : exitCode;
    // A trace that lost lines is no trace to send with a support request: said on the way
    // out, as the command line says it.
    if (trace) {
        // The figures of the last connection, as the command line's trace ends with them.
        if (link.stats().requests > 0) trace->figures(host.microsecondCount(), link.stats());
        const QString lost = trace->finishFile();
        if (!lost.isEmpty()) {
            const QString text =
                veltrane::link::translated("app", "veltrane: the trace %1 is incomplete: %2")
                    .arg(options.value(traceOption), lost);
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            if (code == 0) code = 7;
        }
    }
    return code;
}
