/*
 * Runs the program without a user, in two modes switched by environment variables. Each mode is
 * armed on the main window and does its work later, from the event loop: the probe waits for an
 * expose event and exits the loop itself, while the connection run works the dialog's controller,
 * leaves its result in the caller's exit code and closes the window.
 */
#include "app/unattended.h"

#include <cstdio>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMenuBar>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include "parameters/app_state.h"
#include "ui/main/connection_dialog.h"

namespace veltrane::app {

namespace {

bool flagSet(const char* name) {
    // Unset, empty and exactly "0" mean off; other text turns the flag on, even "false" or "00".
    const QByteArray value = qgetenv(name);
    return !value.isEmpty() && value != "0";
}

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Reports the first expose of the main window, then what it shows in the run's language,
// and quits.
class ExposeProbe final : public QObject {
public:
    // The window is the QObject parent and deletes the probe with itself.
    explicit ExposeProbe(ui::main::MDIForm1& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_seen) {
            auto* window = qobject_cast<QWindow*>(watched);
            // An expose event also comes when a window stops being visible, so the state is
            // checked as well.
            if (window && window->isExposed()) {
                m_seen = true;
                std::fputs("veltrane: shown\n", stdout);
                std::fflush(stdout);
                reportTexts();
                // The zero timer lets this event finish before the loop is told to stop.
                QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // UTF-8, one line each, for a script to check the language (after "shown": the
    // cold-start figure is not held up).
    void reportTexts() const {
        printLine(QStringLiteral("veltrane: title: %1").arg(m_window.windowTitle()));
        QStringList menus;
        for (const QAction* action : m_window.menuBar()->actions()) {
            // Actions without text, such as separators, would leave empty pieces between the bars.
            if (!action->text().isEmpty()) menus << action->text();
        }
        printLine(QStringLiteral("veltrane: menus: %1").arg(menus.join(QStringLiteral(" | "))));
        printLine(QStringLiteral("veltrane: status bar: %1")
                      .arg(m_window.controller().status().text()));
        if (const QAction* guide = m_window.userGuideAction()) {
            printLine(QStringLiteral("veltrane: user guide: %1 -> %2")
                          .arg(guide->text(), QDir::toNativeSeparators(m_window.userGuideFile())));
        }
        std::fflush(stdout);
    }

    ui::main::MDIForm1& m_window;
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
    // A widget has no QWindow until its native window exists; winId() forces its creation.
    if (!handle) {
        window.winId();
        handle = window.windowHandle();
    }
    if (handle) handle->installEventFilter(new ExposeProbe(window));
}

void startAutoconnect(ui::main::MDIForm1& window, int& exitCode) {
    // The body runs once the event loop does, so exitCode must still exist then; the caller reads
    // it after the loop ends.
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
                // Seven significant digits: 1234.56789 prints as 1234.568 and 12345678 as
                // 1.234568e+07.
                const QString line = QStringLiteral("%1=%2").arg(
                    state.ParameterNames[i],
                    QString::number(double(state.DriveParameters[i]), 'g', 7));
                std::fprintf(stdout, "%s\n", line.toUtf8().constData());
            }
            std::fflush(stdout);
            // What the status bar says of the connection, for whoever reads the log.
            std::fprintf(stderr, "veltrane: status bar: %s\n",
                         window.controller().status().text().toUtf8().constData());
            // The values are printed even after a failed read, so only the exit code tells a
            // script whether to use them.
            exitCode = state.link.CommFault ? 1 : 0;
        }
        window.close();
    });
}

}  // namespace veltrane::app
