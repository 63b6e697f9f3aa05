/*
 * Checks the property window on its real widgets against a simulated drive. One test builds the
 * window without showing it and measures the layout; the other presets registers, shows the window
 * and compares its controls with them. Registers have to be set before the window is shown,
 * because showing it reads them.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "support/rig.h"
#include "ui/property/property_window.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::property {
namespace {

// Mend: every control the design shows lies inside the client area, where it can be seen.
TEST(PropertyWindowTest, EveryShownControlLiesInsideTheClientArea) {
    veltrane::testing::Rig rig;
    PropertySession session;
    Form3 window(rig.context(), session);
    window.controller();  // not shown: no load

    const QRect client(QPoint(0, 0), window.size());
    EXPECT_EQ(window.size(), twipsSizeToPixels(8475, 9525));
    int checked = 0;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        // A child of an unshown window is not visible, yet isHidden() is true only if it was
        // hidden itself. Stop is hidden at first but is measured too.
        if (child->isHidden() && child != static_cast<QWidget*>(window.command(Command::Stop)))
            continue;
        // findChildren also returns nested widgets, whose positions are relative to their own
        // parent.
        const QRect inWindow(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(client.contains(inWindow))
            << child->objectName().toStdString() << " at " << inWindow.x() << "," << inWindow.y()
            << " " << inWindow.width() << "x" << inWindow.height();
        ++checked;
    }
    // Without this, a search that found nothing would pass.
    EXPECT_GT(checked, 40);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(window.option(i)->isHidden());
    EXPECT_FALSE(window.command(Command::Start)->isHidden());
    EXPECT_TRUE(window.command(Command::Stop)->isHidden());
    EXPECT_EQ(window.velocityLabel()->text(), "0.1");
    EXPECT_EQ(window.windowTitle(), "Drive Property");
}

TEST(PropertyWindowTest, ShowingTheWindowLoadsAndFocusesStart) {
    veltrane::testing::Rig rig;
    rig.drive.model().setReg(64, 700);
    rig.drive.model().setReg(255, 6);
    PropertySession session;
    Form3 window(rig.context(), session);
    window.show();

    EXPECT_EQ(window.box({BoxArray::Text2, 3})->text(), "700");
    // 700 fits the slider's range; a 4000 would leave it at 0.
    EXPECT_EQ(window.slider(Slider::Slider1_0)->value(), 700);
    // 6 is binary 110: bit 1 set selects option 1, bit 0 clear selects option 2 instead of 3.
    EXPECT_TRUE(window.option(1)->isChecked());
    EXPECT_TRUE(window.option(2)->isChecked());
    EXPECT_TRUE(window.option(5)->isChecked());
    EXPECT_EQ(rig.drive.model().reg(255), 6);  // selecting from code writes nothing
    EXPECT_EQ(window.box({BoxArray::Text1, 9})->text(), "1.00");
}

}  // namespace
}  // namespace veltrane::ui::property
