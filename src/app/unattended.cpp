/*
 * Runs the program without a user in one of two ways, each switched on by an environment variable.
 * The probe watches the main window's native handle for its first expose and then leaves the event
 * loop. The autoconnect run queues a task that works the menu and the connection dialog, prints
 * the parameters and closes the window. Both are armed first and do their work inside the event
 * loop.
 */
#include "app/unattended.h"

#include <cstdio>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "parameters/app_state.h"
#include "ui/main/connection_dialog.h"

namespace veltrane::app {

namespace {

bool flagSet(const char* name) {
    // Unset, empty and "0" mean off. Other text means on, so "false" switches the run on too.
    const QByteArray value = qgetenv(name);
    return !value.isEmpty() && value != "0";
}

// Reports the first expose of the main window and quits.
class ExposeProbe final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_seen) {
            auto* window = qobject_cast<QWindow*>(watched);
            // An expose event also comes when a window stops being visible, so isExposed()
            // decides; m_seen keeps later exposes from reporting again.
            if (window && window->isExposed()) {
                m_seen = true;
                std::fputs("veltrane: shown\n", stdout);
                std::fflush(stdout);
                QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

}  // namespace

bool autoconnectRequested() {
    return flagSet("VELTRANE_AUTOCONNECT");
}
bool startupProbeRequested() {
    return flagSet("VELTRANE_STARTUP_PROBE");
}

void startStartupProbe(ui::main::MDIForm1& window) {
    QWindow* handle = window.windowHandle();
    if (!handle) {
        // winId() makes Qt create the native window; before that windowHandle() can be null.
        window.winId();
        handle = window.windowHandle();
    }
    if (handle) handle->installEventFilter(new ExposeProbe(&window));
}

void startAutoconnect(ui::main::MDIForm1& window, int& exitCode) {
    // exitCode is written after this function has returned, so the caller's variable must live
    // until the event loop ends.
    QTimer::singleShot(0, &window, [&window, &exitCode] {
        using ui::main::MenuEntry;
        window.controller().choose(MenuEntry::ConnectToDerive);
        ui::main::Form2* dialog = window.connectionDialog();
        if (!dialog) {
            exitCode = 2;
            window.close();
            return;
        }
        // The dialog has just loaded: COM1 and 38400 are selected.
        dialog->controller().openPortClick();
        const ui::UiContext& context = window.context();
        if (!context.link.port().isOpen()) {
            exitCode = 2;
        } else {
            const parameters::AppState& state = context.state;
            for (int i = 0; i < parameters::kParameterCount; ++i) {
                const QString line = QStringLiteral("%1=%2").arg(
                    state.ParameterNames[i],
                    QString::number(double(state.DriveParameters[i]), 'g', 7));
                std::fprintf(stdout, "%s\n", line.toUtf8().constData());
            }
            std::fflush(stdout);
            // What the status bar says of the connection, for whoever reads the log.
            std::fprintf(stderr, "veltrane: status bar: %s\n",
                         window.controller().status().text().toUtf8().constData());
            exitCode = state.link.CommFault ? 1 : 0;
        }
        window.close();
    });
}

}  // namespace veltrane::app
