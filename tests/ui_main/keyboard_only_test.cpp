// Every window by keys alone, on the real main window against the simulated drive: each
// window opens from the menus by their access keys, Tab walks its controls in reading
// order, Return presses the focused button, and Esc and Ctrl+W close it through the same
// close handling as its close box. The access keys of every window are unique in it.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/tool_windows.h"
#include "link/kept_ports.h"
#include "support/main_window_rig.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_design.h"
#include "ui/main/network_ports_dialog.h"
#include "ui/property/property_session.h"
#include "ui/toolkit/access_keys.h"
#include "ui/toolkit/window_keys.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

Qt::Key letterKey(char letter) {
    return static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'));
}

// The access keys of the captions drawn in a window: buttons, group boxes and labels that
// name a control. A key met twice is listed twice.
std::vector<QChar> accessKeysIn(const QWidget& window) {
    std::vector<QChar> keys;
    auto add = [&keys](const QString& caption) {
        if (const QChar key = ui::accessKeyOf(caption); !key.isNull()) keys.push_back(key);
    };
    for (const auto* button : window.findChildren<QAbstractButton*>()) add(button->text());
    for (const auto* box : window.findChildren<QGroupBox*>()) add(box->title());
    for (const auto* label : window.findChildren<QLabel*>()) {
        if (label->buddy() != nullptr) add(label->text());
    }
    return keys;
}

std::string duplicateIn(const std::vector<QChar>& keys) {
    std::set<QChar> seen;
    for (const QChar key : keys) {
        if (!seen.insert(key).second) return QString(key).toStdString();
    }
    return {};
}

struct KeyboardOnly : ::testing::Test, MainWindowRig {
    KeyboardOnly() {
        app::registerToolWindows(window, rig.context());
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
    }

    // Where the keys go: the focus, or the main window once a window of its own closed.
    QWidget* focus() {
        if (QWidget* now = QApplication::focusWidget()) return now;
        QApplication::setActiveWindow(&window);
        window.activateWindow();
        return &window;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(focus(), key, modifiers);
        rig.clock.runPosted();
        QApplication::processEvents();
    }
    // Alt+menuKey, then entryKey in the menu that opened.
    void chooseByKeys(char menuKey, char entryKey) {
        press(letterKey(menuKey), Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "Alt+" << menuKey << " opened no menu";
        QTest::keyClick(menu, letterKey(entryKey));
        rig.clock.runPosted();
        QApplication::processEvents();
    }
    void connectByKeys() {
        chooseByKeys('d', 'c');
        ASSERT_NE(window.connectionDialog(), nullptr);
        ASSERT_TRUE(window.connectionDialog()->openPort()->hasFocus() ||
                    window.connectionDialog()->isAncestorOf(QApplication::focusWidget()));
        press(Qt::Key_Return);
        ASSERT_EQ(window.connectionDialog(), nullptr) << "Return opened the port";
        ASSERT_TRUE(window.entryAction(MenuEntry::P_test)->isEnabled()) << "the port is open";
    }
    // The window the keyboard is in: its frame in the work area or a window of its own.
    QWidget* windowOf(WindowKind kind) const { return window.loadedWindow(kind); }
    // The object names of the controls Tab visits from the focus, once round.
    std::vector<std::string> tabRound(const QWidget& within) {
        std::vector<std::string> names;
        QWidget* start = QApplication::focusWidget();
        if (start == nullptr || !within.isAncestorOf(start)) return names;
        names.push_back(start->objectName().toStdString());
        for (int presses = 0; presses < 120; ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (now == nullptr || now == start || !within.isAncestorOf(now)) break;
            names.push_back(now->objectName().toStdString());
        }
        return names;
    }
    // As tabRound, from a window that has the focus itself when it has no controls.
    std::vector<std::string> controlsRound(QWidget& within) {
        if (QApplication::focusWidget() == &within) return {};
        return tabRound(within);
    }
};

// The menus: Alt with the underlined letter opens each; every entry, shown or not, has a key
// of its own in its menu, and the captions read as designed.
TEST_F(KeyboardOnly, EveryMenuAndEntryHasAnAccessKeyUniqueInItsMenu) {
    const std::map<std::string, char> menuKeys{
        {"operation", 'f'}, {"View", 'v'}, {"MyDrive", 'd'}, {"MyHelp", 'h'}};
    std::vector<QChar> barKeys;
    for (QAction* top : window.menuBar()->actions()) {
        QMenu* menu = top->menu();
        ASSERT_NE(menu, nullptr);
        const std::string name = menu->objectName().toStdString();
        ASSERT_TRUE(menuKeys.count(name)) << name;
        EXPECT_EQ(ui::accessKeyOf(menu->title()), QLatin1Char(menuKeys.at(name))) << name;
        barKeys.push_back(ui::accessKeyOf(menu->title()));

        std::vector<QChar> keys;
        for (QAction* entry : menu->actions()) {
            if (entry->isSeparator()) continue;
            const QChar key = ui::accessKeyOf(entry->text());
            EXPECT_FALSE(key.isNull()) << entry->objectName().toStdString();
            keys.push_back(key);
        }
        EXPECT_EQ(duplicateIn(keys), "") << name;

        press(letterKey(menuKeys.at(name)), Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), menu) << "Alt+" << menuKeys.at(name);
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(window.menuBar(), Qt::Key_Escape);
    }
    EXPECT_EQ(duplicateIn(barKeys), "");
    for (const ui::main::MenuDesign& design : ui::main::menuDesign()) {
        for (const ui::main::MenuItemDesign& item : design.entries) {
            QAction* action = window.entryAction(item.entry);
            EXPECT_EQ(ui::withoutAccessKey(action->text()),
                      QString::fromLatin1(item.caption.data(), qsizetype(item.caption.size())));
        }
    }
}

