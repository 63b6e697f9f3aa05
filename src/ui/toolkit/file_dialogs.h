#pragma once

#include <optional>

#include <QString>

namespace veltrane::ui {

// The platform's open and save dialogs; nullopt means Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<QString> openFileName(const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& filter) = 0;
};

}  // namespace veltrane::ui
