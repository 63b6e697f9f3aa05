#include "ui/main/user_guide.h"

#include <QDir>

#include "link/translation.h"

namespace veltrane::ui::main {

QString userGuidePath(const UserGuidePlaces& places,
                      const std::function<bool(const QString&)>& exists) {
    const QDir program(places.programDir);
    const QString candidates[] = {
        QDir::cleanPath(program.filePath(QStringLiteral("../share/doc/veltrane/guide/index.html"))),
        QDir::cleanPath(program.filePath(QStringLiteral("guide/index.html"))),
        places.buildGuide,
        places.sourceGuide,
    };
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && exists(candidate)) return candidate;
    }
    return {};
}

QString userGuideMissingText() {
    return link::translated(
        "ui_main", "The user guide is not installed. It is in docs/guide/ of the program's source.");
}

}  // namespace veltrane::ui::main
