#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include "ui/toolkit/services.h"

class QLabel;
class QWidget;

namespace veltrane::ui {

// The picture a lamp name stands for: "\lamp01.bmp" (idle) and "\lamp02.bmp" (a write in
// progress) are built into the program. A picture that cannot be loaded gives a blank of
// the lamp's colour, so the lamp still tells idle from busy and nothing ever stops on it.
QPixmap lampPicture(const QString& name);
// The colour of the blank that stands in for a missing picture.
QColor lampBlankColour(const QString& name);

// The status lamp in the main window's status bar. The panel's label is made at once so that
// the link can be built before the main window; the main window takes the label into its
// status bar.
class StatusLampPanel final : public ui::StatusLamp {
public:
    StatusLampPanel();
    ~StatusLampPanel() override;
    StatusLampPanel(const StatusLampPanel&) = delete;
    StatusLampPanel& operator=(const StatusLampPanel&) = delete;

    void show(const QString& picture) override;
    QString current() const { return m_current; }
    // Null once the window that holds the label is gone.
    QLabel* label() const;

private:
    QPointer<QLabel> m_label;
    QString m_current;
};

}  // namespace veltrane::ui
