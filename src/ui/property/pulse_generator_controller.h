#pragma once

#include "ui/property/window_shared.h"
#include "ui/toolkit/held_events.h"

namespace veltrane::ui::property {

// "Build-in Controller": the drive's pulse generator. The velocity goes out on every change
// the slider reports (5 attempts, no post-wait); the other settings go out when Start is
// clicked, followed by the run command. Nothing of it is read from the drive.
class PulseGeneratorController {
public:
    explicit PulseGeneratorController(WindowShared& w) : m_w(w) {}

    // Slider4 reports a completed change. Inside a wait the write is held back; of several
    // held-back changes only the latest position goes out.
    void VelocityChanged();
    // The text of Text4(index) changed: the distance box (index 4) keeps to 0..655.
    void BoxChanged(int index);
    // Click of Command4(0) "Start" and Command4(1) "Stop".
    void StartClick();
    void StopClick();

private:
    enum HeldEvent : int { kHeldVelocity, kHeldStart, kHeldStop };

    void runVelocity();
    void runStart();
    void runStop();

    WindowShared& m_w;
    HeldEvents m_held{m_w.ctx.link};
};

}  // namespace veltrane::ui::property
