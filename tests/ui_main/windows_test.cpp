// The Qt windows under the offscreen platform: captions, the menu tree, geometry and the
// fixed texts.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolTip>

#include "sim/drive_model.h"
#include "support/main_window_rig.h"
#include "ui/toolkit/access_keys.h"
#include "ui/main/about_window.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/drive_information_window.h"
#include "ui/main/main_window.h"
#include "ui/main/user_guide.h"
#include "ui/toolkit/status_lamp_panel.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::testing {
namespace {

using ui::main::MDIForm1;
using ui::main::MenuEntry;
using ui::main::WindowKind;

// GoogleTest builds a new fixture object for each test, so an open port, a loaded window or
// recorded traffic does not carry over into the next one. The rig is a base class and is therefore
// complete before the constructor body below uses the window.
struct WindowFixture : ::testing::Test, MainWindowRig {
    WindowFixture() {
        // Port 1 gets a path and every other number an empty string. The COM1 tooltip and the
        // "COM1 — /tmp/veltrane-sim-tty" status line checked further down rest on this, so a
        // change here has to be made there as well.
        window.setPortDescriber(
            [](int n) { return n == 1 ? QStringLiteral("/tmp/veltrane-sim-tty") : QString(); });
    }

    // Gives null when no window of that kind is loaded, since qobject_cast passes a null pointer
    // through. The tests use that both to prove a window opened and to prove it went away. Ask
    // again after a close instead of keeping the old pointer.
    QMdiSubWindow* frameOf(WindowKind kind) {
        return qobject_cast<QMdiSubWindow*>(window.loadedWindow(kind));
    }
};

// One row of a menu. The rows are filled by position in braces, so the order of the fields
// matters: swapping the two flags would still compile.
struct ExpectedEntry {
    const char* name;
    const char* caption;
    bool visible;
    // The state before any port is opened. Entries expected to be hidden carry false here too,
    // because Qt reports them as disabled.
    bool enabledAtStart;
};
// A menu with its entries in the order they appear on screen; the name is compared with the
// QMenu's object name, the caption with its title.
struct ExpectedMenu {
    const char* name;
    const char* caption;
    std::vector<ExpectedEntry> entries;
};

// Compared by index, not by name, so an entry added to a menu needs its row at the same position
// here. A separator takes a row too: it is an action with no name and no text, visible and
// enabled.
const std::vector<ExpectedMenu> kMenuTree = {
    {"operation",
     "File",
     {{"OpenFile", "Open", true, true},
      {"saveas", "Save as", true, true},
      {"exit", "Exit", true, true}}},
    {"View",
     "View",
     {{"ErrorLog", "Error Log", true, false},
      {"DriveInformation", "Drive Information", true, true},
      // The journal of changes, after the design's entries, then the recorder.
      {"Changes", "Changes", true, true},
      // Shown only where the compare window is registered (the program registers it).
      {"CompareEntry", "Compare", false, false},
      // The recorder follows the port as the drive commands do.
      {"RecorderEntry", "Recorder", true, false},
      // The languages, each under its own name; a restart takes up the choice.
      {"", "", true, true},
      {"Language", "Language", true, true}}},
    {"MyDrive",
     "Drive",
     {{"ConnectToDerive", "Connect To Drive", true, true},
      {"I_test", "Current Loop Tuning", true, false},
      {"P_test", "Property", true, false},
      {"ZeroPointDebug", "Offset", true, false},
      {"ReadDriveSetting", "Read Drive Setting", false, false},
      {"SaveToDrive", "Save To Drive", true, false},
      {"WriteEEPROM", "Write EEPROM", false, false},
      {"RestoreFactorySetting", "Restore Factory Setting", true, false},
      {"ConfigDrive", "Config Drive", false, false},
      {"", "", true, true},  // a separator before the fast link, which is not in the design
      {"FastLink", "Fast Link", true, true}}},
    // The user guide, before the design's entry.
    {"MyHelp",
     "Help",
     {{"UserGuide", "User Guide", true, true}, {"contactUs", "About", true, true}}},
};

// Walks the real menu bar beside the table above. No port is opened, so the enabled flags are
// those of a program just started.
TEST_F(WindowFixture, MainWindowCaptionSizeAndMenuTree) {
    EXPECT_EQ(window.objectName(), QStringLiteral("MDIForm1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Veltrane for QZ318-RL"));
    EXPECT_EQ(window.size(), QSize(860, 587));
    // The window is centred on the screen given: (1920 - 860) / 2 = 530, and (1080 - 587) / 2 =
    // 246.5, which becomes 246.
    EXPECT_EQ(ui::main::mainWindowGeometry(QRect(0, 0, 1920, 1080)), QRect(530, 246, 860, 587));

    const QList<QAction*> menus = window.menuBar()->actions();
    // The sizes must agree before the loop indexes both lists, hence ASSERT, which leaves the test
    // at once. The cast brings the vector's unsigned size to Qt's signed one.
    ASSERT_EQ(menus.size(), qsizetype(kMenuTree.size()));
    for (std::size_t m = 0; m < kMenuTree.size(); ++m) {
        QMenu* menu = menus[qsizetype(m)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), QString::fromLatin1(kMenuTree[m].name));
        // Titles are compared without their access key, so the table holds the plain words and
        // another choice of key does not fail this test.
        EXPECT_EQ(ui::withoutAccessKey(menu->title()), QString::fromLatin1(kMenuTree[m].caption));
        const QList<QAction*> entries = menu->actions();
        // A wrong count stops the whole test here, so the menus after this one go unchecked until
        // it is put right; the message names the menu to look at.
        ASSERT_EQ(entries.size(), qsizetype(kMenuTree[m].entries.size())) << kMenuTree[m].name;
        for (std::size_t e = 0; e < kMenuTree[m].entries.size(); ++e) {
            const ExpectedEntry& expected = kMenuTree[m].entries[e];
            QAction* action = entries[qsizetype(e)];
            EXPECT_EQ(action->objectName(), QString::fromLatin1(expected.name));
            EXPECT_EQ(ui::withoutAccessKey(action->text()), QString::fromLatin1(expected.caption))
                << expected.name;
            EXPECT_EQ(action->isVisible(), expected.visible) << expected.name;
            EXPECT_EQ(action->isEnabled(), expected.enabledAtStart) << expected.name;
        }
    }
}

