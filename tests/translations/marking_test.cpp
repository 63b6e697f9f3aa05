// The marking check over the windows: started in the pseudo-language, a window shows no text
// that did not go through translation. A window is one row of kWindows.

#include <cmath>
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QShortcut>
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
#include "app/tool_windows.h"
#include "parameters/change_journal.h"
#include "parameters/drive_records.h"
#include "parameters/register_map.h"
#include "parameters/set_comparison.h"
#include "parameters/step_metrics.h"
#include "plot/comparison.h"
#include "recorder/recording.h"
#include "support/main_window_rig.h"
#include "translations/marking.h"
#include "ui/compare/compare_window.h"
#include "ui/config_table/config_table_window.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/offset_window.h"
#include "ui/journal/changes_window.h"
#include "ui/recorder/recorder_window.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/property/property_window.h"
#include "ui/toolkit/link_messages.h"
#include "ui/toolkit/not_on_drive_mark.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::testing {
namespace {

// The pseudo-language is installed before the rig makes its windows, English after.
struct PseudoLanguage {
    PseudoLanguage() { installPseudoLanguage(); }
    ~PseudoLanguage() { installSourceLanguage(); }
};
struct MarkingRig : PseudoLanguage, MainWindowRig {
    MarkingRig() { app::registerToolWindows(window, rig.context()); }
};

struct MarkedWindow {
    const char* name;
    // The window to look at, with the rig brought to where it shows (connect(), choose()).
    std::function<QWidget*(MarkingRig&)> open;
    MarkingAllowance allowed = {};
    // Texts of another folder the window shows as they come, known once it is open.
    std::function<QStringList(MarkingRig&)> shownAsTheyCome = nullptr;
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
// What the register map's folder words, as it words it in the language installed: the faults'
// names, the parameters' names and units, the journal's lines. Its own translations mark
// them; the windows show them as they come.
MarkingAllowance parameterTexts() {
    MarkingAllowance allowed = {.texts = parameters::FaultNames(0xFF), .patterns = {}};
    const parameters::ParameterSet factory = parameters::FactoryDefaults();
    for (const parameters::ComparedParameter& row :
         parameters::CompareParameterSets(factory, factory)) {
        allowed.texts << row.name << row.unit;
    }
    // The longest first, so that a name inside a longer one does not break it.
    std::sort(allowed.texts.begin(), allowed.texts.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    allowed.texts.removeAll(QString());
    return allowed;
}

// The recorder's columns and readings by the names its files give them ("reg34_analog"), and
// the seconds of its axis.
const QList<QRegularExpression> kRecordedNames{
    QRegularExpression(QStringLiteral("\\breg\\d+_\\w+")),
    QRegularExpression(QStringLiteral("\\b(record\\d|analog|external_pot|hi_speed_pot|decel_pot|"
                                      "accel_pot|a_zero|b_zero|debug)\\b")),
    QRegularExpression(QStringLiteral("\\b(A|B|s)\\b")),
};

// The recorder, opened on the connected drive, after samples of which one found a new fault.
ui::recorder::RecorderWindow* recorderWithAMarker(MarkingRig& r) {
    r.connect();
    r.window.recorderAction()->trigger();
    r.rig.clock.runPosted();
    auto* recorder =
        qobject_cast<ui::recorder::RecorderWindow*>(r.window.loadedWindow(WindowKind::Recorder));
    if (recorder == nullptr) return nullptr;
    recorder->controller().Open();
    for (int i = 0; i < 5; ++i) recorder->controller().SampleTick();
    r.rig.drive.model().raiseFault(0x0002);
    for (int i = 0; i < 5; ++i) recorder->controller().SampleTick();
    return recorder;
}

// The property window, opened on the connected drive and its set read.
ui::property::Form3* openProperty(MarkingRig& r) {
    r.connect();
    r.choose(MenuEntry::P_test);
    r.rig.clock.runPosted();
    return r.tool<ui::property::Form3>(WindowKind::Property);
}

// The current-loop window, opened on the connected drive, with a step test's plot drawn.
ui::current_loop::CurrentLoopWindow* currentLoopWithATest(MarkingRig& r) {
    r.connect();
    r.choose(MenuEntry::I_test);
    r.rig.clock.runPosted();
    auto* loop = r.tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    if (loop == nullptr) return nullptr;
    loop->textBox(2)->setText(QStringLiteral("1"));
    loop->testButton()->click();
    r.rig.clock.runPosted();
    return loop;
}

// The units the two windows print beside their boxes, as the drive's figures have them.
const MarkingAllowance kToolUnits{
    .texts = {},
    .patterns = {QRegularExpression(QStringLiteral("\\b(A|rps|ms|P|I)\\b"))}};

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
    {.name = "error log window",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         r.choose(MenuEntry::ErrorLog);
         auto* log = r.tool<ui::diagnostics::Form4>(WindowKind::ErrorLog);
         if (log != nullptr) log->controller().Open();  // the records read
         r.rig.clock.runPosted();
         return log;
     },
     .allowed = parameterTexts()},
    {.name = "offset window, reading",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         r.choose(MenuEntry::ZeroPointDebug);
         auto* offset =
             qobject_cast<ui::diagnostics::Form7*>(r.window.loadedWindow(WindowKind::Offset));
         if (offset == nullptr) return nullptr;
         offset->cmdBegin()->click();  // "Read": now "Stop"
         offset->controller().PollOffsets();
         r.rig.clock.runPosted();
         return offset;
     }},
    {.name = "changes window, with a change",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         // A write the drive took: a line of the journal, not in the EEPROM, to revert.
         r.window.controller().journal().acknowledged(parameters::StoredRegister(0), 7);
         r.window.changesAction()->trigger();
         r.rig.clock.runPosted();
         return r.tool<ui::journal::ChangesWindow>(WindowKind::Changes);
     },
     .shownAsTheyCome = [](MarkingRig& r) {
         QStringList lines;
         for (const parameters::JournalLine& line : r.window.controller().journal().lines())
             lines << parameters::journalLineText(line);
         return lines;
     }},
    {.name = "compare window, with a difference",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         r.window.compareAction()->trigger();
         r.rig.clock.runPosted();
         auto* compare = r.tool<ui::compare::CompareWindow>(WindowKind::Compare);
         if (compare == nullptr) return nullptr;
         compare->controller().chooseFirst(ui::compare::SetSource::Factory);
         return compare;
     },
     .allowed = parameterTexts()},
    {.name = "recorder window, with a marker",
     .open = [](MarkingRig& r) -> QWidget* { return recorderWithAMarker(r); },
     .allowed = {.texts = {}, .patterns = kRecordedNames}},
    // One window with its four parts: drive property (the motor), anti-resonance, inputs and
    // outputs, the internal pulser.
    {.name = "property window, read",
     .open = [](MarkingRig& r) -> QWidget* { return openProperty(r); },
     .allowed = kToolUnits},
    {.name = "property window, internal pulser running",
     .open = [](MarkingRig& r) -> QWidget* {
         ui::property::Form3* property = openProperty(r);
         if (property == nullptr) return nullptr;
         property->command(ui::property::Command::Start)->click();  // now "Stop"
         r.rig.clock.runPosted();
         return property;
     },
     .allowed = kToolUnits},
    {.name = "current-loop window, with a step test",
     .open = [](MarkingRig& r) -> QWidget* { return currentLoopWithATest(r); },
     .allowed = {.texts = {parameters::metricsBrief(parameters::computeStepMetrics(
                     std::vector<float>(100, 1.0F), 1.0F))},
                 .patterns = kToolUnits.patterns}},
    // The table's headers, names and ranges are the design's own Chinese, no texts to mark.
    {.name = "configuration table, rows read",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         static QTemporaryDir folder;
         r.window.registerWindow(WindowKind::ConfigDrive, [&r](QWidget* parent) -> QWidget* {
             return new ui::config_table::Form5(
                 r.rig.context(), folder.filePath(QStringLiteral("QZ318RL1.db")), parent);
         });
         for (QShortcut* shortcut : r.window.findChildren<QShortcut*>()) {
             if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+Shift+T")))
                 Q_EMIT shortcut->activated();
         }
         r.rig.clock.runPosted();
         auto* table = r.tool<ui::config_table::Form5>(WindowKind::ConfigDrive);
         if (table == nullptr) return nullptr;
         table->button(ui::config_table::ConfigButton::readdata)->click();
         r.rig.clock.runFor(5000);
         return table;
     },
     .allowed = {.texts = {QStringLiteral("QZ318-RL")}, .patterns = {}},
     .shownAsTheyCome = [](MarkingRig&) {
         QStringList design;
         for (const ui::config_table::ConfigRow& row : ui::config_table::designedRows())
             design << row.name << row.range;
         // The longest first, so that a text inside a longer one does not break it.
         std::sort(design.begin(), design.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
         return design;
     }},
};

