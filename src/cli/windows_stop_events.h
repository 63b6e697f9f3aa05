#pragma once

#include <csignal>

namespace veltrane::cli {

// Windows asks a console program to stop in more ways than Ctrl+C: Ctrl+Break, the console
// window closed, the user logging off, the system shutting down. Each of them sets flag, so
// that step, tune and watch stop at their next safe point (test mode off, the old gains
// back) and a run on many drives still writes its report.
//
// A closed console, a log-off and a shut-down end the program as soon as their handler
// returns, so the handler holds them back until commandEnded() (at most kMostHeldBackMs).
// Log-off and shut-down reach a program that has loaded user32 (Qt does) only as window
// messages, WM_QUERYENDSESSION and WM_ENDSESSION, so a hidden top-level window on a thread
// of its own takes them; it names what the program is doing in the system's
// "this app is preventing shut-down" list.
void catchWindowsStopEvents(volatile std::sig_atomic_t& flag);

// The command has ended with exitCode: a console close or an end of session held back may go
// on, and the program ends with that code (the session would end it with 0, a success).
void windowsCommandEnded(int exitCode);

// Long enough for a step test and the writes that restore the gains; Windows itself ends a
// program that does not let a closed console go within about 5 s.
inline constexpr unsigned long kMostHeldBackMs = 20000;

}  // namespace veltrane::cli