// Where Help, "User Guide" looks, first found wins.
TEST(UserGuidePath, TheInstalledGuideThenTheBuildTreesThenTheSource) {
    // The folder of the program, the guide in the build tree, the guide in the source tree and an
    // empty language. From /usr/bin the search derives two places: /usr/share/doc/veltrane/guide
    // and /usr/bin/guide.
    const ui::main::UserGuidePlaces places{QStringLiteral("/usr/bin"),
                                           QStringLiteral("/b/docs/guide/index.html"),
                                           QStringLiteral("/s/docs/guide/README.md"),
                                           {}};
    // The files that are to exist, and the one the search must pick from them; an empty expected
    // string means that nothing was found.
    struct Case {
        std::vector<QString> present;
        QString expected;
    };
    // Rows with two files settle which of two places wins. In the second one the installed guide
    // is absent, so the guide beside the program is taken although the source tree has one too.
    const std::vector<Case> cases = {
        {{"/usr/share/doc/veltrane/guide/index.html", "/b/docs/guide/index.html"},
         "/usr/share/doc/veltrane/guide/index.html"},
        {{"/usr/bin/guide/index.html", "/s/docs/guide/README.md"}, "/usr/bin/guide/index.html"},
        {{"/b/docs/guide/index.html", "/s/docs/guide/README.md"}, "/b/docs/guide/index.html"},
        {{"/s/docs/guide/README.md"}, "/s/docs/guide/README.md"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Stands in for the file system, so the result does not depend on what is installed on the
        // machine running the test. The reference to the case is good for this pass of the loop,
        // which is as long as it is used.
        const auto exists = [&c](const QString& file) {
            return std::find(c.present.begin(), c.present.end(), file) != c.present.end();
        };
        EXPECT_EQ(ui::main::userGuidePath(places, exists), c.expected) << c.expected.toStdString();
    }
    // Windows: the programs and the guide in one folder.
    EXPECT_EQ(ui::main::userGuidePath({QStringLiteral("C:/Program Files/Veltrane"), {}, {}, {}},
                                      [](const QString& file) {
                                          // Accepts a single path, so the search must get past
                                          // each place it tries earlier and arrive at the guide
                                          // folder inside the program's own.
                                          return file ==
                                                 "C:/Program Files/Veltrane/guide/index.html";
                                      }),
              QStringLiteral("C:/Program Files/Veltrane/guide/index.html"));
}

// In Chinese the Chinese pages wherever they are, before the English guide anywhere.
TEST(UserGuidePath, TheRunsLanguageFirstThenEnglish) {
    // As in the test above, with the language of the run added, because the language decides the
    // order before the place does.
    struct Case {
        QString language;
        std::vector<QString> present;
        QString expected;
    };
    // The second row shows the order at work: the English guide is installed, the Chinese one is
    // present just in the build tree, and still the Chinese one is chosen. The last two rows turn
    // it round: with "en" or no language, a zh_CN page in a better place is passed over.
    const std::vector<Case> cases = {
        {"zh_CN",
         {"/usr/share/doc/veltrane/guide/index.html",
          "/usr/share/doc/veltrane/guide/zh_CN/index.html"},
         "/usr/share/doc/veltrane/guide/zh_CN/index.html"},
        {"zh_CN",
         {"/usr/share/doc/veltrane/guide/index.html", "/b/docs/guide/zh_CN/index.html"},
         "/b/docs/guide/zh_CN/index.html"},
        {"zh_CN", {"/usr/bin/guide/zh_CN/index.html"}, "/usr/bin/guide/zh_CN/index.html"},
        {"zh_CN",
         {"/s/docs/guide/README.md", "/s/docs/guide/zh_CN/README.md"},
         "/s/docs/guide/zh_CN/README.md"},
        // A guide without the Chinese pages: the English one.
        {"zh_CN",
         {"/usr/share/doc/veltrane/guide/index.html"},
         "/usr/share/doc/veltrane/guide/index.html"},
        {"zh_CN", {}, ""},
        // English never looks into the language folders.
        {"en",
         {"/usr/share/doc/veltrane/guide/zh_CN/index.html", "/s/docs/guide/README.md"},
         "/s/docs/guide/README.md"},
        {"",
         {"/b/docs/guide/zh_CN/index.html", "/b/docs/guide/index.html"},
         "/b/docs/guide/index.html"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since the language is one of its fields; the three places stay
        // the same throughout.
        const ui::main::UserGuidePlaces places{
            QStringLiteral("/usr/bin"), QStringLiteral("/b/docs/guide/index.html"),
            QStringLiteral("/s/docs/guide/README.md"), c.language};
        const auto exists = [&c](const QString& file) {
            return std::find(c.present.begin(), c.present.end(), file) != c.present.end();
        };
        // Several rows share a language and some share an expected path, so the message prints
        // both to tell which row failed.
        EXPECT_EQ(ui::main::userGuidePath(places, exists), c.expected)
            << c.language.toStdString() << " " << c.expected.toStdString();
    }
}

// Runs the same action twice, first with an opener that succeeds and then with one that fails, to
// show that a message box appears in the second case alone.
TEST_F(WindowFixture, F1OpensTheUserGuideAndSaysSoWhenItCannot) {
    std::vector<QUrl> opened;
    bool succeed = true;
    // Takes the place of the desktop's own opener, so no browser starts. It holds succeed by
    // reference, which lets the test change the answer later without installing another opener.
    window.setUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return succeed;
    });
    // The shortcut is checked as a property and the action is triggered directly, so no key press
    // has to reach a window that has the focus.
    EXPECT_EQ(window.userGuideAction()->shortcut(), QKeySequence(Qt::Key_F1));
    window.userGuideAction()->trigger();
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_TRUE(opened[0].isLocalFile());
    // Unlike the UserGuidePath tests, this one looks at the real disk: the guide must exist in one
    // of the places the window searches, or the test fails.
    EXPECT_TRUE(QFileInfo::exists(opened[0].toLocalFile())) << opened[0].toString().toStdString();
    EXPECT_TRUE(rig.messages.shown.empty());

    succeed = false;  // no browser
    window.userGuideAction()->trigger();
    ASSERT_EQ(rig.messages.shown.size(), 1U);
    EXPECT_EQ(rig.messages.shown[0].title, QStringLiteral("User Guide"));
    // Just the beginning is compared, so what follows the colon is left open.
    EXPECT_TRUE(rig.messages.shown[0].text.startsWith(
        QStringLiteral("The user guide could not be opened: ")));
}

