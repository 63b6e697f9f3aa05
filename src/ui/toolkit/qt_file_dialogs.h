#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/toolkit/dialog_folder.h"
#include "ui/toolkit/file_dialogs.h"

namespace veltrane::ui {

// The open and save dialogs of the main window. Saving asks before it overwrites a file and
// adds the filter's extension to a name typed without one. Each starts where folder says and
// tells it the file chosen.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent, DialogFolder& folder = programDialogFolder());
    std::optional<QString> openFileName(const QString& filter) override;
    std::optional<QString> saveFileName(const QString& filter) override;

private:
    QPointer<QWidget> m_parent;
    DialogFolder& m_folder;
};

// QFileDialog::getSaveFileName started where folder says, which is told the file chosen.
QString askSaveFileName(QWidget* parent, const QString& caption, const QString& filters,
                        QString* selectedFilter = nullptr,
                        DialogFolder& folder = programDialogFolder());

// "txt" for "text(*.txt)|*.txt": the extension a saved file gets when none is typed.
QString defaultSuffixOf(const QString& filter);

}  // namespace veltrane::ui
