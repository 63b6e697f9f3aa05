#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QString>

#include "link/services.h"
#include "parameters/app_state.h"

namespace veltrane::parameters {

// The platform's open and save dialogs; nullopt means Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFileName(const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& filter) = 0;
};

inline const QString kParameterFileFilter = QStringLiteral("text(*.txt)|*.txt");

// "Open" and "Save as" of the File menu.
void LoadParameterFile(AppState& state, FileDialogs& dialogs, link::MessageService& messages);
void SaveParameterFile(AppState& state, FileDialogs& dialogs, link::MessageService& messages);

}  // namespace veltrane::parameters
