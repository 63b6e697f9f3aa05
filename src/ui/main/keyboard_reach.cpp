#include "ui/main/keyboard_reach.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QShortcut>

namespace veltrane::ui::main {
namespace {

// The menu bar's own Alt handling, which Qt leaves to the style: on here whatever the
// desktop's style says.
class AltReachesMenuBar final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QAction* firstShownMenu(const QMenuBar& bar) {
    for (QAction* action : bar.actions()) {
        if (action->isVisible() && action->isEnabled() && action->menu() != nullptr) return action;
    }
    return nullptr;
}

}  // namespace

int ScrollToShow(int start, int length, int viewLength) {
    if (start < 0 || length > viewLength) return start;
    const int end = start + length;
    if (end > viewLength) return end - viewLength;
    return 0;
}

void ReachMenuBarFromKeyboard(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    auto* style = new AltReachesMenuBar;
    style->setParent(bar);
    bar->setStyle(style);
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), &window);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        if (QAction* first = firstShownMenu(*bar)) bar->setActiveAction(first);
    });
}

namespace {

// Follows the focus where the keyboard moved it. A window that opens puts its focus on its
// first control in the tab order, which the design may have placed far down: the work area
// then stays where it was, as the mouse user expects, and scrolls only once Tab moves on.
class FocusFollower final : public QObject {
public:
    explicit FocusFollower(QMdiArea& area) : QObject(&area), m_area(area) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason) {
                if (auto* widget = qobject_cast<QWidget*>(watched)) show(*widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void show(QWidget& now) {
        QWidget* viewport = m_area.viewport();
        if (!viewport->isAncestorOf(&now)) return;
        const QRect place(now.mapTo(viewport, QPoint(0, 0)), now.size());
        const int dx = ScrollToShow(place.x(), place.width(), viewport->width());
        const int dy = ScrollToShow(place.y(), place.height(), viewport->height());
        if (dx != 0) {
            m_area.horizontalScrollBar()->setValue(m_area.horizontalScrollBar()->value() + dx);
        }
        if (dy != 0) m_area.verticalScrollBar()->setValue(m_area.verticalScrollBar()->value() + dy);
    }

    QMdiArea& m_area;
};

}  // namespace

void KeepFocusInView(QMdiArea& area) {
    qApp->installEventFilter(new FocusFollower(area));
}

}  // namespace veltrane::ui::main