// Finds the two panels by object name among the direct children of the bar, then checks their
// order by position on screen.
TEST_F(WindowFixture, StatusBarHasTheLampInItsSecondPanel) {
    QStatusBar* bar = window.statusBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("StatusBar1"));
    QList<QWidget*> panels;
    // A status bar may have other direct children, such as its size grip, so the names filter them
    // out. The search stops at the first level, which keeps widgets nested in a panel out of the
    // list.
    for (QObject* child : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == QStringLiteral("Panel1") ||
            child->objectName() == QStringLiteral("StatusLamp")) {
            panels << static_cast<QWidget*>(child);
        }
    }
    ASSERT_EQ(panels.size(), 2);
    // The layout gives the panels their positions when the window is shown; before that the two x
    // values would say nothing about the order.
    window.show();
    EXPECT_LT(panels[0]->x(), panels[1]->x()) << "the lamp is the second panel";
    EXPECT_EQ(panels[1], lamp.label());
    EXPECT_EQ(lamp.current(), ui::kLampIdle);
}

// Pins the dialog to the pixel, then checks what its two lists offer while no port is open.
TEST_F(WindowFixture, ConnectionDialogGeometryListsAndTooltips) {
    window.show();
    window.controller().choose(MenuEntry::ConnectToDerive);
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Connect to Drive"));
    EXPECT_EQ(frameOf(WindowKind::Connection)->windowTitle(), QStringLiteral("Connect to Drive"));
    // Fifteen twips make a pixel here: 2835 / 15 = 189 and 2715 / 15 = 181.
    EXPECT_EQ(dialog->size(), QSize(189, 181)) << "client 2835 x 2715 twips";
    // Equal corners mean that the frame leaves neither a gap beside the dialog nor a part of it
    // cut off. A frame sized without regard to its borders would fail here.
    EXPECT_EQ(dialog->geometry().bottomRight(),
              frameOf(WindowKind::Connection)->contentsRect().bottomRight())
        << "the frame fits the client area, the Open button included";
    EXPECT_FALSE(frameOf(WindowKind::Connection)->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(frameOf(WindowKind::Connection)->windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(dialog->Label1(0)->text(), QStringLiteral("Choose Serial Port :"));
    EXPECT_EQ(dialog->Label1(0)->pos(), QPoint(24, 24));
    EXPECT_EQ(dialog->Label1(1)->text(), QStringLiteral("Choose Baudrate:"));
    EXPECT_EQ(dialog->Label1(1)->pos(), QPoint(24, 88));
    EXPECT_EQ(dialog->combo1(0)->pos(), QPoint(32, 48));
    EXPECT_EQ(dialog->combo1(0)->width(), 81);
    EXPECT_EQ(dialog->combo1(1)->pos(), QPoint(32, 112));
    EXPECT_EQ(dialog->combo1(1)->width(), 121);
    EXPECT_EQ(dialog->openPort()->pos(), QPoint(57, 152));
    EXPECT_EQ(dialog->openPort()->text(), QStringLiteral("Open"));
    EXPECT_EQ(dialog->openPort()->objectName(), QStringLiteral("openPort"));

    QComboBox* ports = dialog->combo1(0);
    ASSERT_EQ(ports->count(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
        // The port number is kept as the entry's data and is one more than its index: index 0
        // holds 1. Code that opens a port must go by the data, as the list with COM17 further down
        // shows.
        EXPECT_EQ(ports->itemData(i).toInt(), i + 1);
    }
    EXPECT_EQ(ports->currentText(), QStringLiteral("COM1"));
    EXPECT_TRUE(ports->isEnabled());
    EXPECT_EQ(ports->itemData(0, Qt::ToolTipRole).toString(),
              QStringLiteral("/tmp/veltrane-sim-tty"));
    // Index 4 is COM5, for which the fixture's describer returns an empty string; its tooltip
    // names VELTRANE_COM5 instead of a device.
    EXPECT_TRUE(
        ports->itemData(4, Qt::ToolTipRole).toString().contains(QStringLiteral("VELTRANE_COM5")));

    QComboBox* bauds = dialog->combo1(1);
    ASSERT_EQ(bauds->count(), 3);
    EXPECT_EQ(bauds->itemText(0), QStringLiteral("9600"));
    EXPECT_EQ(bauds->itemData(1).toInt(), 19200);
    EXPECT_EQ(bauds->currentText(), QStringLiteral("38400"));
    // Three rates are listed but the list is disabled, so the dialog stays at 38400, the rate that
    // the status bar texts in the other tests show.
    EXPECT_FALSE(bauds->isEnabled());

    // "Connect To Drive" again brings the same dialog forward.
    window.controller().choose(MenuEntry::ConnectToDerive);
    EXPECT_EQ(window.connectionDialog(), dialog);
    // The same pointer alone would not rule out a second, stray frame, so the windows in the area
    // are counted too.
    EXPECT_EQ(window.mdiArea()->subWindowList().size(), 1);
}

// Follows a connection from the dialog's button to the drive commands in the menu.
TEST_F(WindowFixture, OpenInTheDialogConnectsSwitchesTheMenusAndUnloadsIt) {
    window.controller().choose(MenuEntry::ConnectToDerive);
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    // click() runs the whole connection before it returns: the port is open and the sixteen
    // requests are recorded by the next lines, with no event loop in between.
    dialog->openPort()->click();
    EXPECT_TRUE(rig.drive.isOpen());
    EXPECT_EQ(rig.drive.requests().size(), 16u);
    // The dialog is still read here after it was unloaded, so it must not be destroyed inside its
    // own click. The window, on the other hand, must already report that it has no dialog.
    EXPECT_TRUE(dialog->isUnloaded());
    EXPECT_EQ(window.connectionDialog(), nullptr);
    // Qt reports a hidden entry as disabled whatever it was set to: "Read Drive Setting"
    // stays out of reach, the six shown drive commands are on.
    for (MenuEntry entry : ui::main::driveCommands()) {
        QAction* action = window.entryAction(entry);
        if (entry == MenuEntry::ReadDriveSetting) {
            EXPECT_FALSE(action->isVisible());
        } else {
            // A hidden entry would fail here, so ReadDriveSetting is the one hidden entry that
            // driveCommands() may contain; WriteEEPROM and ConfigDrive, hidden in the table above,
            // must stay out of it.
            EXPECT_TRUE(action->isEnabled()) << ui::main::menuItem(entry).name;
        }
    }
}

// Windows numbers USB adapters as it likes: a present COM17 gets an entry after the twelve,
// and every entry's tooltip names the adapter the system describes.
TEST_F(WindowFixture, APresentPortPastTheTwelveHasItsOwnEntry) {
    link::NumberedPort first;
    first.number = 1;
    first.details.device = {QStringLiteral("/tmp/veltrane-sim-tty"), {}, true};
    first.details.description = QStringLiteral("FT232R USB UART");
    first.details.vendorId = 0x0403;
    // Tooltips print the two ids as four hexadecimal digits each, so 0x0403 and 0x6001 give "USB
    // 0403:6001".
    first.details.productId = 0x6001;
    link::NumberedPort adapter;
    adapter.number = 17;
    adapter.details.device = {QStringLiteral("COM17"), {}, false};
    // No vendor or product id is set for this one, and its tooltip accordingly ends after the
    // description.
    adapter.details.description = QStringLiteral("USB Serial Port (COM17)");
    link::NumberedPort unreached;  // set aside by a VELTRANE_COMn: no entry of its own
    unreached.details.device.systemLocation = QStringLiteral("COM4");
    // The first function describes a port by its number, the second lists the ports that are
    // present. The list captures by copy because the window belongs to the fixture and outlives
    // the variables of this test.
    window.setPortDescriber(
        [](int n) {
            if (n == 1) return QStringLiteral("/tmp/veltrane-sim-tty");
            return n == 17 ? QStringLiteral("COM17") : QString();
        },
        [=] { return std::vector<link::NumberedPort>{first, adapter, unreached}; });
    window.show();
    window.controller().choose(MenuEntry::ConnectToDerive);
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    QComboBox* ports = dialog->combo1(0);
    // Twelve fixed entries and COM17. The port present as number 1 is already among the twelve and
    // gets no second entry, and the one set aside adds none.
    ASSERT_EQ(ports->count(), 13);
    EXPECT_EQ(ports->itemText(11), QStringLiteral("COM12"));
    EXPECT_EQ(ports->itemText(12), QStringLiteral("COM17"));
    EXPECT_EQ(ports->itemData(12).toInt(), 17);
    EXPECT_EQ(ports->itemData(12, Qt::ToolTipRole).toString(),
              QStringLiteral("COM17 \u2014 USB Serial Port (COM17)"));
    EXPECT_EQ(ports->itemData(0, Qt::ToolTipRole).toString(),
              QStringLiteral("/tmp/veltrane-sim-tty \u2014 FT232R USB UART, USB 0403:6001"));
    EXPECT_EQ(ports->currentText(), QStringLiteral("COM1"));

    // Chosen with the keyboard as a user does, then Open.
    ports->setFocus();
    // End moves a closed combo box to its last entry. The event is sent, not posted, so the choice
    // is made when sendEvent returns, and the event can live on the stack.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(ports, &end);
    ASSERT_EQ(ports->currentText(), QStringLiteral("COM17"));
    dialog->openPort()->click();
    // COM17 sits at index 12, so a connection that went by index + 1 would open port 13 and be
    // caught here.
    EXPECT_EQ(rig.drive.lastOpenedPort(), 17);
    EXPECT_EQ(rig.app.link.PortNumber, 17);
    EXPECT_EQ(rig.drive.requests().size(), 16u);
    auto* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    // The describer returns "COM17" for this port, the same as its name, so the text has no dash
    // and device behind it as COM1 has.
    EXPECT_EQ(panel->text(), QStringLiteral("COM17, 38400 8N2"));

    // Loaded again while connected: the open port in a disabled list.
    window.controller().choose(MenuEntry::ConnectToDerive);
    // Fetched again, because the Open click unloaded the first dialog and the old pointer must not
    // be used.
    dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->combo1(0)->currentText(), QStringLiteral("COM17"));
    EXPECT_FALSE(dialog->combo1(0)->isEnabled());
    EXPECT_EQ(dialog->combo1(0)->count(), 13);
}

// Covers the one case in which a dialog is on screen while the connection breaks: it must go back
// to its unconnected state without being loaded again.
TEST_F(WindowFixture, ALostLineResetsALoadedDialogAndTheMenus) {
    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    window.controller().choose(MenuEntry::ConnectToDerive);
    ui::main::Form2* dialog = window.connectionDialog();
    ASSERT_NE(dialog, nullptr);
    // Confirms that the second dialog took up the open port. Without this, the "Open" expected
    // after the loss might simply have been there from the start.
    ASSERT_EQ(dialog->openPort()->text(), QStringLiteral("Close"));

    rig.drive.close();  // the adapter is pulled
    // Closing the simulated drive takes the port away below the window; this call then reports the
    // loss, as the lines after it require. Both steps are needed, in this order.
    window.portLost(QStringLiteral("Input/output error"));
    EXPECT_EQ(dialog->openPort()->text(), QStringLiteral("Open"));
    EXPECT_TRUE(dialog->combo1(0)->isEnabled());
    EXPECT_FALSE(window.entryAction(MenuEntry::SaveToDrive)->isEnabled());
    EXPECT_EQ(rig.messages.count(QStringLiteral("The connection to the drive was lost.")), 1);
}

// View > Recorder reads the drive from the moment its window opens: it is greyed while the
// port is closed, as "Offset" is, and comes and goes with the port.
TEST_F(WindowFixture, TheRecorderEntryIsGreyedWhileThePortIsClosed) {
    QAction* recorder = window.recorderAction();
    ASSERT_NE(recorder, nullptr);
    EXPECT_FALSE(recorder->isEnabled());
    // Triggering the greyed entry in code must neither load a window nor send a request to the
    // drive.
    recorder->trigger();
    EXPECT_EQ(window.loadedWindow(WindowKind::Recorder), nullptr);
    EXPECT_TRUE(rig.drive.requests().empty());

    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    EXPECT_TRUE(recorder->isEnabled());
    EXPECT_EQ(recorder->isEnabled(), window.entryAction(MenuEntry::ZeroPointDebug)->isEnabled());

    // Closed in the dialog, then opened and lost.
    window.controller().choose(MenuEntry::ConnectToDerive);
    // The same button opens or closes according to the state of the port. It is open at this
    // point, so this click closes it, and the one after the next choose opens it again.
    window.connectionDialog()->openPort()->click();
    EXPECT_FALSE(window.entryAction(MenuEntry::ZeroPointDebug)->isEnabled());
    EXPECT_FALSE(recorder->isEnabled());
    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    EXPECT_TRUE(recorder->isEnabled());
    rig.drive.close();
    window.portLost(QStringLiteral("Input/output error"));
    EXPECT_FALSE(recorder->isEnabled());
}

// The first panel of the status bar says what the line is doing; the lamp stays in the
// second panel, at the right end, wherever the text runs.
TEST_F(WindowFixture, StatusBarNamesTheConnectionBesideTheLamp) {
    auto* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("Not connected"));
    window.resize(window.size());
    // grab() renders the window without showing it and so settles the layout; positions read
    // before that could be out of date.
    window.grab();
    // Taken in the coordinates of the main window, since the label's own x counts from its parent
    // and would miss a shift of the parent.
    const int lampAtStart = lamp.label()->mapTo(&window, QPoint(0, 0)).x();

    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    const QString line = QStringLiteral("COM1 \u2014 /tmp/veltrane-sim-tty, 38400 8N2");
    EXPECT_EQ(panel->text(), line);
    EXPECT_EQ(panel->toolTip(), line);
    window.grab();
    // The text has grown from "Not connected" to a whole line with a path, and the lamp must not
    // have been pushed aside by it.
    EXPECT_EQ(lamp.label()->mapTo(&window, QPoint(0, 0)).x(), lampAtStart);
    EXPECT_EQ(lamp.current(), ui::kLampIdle);

    rig.drive.close();
    window.portLost(QStringLiteral("Input/output error"));
    // A lost line has a text of its own; a port closed by the user goes back to "Not connected",
    // as the next test shows.
    EXPECT_EQ(panel->text(), QStringLiteral("Connection lost"));
}

// What the pointer resting on the first panel shows: the panel's text and the open
// connection's figures as they are at that moment, none once the port is closed.
TEST_F(WindowFixture, StatusBarTooltipShowsTheLinksFiguresOfTheOpenConnection) {
    auto* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    window.show();
    // Sends the panel the event Qt would send when the pointer rests on it and returns the text
    // shown. The handler has finished when sendEvent returns, so the text can be read straight
    // away.
    const auto tooltipShown = [&] {
        QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), panel->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(panel, &hover);
        const QString text = QToolTip::text();
        QToolTip::hideText();
        return text;
    };
    EXPECT_EQ(tooltipShown(), QStringLiteral("Not connected"));

    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    const QString line = QStringLiteral("COM1 \u2014 /tmp/veltrane-sim-tty, 38400 8N2");
    const QString figures = QStringLiteral(
        "Link: requests 16, replies 16, retries 0, time-outs 0, late 0, doubled 0, unplaced 0, "
        "fences 0, CRC 0, length 0, echo 0, other 0; round trip ");
    QString shown = tooltipShown();
    EXPECT_TRUE(shown.startsWith(line + "\n" + figures)) << shown.toStdString();
    // The times between "round trip" and this ending are left open; the prefix pins the counters
    // and the suffix the form.
    EXPECT_TRUE(shown.endsWith(" ms (min / median / max)")) << shown.toStdString();

    // Read Drive Setting: sixteen more, counted by the time the tooltip shows again.
    window.controller().choose(MenuEntry::ReadDriveSetting);
    shown = tooltipShown();
    EXPECT_TRUE(shown.startsWith(line + "\nLink: requests 32, replies 32, retries 0, "))
        << shown.toStdString();

    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();  // Close
    EXPECT_EQ(tooltipShown(), QStringLiteral("Not connected"));
}

