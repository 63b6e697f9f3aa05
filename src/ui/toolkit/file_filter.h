#pragma once

#include <QString>

namespace veltrane::ui {

// The windows' file filters are written "description|pattern|description|pattern"
// ("text(*.txt)|*.txt"); Qt's dialogs want "description (pattern);;...". A description that
// already ends in its pattern in brackets keeps only the words: "text(*.txt)|*.txt" becomes
// "text (*.txt)". Several patterns of one entry ("*.txt;*.cfg") are separated by blanks.
QString qtFileFilter(const QString& filter);

}  // namespace veltrane::ui
