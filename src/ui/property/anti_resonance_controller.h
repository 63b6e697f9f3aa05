#pragma once

#include "ui/property/window_shared.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/key_code.h"

namespace veltrane::ui::property {

// Character codes the boxes' key handlers see.
using ui::kKeyBackspace;
using ui::kKeyEnter;
using ui::kKeyPoint;

// The key filter of every number box of the window: Backspace, '.', the digits and Enter
// pass, every other key is dropped.
bool isBoxKey(int key);

// "Anti-resonance Tuning": six sliders, each mirrored by a number box and written to its
// register on every change it reports (5 attempts, no post-wait, no lamp, CloseAllowed as
// it is); the hidden threshold fields with their range check.
class AntiResonanceController {
public:
    explicit AntiResonanceController(WindowShared& w) : m_w(w) {}

    // A resonance slider reports a completed change (a key step, a click on the track, the
    // end of a drag). Inside a wait only the box and DriveParameters follow at once; the
    // write is held back, and when several changes are held back only the slider's latest
    // position goes out.
    void SliderChanged(Slider slider);
    // A running sequence sets a slider from code: when the position changes, the slider's
    // change handling runs now, between the sequence's own transactions.
    void setFromCode(int setting, int position);
    // KeyPress of Text2, Text3 and Text4: the key to pass on, or 0 to drop it. Enter commits.
    int KeyPress(BoxId box, int key);
    // Enter in a box, or the box lost the focus: an amplitude or phase box moves its slider.
    void BoxCommit(BoxId box);
    // The load put a value into a hidden threshold field.
    void ThresholdChanged(BoxId box);

private:
    void runCommit(BoxId box);
    void writeSlider(int setting);
    void follow(int setting);

    WindowShared& m_w;
    // A slider's write held back while the link is busy; the kind is the setting.
    HeldEvents m_held{m_w.ctx.link};
};

}  // namespace veltrane::ui::property
