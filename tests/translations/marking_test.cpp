// The marking check over the windows: started in the pseudo-language, a window shows no text
// that did not go through translation. A window is one row of kWindows.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "support/main_window_rig.h"
#include "translations/marking.h"
#include "ui/main/network_ports_dialog.h"
#include "ui/main/parameter_file.h"
#include "ui_main/main_fakes.h"

namespace veltrane::testing {
namespace {

// The pseudo-language is installed before the rig makes its windows, English after.
struct PseudoLanguage {
    PseudoLanguage() { installPseudoLanguage(); }
    ~PseudoLanguage() { installSourceLanguage(); }
};
struct MarkingRig : PseudoLanguage, MainWindowRig {};

struct MarkedWindow {
    const char* name;
    // The window to look at, with the rig brought to where it shows (connect(), choose()).
    std::function<QWidget*(MarkingRig&)> open;
    MarkingAllowance allowed = {};
};

// The languages' names, each in its own language, are no texts.
const MarkingAllowance kLanguageNames{.texts = {QStringLiteral("English"), QStringLiteral("中文")}, .patterns = {}};

using ui::main::MenuEntry;
using ui::main::WindowKind;

// The connection dialog as Drive > Connect To Drive shows it.
QWidget* connectionDialog(MarkingRig& r) {
    r.choose(MenuEntry::ConnectToDerive);
    return r.window.connectionDialog();
}

// The network ports kept for the "Net…" rows: one device server, kept for the test
// program's life (the window refers to them until it goes).
link::KeptPorts& oneKeptPort() {
    static QTemporaryDir folder;
    static QSettings settings{folder.filePath(QStringLiteral("Veltrane.conf")),
                              QSettings::IniFormat};
    static link::KeptPorts kept{settings};
    if (kept.list().empty()) {
        kept.add({QStringLiteral("plant-7"), QStringLiteral("tcp://127.0.0.1:4001"), {}});
    }
    return kept;
}

// The main window's own windows show the drive's figures and units as the drive has them.
const MarkingAllowance kDriveValues{
    .texts = {QStringLiteral("QZ318-RL"), QStringLiteral("NEMA42"), QStringLiteral("NEMA57"),
              QStringLiteral("Veltrane")},
    .patterns = {QRegularExpression(QStringLiteral("\\b(VDC|A)\\b"))}};

const MarkedWindow kWindows[] = {
    {.name = "main window",
     .open = [](MarkingRig& r) -> QWidget* { return &r.window; },
     .allowed = kLanguageNames},
    {.name = "main window, connected",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         // The menus and the status bar; the connection dialog is a row of its own.
         for (QMdiSubWindow* frame : r.window.findChildren<QMdiSubWindow*>()) delete frame;
         return &r.window;
     },
     .allowed = {.texts = kLanguageNames.texts, .patterns = portValues().patterns}},
    {.name = "connection dialog", .open = connectionDialog, .allowed = portValues()},
    {.name = "connection dialog, connected",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         return connectionDialog(r);
     },
     .allowed = portValues()},
    {.name = "connection dialog with a network port",
     .open = [](MarkingRig& r) -> QWidget* {
         r.window.setKeptPorts(&oneKeptPort());
         return connectionDialog(r);
     },
     .allowed = {.texts = {QStringLiteral("plant-7")}, .patterns = portValues().patterns}},
    // The address field's tooltip and placeholder are the link's list of schemes, whose words
    // ("raw", "or", "behind TLS") the link's folder translates.
    {.name = "network ports",
     .open = [](MarkingRig& r) -> QWidget* {
         r.window.setKeptPorts(&oneKeptPort());
         QWidget* form = connectionDialog(r);
         if (form == nullptr) return nullptr;
         r.window.connectionDialog()->networkPorts()->click();
         auto* ports = form->findChild<ui::main::NetworkPortsDialog*>();
         if (ports != nullptr) ports->portList()->setCurrentRow(0);  // its fields filled
         return ports;
     },
     .allowed = {.texts = {QStringLiteral("plant-7"), QStringLiteral("(raw)"),
                           QStringLiteral("behind TLS")},
                 .patterns = portValues().patterns +
                             QList{QRegularExpression(QStringLiteral("\\bor\\b"))}}},
    {.name = "drive information",
     .open = [](MarkingRig& r) -> QWidget* {
         r.choose(MenuEntry::DriveInformation);
         return r.window.loadedWindow(WindowKind::DriveInformation);
     },
     .allowed = kDriveValues},
    {.name = "about",
     .open = [](MarkingRig& r) -> QWidget* {
         r.choose(MenuEntry::contactUs);
         return r.window.loadedWindow(WindowKind::About);
     },
     .allowed = kDriveValues},
};

class Marking : public ::testing::TestWithParam<MarkedWindow> {};

