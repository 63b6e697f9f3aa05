#include "ui/toolkit/window_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

namespace veltrane::ui {
namespace {

bool pressesOnReturn(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) != nullptr ||
           qobject_cast<const QToolButton*>(widget) != nullptr;
}

// Return and Enter that reach the window unused: a button in the focus ignores them unless
// it is a dialog's, and a box or a list passes them on.
class ReturnPresses final : public QObject {
public:
    ReturnPresses(QWidget& window, KeyMeanings* meanings)
        : QObject(&window), m_window(window), m_meanings(meanings) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return QObject::eventFilter(watched, event);
        }
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || !m_window.isAncestorOf(focus)) {
            return QObject::eventFilter(watched, event);
        }
        QAbstractButton* button = nullptr;
        if (pressesOnReturn(focus)) {
            button = static_cast<QAbstractButton*>(focus);
        } else if (m_meanings != nullptr) {
            button = m_meanings->defaultButton();
        }
        if (button == nullptr || !button->isEnabled() || !button->isVisible()) {
            return QObject::eventFilter(watched, event);
        }
        button->click();
        return true;
    }

private:
    QWidget& m_window;
    KeyMeanings* m_meanings;
};

}  // namespace

void InstallWindowKeys(QWidget& window, KeyMeanings* meanings, bool insideMainWindow) {
    QPointer<QWidget> target(&window);
    auto closeWindow = [target] {
        if (target) target->close();
    };
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window, nullptr, nullptr,
                                 Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, &window, [closeWindow, meanings] {
        if (meanings != nullptr && meanings->takeEscape()) return;
        closeWindow();
    });
    QList<QKeySequence> closing{QKeySequence(Qt::CTRL | Qt::Key_W)};
    if (insideMainWindow) closing.append(QKeySequence(Qt::CTRL | Qt::Key_F4));
    for (const QKeySequence& keys : closing) {
        auto* close =
            new QShortcut(keys, &window, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        QObject::connect(close, &QShortcut::activated, &window, closeWindow);
    }
    window.installEventFilter(new ReturnPresses(window, meanings));
}

void FocusFirstControl(QWidget& window) {
    if (QWidget* last = window.focusWidget();
        last != nullptr && last != &window && last->isEnabled() && last->isVisible()) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* next = window.nextInFocusChain(); next != nullptr && next != &window;
         next = next->nextInFocusChain()) {
        if (window.isAncestorOf(next) && next->isEnabled() && next->isVisible() &&
            (next->focusPolicy() & Qt::TabFocus) != 0) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    window.setFocus(Qt::OtherFocusReason);
}

}  // namespace veltrane::ui
