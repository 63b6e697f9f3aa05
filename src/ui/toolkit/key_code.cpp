#include "ui/toolkit/key_code.h"

#include <Qt>

namespace veltrane::ui {

int keyCharacterCode(int key, const QString& text) {
    switch (key) {
        case Qt::Key_Backspace:
            return kKeyBackspace;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kKeyEnter;
        // Tab and Delete can carry a control character as text, so they must be caught before the
        // text is read.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return -1;
        default:
            break;
    }
    if (text.isEmpty()) return -1;
    return text.at(0).unicode();
}

bool isNumberBoxKey(int code) {
    return code == kKeyBackspace || code == kKeyPoint || code == kKeyEnter ||
           (code >= '0' && code <= '9');
}

QString numberBoxCharacters(const QString& pasted) {
    QString kept;
    for (const QChar c : pasted) {
        if (c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) kept += c;
    }
    return kept;
}

}  // namespace veltrane::ui
