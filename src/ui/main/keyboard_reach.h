#pragma once

// The keyboard reaches what the mouse does. Besides the menus' access keys (Alt+F opens
// "File"), the menu bar opens the way desktops have it: F10 opens the first menu, Alt pressed
// and released alone puts the keyboard on the menu bar (arrows and Enter go on from there). A
// tool window taller than the work area follows the focus: Tab into a control scrolled out
// of view scrolls the work area until the control is seen. Opening a window moves nothing.

class QMainWindow;
class QMdiArea;
class QWidget;

namespace veltrane::ui::main {

// How far a view has to move so that the span [start, start + length) of its contents is
// inside [0, viewLength): negative moves the contents down (shows what is above), positive
// up. A span longer than the view is shown from its start.
int ScrollToShow(int start, int length, int viewLength);

// F10 and Alt alone open the window's menu bar.
void ReachMenuBarFromKeyboard(QMainWindow& window);

// When the keyboard moves the focus (Tab, Backtab, a shortcut) to a control of one of the
// area's windows, the area scrolls to show the control.
void KeepFocusInView(QMdiArea& area);

}  // namespace veltrane::ui::main
