/*
 * Runs Qt's open and save dialogs and returns the chosen path, or nothing when the user cancels.
 * Both turn the bar-separated filter into Qt's form with qtFileFilter; saving also takes a default
 * extension from it.
 */
#include "ui/toolkit/qt_file_dialogs.h"

#include <QFileDialog>
#include <QStringList>

#include "ui/toolkit/file_filter.h"

namespace veltrane::ui {

QString defaultSuffixOf(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Without a bar there is no pattern to read, and with an empty suffix Qt adds no extension.
    if (parts.size() < 2) return {};
    // Only the first pattern of the first entry counts: "*.txt;*.cfg" gives "txt".
    const QString pattern = parts[1].split(QLatin1Char(';')).first().trimmed();
    if (!pattern.startsWith(QLatin1String("*."))) return {};
    const QString suffix = pattern.mid(2);
    // "*.*" or "*.t?t" name no single extension.
    if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?'))) return {};
    return suffix;
}

QtFileDialogs::QtFileDialogs(QWidget* parent) : m_parent(parent) {}

std::optional<QString> QtFileDialogs::openFileName(const QString& filter) {
    QFileDialog dialog(m_parent.data());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(qtFileFilter(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> QtFileDialogs::saveFileName(const QString& filter) {
    QFileDialog dialog(m_parent.data());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet, where ExistingFile would refuse
    // it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(qtFileFilter(filter));
    dialog.setDefaultSuffix(defaultSuffixOf(filter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace veltrane::ui
