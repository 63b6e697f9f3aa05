#pragma once

class QAbstractButton;
class QWidget;

namespace veltrane::ui {

// What a window gives the keys of WindowKeys a meaning of its own for. A window's content
// implements it where it needs to; the defaults are the platform's.
class KeyMeanings {
public:
    virtual ~KeyMeanings() = default;
    // Esc while the window has another use for it (a running auto-tune stops): true when
    // that use took the key; false, and Esc closes the window.
    virtual bool takeEscape() { return false; }
    // The button Return presses when the focus is on no button; null for none.
    virtual QAbstractButton* defaultButton() const { return nullptr; }
};

// The keys every window answers to, installed once on the window (a frame inside the main
// window, or a window of its own):
//   Esc and Ctrl+W close it as its close box does, with the window's own checks and
//   writes; a window inside the main window also closes with Ctrl+F4.
//   Return or Enter on a push or tool button presses it, as Space does; elsewhere it
//   presses the default button, if there is one.
// meanings, if given, is asked first; it must outlive the window's keys (the window's own
// content does).
void InstallWindowKeys(QWidget& window, KeyMeanings* meanings, bool insideMainWindow);

// Puts the keyboard on the window: on the control that had it last, else on the first that
// Tab reaches, else on the window itself.
void FocusFirstControl(QWidget& window);

}  // namespace veltrane::ui