class Marking : public ::testing::TestWithParam<MarkedWindow> {};

TEST_P(Marking, EveryTextShownIsTranslated) {
    MarkingRig rig;
    QWidget* window = GetParam().open(rig);
    ASSERT_NE(window, nullptr);
    MarkingAllowance allowed = GetParam().allowed;
    if (GetParam().shownAsTheyCome) allowed.texts << GetParam().shownAsTheyCome(rig);
    const QStringList unmarked = unmarkedTexts(*window, allowed);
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

// What the windows of the recorder, the journal and the plot say in messages, and the texts
// they draw: each marked throughout, but for values and what other folders word.
struct ShownText {
    const char* what;
    // The texts, with the rig brought to where they show (or the messages it recorded).
    std::function<QStringList(MarkingRig&)> texts;
    MarkingAllowance allowed = {};
};

ui::recorder::RecorderWindow* openRecorder(MarkingRig& r) {
    r.connect();
    r.window.recorderAction()->trigger();
    r.rig.clock.runPosted();
    return qobject_cast<ui::recorder::RecorderWindow*>(r.window.loadedWindow(WindowKind::Recorder));
}

QStringList messageTexts(const MarkingRig& r) {
    QStringList texts;
    for (const ui::Message& message : r.rig.messages.shown) texts << message.text << message.title;
    return texts;
}

TEST(MarkingOfMessages, WhatTheRecorderTheJournalAndThePlotSayIsTranslated) {
    const ShownText rows[] = {
#ifdef Q_OS_LINUX
        {.what = "a recording to a full device",
         .texts = [](MarkingRig& r) -> QStringList {
             ui::recorder::RecorderWindow* recorder = openRecorder(r);
             if (recorder == nullptr) return {QStringLiteral("no recorder")};
             return {recorder->controller().recordToFile(QStringLiteral("/dev/full"))};
         },
         .allowed = {.texts = {QStringLiteral("No space left on device")},
                     .patterns = portValues().patterns}},
#endif
        {.what = "the recorder's figures between its cursors",
         .texts = [](MarkingRig& r) -> QStringList {
             ui::recorder::RecorderWindow* recorder = recorderWithAMarker(r);
             if (recorder == nullptr) return {QStringLiteral("no recorder")};
             ui::recorder::RecorderController& controller = recorder->controller();
             const QString before = controller.figuresText();
             controller.setCursor(0, 0.0);
             controller.setCursor(1, controller.recording().lastTimeS());
             return {before, controller.figuresText(), controller.recording().markers().at(0).text};
         },
         .allowed = {.texts = parameters::FaultNames(0xFF), .patterns = kRecordedNames}},
        {.what = "the recorder's pauses and markers as drawn",
         .texts = [](MarkingRig&) -> QStringList {
             return {recorder::GapText({.fromS = 1.0, .toS = 2.5, .lengthS = 1.5}),
                     recorder::MarkerText(0)};
         },
         .allowed = {.texts = {}, .patterns = kRecordedNames}},
        {.what = "the step plot's legend and readout",
         .texts = [](MarkingRig&) -> QStringList {
             const std::vector<float> amperes(100, 1.0F);
             const parameters::CaptureConditions with{1000.0F, 200.0F, 1.0F};
             return {plot::captureLegend(with, amperes),
                     plot::readoutText({.sample = 57, .amperes = 1.023F})};
         },
         .allowed = {.texts = {parameters::metricsBrief(parameters::computeStepMetrics(
                                   std::vector<float>(100, 1.0F), 1.0F))},
                     .patterns = {QRegularExpression(QStringLiteral("\\b(P|I|A)\\b"))}}},
        {.what = "Revert with nothing to revert, and with a change",
         .texts = [](MarkingRig& r) -> QStringList {
             r.connect();
             r.window.changesAction()->trigger();
             r.rig.clock.runPosted();
             auto* changes = r.tool<ui::journal::ChangesWindow>(WindowKind::Changes);
             if (changes == nullptr) return {QStringLiteral("no changes window")};
             changes->controller().Revert();
             r.window.controller().journal().acknowledged(parameters::StoredRegister(0), 7);
             changes->controller().Revert();  // asked, answered Yes, reverted
             r.rig.clock.runPosted();
             return messageTexts(r);
         },
         .allowed = parameterTexts()},
    };
    for (const ShownText& row : rows) {
        MarkingRig rig;
        const QStringList texts = row.texts(rig);
        EXPECT_FALSE(texts.isEmpty()) << row.what;
        for (const QString& text : texts) {
            EXPECT_FALSE(text.isEmpty()) << row.what;
            EXPECT_EQ(unmarkedPart(text, row.allowed), QString()) << row.what << ": " << qPrintable(text);
        }
    }
}

// What the toolkit, the property window and the current-loop window say in messages and
// tooltips: each marked throughout, but for values and the design's title "QZ318RL".
TEST(MarkingOfMessages, WhatTheToolkitThePropertyAndTheCurrentLoopWindowsSayIsTranslated) {
    using ui::property::BoxArray;
    using ui::property::Form3;
    const MarkingAllowance values{.texts = {QStringLiteral("QZ318RL")},
                                  .patterns = kToolUnits.patterns};
    const ShownText rows[] = {
        {.what = "the link's failures as the windows tell them",
         .texts = [](MarkingRig& r) -> QStringList {
             ui::LinkMessages told(r.rig.messages, r.rig.lamp);
             told.unknownFunction();
             told.replyRejected(link::FailureReason::WrongDeviceOrFunction);
             told.replyRejected(link::FailureReason::CrcFailed);
             told.gaveUp();
             ui::showSetWriteStopped(r.rig.link, r.rig.messages,
                                     ui::toolkitText(ui::kPromptTitle),
                                     ui::toolkitText(ui::kPromptTitle), 0);
             return messageTexts(r);
         },
         .allowed = parameterTexts()},
        {.what = "the one-tool-window rule",
         .texts = [](MarkingRig& r) -> QStringList {
             openProperty(r);
             r.choose(MenuEntry::ErrorLog);  // another window is open
             return messageTexts(r);
         }},
        {.what = "the mark of a value not on the drive",
         .texts = [](MarkingRig&) -> QStringList {
             return {ui::notOnDriveTip(QStringLiteral("2.50")).toString()};
         }},
        {.what = "the property window's boxes out of their ranges, and its close",
         .texts = [](MarkingRig& r) -> QStringList {
             Form3* property = openProperty(r);
             if (property == nullptr) return {QStringLiteral("no property window")};
             ui::property::PropertyController& controller = property->controller();
             for (int box : {9, 8, 5}) {  // current, micro step, damping
                 property->box({BoxArray::Text1, box})->setText(QStringLiteral("99999"));
                 controller.motor().LostFocus(box);
             }
             property->box({BoxArray::Text2, 3})->setText(QStringLiteral("99999"));
             controller.antiResonance().BoxCommit({BoxArray::Text2, 3});
             property->box({BoxArray::Text4, 5})->setText(QStringLiteral("99999"));
             controller.generator().StartClick();  // refused: repeat times too large
             property->box({BoxArray::Text4, 4})->setText(QStringLiteral("99999"));  // put back
             property->box({BoxArray::Text4, 5})->setText(QStringLiteral("5"));
             controller.generator().StartClick();
             r.rig.clock.runPosted();
             r.rig.messages.answers.push_back(ui::MessageAnswer::No);
             controller.window().requestClose();  // asks about the running pulser
             return messageTexts(r);
         },
         .allowed = values},
        {.what = "the current-loop window's auto-tune questions and its tooltip",
         .texts = [](MarkingRig& r) -> QStringList {
             ui::current_loop::CurrentLoopWindow* loop = currentLoopWithATest(r);
             if (loop == nullptr) return {QStringLiteral("no current-loop window")};
             const QString tip = loop->findChild<QWidget*>(QStringLiteral("Picture1"))->toolTip();
             loop->textBox(2)->setText(QStringLiteral("0"));
             loop->controller().AutoTune();  // no test value
             loop->textBox(2)->setText(QStringLiteral("1"));
             r.rig.messages.answers.push_back(ui::MessageAnswer::No);
             loop->controller().AutoTune();  // asked, answered No
             return messageTexts(r) << tip;
         },
         .allowed = {.texts = {parameters::metricsBrief(parameters::computeStepMetrics(
                                   std::vector<float>(100, 1.0F), 1.0F)),
                               QStringLiteral("QZ318RL")},
                     .patterns = kToolUnits.patterns}},
    };
    for (const ShownText& row : rows) {
        MarkingRig rig;
        const QStringList texts = row.texts(rig);
        EXPECT_FALSE(texts.isEmpty()) << row.what;
        for (const QString& text : texts) {
            EXPECT_FALSE(text.isEmpty()) << row.what;
            EXPECT_EQ(unmarkedPart(text, row.allowed), QString())
                << row.what << ": " << qPrintable(text);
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