// "Fast Link" in the Drive menu: off at start; on, the connection sends the same sixteen
// reads, takes far less time, and the status bar says so.
TEST_F(WindowFixture, FastLinkEntrySwitchesTheLinkAndTheStatusBarSaysSo) {
    QAction* fast = window.fastLinkAction();
    ASSERT_NE(fast, nullptr);
    EXPECT_TRUE(fast->isCheckable());
    EXPECT_FALSE(fast->isChecked());
    std::vector<bool> chosen;
    window.setFastLinkListener([&](bool on) { chosen.push_back(on); });
    auto* panel = window.statusBar()->findChild<QLabel*>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);

    std::vector<std::vector<link::Bytes>> requests;
    std::vector<std::uint64_t> tookUs;
    // Each pass connects, measures and closes again. The closing matters: with the port left open,
    // the button in the next pass would close it instead of opening it.
    for (const bool on : {false, true}) {
        // trigger() flips the checkable entry, so it is called in the second pass alone; the first
        // measures the link as it starts.
        if (on) fast->trigger();
        EXPECT_EQ(rig.link.fastTiming(), on);
        // Drops the traffic of the pass before, so that requests() holds the reads of one
        // connection and the two lists can be compared.
        rig.drive.clearTraffic();
        const std::uint64_t start = rig.clock.nowUs();
        window.controller().choose(MenuEntry::ConnectToDerive);
        window.connectionDialog()->openPort()->click();
        tookUs.push_back(rig.clock.nowUs() - start);
        requests.push_back(rig.drive.requests());
        EXPECT_EQ(panel->text(), QStringLiteral("COM1 \u2014 /tmp/veltrane-sim-tty, 38400 8N2") +
                                     (on ? QStringLiteral(", fast link") : QString()));
        window.controller().choose(MenuEntry::ConnectToDerive);
        window.connectionDialog()->openPort()->click();  // Close
    }
    EXPECT_EQ(requests[0].size(), 16U);
    EXPECT_EQ(requests[1], requests[0]) << "the same requests in the same order";
    // Multiplying the fast time keeps the comparison in whole microseconds: a normal connection of
    // 1,000,000 us would need a fast one below 100,000 us.
    EXPECT_LT(tookUs[1] * 10, tookUs[0]) << "at least ten times quicker";
    EXPECT_EQ(chosen, std::vector<bool>{true});

    fast->trigger();
    EXPECT_FALSE(rig.link.fastTiming());
    EXPECT_EQ(panel->text(), QStringLiteral("Not connected"));
    window.setFastLink(true);  // from the program's start (veltrane --fast, or remembered)
    EXPECT_TRUE(fast->isChecked());
    EXPECT_TRUE(rig.link.fastTiming());
    // The true comes from the loop and the false from the trigger after it. setFastLink() moved
    // the entry and the link but did not call the listener, or there would be a third value.
    EXPECT_EQ(chosen, (std::vector<bool>{true, false})) << "only the user's choices are kept";
}

