#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "link/services.h"

class QMessageBox;
class QWidget;

namespace veltrane::ui {

// The title of a message that names none.
inline const QString kApplicationTitle = QStringLiteral("QZ318RL");

// The box a message shows: text, title, icon, OK or Yes/No, and the detail text under the
// box's "Show Details..." button. Apart from the service so that tests can look at it.
std::unique_ptr<QMessageBox> makeMessageBox(const link::Message& message, QWidget* parent);

// Modal message boxes over the main window.
class QtMessageService final : public link::MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);
    // The window the boxes are centred on; the main window, once it exists.
    void setParentWidget(QWidget* parent);
    link::MessageAnswer show(const link::Message& message) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace veltrane::ui
