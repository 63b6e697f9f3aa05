#pragma once

#include <functional>

#include <QSettings>
#include <QString>

namespace veltrane::ui {

// Where the open and save dialogs start: in the folder of the file last chosen in one of them
// (kept in the settings, so it holds across runs) while that folder is still there, else in the
// user's documents folder, else in the home folder. Never in the program's own folder, where
// a dialog left to itself starts: on Windows that is Program Files, where a user may not write.
class DialogFolder {
public:
    // The settings key of the last folder.
    static constexpr char kSettingsKey[] = "FileDialogs/LastFolder";

    using FolderCheck = std::function<bool(const QString& path)>;
    // isFolder: whether a folder is there (the file system's answer in the program).
    DialogFolder(QSettings& settings, QString documents, QString home, FolderCheck isFolder);

    QString startFolder() const;
    // A dialog ended with fileName chosen: the next one starts in its folder.
    void chosen(const QString& fileName);

private:
    QSettings& m_settings;
    QString m_documents;
    QString m_home;
    FolderCheck m_isFolder;
};

// The program's: its own settings, QStandardPaths' documents folder and the file system.
DialogFolder& programDialogFolder();

}  // namespace veltrane::ui