// Compares the window with the design value by value: texts, label positions, fonts and the place
// of the frame.
TEST_F(WindowFixture, DriveInformationTextsFontsAndPlace) {
    window.controller().choose(MenuEntry::DriveInformation);
    QMdiSubWindow* frame = frameOf(WindowKind::DriveInformation);
    ASSERT_NE(frame, nullptr);
    auto* info = qobject_cast<ui::main::FrmDriveInformation*>(frame->widget());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), QStringLiteral("Drive Information"));
    // The design's 350 x 194, and below it the link's figures (their own test).
    EXPECT_EQ(info->width(), 350);
    EXPECT_EQ(info->linkFiguresLabel()->y(), 194);
    // The height has a lower bound and no fixed value, because the figures below the design's part
    // decide how much room is needed.
    EXPECT_GT(info->height(), info->linkFiguresLabel()->geometry().bottom());
    // At fifteen twips to the pixel, 4000 gives 266.67 and 1480 gives 98.67; both are rounded to
    // the nearest pixel, not cut off.
    EXPECT_EQ(frame->pos(), QPoint(267, 99)) << "left 4000, top 1480 twips";
    // The group box starts above the top edge of the window, and with a height of 190 its last row
    // is -6 + 190 - 1 = 183, clear of the figures at 194.
    EXPECT_EQ(info->Frame1()->geometry(), QRect(3, -6, 340, 190));
    EXPECT_TRUE(info->Frame1()->title().isEmpty());

    // Spaces at the ends belong to the texts and are compared too, so " QZ318-RL" and "INPUT
    // VOLTAGE : " must not be trimmed. The loop below counts to six and has to follow if a row is
    // added.
    const struct {
        const char* left;
        QPoint leftAt;
        const char* right;
        QPoint rightAt;
    } rows[] = {
        {"MODEL :", {30, 33}, " QZ318-RL", {87, 33}},
        {"INPUT VOLTAGE : ", {30, 56}, "20 ~ 80 VDC", {147, 56}},
        {"OUTPUT CURRENT :", {30, 82}, "0.5 ~ 5.0 A", {162, 82}},
        {"MATCHING MOTOR : ", {30, 107}, "NEMA42 ~ NEMA57", {159, 107}},
        {"DRIVE VERSION : ", {30, 133}, "1.0", {141, 133}},
        {"FIRMWARE VERSION :", {30, 159}, "1.0", {177, 159}},
    };
    for (int i = 0; i < 6; ++i) {
        QLabel* left = info->leftLabel(i);
        QLabel* right = info->rightLabel(i);
        EXPECT_EQ(left->text(), QString::fromLatin1(rows[i].left));
        EXPECT_EQ(left->pos(), rows[i].leftAt) << rows[i].left;
        EXPECT_EQ(right->text(), QString::fromLatin1(rows[i].right));
        EXPECT_EQ(right->pos(), rows[i].rightAt) << rows[i].right;
        EXPECT_TRUE(left->font().bold());
        EXPECT_FALSE(right->font().bold());
        // The design face, last after any face Windows draws it in.
        EXPECT_EQ(left->font().families().constLast(), QStringLiteral("MS Sans Serif"));
        EXPECT_DOUBLE_EQ(left->font().pointSizeF(), 8.25);
        EXPECT_EQ(left->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
}

// Below the design's texts, the figures of the open connection: none while no port is open,
// the connect's read once it is, and a window opened later shows what came since.
TEST_F(WindowFixture, DriveInformationShowsTheLinksFiguresBelowTheDesignsTexts) {
    // Opens the window, checks its layout, closes it and returns the figures, so the layout is
    // tested again for each length of text. An empty string stands for a window that did not load
    // and fails the caller's check; ASSERT cannot be used in a lambda that returns a value.
    const auto figuresShown = [&] {
        window.controller().choose(MenuEntry::DriveInformation);
        QMdiSubWindow* frame = frameOf(WindowKind::DriveInformation);
        auto* info =
            frame ? qobject_cast<ui::main::FrmDriveInformation*>(frame->widget()) : nullptr;
        if (info == nullptr) return QString();
        QLabel* figures = info->linkFiguresLabel();
        // Whole inside the window, below the frame, the design's face.
        EXPECT_GE(figures->y(), info->Frame1()->geometry().bottom());
        EXPECT_TRUE(info->rect().contains(figures->geometry())) << figures->geometry().height();
        // The height the text needs when wrapped at the label's width must not exceed the height
        // the label has, or the last line would be cut.
        EXPECT_LE(figures->heightForWidth(figures->width()), figures->height())
            << figures->text().toStdString();
        EXPECT_EQ(figures->font().families().constLast(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(info->leftLabel(0)->text(), QStringLiteral("MODEL :"));
        // Copied before the frame is closed, since the label may not outlive the window.
        const QString text = figures->text();
        frame->close();
        return text;
    };
    window.show();
    EXPECT_EQ(figuresShown(), QStringLiteral("Link: no port open"));

    window.controller().choose(MenuEntry::ConnectToDerive);
    window.connectionDialog()->openPort()->click();
    QString shown = figuresShown();
    EXPECT_TRUE(shown.startsWith(
        "Link: requests 16, replies 16, retries 0, time-outs 0, late 0, doubled 0, unplaced 0, "
        "fences 0, CRC 0, length 0, echo 0, other 0; round trip "))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" ms (min / median / max)")) << shown.toStdString();

    // The drive keeps silent once. The connection and the read account for 32 replies, 16 each;
    // the two requests beyond them are the price of that silence, which also appears as one retry,
    // one time-out and one fence.
    rig.drive.setFault({sim::Fault::Silent, 0, 0, 0, /*times=*/1});
    window.controller().choose(MenuEntry::ReadDriveSetting);
    shown = figuresShown();
    EXPECT_TRUE(shown.startsWith("Link: requests 34, replies 32, retries 1, time-outs 1, "))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(", fences 1, ")) << shown.toStdString();
}

