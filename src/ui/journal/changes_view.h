#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace veltrane::ui::journal {

// The controls of the "Changes" window as its controller sees them.
class ChangesView {
public:
    virtual ~ChangesView() = default;

    // The journal's lines, oldest first, in place of those shown.
    virtual void showLines(const QStringList& lines) = 0;
    // New lines after those shown.
    virtual void appendLines(const QStringList& lines) = 0;
    // The lines (by row, oldest 0) whose value is not in the drive's EEPROM, marked; the
    // rest unmarked.
    virtual void setMarked(const std::vector<std::size_t>& rows) = 0;
    // "&Revert": enabled while some stored parameter differs from the value read at connect.
    virtual void setRevertEnabled(bool enabled) = 0;
    // "Co&py": the text goes to the clipboard.
    virtual void copyToClipboard(const QString& text) = 0;
};

}  // namespace veltrane::ui::journal
