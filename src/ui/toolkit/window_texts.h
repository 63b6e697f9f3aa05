#pragma once

#include <QString>

namespace veltrane::ui {

// What every window says when the drive does not answer as it should: the message's title
// and its text.
inline const QString kComError = QStringLiteral("Com Error!");
inline const QString kCheckConnection = QStringLiteral("Please check connection and restart!");
// A reply the check turned down, shown on every attempt that fails so.
inline const QString kReceiveDeviceNumFailed = QStringLiteral("Receive Device Num failed!");
inline const QString kCrcFailed = QStringLiteral("CRC failed!");
// A request of a function the drive does not serve.
inline const QString kPcError = QStringLiteral("PC Error!");

// The one-tool-window rule and the commands that need the port.
inline const QString kConfigureComFirst = QStringLiteral("Please configure COM first!");
inline const QString kShutOtherWindowFirst =
    QStringLiteral("Please shut down the other window first!");
inline const QString kPromptTitle = QStringLiteral("Prompt!");

// A whole-set command that did not end: refused because another command holds the link, or
// given up on a drive that stopped answering. %1 is the command's caption.
inline const QString kCommandFailedBusy = QStringLiteral(
    "%1 failed: another command is using the drive. Try again when it has finished.");
inline const QString kCommandFailedSilent =
    QStringLiteral("%1 failed: the drive did not answer. Check the connection.");

// A whole-set write that stopped at the first register the drive did not take, before the
// commit: %1 the command's caption, %2 the register, %3 the parameter's name.
inline const QString kSetWriteStopped = QStringLiteral(
    "%1 stopped: the drive did not take register %2 \"%3\". Nothing was committed to the "
    "EEPROM. Check the connection and try again.");

// A parameter set with values outside the tool's ranges: %1 lists them ("User Set Micro
// Step = 5000 (1..512)"). Said after a file was loaded, and asked before Save To Drive
// writes such a set.
inline const QString kOutOfRangeLoaded = QStringLiteral(
    "The file holds values outside the tool's ranges: %1. Save To Drive asks before it writes "
    "them.");
inline const QString kOutOfRangeQuestion = QStringLiteral(
    "The set holds values outside the tool's ranges: %1.\n\nWrite them to the drive and "
    "commit them to the EEPROM anyway?");

// The status lamp in the main window's status bar: the picture it shows while a sequence
// runs, and when the link is idle.
inline const QString kLampIdle = QStringLiteral("\\lamp01.bmp");
inline const QString kLampBusy = QStringLiteral("\\lamp02.bmp");

}  // namespace veltrane::ui
