/*
 * Picks the guide page to open from an ordered list of candidate paths, returning the first one
 * that the caller's exists function accepts. The paths are only put together as text here, so
 * whether a page is there is decided by that function alone. A translated page is the same path
 * with the language folder put in before the file name.
 */
#include "ui/main/user_guide.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "link/language.h"

#include "link/translation.h"

namespace veltrane::ui::main {

namespace {

// path with folder inserted before its file name: "/b/guide/index.html" ->
// "/b/guide/zh_CN/index.html".
QString inFolder(const QString& path, const QString& folder) {
    // A place left empty must stay empty so that the search skips it; joined with the folder it
    // would become a path of its own.
    if (path.isEmpty()) return {};
    const QFileInfo file(path);
    return QDir::cleanPath(file.path() + QLatin1Char('/') + folder + QLatin1Char('/') +
                           file.fileName());
}

}  // namespace

QString userGuidePath(const UserGuidePlaces& places,
                      const std::function<bool(const QString&)>& exists) {
    const QDir program(places.programDir);
    const QString english[] = {
        QDir::cleanPath(program.filePath(QStringLiteral("../share/doc/veltrane/guide/index.html"))),
        QDir::cleanPath(program.filePath(QStringLiteral("guide/index.html"))),
        places.buildGuide,
        places.sourceGuide,
    };
    QStringList candidates;
    // With "zh_CN" the list has eight entries, and even the last translated one comes before the
    // installed English page.
    if (!places.language.isEmpty() &&
        places.language !=
            QLatin1String(link::kSourceLanguage.data(), qsizetype(link::kSourceLanguage.size()))) {
        for (const QString& page : english) candidates << inFolder(page, places.language);
    }
    for (const QString& page : english) candidates << page;
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && exists(candidate)) return candidate;
    }
    return {};
}

QString userGuideMissingText() {
    return link::translated(
        "ui_main",
        "The user guide is not installed. It is in docs/guide/ of the program's source.");
}

}  // namespace veltrane::ui::main