TEST_P(Marking, EveryTextShownIsTranslated) {
    MarkingRig rig;
    QWidget* window = GetParam().open(rig);
    ASSERT_NE(window, nullptr);
    const QStringList unmarked = unmarkedTexts(*window, GetParam().allowed);
    EXPECT_TRUE(unmarked.isEmpty()) << qPrintable(unmarked.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Windows, Marking, ::testing::ValuesIn(kWindows),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The messages of the main window's commands, as the recording message service has them.
struct MarkedMessages {
    const char* name;
    // Brings the rig to where the messages were shown.
    std::function<void(MarkingRig&)> run;
    // The titles too (false where the title is another folder's).
    bool titles = true;
};

FakeFileDialogs& noDialogs() {
    static FakeFileDialogs dialogs;
    return dialogs;
}

const MarkedMessages kMessages[] = {
    {.name = "Save To Drive",
     .run =
         [](MarkingRig& r) {
             r.connect();
             r.choose(MenuEntry::SaveToDrive);
         }},
    {.name = "Restore Factory Setting",
     .run =
         [](MarkingRig& r) {
             r.connect();
             r.choose(MenuEntry::RestoreFactorySetting);
         }},
    {.name = "Save as without a set",
     .run =
         [](MarkingRig& r) {
             r.rig.app.DriveParameters[0] = std::nanf("");
             ui::main::SaveParameterFile(r.rig.app, noDialogs(), r.rig.messages);
         }},
    {.name = "Open of a set",
     .run =
         [](MarkingRig& r) {
             r.connect();  // the drive's set, inside the tool's ranges
             static QTemporaryDir folder;
             const QString file = folder.filePath(QStringLiteral("set.txt"));
             parameters::WriteWholeFile(file,
                                        parameters::FormatParameterFile(r.rig.app.ParameterNames,
                                                                        r.rig.app.DriveParameters));
             FakeFileDialogs dialogs;
             dialogs.openAnswer = file;
             ui::main::LoadParameterFile(r.rig.app, dialogs, r.rig.messages);
         }},
    {.name = "lost connection",
     .run =
         [](MarkingRig& r) {
             r.connect();
             r.window.portLost(QStringLiteral("⟦gone⟧"));
             r.rig.clock.runPosted();
         },
     .titles = false},
};

class MarkedMessage : public ::testing::TestWithParam<MarkedMessages> {};

TEST_P(MarkedMessage, EveryMessageShownIsTranslated) {
    MarkingRig rig;
    GetParam().run(rig);
    ASSERT_FALSE(rig.rig.messages.shown.empty());
    for (const ui::Message& message : rig.rig.messages.shown) {
        EXPECT_EQ(unmarkedPart(message.text), QString()) << qPrintable(message.text);
        if (GetParam().titles) {
            EXPECT_EQ(unmarkedPart(message.title,
                                   {.texts = {QStringLiteral("Veltrane")}, .patterns = {}}),
                      QString())
                << qPrintable(message.title);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, MarkedMessage, ::testing::ValuesIn(kMessages),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The harness itself: what counts as marked.
TEST(MarkingCheck, TellsMarkedTextsFromHardCodedOnes) {
    struct Row {
        QString text;
        bool marked;
    };
    const Row rows[] = {
        {QStringLiteral("⟦Open⟧"), true},
        {QStringLiteral("⟦&Open⟧"), true},
        {QStringLiteral("⟦Reconnect ⟦COM⟧1⟧"), true},
        {QStringLiteral("⟦Not connected⟧, ⟦fast link⟧"), true},
        {QStringLiteral("12.5 · 38400 8N2"), false},  // "N" is a letter: a value to allow
        {QStringLiteral("1000 / -2.5 %"), true},
        {QString(), true},
        {QStringLiteral("Open"), false},
        {QStringLiteral("⟦Open⟧ file"), false},
        {QStringLiteral("<b>⟦Open⟧</b>"), false},  // unmarkedTexts reads rich text as shown
        {QStringLiteral("文件"), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(unmarkedPart(row.text).isEmpty(), row.marked) << qPrintable(row.text);
    }
    EXPECT_TRUE(unmarkedPart(QStringLiteral("⟦Baud⟧ COM3, 5 mA"),
                             {.texts = {QStringLiteral("COM3")},
                              .patterns = {QRegularExpression(QStringLiteral("\\bmA\\b"))}})
                    .isEmpty());
}

TEST(MarkingCheck, FindsAHardCodedLabelAndMenuEntry) {
    installPseudoLanguage();
    QWidget window;
    window.setObjectName(QStringLiteral("Window"));
    window.setWindowTitle(QStringLiteral("⟦Title⟧"));
    auto* label = new QLabel(QStringLiteral("Baud"), &window);
    label->setObjectName(QStringLiteral("Label1"));
    auto* action = new QAction(QStringLiteral("⟦Open⟧"), &window);
    action->setObjectName(QStringLiteral("OpenFile"));
    action->setToolTip(QStringLiteral("Opens a file"));
    const QStringList found = unmarkedTexts(window);
    installSourceLanguage();
    EXPECT_EQ(found, (QStringList{QStringLiteral("QLabel Window/Label1 text: \"Baud\""),
                                  QStringLiteral("QAction Window/OpenFile toolTip: \"Opens a file\"")}));
}

}  // namespace
}  // namespace veltrane::testing
