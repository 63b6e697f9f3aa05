// The marking check over the windows: started in the pseudo-language, a window shows no text
// that did not go through translation. A window is one row of kWindows.

#include <functional>

#include <gtest/gtest.h>

#include "support/main_window_rig.h"
#include "translations/marking.h"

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

const MarkedWindow kWindows[] = {
    {.name = "main window", .open = [](MarkingRig& r) -> QWidget* { return &r.window; },
     .allowed = kLanguageNames},
    {.name = "main window, connected",
     .open = [](MarkingRig& r) -> QWidget* {
         r.connect();
         // The menus and the status bar; the connection dialog is a row of its own.
         for (QMdiSubWindow* frame : r.window.findChildren<QMdiSubWindow*>()) delete frame;
         return &r.window;
     },
     .allowed = {.texts = kLanguageNames.texts, .patterns = portValues().patterns}},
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
