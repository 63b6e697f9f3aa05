/*
 * Records what a controller tells the view in public fields, so a test can read the window's state
 * without a GUI.
 */
#pragma once

#include "ui/journal/changes_view.h"

namespace veltrane::ui::journal::test {

// The "Changes" window's controls as plain values.
class FakeChangesView final : public ChangesView {
public:
    void showLines(const QStringList& shown) override { lines = shown; }
    void appendLines(const QStringList& more) override { lines += more; }
    // Replaces the earlier marks: {3} followed by {3, 6} leaves two rows, whereas appendLines adds
    // to what is held.
    void setMarked(const std::vector<std::size_t>& rows) override { marked = rows; }
    void setRevertEnabled(bool enabled) override { revertEnabled = enabled; }
    void copyToClipboard(const QString& text) override { clipboard = text; }

    QStringList lines;
    std::vector<std::size_t> marked;
    bool revertEnabled = false;
    QString clipboard;
};

}  // namespace veltrane::ui::journal::test
