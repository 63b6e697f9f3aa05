#include "ui/toolkit/number_box_editing.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include "ui/toolkit/key_code.h"

namespace veltrane::ui {

BoxEditing editNumberBox(QLineEdit& box, const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste)) {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QString kept = numberBoxCharacters(clipboard ? clipboard->text() : QString());
        if (!kept.isEmpty() && !box.isReadOnly()) box.insert(kept);
        return BoxEditing::Pasted;
    }
    if (key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Copy)) {
        return BoxEditing::Selects;
    }
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo) ||
        key.matches(QKeySequence::Cut)) {
        return BoxEditing::Changes;
    }
    return BoxEditing::None;
}

}  // namespace veltrane::ui
