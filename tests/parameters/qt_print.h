#pragma once

#include <ostream>

#include <QString>

// Lets failing expectations on QString show the text rather than its bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