// Needs no port: the entry is enabled from the start, and the window is checked against the
// design's geometry and colours.
TEST_F(WindowFixture, AboutTextsIconAndPlace) {
    window.controller().choose(MenuEntry::contactUs);
    QMdiSubWindow* frame = frameOf(WindowKind::About);
    ASSERT_NE(frame, nullptr);
    auto* about = qobject_cast<ui::main::Info*>(frame->widget());
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Veltrane"));
    EXPECT_EQ(about->size(), QSize(384, 104));
    EXPECT_EQ(frame->pos(), QPoint(267, 99));
    EXPECT_EQ(about->Picture1()->geometry(), QRect(21, 12, 67, 64));
    EXPECT_EQ(about->Picture1()->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(about->Label1(0)->text(), QStringLiteral("Veltrane Version QZ318-RL"));
    EXPECT_EQ(about->Label1(0)->geometry(), QRect(99, 21, 208, 17));
    EXPECT_EQ(about->Label1(1)->geometry(), QRect(96, 51, 215, 17));
    // The wording of the second line is left free; it must merely not be blank.
    EXPECT_FALSE(about->Label1(1)->text().isEmpty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(about->Label1(i)->palette().color(QPalette::WindowText), QColor(64, 64, 64));
        EXPECT_EQ(about->Label1(i)->font().families().constLast(), QStringLiteral("MS Sans Serif"));
        EXPECT_DOUBLE_EQ(about->Label1(i)->font().pointSizeF(), 9.75);
    }
}

// Tries to move and resize the frame, then chooses the entry a second time, and at last closes and
// loads the window again.
TEST_F(WindowFixture, InformationWindowsCannotBeMovedAndOpenOnce) {
    window.show();
    window.controller().choose(MenuEntry::DriveInformation);
    QMdiSubWindow* frame = frameOf(WindowKind::DriveInformation);
    ASSERT_NE(frame, nullptr);
    // A window built on the spot, without a frame, gives the natural size, so the check holds when
    // the texts change the height.
    EXPECT_EQ(frame->widget()->size(), ui::main::FrmDriveInformation().size())
        << "the whole client area is seen";
    EXPECT_EQ(frame->widget()->geometry().bottomRight(), frame->contentsRect().bottomRight());
    const QSize fixed = frame->size();
    // The position is read back right after the move, so the frame must refuse or undo it at once
    // and not at some later event.
    frame->move(10, 10);
    EXPECT_EQ(frame->pos(), QPoint(267, 99));
    frame->resize(fixed + QSize(50, 50));
    EXPECT_EQ(frame->size(), fixed);
    EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);

    window.controller().choose(MenuEntry::DriveInformation);
    EXPECT_EQ(frameOf(WindowKind::DriveInformation), frame) << "brought forward, not loaded again";

    frame->close();
    EXPECT_EQ(frameOf(WindowKind::DriveInformation), nullptr);
    window.controller().choose(MenuEntry::DriveInformation);
    // Looked up anew, as the earlier frame pointer is no longer valid to use once that window was
    // closed.
    ASSERT_NE(frameOf(WindowKind::DriveInformation), nullptr);
    EXPECT_EQ(frameOf(WindowKind::DriveInformation)->pos(), QPoint(267, 99));
}