struct WalkRow {
    const char* name;
    char menuKey, entryKey;  // 0: the window has no menu entry (Ctrl+Shift+T opens it)
    WindowKind kind;
    bool insideMainWindow;
    // The controls Tab visits, from the one that has the focus on opening; a window without
    // controls keeps the focus on itself.
    std::vector<std::string> tabOrder;
    // A button Return presses, and what shows it was pressed. Empty: none is tried.
    std::string returnOn;
    enum class Shows { Requests, Caption } shows = Shows::Requests;
};

// Connected; each window in turn, one at a time (three of them are exclusive). The property
// window's controls keep the design's tab order.
const std::vector<WalkRow>& walkRows() {
    static const std::vector<WalkRow> rows{
        {"Current Loop Tuning",
         'd',
         'l',
         WindowKind::CurrentLoop,
         true,
         {"Picture1", "Text1_0", "Text1_1", "Text1_2", "Command1"},
         "Command1"},
        {"Drive Property",
         'd',
         'p',
         WindowKind::Property,
         true,
         {"Command4_0", "Text2_3",   "Slider1_0", "Text2_2",  "Slider1_1",     "Text3_3",
          "Slider2_0",  "Text3_2",   "Slider2_1", "Text4_3",  "Slider3_0",     "Text4_2",
          "Slider3_1",  "Text1_9",   "Text1_8",   "Text1_5",  "optStopType_0", "Option1_2",
          "Option1_0",  "Option1_4", "Slider4",   "Check1_0", "Check1_1",      "Text4_5",
          "Text4_4",    "Text4_6"},
         ""},
        {"Error Log",
         'v',
         'e',
         WindowKind::ErrorLog,
         true,
         {"Command1(1)", "Command1(0)"},
         "Command1(1)"},
        {"Offset",
         'd',
         'o',
         WindowKind::Offset,
         false,
         {"txtAPhasePoint", "txtBPhasePoint", "txtDebugState", "cmdBegin"},
         "cmdBegin",
         WalkRow::Shows::Caption},
        {"Configuration table",
         0,
         0,
         WindowKind::ConfigDrive,
         true,
         {"MSFlexGrid1", "readdata", "writedata", "EEProm", "reset"},
         "readdata"},
        {"Recorder",
         'v',
         'r',
         WindowKind::Recorder,
         false,
         {"Pause", "RecordToFile", "Copy", "SavePicture", "WholeRecording", "Overlaid", "Readings",
          "RecorderPlot"},
         ""},
        {"Compare",
         'v',
         'm',
         WindowKind::Compare,
         true,
         {"FirstSet", "SecondSet", "CompareTable", "ReadAgain", "Copy", "Close"},
         "ReadAgain"},
        {"Changes", 'v', 'c', WindowKind::Changes, true, {"ChangeList", "Copy", "Close"}, ""},
        {"Drive Information", 'v', 'd', WindowKind::DriveInformation, true, {}, ""},
        {"About", 'h', 'a', WindowKind::About, true, {}, ""},
        {"Connect to Drive (port open)", 'd', 'c', WindowKind::Connection, true, {"openPort"}, ""},
    };
    return rows;
}

