#pragma once

#include <span>
#include <string_view>

#include <QSettings>
#include <QString>
#include <QStringList>

// The languages the program speaks, which one a run uses, and loading its translations.

namespace veltrane::link {

struct Language {
    std::string_view code;  // as in the translation files' names and --language: "zh_CN"
    std::string_view name;  // in the language itself, never translated: "中文"
};

// English first: the texts' own language and the default.
std::span<const Language> languages();
inline constexpr std::string_view kSourceLanguage = "en";
// The code of a language this program speaks ("zh_CN", "zh-CN", "zh" and "en_GB" are
// found); empty when it speaks none of it.
QString knownLanguage(const QString& code);
// The language of a run: the one named (--language), else the remembered choice, else the
// first of the system's languages (QLocale::uiLanguages(), which on Unix reads LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG) the program speaks, else English.
QString chosenLanguage(const QString& named, const QString& remembered,
                       const QStringList& systemLanguages);

// The user's choice in the settings, "ui/language"; empty when none is remembered.
QString rememberedLanguage(QSettings& settings);
void rememberLanguage(QSettings& settings, const QString& code);

// Installs the translations of language for the whole program: the program's own (every
// ":/i18n/*_<language>.qm" the executable embeds) and Qt's (qtbase_<language>.qm from Qt's
// translations folder, or embedded where the build bundles it). English installs nothing
// but the catalogue that keeps SourceTexts working. Returns the files loaded.
QStringList installLanguage(const QString& language);
// The same with the given .qm files (a test's pseudo-language).
QStringList installTranslationFiles(const QStringList& files);

}  // namespace veltrane::link
