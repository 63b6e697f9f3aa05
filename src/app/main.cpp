// Veltrane: the QZ318-RL tuning tool. Builds the shared state, the serial line and the link,
// then the main window, and hands over to the event loop.

#include <memory>

#include <QApplication>

#include "app/console_messages.h"
#include "app/unattended.h"
#include "link/drive_link.h"
#include "link/port_names.h"
#include "link/qt_serial_port.h"
#include "link/qt_wait_host.h"
#include "parameters/app_state.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/main/main_window.h"
#include "ui/main/product_icon.h"
#include "ui/toolkit/message_box_service.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/ui_context.h"

namespace {

using veltrane::ui::UiContext;
using veltrane::ui::main::MDIForm1;
using veltrane::ui::main::WindowKind;

// The tool windows register with the main window here, one factory each; a menu command whose
// window is not registered shows nothing.
void registerToolWindows(MDIForm1& window, UiContext& context) {
    window.registerWindow(WindowKind::CurrentLoop, [&context](QWidget* parent) -> QWidget* {
        return new veltrane::ui::current_loop::CurrentLoopWindow(context, parent);
    });
    window.registerWindow(WindowKind::ErrorLog, [&context](QWidget* parent) -> QWidget* {
        return new veltrane::ui::diagnostics::Form4(context, parent);
    });
    window.registerWindow(WindowKind::Offset, [&context](QWidget* parent) -> QWidget* {
        return new veltrane::ui::diagnostics::Form7(context, parent);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltrane"));
    QApplication::setApplicationVersion(QStringLiteral(VELTRANE_VERSION));
    QApplication::setWindowIcon(veltrane::ui::main::productIcon());

    const bool autoconnect = veltrane::app::autoconnectRequested();

    veltrane::parameters::AppState state;
    veltrane::link::QtWaitHost host;
    veltrane::link::QtSerialPort port(veltrane::link::resolvePortDevice);
    veltrane::ui::QtMessageService messageBoxes;
    veltrane::app::ConsoleMessages consoleMessages;
    veltrane::link::MessageService& messages =
        autoconnect ? static_cast<veltrane::link::MessageService&>(consoleMessages) : messageBoxes;
    veltrane::ui::StatusLampPanel lamp;
    veltrane::link::DriveLink link(state.link, port, host, messages, lamp);
    UiContext context{state, link};

    MDIForm1 window(context, lamp);
    messageBoxes.setParentWidget(&window);
    registerToolWindows(window, context);

    // A pulled adapter: the port has closed itself; the menus follow and the user is told once.
    QObject::connect(&port, &veltrane::link::QtSerialPort::lost, &window,
                     [&window](const QString& reason) { window.portLost(reason); });

    int exitCode = 0;
    window.show();
    if (veltrane::app::startupProbeRequested()) veltrane::app::startStartupProbe(window);
    if (autoconnect) veltrane::app::startAutoconnect(window, exitCode);

    const int loopCode = QApplication::exec();
    return loopCode != 0 ? loopCode : exitCode;
}
