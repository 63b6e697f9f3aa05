// The keyboard reaches the menus and every control: F10 and Alt open the menu bar of the
// real main window, and Tab into the property
// window's lower part, scrolled out of the work area, brings it into view.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/tool_windows.h"
#include "support/main_window_rig.h"
#include "ui/main/connection_dialog.h"
#include "ui/main/keyboard_reach.h"
#include "ui/main/main_window.h"
#include "ui/toolkit/status_lamp_panel.h"

namespace veltrane::testing {
namespace {

using ui::main::MenuEntry;
using ui::main::ScrollToShow;

TEST(ScrollToShow, MovesTheViewOnlyAsFarAsTheSpanNeeds) {
    struct Case {
        int start, length, view, expected;
    } const cases[] = {
        {10, 20, 100, 0},     // inside: stays
        {0, 100, 100, 0},     // exactly the view
        {90, 20, 100, 10},    // runs out below: up by the part not seen
        {150, 20, 100, 70},   // wholly below
        {-15, 20, 100, -15},  // above: down until its top is seen
        {40, 150, 100, 40},   // longer than the view: from its start
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollToShow(c.start, c.length, c.view), c.expected)
            << c.start << "+" << c.length << " in " << c.view;
    }
}

struct KeyboardReach : ::testing::Test, MainWindowRig {
    KeyboardReach() {
        app::registerToolWindows(window, rig.context());
        window.show();
        QApplication::setActiveWindow(&window);
        window.activateWindow();
    }
    QMenu* menu(const char* name) const {
        return window.menuBar()->findChild<QMenu*>(QString::fromLatin1(name));
    }
};

TEST_F(KeyboardReach, F10OpensTheFirstMenu) {
    ASSERT_NE(menu("operation"), nullptr);
    EXPECT_FALSE(menu("operation")->isVisible());

    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_TRUE(menu("operation")->isVisible());
    EXPECT_EQ(window.menuBar()->activeAction(), menu("operation")->menuAction());

    // From there the arrows reach the other menus: "Drive" is two to the right.
    QTest::keyClick(menu("operation"), Qt::Key_Right);
    QTest::keyClick(menu("View"), Qt::Key_Right);
    EXPECT_TRUE(menu("MyDrive")->isVisible());
    EXPECT_FALSE(menu("operation")->isVisible());
    QTest::keyClick(menu("MyDrive"), Qt::Key_Escape);
}

TEST_F(KeyboardReach, AltAloneTakesTheKeyboardToTheMenuBar) {
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(focus, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(window.menuBar()->hasFocus());
    EXPECT_EQ(window.menuBar()->activeAction(), menu("operation")->menuAction());
    QTest::keyClick(window.menuBar(), Qt::Key_Down);
    EXPECT_TRUE(menu("operation")->isVisible());
    QTest::keyClick(menu("operation"), Qt::Key_Escape);
}

// The property window is taller than the main window's work area. It opens seen from its
// top; tabbing through it, each control that takes the focus is in view, and the lower part
// is reached by scrolling.
TEST_F(KeyboardReach, TabIntoThePropertyWindowsLowerPartScrollsItIntoView) {
    window.entryAction(MenuEntry::ConnectToDerive)->trigger();
    ASSERT_NE(window.connectionDialog(), nullptr);
    window.connectionDialog()->openPort()->click();
    rig.clock.runPosted();
    window.entryAction(MenuEntry::P_test)->trigger();
    rig.clock.runPosted();
    QApplication::processEvents();

    QMdiArea* area = window.mdiArea();
    QWidget* viewport = area->viewport();
    ASSERT_LT(viewport->height(), 635);  // the window is 9525 twips tall
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(viewport->isAncestorOf(start));
    // Opening moves nothing: the window is seen from its top, wherever its first control is.
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    area->verticalScrollBar()->setValue(0);

    int lowest = 0;
    int scrolled = 0;
    for (int press = 0; press < 80; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (!viewport->isAncestorOf(now)) continue;
        const QRect place(now->mapTo(viewport, QPoint(0, 0)), now->size());
        EXPECT_TRUE(viewport->rect().contains(place))
            << now->objectName().toStdString() << " at " << place.y() << ", view "
            << viewport->height();
        lowest = std::max(lowest, now->mapTo(now->window(), QPoint(0, now->height())).y());
        scrolled = std::max(scrolled, area->verticalScrollBar()->value());
    }
    EXPECT_GT(lowest, viewport->height());  // the focus went where the view did not reach
    EXPECT_GT(scrolled, 0);
}

}  // namespace
}  // namespace veltrane::testing
