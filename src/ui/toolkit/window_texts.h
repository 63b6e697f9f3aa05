#pragma once

#include <QString>
#include <QtGlobal>

#include "link/translation.h"

namespace veltrane::ui {

// The texts every window shares, in English; toolkitText() gives one in the user's language
// where it is shown.
inline QString toolkitText(const char* source) {
    return link::translated("ui_toolkit", source);
}

// What every window says when the drive does not answer as it should: the message's title
// and its text.
inline constexpr const char* kComError = QT_TRANSLATE_NOOP("ui_toolkit", "Com Error!");
inline constexpr const char* kCheckConnection =
    QT_TRANSLATE_NOOP("ui_toolkit", "Please check connection and restart!");
// A reply the check turned down, shown on every attempt that fails so.
inline constexpr const char* kReceiveDeviceNumFailed =
    QT_TRANSLATE_NOOP("ui_toolkit", "Receive Device Num failed!");
inline constexpr const char* kCrcFailed = QT_TRANSLATE_NOOP("ui_toolkit", "CRC failed!");
// A request of a function the drive does not serve.
inline constexpr const char* kPcError = QT_TRANSLATE_NOOP("ui_toolkit", "PC Error!");

// The one-tool-window rule and the commands that need the port.
inline constexpr const char* kConfigureComFirst =
    QT_TRANSLATE_NOOP("ui_toolkit", "Please configure COM first!");
inline constexpr const char* kShutOtherWindowFirst =
    QT_TRANSLATE_NOOP("ui_toolkit", "Please shut down the other window first!");
inline constexpr const char* kPromptTitle = QT_TRANSLATE_NOOP("ui_toolkit", "Prompt!");

// A whole-set command that did not end: refused because another command holds the link, or
// given up on a drive that stopped answering. %1 is the command's caption.
inline constexpr const char* kCommandFailedBusy = QT_TRANSLATE_NOOP(
    "ui_toolkit", "%1 failed: another command is using the drive. Try again when it has finished.");
inline constexpr const char* kCommandFailedSilent =
    QT_TRANSLATE_NOOP("ui_toolkit", "%1 failed: the drive did not answer. Check the connection.");

// A whole-set write that stopped at the first register the drive did not take, before the
// commit: %1 the command's caption, %2 the register, %3 the parameter's name.
inline constexpr const char* kSetWriteStopped = QT_TRANSLATE_NOOP(
    "ui_toolkit",
    "%1 stopped: the drive did not take register %2 \"%3\". Nothing was committed to the "
    "EEPROM. Check the connection and try again.");

// A parameter set with values outside the tool's ranges: %1 lists them ("User Set Micro
// Step = 5000 (1..512)"). Said after a file was loaded, and asked before Save To Drive
// writes such a set.
inline constexpr const char* kOutOfRangeLoaded = QT_TRANSLATE_NOOP(
    "ui_toolkit",
    "The file holds values outside the tool's ranges: %1. Save To Drive asks before it writes "
    "them.");
inline constexpr const char* kOutOfRangeQuestion = QT_TRANSLATE_NOOP(
    "ui_toolkit",
    "The set holds values outside the tool's ranges: %1.\n\nWrite them to the drive and "
    "commit them to the EEPROM anyway?");

// The status lamp in the main window's status bar: the picture it shows while a sequence
// runs, and when the link is idle. Names of pictures, not texts.
inline const QString kLampIdle = QStringLiteral("\\lamp01.bmp");
inline const QString kLampBusy = QStringLiteral("\\lamp02.bmp");

}  // namespace veltrane::ui
