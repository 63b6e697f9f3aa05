#pragma once

class QKeyEvent;
class QLineEdit;

namespace veltrane::ui {

// What a number box's key filter does with the platform's editing keys.
enum class BoxEditing {
    None,         // not an editing key: the box's own key handler decides
    Selects,      // select all, copy: the line edit does it; the text stays
    Changes,      // undo, redo, cut: the line edit does it; the text may change
    Pasted,       // paste: done here, the key goes no further
};

// The editing keys a line edit takes (select all, undo, redo, cut, copy, paste) work in a
// number box as in any line edit, while the box still takes only the characters its key
// handler lets through: a paste inserts the clipboard's digits and points alone, in place
// of the selection.
BoxEditing editNumberBox(QLineEdit& box, const QKeyEvent& key);

}  // namespace veltrane::ui
