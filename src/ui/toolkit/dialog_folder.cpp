#include "ui/toolkit/dialog_folder.h"

#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "link/kept_ports.h"

namespace veltrane::ui {

DialogFolder::DialogFolder(QSettings& settings, QString documents, QString home,
                           FolderCheck isFolder)
    : m_settings(settings),
      m_documents(std::move(documents)),
      m_home(std::move(home)),
      m_isFolder(std::move(isFolder)) {}

QString DialogFolder::startFolder() const {
    const QString last = m_settings.value(QLatin1String(kSettingsKey)).toString();
    if (!last.isEmpty() && m_isFolder(last)) return last;
    if (!m_documents.isEmpty() && m_isFolder(m_documents)) return m_documents;
    return m_home;
}

void DialogFolder::chosen(const QString& fileName) {
    if (fileName.isEmpty()) return;
    m_settings.setValue(QLatin1String(kSettingsKey), QFileInfo(fileName).path());
}

DialogFolder& programDialogFolder() {
    static DialogFolder folder(
        link::programSettings(),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath(),
        [](const QString& path) { return QFileInfo(path).isDir(); });
    return folder;
}

}  // namespace veltrane::ui
