#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace veltrane::ui {

// Keeps the user's mouse, keys and wheel away from one window (and the controls in it) while
// the window fills itself from the drive. It still paints and takes focus moves made by code;
// message boxes, which are windows of their own, stay usable, and so do the main window's
// menus and shortcuts.
class InputBlocker final : public QObject {
public:
    explicit InputBlocker(QWidget* window);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

    // Whether an event of this kind comes from the user's hands.
    static bool isUserInput(QEvent::Type type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

}  // namespace veltrane::ui
