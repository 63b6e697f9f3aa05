#pragma once

#include <QString>
#include <QStringList>

namespace veltrane::ui::journal {

// The controls of the "Changes" window as its controller sees them.
class ChangesView {
public:
    virtual ~ChangesView() = default;

    // The journal's lines, oldest first, in place of those shown.
    virtual void showLines(const QStringList& lines) = 0;
    // New lines after those shown.
    virtual void appendLines(const QStringList& lines) = 0;
    // "&Revert": enabled while some stored parameter differs from the value read at connect.
    virtual void setRevertEnabled(bool enabled) = 0;
    // "Co&py": the text goes to the clipboard.
    virtual void copyToClipboard(const QString& text) = 0;
};

}  // namespace veltrane::ui::journal
