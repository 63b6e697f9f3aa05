#include "link/translation.h"

#include <QCoreApplication>

namespace veltrane::link {

namespace {
thread_local int sourceTextScopes = 0;
}  // namespace

QString translated(const char* context, const char* source, const char* disambiguation, int n) {
    // The installed catalogue (language.cpp) answers nothing under a SourceTexts scope, and
    // QCoreApplication then gives the source with %n replaced.
    return QCoreApplication::translate(context, source, disambiguation, n);
}

SourceTexts::SourceTexts() {
    ++sourceTextScopes;
}

SourceTexts::~SourceTexts() {
    --sourceTextScopes;
}

bool SourceTexts::active() {
    return sourceTextScopes > 0;
}

}  // namespace veltrane::link
