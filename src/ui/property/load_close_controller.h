#pragma once

#include "ui/property/anti_resonance_controller.h"
#include "ui/property/motor_input_controller.h"
#include "ui/property/window_shared.h"
#include "ui/toolkit/held_events.h"

namespace veltrane::ui::property {

// The window as a whole: the load sequence that reads seventeen registers into the controls
// (with the write-backs that filling them causes), and the closing sequence with its
// question about the running pulse generator.
class LoadCloseController {
public:
    LoadCloseController(WindowShared& w, AntiResonanceController& antiResonance,
                        MotorInputController& motor)
        : m_w(w), m_antiResonance(antiResonance), m_motor(motor) {}
    ~LoadCloseController() { m_w.ctx.state.SetFollowers.erase(this); }
    LoadCloseController(const LoadCloseController&) = delete;
    LoadCloseController& operator=(const LoadCloseController&) = delete;

    // The window's load.
    void Load();
    // The window's unload. True: the window closes now (the tool-window flags are clear).
    // False: it stays; a close refused only because the line was busy is asked again once
    // the line is free (PropertyView::closeLater).
    bool requestClose();
    // The main window is about to close everything: false while a sequence of this window
    // runs (after the closing question, when the generator was started here).
    bool allowsProgramClose();

private:
    enum HeldEvent : int { kHeldLoad, kHeldClose, kHeldPulserOff };

    void runLoad();
    void finishLoad();
    void writePulserOff();
    void clearFlags();
    // The loaded window shows the set's stored parameters in its boxes, sliders, pulse and
    // stop-mode options, writing nothing: what the drive holds after a whole-set command. The
    // boxes and sliders are marked where the drive did not take the set's value.
    void showTheSet();

    WindowShared& m_w;
    AntiResonanceController& m_antiResonance;
    MotorInputController& m_motor;
    HeldEvents m_held{m_w.ctx.link};
};

}  // namespace veltrane::ui::property
