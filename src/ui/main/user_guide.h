#pragma once

#include <functional>

#include <QString>

namespace veltrane::ui::main {

// Where Help, "User Guide" finds the guide, first found wins: the HTML installed with the
// program (programDir/../share/doc/veltrane/guide/ on Linux, programDir/guide/ on Windows),
// then the HTML the build tree made, then the Markdown in the source tree. A language other
// than English has its pages in a folder of its own beside them (guide/zh_CN/index.html,
// docs/guide/zh_CN/README.md), looked for in all three places first; the English guide when
// none of them has it. Empty when none exists.
struct UserGuidePlaces {
    QString programDir;
    QString buildGuide;   // the build tree's index.html
    QString sourceGuide;  // docs/guide/README.md
    QString language;     // the run's language ("zh_CN"); empty or "en": English
};
QString userGuidePath(const UserGuidePlaces& places,
                      const std::function<bool(const QString&)>& exists);

// The text shown when no guide is found.
QString userGuideMissingText();

}  // namespace veltrane::ui::main