// The connection dialog as the program starts: Tab in reading order (the port list and
// "Find" beside it, the disabled baud list skipped, "Open" and "Net…" below), Open is the
// default, and Return on the port list presses it.
TEST_F(KeyboardOnly, TheConnectionDialogTabsInReadingOrderAndReturnOpensThePort) {
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    link::KeptPorts kept{settings};
    window.setKeptPorts(&kept);
    chooseByKeys('d', 'c');
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tabRound(*windowOf(WindowKind::Connection)),
              (std::vector<std::string>{"combo1(0)", "findDrive", "openPort", "networkPorts"}));
    EXPECT_TRUE(dialog->openPort()->isDefault());
    // Return on the port list presses the default button, Open.
    dialog->combo1(0)->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(window.connectionDialog(), nullptr);
    EXPECT_TRUE(window.entryAction(MenuEntry::P_test)->isEnabled());
    EXPECT_FALSE(rig.drive.requests().empty()) << "the set was read";

    // Opened again while connected: "Close" is no default; Return on it, focused, closes.
    chooseByKeys('d', 'c');
    dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->openPort()->text(), QStringLiteral("Close"));
    EXPECT_FALSE(dialog->openPort()->isDefault());
    ASSERT_EQ(QApplication::focusWidget(), dialog->openPort());
    press(Qt::Key_Return);
    EXPECT_EQ(window.connectionDialog(), nullptr);
    EXPECT_FALSE(window.entryAction(MenuEntry::P_test)->isEnabled());
    window.setKeptPorts(nullptr);  // the kept ports go before the window
}

