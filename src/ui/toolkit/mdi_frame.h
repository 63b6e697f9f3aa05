#pragma once

#include <functional>

#include <QPoint>

class QCloseEvent;
class QEvent;
class QWidget;

namespace veltrane::ui {

// A tool window sits in the main window's MDI area inside a frame of its own (a
// QMdiSubWindow), or stands alone in the tests and the guide's pictures. These act on the
// frame when there is one, on the window itself otherwise.

// Closes the frame (and with it the window), or the window.
void closeFrameOf(QWidget* window);
// The same from the event loop's next turn: the link runs its held-back actions one after
// another, and a close with transactions of its own starts from the window's own turn.
void closeFrameLater(QWidget* window);
// Moves the frame, or the window, to at (in its parent's coordinates).
void moveFrameOf(QWidget* window, QPoint at);
// A fixed dialog border with a close box only: no minimize or maximize button, no resizing
// by dragging. For the window's event(): acts when the window has just been put in a frame.
void fixFrameOnParentChange(QWidget* window, const QEvent* event);

// What a close that comes while the first one still goes ahead gets.
enum class SecondClose { Ignored, Accepted };
// A close that the window's controller may refuse while the window's drive work runs
// (mayClose false: the close is ignored; the controller asks again once the work has ended).
// True when the window closes now: closing is set and the event accepted, and the caller
// ends its work.
bool closeGoesAhead(QCloseEvent* event, bool& closing, const std::function<bool()>& mayClose,
                    SecondClose second);

}  // namespace veltrane::ui
