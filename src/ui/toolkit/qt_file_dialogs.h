#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/toolkit/file_dialogs.h"

namespace veltrane::ui {

// The open and save dialogs of the main window. Saving asks before it overwrites a file and
// adds the filter's extension to a name typed without one.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent);
    std::optional<QString> openFileName(const QString& filter) override;
    std::optional<QString> saveFileName(const QString& filter) override;

private:
    QPointer<QWidget> m_parent;
};

// "txt" for "text(*.txt)|*.txt": the extension a saved file gets when none is typed.
QString defaultSuffixOf(const QString& filter);

}  // namespace veltrane::ui
