#pragma once

#include <QString>

#include "ui/property/property_controls.h"

namespace veltrane::ui::property {

// What the keyboard focus can be put on.
enum class FocusTarget { Start };

// The controls of Form3 "Drive Property" as its controllers see them.
//
// Setters never call back into the controllers: where setting a control from code runs the
// control's own change handling (a slider's change, a threshold field's check, the stop-mode
// click), the controller that set it runs that handling itself, at once.
class PropertyView {
public:
    virtual ~PropertyView() = default;

    virtual QString boxText(BoxId box) const = 0;
    virtual void setBoxText(BoxId box, const QString& text) = 0;
    // The box's value did not reach the drive, which holds driveText (empty: it did reach
    // it, and the mark goes).
    virtual void setBoxNotOnDrive(BoxId box, const QString& driveText) = 0;
    // The same for a slider's position.
    virtual void setSliderNotOnDrive(Slider slider, const QString& driveText) = 0;
    virtual int sliderPosition(Slider slider) const = 0;
    virtual void setSliderPosition(Slider slider, int position) = 0;
    // Option1(index), 0..5, selected from code (no focus handling runs).
    virtual void selectOption(int index) = 0;
    // optStopType(index), 0 or 1, selected from code.
    virtual void selectStopType(int index) = 0;
    // Check1(index), 0 "Positive And Negative", 1 "Positive".
    virtual bool isChecked(int index) const = 0;
    // Label2, the velocity readout.
    virtual void setVelocityText(const QString& text) = 0;
    virtual bool isCommandVisible(Command command) const = 0;
    virtual void setCommandVisible(Command command, bool visible) = 0;
    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    // Every control stops taking input; only closing is left.
    virtual void disableWindow() = 0;
    virtual void moveToOrigin() = 0;
    virtual void showWindow() = 0;
    // While false the window takes no mouse or keys from the user (the load fills it);
    // closing and the main window's menus stay usable.
    virtual void setTakesInput(bool takes) = 0;
    virtual void setFocus(FocusTarget target) = 0;
    // A close that was held back may go ahead now, or the window must go at once: close it
    // from the event loop.
    virtual void closeLater() = 0;
};

}  // namespace veltrane::ui::property
