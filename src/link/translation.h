#pragma once

#include <QString>
#include <QStringList>

// The program's texts in the user's language. Every text a user reads is written in English
// in the code and goes through translated() (or, in a static table, QT_TRANSLATE_NOOP with
// translated() where it is shown); the translations live in translations/<folder>_<language>.ts,
// one context per source folder ("link", "parameters", "ui_main", "cli", ...). lupdate finds
// the calls through its alias translate+=translated.
//
// What scripts read stays English in every language: a SourceTexts scope around the code
// that writes a file, JSON, a CSV header or the trace makes every translation (translated(),
// tr(), Qt's own) give the English source for its life.

namespace veltrane::link {

// The text of source in the installed language; disambiguation tells two meanings of one
// source apart, n (when >= 0) replaces "%n" and picks the plural form.
QString translated(const char* context, const char* source, const char* disambiguation = nullptr,
                   int n = -1);

// For its life, on this thread, every translation gives the English source.
class SourceTexts {
public:
    SourceTexts();
    ~SourceTexts();
    SourceTexts(const SourceTexts&) = delete;
    SourceTexts& operator=(const SourceTexts&) = delete;
    static bool active();
};

}  // namespace veltrane::link
