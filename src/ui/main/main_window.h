#pragma once

#include <functional>
#include <map>
#include <vector>

#include <QDesktopServices>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

#include "ui/main/connection_dialog.h"
#include "ui/main/main_window_controller.h"
#include "ui/main/main_window_view.h"
#include "ui/main/mdi_sub_window.h"
#include "ui/toolkit/qt_file_dialogs.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/widget_busy_pointer.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QMdiArea;

namespace veltrane::ui::main {

class Form2;

// The main window `MDIForm1` "Veltrane for QZ318-RL": the menus, the area that holds the
// tool windows, and the status bar with the lamp in its second panel.
class MDIForm1 final : public QMainWindow, public MainWindowView {
    Q_OBJECT
public:
    // Makes the window of a kind; parent is the main window. The window's title becomes the
    // caption of the frame around it.
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;

    MDIForm1(UiContext context, StatusLampPanel& lamp, QWidget* parent = nullptr);
    ~MDIForm1() override;

    // Tool windows register here as they come; a kind without a factory shows nothing.
    // frame is how the window sits inside the main window (the offset window is always a
    // separate top-level window).
    void registerWindow(WindowKind kind, WindowFactory factory,
                        SubWindowFrame frame = SubWindowFrame::Fixed);
    // The device behind a port number, for the connection dialog's tooltips and the status
    // bar, and the ports the system has, for the dialog's entries past the twelve (none when
    // not given).
    void setPortDescriber(std::function<QString(int)> describe, Form2::PortLister listPorts = {});
    // How the connection dialog's "Find" asks the ports (tests put the real line under it).
    void setPortProber(Form2::PortProber probe) { m_probePorts = std::move(probe); }
    // The network ports kept in the settings: listed in the connection dialog, which adds,
    // changes and removes them. None by default.
    void setKeptPorts(link::KeptPorts* kept) {
        m_keptPorts = kept;
        m_controller.setKeptPorts(kept);
    }

    // Every kind of window the program can show: its own and those registered.
    std::vector<WindowKind> registeredKinds() const;
    MainWindowController& controller() { return m_controller; }
    // The serial line went away under the open port: the menus go to the disconnected state,
    // a loaded connection dialog starts afresh ("Open"), and the user is told once.
    void portLost(const QString& reason);
    const UiContext& context() const { return m_context; }
    QAction* entryAction(MenuEntry entry) const;
    // "Fast Link" at the end of the "Drive" menu, checkable: the fast link on or off. chosen
    // hears the user's choices (not setFastLink's), so the program can remember them.
    QAction* fastLinkAction() const { return m_fastLink; }
    void setFastLink(bool on);
    // The run's language checked under View > Language; remember hears the user's choice.
    void setLanguage(const QString& current, std::function<void(const QString&)> remember);
    QMenu* languageMenu() const { return m_language; }
    void setFastLinkListener(std::function<void(bool)> chosen) {
        m_fastLinkChosen = std::move(chosen);
    }
    // View, "Changes" (Ctrl+J): the journal of changes.
    QAction* changesAction() const { return m_changes; }
    // View, "Compare": two parameter sets side by side.
    QAction* compareAction() const { return m_compare; }
    // View, "Recorder": the readings and error records over time.
    QAction* recorderAction() const { return m_recorder; }
    // Help, "User Guide" (F1): the guide in the system's browser (userGuidePath).
    QAction* userGuideAction() const { return m_userGuide; }
    // The page "User Guide" opens in this run's language; empty when no guide is found.
    QString userGuideFile() const;
    // How the guide is opened; the system's browser unless replaced (tests).
    void setUrlOpener(std::function<bool(const QUrl&)> open) { m_openUrl = std::move(open); }
    QMdiArea* mdiArea() const { return m_area; }
    // The loaded window of a kind (its frame inside the main window, or the top-level
    // window); null when it is not loaded.
    QWidget* loadedWindow(WindowKind kind) const;
    // The connection dialog, when it is loaded.
    Form2* connectionDialog() const;

    // MainWindowView
    void setEntryEnabled(MenuEntry entry, bool enabled) override;
    bool hasWindow(WindowKind kind) const override;
    void showWindow(WindowKind kind) override;
    ui::BusyPointer& busyPointer() override { return m_busy; }
    FileDialogs& fileDialogs() override { return m_dialogs; }
    void closeLater() override;
    void offerReconnect(const QString& portName) override;
    // The status bar's "Reconnect COM1", shown while a port that went away is back.
    QPushButton* reconnectButton() const { return m_reconnect; }
    void setStatusText(const QString& text) override;
    void setNotInEepromText(const QString& text) override;
    // Beside the lamp: "3 changes not in EEPROM", hidden while there are none; a click opens
    // View > "Changes".
    QPushButton* notInEepromButton() const { return m_notInEeprom; }
    void setStatusTip(const QString& tip) override;
    // What the first panel's tooltip shows when the pointer rests on it: its text (or the
    // adapter's advice) and the open connection's figures, asked for at that moment.
    QString statusToolTip() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registration {
        WindowFactory factory;
        SubWindowFrame frame;
    };

    void buildMenus();
    void buildStatusBar(StatusLampPanel& lamp);
    void addChangesEntry();
    void addCompareEntry();
    void addRecorderEntry();
    void addLanguageEntry();
    void addUserGuideEntry();
    void openUserGuide();
    QString writerName() const;
    void registerOwnWindows();
    void bringToFront(QWidget* window);
    void forget(WindowKind kind, QWidget* window);

    UiContext m_context;
    QMdiArea* m_area;
    QLabel* m_panel1 = nullptr;
    QPushButton* m_notInEeprom = nullptr;
    QPushButton* m_reconnect = nullptr;
    QAction* m_changes = nullptr;
    QAction* m_recorder = nullptr;
    QAction* m_compare = nullptr;
    QAction* m_userGuide = nullptr;
    std::function<bool(const QUrl&)> m_openUrl = [](const QUrl& url) {
        return QDesktopServices::openUrl(url);
    };
    WidgetBusyPointer m_busy;
    QtFileDialogs m_dialogs;
    std::function<QString(int)> m_describePort;
    Form2::PortLister m_listPorts;
    Form2::PortProber m_probePorts;  // empty: the dialog's own
    link::KeptPorts* m_keptPorts = nullptr;
    std::map<MenuEntry, QAction*> m_actions;
    QAction* m_fastLink = nullptr;
    QMenu* m_language = nullptr;
    std::function<void(bool)> m_fastLinkChosen;
    std::map<WindowKind, Registration> m_factories;
    std::map<WindowKind, QPointer<QWidget>> m_loaded;
    MainWindowController m_controller;
};

// The main window's size and place: 12900 x 8805 twips, centred on the screen.
QRect mainWindowGeometry(const QRect& screen);

}  // namespace veltrane::ui::main
