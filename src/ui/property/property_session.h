#pragma once

namespace veltrane::ui::property {

// What the property window leaves behind for its next opening: the last known value of
// register 255, the pulse-input word (bits 3..15 are not shown and go back as they came).
struct PropertySession {
    float PulseInputWord = 0.0F;
    // The window started the drive's pulse generator and has not stopped it since: the tool
    // is the drive's only master, so a window opened again shows "Stop".
    bool PulseGeneratorStarted = false;
};

// The program's one session. The window is made by the main window's factory and destroyed
// when it closes; tests make sessions of their own.
PropertySession& programSession();

}  // namespace veltrane::ui::property
