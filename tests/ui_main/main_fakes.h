/*
 * Stands in for the main window, its file dialogs, the busy pointer and the connection dialog, so
 * that controllers run in tests without widgets. What a controller does lands in plain public
 * fields that the test reads afterwards, and the steps whose order matters also go as text into
 * one EventLog. The fakes keep a reference to that log, so the log has to be built before them and
 * outlive them. Answers travel the other way: the test sets the dialog answers and the window
 * actions before it lets the controller act.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <QString>
#include <QStringList>

#include "support/fakes.h"
#include "ui/main/connection_view.h"
#include "ui/main/main_window_view.h"
#include "ui/main/parameter_file.h"

namespace veltrane::testing {

// One list of everything the user sees happen, in order, shared by the fakes below and the
// message recorder: "busy", "normal", "show CurrentLoop", "message Prompt!: ...".
struct EventLog {
    QStringList events;
    void add(const QString& event) { events << event; }
};

inline QString windowName(ui::main::WindowKind kind) {
    using ui::main::WindowKind;
    switch (kind) {
        case WindowKind::Connection:
            return QStringLiteral("Connection");
        case WindowKind::DriveInformation:
            return QStringLiteral("DriveInformation");
        case WindowKind::About:
            return QStringLiteral("About");
        case WindowKind::ErrorLog:
            return QStringLiteral("ErrorLog");
        case WindowKind::CurrentLoop:
            return QStringLiteral("CurrentLoop");
        case WindowKind::Property:
            return QStringLiteral("Property");
        case WindowKind::Offset:
            return QStringLiteral("Offset");
        case WindowKind::ConfigDrive:
            return QStringLiteral("ConfigDrive");
        case WindowKind::Changes:
            return QStringLiteral("Changes");
        case WindowKind::Recorder:
            return QStringLiteral("Recorder");
        case WindowKind::Compare:
            return QStringLiteral("Compare");
    }
    // Reached by a value outside the cases above. With no default label in the switch, a compiler
    // that warns about unhandled enumerators can point at a new kind.
    return {};
}

class LoggingBusy final : public ui::BusyPointer {
public:
    explicit LoggingBusy(EventLog& log) : m_log(log) {}
    void setBusy(bool on) override {
        // The field holds the latest state, while the log keeps each call, so a pointer set busy
        // twice leaves two events.
        busy = on;
        m_log.add(on ? QStringLiteral("busy") : QStringLiteral("normal"));
    }
    bool busy = false;

private:
    EventLog& m_log;
};

class FakeFileDialogs final : public ui::FileDialogs {
public:
    std::optional<QString> openFileName(const QString& filter) override {
        filters << filter;
        return openAnswer;
    }
    std::optional<QString> saveFileName(const QString& filter) override {
        filters << filter;
        return saveAnswer;
    }
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;
    // Both dialogs append here, so the list shows the order in which opening and saving were asked
    // for, answered or not.
    QStringList filters;
};

// The main window without widgets: menu entries start as the window design has them; a
// window kind exists when the test gives it an "on show" action (which plays the window's
// load: flags, drive traffic).
class FakeMainWindowView final : public ui::main::MainWindowView {
public:
    // The pointer is declared before m_log and so is built first; it takes the constructor's
    // argument, not the member, which has no value yet at that point.
    explicit FakeMainWindowView(EventLog& log) : busy(log), m_log(log) {
        for (const auto& menu : ui::main::menuDesign()) {
            for (const auto& item : menu.entries) {
                enabled[item.entry] = item.enabled;
                visible[item.entry] = item.visible;
            }
        }
        // The windows of this issue always exist.
        windows[ui::main::WindowKind::Connection] = [] {};
        windows[ui::main::WindowKind::DriveInformation] = [] {};
        windows[ui::main::WindowKind::About] = [] {};
    }

    void setEntryEnabled(ui::main::MenuEntry entry, bool on) override { enabled[entry] = on; }
    // The key decides, not the function under it: a window given an empty function still exists.
    bool hasWindow(ui::main::WindowKind kind) const override { return windows.count(kind) > 0; }
    void showWindow(ui::main::WindowKind kind) override {
        // Logged before the action runs, so whatever the action logs comes after its "show" line.
        // A kind without an action is still logged and listed in shown.
        m_log.add(QStringLiteral("show ") + windowName(kind));
        shown.push_back(kind);
        const auto found = windows.find(kind);
        if (found != windows.end() && found->second) found->second();
    }
    ui::BusyPointer& busyPointer() override { return busy; }
    ui::FileDialogs& fileDialogs() override { return dialogs; }
    void closeLater() override {
        // Nothing is closed here; a test reads the count to see how often the controller asked.
        ++closeRequests;
        m_log.add(QStringLiteral("close later"));
    }
    void setStatusText(const QString& text) override { statusTexts << text; }

    std::map<ui::main::MenuEntry, bool> enabled;
    std::map<ui::main::MenuEntry, bool> visible;
    std::map<ui::main::WindowKind, std::function<void()>> windows;
    std::vector<ui::main::WindowKind> shown;
    LoggingBusy busy;
    FakeFileDialogs dialogs;
    int closeRequests = 0;
    QStringList statusTexts;  // the status bar's first panel, every text it was given

private:
    EventLog& m_log;
};

// The connection dialog's controls without widgets.
class FakeConnectionView final : public ui::main::ConnectionView {
public:
    explicit FakeConnectionView(EventLog& log) : busy(log), m_log(log) {}

    // The parameter hides the array of the same name, hence this->. There is no range check: list
    // has to be 0 or 1.
    void setListIndex(int list, int index) override { this->index[list] = index; }
    int listIndex(int list) const override { return index[list]; }
    void setListEnabled(int list, bool on) override { listEnabled[list] = on; }
    void setOpenPortCaption(const QString& text) override { caption = text; }
    ui::BusyPointer& busyPointer() override { return busy; }
    void unload() override {
        ++unloads;
        m_log.add(QStringLiteral("unload"));
    }

    // Both lists start at -1, the index a combo box has while nothing is selected.
    int index[2] = {-1, -1};
    bool listEnabled[2] = {true, true};
    QString caption = QStringLiteral("Open");
    LoggingBusy busy;
    int unloads = 0;

private:
    EventLog& m_log;
};

}  // namespace veltrane::testing
