// View > Language on the real main window: the languages under their own names, the run's
// checked, a choice remembered and told in both languages.

#include <QMenu>

#include <gtest/gtest.h>

#include "support/main_window_rig.h"
#include "ui/main/menu_design.h"

namespace veltrane::testing {
namespace {

TEST(LanguageEntry, RemembersTheChoiceAndSaysItTakesARestart) {
    MainWindowRig rig;
    QStringList remembered;
    rig.window.setLanguage(QStringLiteral("en"),
                           [&remembered](const QString& code) { remembered << code; });
    QMenu* menu = rig.window.languageMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("&Language"));
    QStringList names;
    for (QAction* action : menu->actions()) names << action->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("English"), QStringLiteral("中文")}));
    auto* english = menu->findChild<QAction*>(QStringLiteral("Language_en"));
    auto* chinese = menu->findChild<QAction*>(QStringLiteral("Language_zh_CN"));
    ASSERT_NE(english, nullptr);
    ASSERT_NE(chinese, nullptr);
    EXPECT_TRUE(english->isChecked());

    english->trigger();  // the run's own language: nothing to remember or say
    EXPECT_TRUE(remembered.isEmpty());
    EXPECT_TRUE(rig.rig.messages.shown.empty());

    chinese->trigger();
    EXPECT_EQ(remembered, QStringList{QStringLiteral("zh_CN")});
    EXPECT_TRUE(chinese->isChecked());
    ASSERT_EQ(rig.rig.messages.shown.size(), 1u);
    EXPECT_EQ(rig.rig.messages.shown[0].title, QStringLiteral("Language / 语言"));
    EXPECT_EQ(rig.rig.messages.shown[0].text,
              QStringLiteral("The chosen language applies when Veltrane starts again.\n"
                             "重新启动 Veltrane 后使用所选语言。"));

    english->trigger();  // back: remembered again, said again
    EXPECT_EQ(remembered, (QStringList{QStringLiteral("zh_CN"), QStringLiteral("en")}));
    EXPECT_EQ(rig.rig.messages.shown.size(), 2u);
}

}  // namespace
}  // namespace veltrane::testing
