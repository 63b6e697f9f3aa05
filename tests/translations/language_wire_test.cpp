// The language changes what the windows say, never what they send: one user session on the
// real main window and its tool windows against the simulated drive, once in English and once
// in Chinese, puts the same requests on the wire, byte for byte, in the same order.

#include <algorithm>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/tool_windows.h"
#include "link/bytes.h"
#include "link/language.h"
#include "support/main_window_rig.h"
#include "support/typing.h"
#include "ui/current_loop/current_loop_window.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::WindowKind;

// The language of the whole program for the scope's life; English again afterwards.
struct InstalledLanguage {
    explicit InstalledLanguage(const QString& code) : files(link::installLanguage(code)) {}
    ~InstalledLanguage() { link::installLanguage(QStringLiteral("en")); }
    InstalledLanguage(const InstalledLanguage&) = delete;
    InstalledLanguage& operator=(const InstalledLanguage&) = delete;
    QStringList files;
};

// What a session sent, and some of what it showed.
struct SessionRecord {
    std::vector<std::string> requests;  // hex, in order
    QString driveMenu;                  // the "Drive" menu's title
    QString testCaption;                // the current-loop window's "Test" button
    std::vector<QString> titles;        // of the message boxes, in order
    std::vector<QString> texts;
    int eepromCommits = 0;
    int stepTests = 0;
};

// Connect, Save To Drive of a set holding a value outside the tool's ranges (asked, answered
// Yes), then a step test in Current Loop Tuning with typed gains, and the window closed.
// The windows are made once the language is installed, as the program makes them.
SessionRecord runSession(const QString& language) {
    const InstalledLanguage installed(language);
    SessionRecord out;
    MainWindowRig rig;
    app::registerToolWindows(rig.window, rig.rig.context());
    rig.window.show();

    rig.connect();
    rig.rig.clock.runFor(1000);

    rig.rig.app.DriveParameters[3] = 5000.0F;  // User Set Micro Step, beyond 1..512
    rig.rig.messages.answers = {ui::MessageAnswer::Yes};
    rig.choose(MenuEntry::SaveToDrive);
    rig.rig.clock.runFor(3000);

    rig.choose(MenuEntry::I_test);
    auto* loop = rig.tool<ui::current_loop::CurrentLoopWindow>(WindowKind::CurrentLoop);
    if (loop == nullptr) {
        ADD_FAILURE() << "Current Loop Tuning did not open in " << language.toStdString();
        return out;
    }
    rig.rig.clock.runFor(500);
    enter(loop->textBox(0), QStringLiteral("1200"));
    enter(loop->textBox(1), QStringLiteral("300"));
    rig.rig.clock.runFor(500);
    out.testCaption = loop->testButton()->text();
    loop->textBox(2)->setText(QStringLiteral("1.5"));
    loop->testButton()->click();
    rig.rig.clock.runPosted();
    rig.rig.clock.runFor(2000);
    rig.window.loadedWindow(WindowKind::CurrentLoop)->close();
    rig.rig.clock.runPosted();
    rig.rig.clock.runFor(1000);

    for (const auto& frame : rig.rig.drive.requests()) out.requests.push_back(link::toHex(frame));
    if (auto* drive = rig.window.findChild<QMenu*>(QStringLiteral("MyDrive")))
        out.driveMenu = drive->title();
    for (const ui::Message& shown : rig.rig.messages.shown) {
        out.titles.push_back(shown.title);
        out.texts.push_back(shown.text);
    }
    out.eepromCommits = rig.rig.drive.model().eepromCommits();
    out.stepTests = rig.rig.drive.model().stepTestsRun();
    rig.rig.clock.clearEvents();
    return out;
}

TEST(LanguageOnTheWire, ChineseWindowsSendTheSameBytesAsEnglish) {
    struct Row {
        const char* language;
        const char* driveMenu;
        const char* testCaption;
        const char* title;  // of Save To Drive's boxes
        const char* saved;  // its last box
    };
    const Row rows[] = {
        {"en", "&Drive", "Test", "Prompt!", "Download successfully!"},
        {"zh_CN", "驱动器(&D)", "测试", "提示", "下载成功！"},
    };
    std::vector<SessionRecord> sessions;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        SessionRecord session = runSession(QString::fromLatin1(row.language));
        EXPECT_EQ(session.driveMenu, QString::fromUtf8(row.driveMenu));
        EXPECT_EQ(session.testCaption, QString::fromUtf8(row.testCaption));
        EXPECT_EQ(session.eepromCommits, 1);
        EXPECT_EQ(session.stepTests, 1);
        // The out-of-range question, then the success.
        const QString title = QString::fromUtf8(row.title);
        EXPECT_EQ(session.titles, (std::vector<QString>{title, title}));
        ASSERT_EQ(session.texts.size(), 2U);
        EXPECT_TRUE(session.texts[0].contains(QStringLiteral("5000 (1..512)")));
        EXPECT_EQ(session.texts[1], QString::fromUtf8(row.saved));
        sessions.push_back(std::move(session));
    }
    const SessionRecord& english = sessions[0];
    const SessionRecord& chinese = sessions[1];
    // The session did talk: the gains typed, the step test's amplitude (1.5 A = 1536 = 06 00),
    // the test mode's start, the capture read, its end.
    for (const char* frame : {"01 06 00 00 04 B0 8A BE", "01 06 00 01 01 2C D8 47",
                              "01 06 00 04 06 00 CB AB", "01 06 00 02 00 01 E9 CA",
                              "01 03 00 05 00 C8 54 5D", "01 06 00 02 00 00 28 0A"}) {
        EXPECT_TRUE(std::find(english.requests.begin(), english.requests.end(), frame) !=
                    english.requests.end())
            << frame;
    }
    // Frame by frame, so that a difference names where it is.
    ASSERT_EQ(chinese.requests.size(), english.requests.size());
    for (std::size_t i = 0; i < english.requests.size(); ++i)
        EXPECT_EQ(chinese.requests[i], english.requests[i]) << "request " << i;
}

}  // namespace
}  // namespace veltrane::testing
