// The language of a run, the translations it loads and the English that files keep.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "link/language.h"
#include "link/translation.h"

namespace veltrane::link {
namespace {

// Checks how a run's language is picked, kept and put to work. The pick depends on three inputs,
// so a table of cases covers it; the remembered choice goes through a settings file in a temporary
// directory. The last test installs translations for the whole process, so it ends by installing
// English again, or tests run after it in the same process would see Chinese.
TEST(Language, ComesFromTheOptionThenTheChoiceThenTheSystem) {
    struct Row {
        QString named;
        QString remembered;
        QStringList system;
        QString chosen;
    };
    // A source is passed over when it is empty or names a language that is not offered: xx as the
    // option gives way to the remembered zh_CN, and fr-FR in the system's list gives way to the
    // zh-CN behind it. With nothing left the answer is en.
    const Row rows[] = {
        {{}, {}, {QStringLiteral("zh-CN"), QStringLiteral("zh")}, QStringLiteral("zh_CN")},
        {{}, {}, {QStringLiteral("zh-Hans-CN")}, QStringLiteral("zh_CN")},
        {{}, {}, {QStringLiteral("en-US")}, QStringLiteral("en")},
        {{}, {}, {QStringLiteral("de-DE"), QStringLiteral("de")}, QStringLiteral("en")},
        {{}, {}, {QStringLiteral("fr-FR"), QStringLiteral("zh-CN")}, QStringLiteral("zh_CN")},
        {{}, {}, {QStringLiteral("zh-TW")}, QStringLiteral("en")},  // no Traditional Chinese
        {{}, {}, {}, QStringLiteral("en")},
        {{}, QStringLiteral("zh_CN"), {QStringLiteral("en-GB")}, QStringLiteral("zh_CN")},
        {{}, QStringLiteral("en"), {QStringLiteral("zh-CN")}, QStringLiteral("en")},
        {QStringLiteral("en"), QStringLiteral("zh_CN"), {QStringLiteral("zh-CN")}, QStringLiteral("en")},
        {QStringLiteral("zh_CN"), QStringLiteral("en"), {}, QStringLiteral("zh_CN")},
        {QStringLiteral("xx"), QStringLiteral("zh_CN"), {}, QStringLiteral("zh_CN")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(chosenLanguage(row.named, row.remembered, row.system), row.chosen)
            << qPrintable(row.named + "|" + row.remembered + "|" + row.system.join(','));
    }
}

TEST(Language, IsRememberedInTheSettings) {
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Empty until a choice is made, which chosenLanguage takes as no choice and goes on to the
    // system's list.
    EXPECT_EQ(rememberedLanguage(settings), QString());
    rememberLanguage(settings, QStringLiteral("zh_CN"));
    QSettings again(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // Pins the key itself: under another key, choices already stored would no longer be found.
    EXPECT_EQ(again.value(QStringLiteral("ui/language")).toString(), QStringLiteral("zh_CN"));
    EXPECT_EQ(rememberedLanguage(again), QStringLiteral("zh_CN"));
}

TEST(Language, ChineseTranslatesOursAndQtsTextsButNotUnderSourceTexts) {
    const QStringList loaded = installLanguage(QStringLiteral("zh_CN"));
    EXPECT_TRUE(loaded.contains(QStringLiteral(":/i18n/ui_main_zh_CN.qm"))) << qPrintable(loaded.join(' '));
    EXPECT_EQ(translated("ui_main", "File"), QStringLiteral("文件"));
    EXPECT_EQ(translated("cli", "Examples:"), QStringLiteral("示例："));
    // Qt's own buttons, from Qt's translations folder.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    {
        // While this object lives, lookups give the source text, Qt's own included; the Chinese is
        // back once the block ends, without another install.
        SourceTexts english;
        EXPECT_EQ(translated("ui_main", "File"), QStringLiteral("File"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        EXPECT_EQ(translated("ui_main", ", adapter holds replies %1 ms").arg(3),
                  QStringLiteral(", adapter holds replies 3 ms"));
    }
    EXPECT_EQ(translated("ui_main", "File"), QStringLiteral("文件"));
    installLanguage(QStringLiteral("en"));
    EXPECT_EQ(translated("ui_main", "File"), QStringLiteral("File"));
}

}  // namespace
}  // namespace veltrane::link
