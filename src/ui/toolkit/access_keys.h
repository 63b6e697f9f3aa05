#pragma once

#include <string_view>

#include <QString>

namespace veltrane::ui {

// A caption with its access key: the platform underlines the letter after "&" while Alt is
// held, and Alt with that letter chooses the entry or presses the button. The caption text
// stays as designed; key is one of its letters (the first occurrence, either case, is
// marked). A key the caption lacks leaves the caption without one, unless it has no Latin
// letter at all (a translated caption): then "(&F)" follows it.
QString withAccessKey(std::string_view caption, char key);
QString withAccessKey(const QString& caption, char key);
// The caption as drawn: without the "&" that marks its access key ("&&" is a drawn "&").
QString withoutAccessKey(const QString& caption);
// The access key a caption carries, lower case; a null character when it has none.
QChar accessKeyOf(const QString& caption);

}  // namespace veltrane::ui
