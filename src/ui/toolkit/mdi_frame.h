#pragma once

#include <QPoint>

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

}  // namespace veltrane::ui
