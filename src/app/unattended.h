#pragma once

#include "ui/main/main_window.h"

namespace veltrane::app {

// Two ways to run the program without a user, chosen by environment variables:
//
//  VELTRANE_AUTOCONNECT=1   once the main window is up: "Connect To Drive", "Open" on COM1
//                           through the connection dialog, the read of the parameter set,
//                           then every entry of DriveParameters on stdout as "name=value",
//                           and the normal shut-down; the status bar's text on stderr.
//                           Exit code 0 when the read was complete,
//                           1 when it failed, 2 when the port did not open. Messages go to
//                           stderr instead of message boxes.
//  VELTRANE_STARTUP_PROBE=1 prints "veltrane: shown" on stdout the first time the main
//                           window is exposed (cold-start benchmark), then the window's
//                           title, its menus, the status bar and the page Help, "User Guide"
//                           opens ("veltrane: title: ...", "veltrane: menus: A | B",
//                           "veltrane: status bar: ...", "veltrane: user guide: CAPTION ->
//                           PATH"), in UTF-8, and quits at once.
bool autoconnectRequested();
bool startupProbeRequested();

// Arms the chosen run on the shown window; exitCode receives the program's exit code.
void startAutoconnect(ui::main::MDIForm1& window, int& exitCode);
void startStartupProbe(ui::main::MDIForm1& window);

}  // namespace veltrane::app