// Shows how a window from elsewhere is plugged in: a function registered for its kind builds the
// contents, and the main window supplies the frame.
TEST_F(WindowFixture, ARegisteredToolWindowOpensThroughTheRule) {
    // Opened on the drive itself, so the dialog has no part in this test.
    rig.drive.open(1, QStringLiteral("38400,n,8,2"));
    int loads = 0;
    // Called when the entry is chosen, which the counter confirms happened once. The widget is
    // created under the parent handed in, and the title set here is the one the frame shows.
    window.registerWindow(WindowKind::ErrorLog, [&](QWidget* parent) -> QWidget* {
        ++loads;
        auto* w = new QWidget(parent);
        w->setWindowTitle(QStringLiteral("Error Log"));
        w->setFixedSize(200, 100);
        return w;
    });
    window.controller().choose(MenuEntry::ErrorLog);
    QMdiSubWindow* frame = frameOf(WindowKind::ErrorLog);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Error Log"));
    EXPECT_TRUE(rig.windows.ToolWindowOpen);
    EXPECT_EQ(loads, 1);
    // A tool window without a registration shows nothing.
    rig.windows.ToolWindowOpen = false;
    window.controller().choose(MenuEntry::I_test);
    EXPECT_EQ(window.loadedWindow(WindowKind::CurrentLoop), nullptr);
    EXPECT_FALSE(rig.windows.ToolWindowOpen);
}

