#pragma once

#include "ui/property/window_shared.h"

namespace veltrane::ui::property {

// "Motor" and "Inputs And Outputs": the current, microstep and damping boxes (checked,
// written, read back and shown as the drive holds them), the stop mode and the pulse-input
// options. Every write and read-back has 12 attempts and its post-wait.
class MotorInputController {
public:
    explicit MotorInputController(WindowShared& w) : m_w(w) {}

    // KeyPress of Text1: the key to pass on, or 0. Enter commits the box and keeps the focus.
    int KeyPress(int index, int key);
    // LostFocus of Text1(9), Text1(8) or Text1(5).
    void LostFocus(int index);
    // Click of optStopType(index).
    void StopTypeClick(int index);
    // Option1(index) received the keyboard focus (click, Tab or arrow keys).
    void OptionGotFocus(int index);

    // The load selects a stop mode: the selection runs the click handling at once.
    void selectStopTypeFromCode(int index);

private:
    void runLostFocus(int index);
    void runStopType(int index);
    void runOption(int index);

    WindowShared& m_w;
};

}  // namespace veltrane::ui::property
