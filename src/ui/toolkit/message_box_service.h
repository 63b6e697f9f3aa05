#pragma once

#include <memory>

#include <QPointer>
#include <QString>

#include "ui/toolkit/services.h"

class QFontMetrics;
class QMessageBox;
class QWidget;

namespace veltrane::ui {

// The title of a message that names none.
inline const QString kApplicationTitle = QStringLiteral("QZ318RL");

// The box a message shows: text, title, icon, OK or Yes/No, and the detail text under the
// box's "Show Details..." button. Apart from the service so that tests can look at it.
std::unique_ptr<QMessageBox> makeMessageBox(const ui::Message& message, QWidget* parent);

// The width a window needs for its whole title in a title bar drawn with metrics: the text,
// and room for the frame's buttons (close, and minimise and maximise where the frame draws
// them: three buttons of two text heights) and its margins (two text heights).
int titleBarWidth(const QFontMetrics& metrics, const QString& title);

// Modal message boxes over the main window.
class QtMessageService final : public ui::MessageService {
public:
    explicit QtMessageService(QWidget* parent = nullptr);
    // The window the boxes are centred on; the main window, once it exists.
    void setParentWidget(QWidget* parent);
    ui::MessageAnswer show(const ui::Message& message) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace veltrane::ui