TEST_F(KeyboardOnly, EveryWindowOpensTabsPressesAndClosesByKeys) {
    connectByKeys();
    for (const WalkRow& row : walkRows()) {
        SCOPED_TRACE(row.name);
        std::vector<QKeyCombination> closing{QKeyCombination(Qt::Key_Escape),
                                             QKeyCombination(Qt::CTRL, Qt::Key_W)};
        if (row.insideMainWindow) closing.emplace_back(Qt::CTRL, Qt::Key_F4);
        bool first = true;
        for (const QKeyCombination keys : closing) {
            SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
            if (row.menuKey == 0) {
                press(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
            } else {
                chooseByKeys(row.menuKey, row.entryKey);
            }
            QWidget* shown = windowOf(row.kind);
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(shown == QApplication::focusWidget() ||
                        shown->isAncestorOf(QApplication::focusWidget()))
                << "the keyboard is in the window";
            if (first) {
                first = false;
                EXPECT_EQ(controlsRound(*shown), row.tabOrder);
                EXPECT_EQ(duplicateIn(accessKeysIn(*shown)), "");
                if (!row.returnOn.empty()) {
                    for (int presses = 0; presses < 40; ++presses) {
                        if (focus()->objectName().toStdString() == row.returnOn) break;
                        press(Qt::Key_Tab);
                    }
                    ASSERT_EQ(focus()->objectName().toStdString(), row.returnOn);
                    auto* button = qobject_cast<QAbstractButton*>(focus());
                    ASSERT_NE(button, nullptr);
                    const QString caption = button->text();
                    const std::size_t before = rig.drive.requests().size();
                    press(Qt::Key_Return);
                    rig.clock.runFor(1000);
                    if (row.shows == WalkRow::Shows::Requests) {
                        EXPECT_GT(rig.drive.requests().size(), before) << "Return pressed it";
                    } else {
                        EXPECT_NE(button->text(), caption) << "Return pressed it";
                    }
                    if (QWidget* still = windowOf(row.kind)) {
                        // Back to the keyboard's place in the window (a message may have
                        // had it).
                        if (!still->isAncestorOf(QApplication::focusWidget())) {
                            ui::FocusFirstControl(*still);
                        }
                    }
                }
            }
            QTest::keyClick(focus(), keys.key(), keys.keyboardModifiers());
            rig.clock.runPosted();
            QApplication::processEvents();
            if (row.kind == WindowKind::ErrorLog) {
                // Refused until the first blink pass has ended, as a click on the close box.
                ASSERT_NE(windowOf(row.kind), nullptr);
                tool<ui::diagnostics::Form4>(row.kind)->controller().BlinkTick();
                rig.clock.runFor(4000);
                QTest::keyClick(focus(), keys.key(), keys.keyboardModifiers());
                rig.clock.runPosted();
                QApplication::processEvents();
            }
            EXPECT_EQ(windowOf(row.kind), nullptr) << "closed";
        }
    }
}

// Esc stops a running auto-tune and leaves the window open; then it closes the window.
TEST_F(KeyboardOnly, EscStopsAnAutoTuneFirstAndClosesTheWindowAfter) {
    connectByKeys();
    chooseByKeys('d', 'l');
    auto* loop = tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    ASSERT_NE(loop, nullptr);
    rig.messages.shown.clear();
    rig.messages.answers = {ui::MessageAnswer::Yes};
    bool pressed = false;
    rig.clock.everyEvents([&] {
        if (!pressed && loop->controller().tuning()) {
            pressed = true;
            QTest::keyClick(focus(), Qt::Key_Escape);
        }
    });
    // A test value first, typed into its box; then Ctrl+T and the confirmation.
    loop->findChild<QWidget*>(QStringLiteral("Text1_2"))->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(focus(), QStringLiteral("1"));
    press(Qt::Key_T, Qt::ControlModifier);
    rig.clock.clearEvents();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(loop->controller().tuning());
    ASSERT_EQ(windowOf(WindowKind::CurrentLoop) != nullptr, true) << "Esc stopped the tune only";
    ASSERT_FALSE(rig.messages.shown.empty());
    EXPECT_TRUE(rig.messages.shown.back().text.startsWith(QStringLiteral("Auto-tune stopped")))
        << rig.messages.shown.back().text.toStdString();
    press(Qt::Key_Escape);
    EXPECT_EQ(windowOf(WindowKind::CurrentLoop), nullptr);
}

// The property window: Return on its focused Start runs the pulse generator; a close by
// keys asks the window's question. No closes and leaves the generator running; Yes stops it
// on the drive, then closes.
TEST_F(KeyboardOnly, ClosingThePropertyWindowByKeysAsksItsQuestion) {
    connectByKeys();
    const QString question = QStringLiteral("Close the InternerPulser?");
    struct Close {
        QKeyCombination keys;
        ui::MessageAnswer answer;
        bool stillRunning;
    } const closes[] = {
        // Yes first: the window opened again after No would show the running generator's
        // "Stop" in Start's place.
        {QKeyCombination(Qt::CTRL, Qt::Key_W), ui::MessageAnswer::Yes, false},
        {QKeyCombination(Qt::Key_Escape), ui::MessageAnswer::No, true},
    };
    for (const Close& close : closes) {
        SCOPED_TRACE(QKeySequence(close.keys).toString().toStdString());
        chooseByKeys('d', 'p');
        ASSERT_NE(windowOf(WindowKind::Property), nullptr);
        ASSERT_EQ(focus()->objectName(), QStringLiteral("Command4_0"));
        press(Qt::Key_Return);
        ASSERT_TRUE(rig.drive.model().pulseGeneratorRunning()) << "Return pressed Start";

        rig.messages.shown.clear();
        rig.messages.answers = {close.answer};
        press(close.keys.key(), close.keys.keyboardModifiers());
        rig.clock.runFor(1000);
        EXPECT_EQ(rig.messages.texts(), (std::vector<QString>{question}));
        EXPECT_EQ(rig.drive.model().pulseGeneratorRunning(), close.stillRunning);
        EXPECT_EQ(windowOf(WindowKind::Property), nullptr);
    }
    // The generator left running belongs to this test's simulated drive: the program's
    // session, which outlives the test, forgets it, or the next test's property window would
    // show Stop and ask about it when it closes.
    ui::property::programSession().PulseGeneratorStarted = false;
}

// "Network Ports": Alt with the underlined letter presses Add, Change and Remove from the
// address box, where it typed the letter before; no two captions share a key.
TEST(NetworkPortsAccessKeys, AddChangeAndRemoveByAltAndTheirLetters) {
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("Veltrane.conf")), QSettings::IniFormat);
    link::KeptPorts kept{settings};
    ui::main::NetworkPortsDialog dialog{kept};
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(duplicateIn(accessKeysIn(dialog)), "");

    dialog.nameBox()->setText(QStringLiteral("plant-7"));
    dialog.addressBox()->setText(QStringLiteral("tcp://10.0.0.7:4001"));
    dialog.addressBox()->setFocus();
    // An access key presses its button as a click that shows, finished by a timer.
    QTest::keyClick(dialog.addressBox(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(dialog.addressBox()->text(), QStringLiteral("tcp://10.0.0.7:4001"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.list().size() == 1u; }));

    dialog.portList()->setCurrentRow(0);
    dialog.addressBox()->setText(QStringLiteral("tcp://10.0.0.8:4001"));
    QTest::keyClick(dialog.addressBox(), Qt::Key_H, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return kept.list().size() == 1u &&
               kept.list()[0].address == QStringLiteral("tcp://10.0.0.8:4001");
    }));

    dialog.portList()->setCurrentRow(0);
    QTest::keyClick(dialog.addressBox(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return kept.list().empty(); }));
}

}  // namespace
}  // namespace veltrane::testing
