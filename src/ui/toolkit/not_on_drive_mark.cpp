#include "ui/toolkit/not_on_drive_mark.h"

#include <QBrush>
#include <QColor>
#include <QWidget>

#include "ui/toolkit/window_texts.h"

namespace veltrane::ui {

namespace {

// A light red that black text and a slider's groove and handle stay readable on.
const QColor kNotOnDriveGround(0xff, 0xd8, 0xd0);

}  // namespace

QVariant notOnDriveTip(const QString& driveText) {
    return driveText.isEmpty() ? QVariant() : QVariant(toolkitText(kNotOnDriveTip).arg(driveText));
}

QVariant notOnDriveGround(const QString& driveText) {
    return driveText.isEmpty() ? QVariant() : QVariant(QBrush(kNotOnDriveGround));
}

void markNotOnDrive(QWidget& control, const QString& driveText) {
    control.setToolTip(notOnDriveTip(driveText).toString());
    // The ground of this control only, not of anything it holds.
    control.setStyleSheet(driveText.isEmpty()
                              ? QString()
                              : QStringLiteral("%1 { background: %2; }")
                                    .arg(QString::fromLatin1(control.metaObject()->className()),
                                         kNotOnDriveGround.name()));
}

}  // namespace veltrane::ui
