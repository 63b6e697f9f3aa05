#include "ui/main/keyboard_reach.h"

#include <QAction>
#include <QApplication>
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

void KeepFocusInView(QMdiArea& area) {
    QPointer<QMdiArea> watched(&area);
    QObject::connect(
        qApp, &QApplication::focusChanged, &area, [watched](QWidget* /*old*/, QWidget* now) {
            if (watched == nullptr || now == nullptr) return;
            QWidget* viewport = watched->viewport();
            if (!viewport->isAncestorOf(now)) return;
            const QRect place(now->mapTo(viewport, QPoint(0, 0)), now->size());
            const int dx = ScrollToShow(place.x(), place.width(), viewport->width());
            const int dy = ScrollToShow(place.y(), place.height(), viewport->height());
            if (dx != 0) {
                watched->horizontalScrollBar()->setValue(watched->horizontalScrollBar()->value() +
                                                         dx);
            }
            if (dy != 0) {
                watched->verticalScrollBar()->setValue(watched->verticalScrollBar()->value() + dy);
            }
        });
}

}  // namespace veltrane::ui::main
