/*
 * Turns a key press into one character code: the named keys are decided first, the event's text
 * last.
 */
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

}  // namespace veltrane::ui