// Leaves a child window and an open port behind for the main window to clear away when it closes.
TEST_F(WindowFixture, ClosingTheMainWindowWaitsAndClosesThePort) {
    rig.drive.open(1, QStringLiteral("38400,n,8,2"));
    window.show();
    window.controller().choose(MenuEntry::contactUs);
    const std::uint64_t start = rig.clock.nowUs();
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(rig.drive.isOpen());
    // At least half a second must pass on the rig's clock between the request to close and the end
    // of it; the start is read before close() for that reason.
    EXPECT_GE(rig.clock.nowUs() - start, 500'000u);
    EXPECT_EQ(window.loadedWindow(WindowKind::About), nullptr) << "the child windows closed first";
}

TEST_F(WindowFixture, AChildWindowThatRefusesKeepsTheMainWindowOpen) {
    rig.drive.open(1, QStringLiteral("38400,n,8,2"));
    window.show();
    // Ignoring the close event makes QWidget::close() return false, which is how a window says
    // that it wants to stay.
    class Stubborn final : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    window.registerWindow(WindowKind::Property,
                          [](QWidget* parent) -> QWidget* { return new Stubborn(parent); });
    window.controller().choose(MenuEntry::P_test);
    // The refusing window has to be loaded for the rest to mean anything: with no child to object,
    // the main window would close.
    ASSERT_NE(frameOf(WindowKind::Property), nullptr);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    // The port must still be open, so the children have to be asked before anything is shut down.
    // Closing the port first would leave the user with a window that stayed but lost its drive.
    EXPECT_TRUE(rig.drive.isOpen());
}

}  // namespace
}  // namespace veltrane::testing
