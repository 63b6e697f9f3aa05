/*
 * Settles which language a run uses and installs its translations behind a single QTranslator.
 * Language codes of any spelling pass through knownLanguage, whose result is both the table's code
 * and the ending of the .qm file names that installLanguage looks for. Both install functions
 * begin with a fresh catalogue that displaces the previous one, then fill it file by file, and the
 * order of loading is the order of lookup. The application object has to exist before either is
 * called.
 */
#include "link/language.h"

#include <array>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

#include "link/translation.h"

namespace veltrane::link {

namespace {

// The first entry is the fallback of chosenLanguage, so English has to stay in front. A further
// language needs an entry here, a branch in knownLanguage and .qm files ending in its code.
constexpr std::array<Language, 2> kLanguages{{
    {"en", "English"},
    {"zh_CN", "中文"},
}};

const QString kLanguageKey = QStringLiteral("ui/language");

// The length is passed along because a string_view does not promise a terminating zero.
QString codeOf(const Language& language) {
    return QString::fromLatin1(language.code.data(), qsizetype(language.code.size()));
}

// The one translator the application has: it asks the loaded files in turn, and answers
// nothing (the source stands) under a SourceTexts scope.
class Catalogue : public QTranslator {
public:
    void add(std::unique_ptr<QTranslator> file) { m_files.push_back(std::move(file)); }

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        // Asked at every lookup, so a scope takes effect at once with nothing uninstalled.
        if (SourceTexts::active()) return {};
        for (const auto& file : m_files) {
            QString text = file->translate(context, source, disambiguation, n);
            // Null means that the file lacks the text; an empty but present translation counts as
            // an answer and ends the search.
            if (!text.isNull()) return text;
        }
        return {};
    }
    // The catalogue is installed before any file is added. Qt announces a language change only for
    // a translator that does not call itself empty.
    bool isEmpty() const override { return false; }

private:
    std::vector<std::unique_ptr<QTranslator>> m_files;
};

Catalogue*& installedCatalogue() {
    static Catalogue* catalogue = nullptr;
    return catalogue;
}

// A new catalogue replaces the one installed before.
Catalogue& freshCatalogue() {
    Catalogue*& installed = installedCatalogue();
    // Taken off the application before it is deleted, so no lookup can reach a destroyed object.
    // The files it owns go with it.
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    installed = new Catalogue;
    QCoreApplication::installTranslator(installed);
    return *installed;
}

// A file that does not load leaves the catalogue as it was.
bool loadInto(Catalogue& catalogue, const QString& path) {
    auto file = std::make_unique<QTranslator>();
    if (!file->load(path)) return false;
    catalogue.add(std::move(file));
    return true;
}

}  // namespace

std::span<const Language> languages() {
    return kLanguages;
}

// Hyphens become underscores first, so "zh-Hans-CN" is matched as "zh_Hans_CN" and gives "zh_CN".
// "zh_TW" matches no branch and gives an empty string.
QString knownLanguage(const QString& code) {
    QString normal = code;
    normal.replace(QLatin1Char('-'), QLatin1Char('_'));
    // Only Simplified Chinese is translated: zh, zh_CN, zh_SG and zh_Hans* read it.
    if (normal.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ||
        normal.startsWith(QLatin1String("zh_CN"), Qt::CaseInsensitive) ||
        normal.startsWith(QLatin1String("zh_SG"), Qt::CaseInsensitive) ||
        normal.startsWith(QLatin1String("zh_Hans"), Qt::CaseInsensitive))
        return QStringLiteral("zh_CN");
    // The underscore belongs to the prefix, so that a longer code merely starting with "en" is not
    // taken for English.
    if (normal.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0 ||
        normal.startsWith(QLatin1String("en_"), Qt::CaseInsensitive))
        return QStringLiteral("en");
    return {};
}

// A candidate the program does not speak is passed over, not reported: "fr" named, nothing
// remembered and a system list of "de_DE", "zh_CN" gives "zh_CN".
QString chosenLanguage(const QString& named, const QString& remembered,
                       const QStringList& systemLanguages) {
    if (const QString known = knownLanguage(named); !known.isEmpty()) return known;
    if (const QString known = knownLanguage(remembered); !known.isEmpty()) return known;
    for (const QString& language : systemLanguages) {
        if (const QString known = knownLanguage(language); !known.isEmpty()) return known;
    }
    return codeOf(kLanguages[0]);
}

// A stored code the program does not speak reads as no choice at all.
QString rememberedLanguage(QSettings& settings) {
    return knownLanguage(settings.value(kLanguageKey).toString());
}

void rememberLanguage(QSettings& settings, const QString& code) {
    settings.setValue(kLanguageKey, code);
    settings.sync();
}

QStringList installLanguage(const QString& language) {
    Catalogue& catalogue = freshCatalogue();
    QStringList loaded;
    // Comes after the fresh catalogue, so switching back to English drops the earlier texts. The
    // comparison is exact: pass a code from knownLanguage, not "en_GB".
    if (language == QLatin1String(kSourceLanguage.data())) return loaded;
    const QDir embedded(QStringLiteral(":/i18n"));
    // Sorted by name, so that when two files hold the same text, the same one answers on every
    // run.
    const QStringList own = embedded.entryList({QStringLiteral("*_%1.qm").arg(language)},
                                               QDir::Files, QDir::Name);
    for (const QString& name : own) {
        // Qt's file is left for the step below, which places it behind the program's own files and
        // loads it once.
        if (name.startsWith(QLatin1String("qtbase_"))) continue;
        if (loadInto(catalogue, embedded.filePath(name))) loaded << embedded.filePath(name);
    }
    // Qt's own dialogs and buttons: Debian's qt6-translations-l10n, or the copy a Windows
    // build embeds.
    const QString qt = QStringLiteral("qtbase_%1.qm").arg(language);
    for (const QString& folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral(":/i18n")}) {
        const QString path = QDir(folder).filePath(qt);
        // The first copy that loads ends the search; one that exists but fails to load still lets
        // the next folder be tried.
        if (QFileInfo::exists(path) && loadInto(catalogue, path)) {
            loaded << path;
            break;
        }
    }
    return loaded;
}

// Lookup follows the order given. A file that fails is missing from the result, which is how a
// caller can tell.
QStringList installTranslationFiles(const QStringList& files) {
    Catalogue& catalogue = freshCatalogue();
    QStringList loaded;
    for (const QString& path : files) {
        if (loadInto(catalogue, path)) loaded << path;
    }
    return loaded;
}

}  // namespace veltrane::link
