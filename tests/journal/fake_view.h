/*
 * Stands in for the window by keeping what it is told in public fields: showLines replaces the
 * list and appendLines extends it, so a test sees the accumulated result.
 */
#pragma once

#include "ui/journal/changes_view.h"

namespace veltrane::ui::journal::test {

// The "Changes" window's controls as plain values.
class FakeChangesView final : public ChangesView {
public:
    void showLines(const QStringList& shown) override { lines = shown; }
    void appendLines(const QStringList& more) override { lines += more; }
    void setRevertEnabled(bool enabled) override { revertEnabled = enabled; }
    void copyToClipboard(const QString& text) override { clipboard = text; }

    QStringList lines;
    bool revertEnabled = false;
    QString clipboard;
};

}  // namespace veltrane::ui::journal::test
