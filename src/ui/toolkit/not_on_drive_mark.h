#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

class QWidget;

namespace veltrane::ui {

// A control's tooltip while its value did not reach the drive: %1 what the drive holds.
inline constexpr const char* kNotOnDriveTip = QT_TRANSLATE_NOOP(
    "ui_toolkit", "Not on the drive: the drive did not take this value and holds %1.");

// The one mark of a value the drive did not take: a red ground and kNotOnDriveTip naming
// what the drive holds (driveText). An empty driveText takes the mark away; the control's
// own text stays as it is. On a box or a slider:
void markNotOnDrive(QWidget& control, const QString& driveText);
// On a grid's cell, as its model's Qt::ToolTipRole and Qt::BackgroundRole (no value without
// a mark):
QVariant notOnDriveTip(const QString& driveText);
QVariant notOnDriveGround(const QString& driveText);

}  // namespace veltrane::ui
