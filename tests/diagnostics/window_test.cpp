/*
 * Builds the real error log and offset windows on a simulated drive and checks what a user meets:
 * geometry, pixel colours, button clicks and copied text. The error log reads its records when it
 * is shown, so a test sets the drive's registers before show() and looks at the window after it.
 * Blinking and polling are then driven by calling the controller's tick methods directly, with no
 * wait for the Qt timers. Geometry is compared in pixels, at 15 twips to the pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "support/frames.h"
#include "support/rig.h"
#include "ui/diagnostics/error_log_window.h"
#include "ui/diagnostics/led_shape.h"
#include "ui/diagnostics/offset_window.h"

namespace veltrane::ui::diagnostics {
namespace {

// Every control the window shows lies inside it; returns the names of those that do not.
QStringList outside(const QWidget& window, const std::function<bool(const QWidget*)>& exempt) {
    QStringList names;
    const QRect client = window.rect();
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // isVisibleTo answers as if the window were shown. Before show(), isVisible would be false
        // for every child and the check would pass without looking at one.
        if (!child->isVisibleTo(&window) || exempt(child)) continue;
        // findChildren also returns nested widgets, whose own positions are relative to their
        // parents, hence the mapping to the window.
        const QRect place(child->mapTo(&window, QPoint(0, 0)), child->size());
        if (!client.contains(place)) names << child->objectName();
    }
    return names;
}

void pressCopy(QWidget* target) {
    // The shortcut belongs to the active window.
    QApplication::setActiveWindow(target->window());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    // sendEvent delivers before it returns, so the clipboard can be read straight after, and it
    // does not take ownership, so the event may live on the stack.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(target, &release);
}

// The window is already built when the constructor's body sets the records; that is early enough,
// as they are read at show().
class ErrorLogWindowTest : public ::testing::Test {
protected:
    ErrorLogWindowTest() {
        for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
        rig.drive.model().setErrorRecord(0, 0x0009);
        // A record is a set of bits, and its LEDs have index 16 * record + bit. Here 0x0102 sets
        // bits 1 and 8: LED 81 turns red, while bit 8 has no painted row. 0x0009 in record 0 sets
        // bits 0 and 3.
        rig.drive.model().setErrorRecord(5, 0x0102);
    }
    testing::Rig rig;
    Form4 window{rig.context()};
};

TEST_F(ErrorLogWindowTest, DesignInPixelsWithEverythingUsableInsideTheWindow) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Error Log"));
    EXPECT_EQ(window.size(), QSize(432, 184));  // 6480 x 2760 twips
    EXPECT_EQ(window.led(0)->geometry(), QRect(104, 8, 17, 17));
    // Record 9, bit 3. It stands 288 pixels to the right of record 0's column, nine steps of 32.
    EXPECT_EQ(window.led(16 * 9 + 3)->geometry(), QRect(392, 56, 17, 17));
    EXPECT_EQ(window.command(kClearAllRecords)->text(), QStringLiteral("Clear All Records"));
    EXPECT_EQ(window.command(kClearAllRecords)->geometry(), QRect(147, 90, 129, 25));
    EXPECT_EQ(window.command(kReleaseProtection)->text(), QStringLiteral("Release Protection"));
    EXPECT_EQ(window.command(kReleaseProtection)->geometry(), QRect(147, 154, 129, 25));
    // Nothing the window shows lies under the button.
    for (int k = 0; k <= 10; ++k) {
        EXPECT_FALSE(window.command(kReleaseProtection)
                         ->geometry()
                         .intersects(window.columnLabel(k)->geometry()))
            << k;
    }
    EXPECT_EQ(window.columnLabel(10)->text(), QStringLiteral("ErrCounter:"));
    EXPECT_EQ(window.rowLabel(3)->text(), QStringLiteral("Phase Error"));
    EXPECT_EQ(window.rowLabel(5)->text(), QStringLiteral("跟踪误差"));

    // Hidden by the design: the low-voltage, encoder and tracking rows.
    for (int element : {2, 4, 5}) EXPECT_FALSE(window.rowLabel(element)->isVisibleTo(&window));
    // Labels and LEDs are numbered differently: the tracking row is label 5 but LED row 6, because
    // bit 5 has no painted row.
    for (int row : {2, 4, 6}) EXPECT_FALSE(window.led(row)->isVisibleTo(&window));
    // The LEDs of bits 5 and 7..15 are never coloured and stand below the window by design.
    const QStringList off = outside(window, [](const QWidget* w) {
        const auto* led = qobject_cast<const LedShape*>(w);
        // The object name holds the index after seven characters and before a closing one; index
        // 88 gives 88 % 16 = bit 8.
        return led != nullptr && !RowPainted(w->objectName().mid(7).chopped(1).toInt() % 16);
    });
    EXPECT_TRUE(off.isEmpty()) << off.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(window.led(16 * 9 + 3)->toolTip(), QStringLiteral("Record 9: Phase Error"));
    EXPECT_EQ(window.led(0)->toolTip(), QStringLiteral("Record 0: Over Current"));
}

TEST_F(ErrorLogWindowTest, RendersRedAndGreenLedsWhereTheRecordsSay) {
    window.show();  // the load reads the records on the virtual clock
    ASSERT_EQ(rig.drive.requests().size(), 1U);
    EXPECT_TRUE(window.timer1()->isActive());
    EXPECT_EQ(window.timer1()->interval(), 200);
    const QImage image = window.grab().toImage();
    const auto centre = [&](int index) {
        return image.pixelColor(window.led(index)->geometry().center());
    };
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    EXPECT_EQ(centre(0), red);    // over current, record 0
    EXPECT_EQ(centre(3), red);    // phase error, record 0
    EXPECT_EQ(centre(1), green);  // over voltage, record 0
    EXPECT_EQ(centre(16 * 5 + 1), red);
    EXPECT_EQ(centre(16 * 5), green);
    EXPECT_EQ(centre(16 * 9 + 3), green);
    // A grid line between the columns is drawn.
    EXPECT_EQ(image.pixelColor(128, 20), QColor(Qt::black));

    pressCopy(&window);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("Record 0: 0x0009 Over Current, Phase Error\n")));
    window.timer1()->stop();
}

// The design hides the low-voltage row under the phase-error row; once its LED has blinked
// it is shown, and it must be the one seen there.
TEST(ErrorLogWindowStacking, ALowVoltageFaultInRecord0IsSeenRedAtThePhaseErrorPlace) {
    testing::Rig rig;
    for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
    rig.drive.model().setErrorRecord(0, 0x0004);
    Form4 window{rig.context()};
    window.show();
    const QPoint place = window.led(3)->geometry().center();
    ASSERT_EQ(window.led(2)->geometry().center(), place);
    // Bit 2 is set, yet green shows: the phase-error LED covers this place until the first blink
    // brings the low-voltage LED forward.
    EXPECT_EQ(window.grab().toImage().pixelColor(place), QColor(0, 255, 0));

    window.controller().BlinkTick();
    EXPECT_NE(window.grab().toImage().pixelColor(place), QColor(255, 0, 0));  // dark
    // Letting 200 ms pass on the rig's clock ends the blink that BlinkTick began, and the LED is
    // left red.
    rig.clock.runFor(200);
    EXPECT_FALSE(window.controller().blinking());
    EXPECT_EQ(window.grab().toImage().pixelColor(place), QColor(255, 0, 0));
    // Column 1 keeps its design: the phase-error LED, green.
    EXPECT_EQ(window.grab().toImage().pixelColor(window.led(16 + 3)->geometry().center()),
              QColor(0, 255, 0));
    window.timer1()->stop();
}

TEST_F(ErrorLogWindowTest, ClickOnReleaseProtectionWritesRegister16) {
    window.show();
    window.controller().BlinkTick();
    window.command(kReleaseProtection)->click();
    ASSERT_EQ(rig.drive.requests().size(), 3U);
    // Request 0 is the read made on load, so the write is the first frame the click causes. One
    // more request follows it.
    EXPECT_EQ(rig.drive.requests()[1], testing::requestFrame(link::kWriteRegister, 16, 0));
    window.timer1()->stop();
}

class OffsetWindowTest : public ::testing::Test {
protected:
    testing::Rig rig;
    Form7 window{rig.context()};
};

TEST_F(OffsetWindowTest, EveryRowShowsInsideTheTallerFrame) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Offset"));
    EXPECT_EQ(window.size(), QSize(521, 331));  // 7815 x 4965 twips
    EXPECT_EQ(window.frame1()->geometry(), QRect(3, 0, 514, 320));
    EXPECT_EQ(window.box(39)->geometry(), QRect(174, 255, 57, 19));
    EXPECT_EQ(window.box(41)->geometry(), QRect(132, 294, 80, 19));
    EXPECT_EQ(window.label(40)->text(), QStringLiteral("B-phase Current Zero Point : "));
    EXPECT_EQ(window.label(39)->text(), QStringLiteral("A-phase Current Zero Point : "));
    EXPECT_EQ(window.cmdBegin()->text(), QStringLiteral("Read"));
    EXPECT_EQ(window.box(41)->text(), QStringLiteral("Stop Debug"));
    EXPECT_EQ(window.box(34)->text(), QStringLiteral("0"));
    EXPECT_FALSE(window.box(34)->isEnabled());
    EXPECT_TRUE(window.box(39)->isEnabled());
    // Each caption ends before its box, whatever the system's font.
    for (std::uint16_t reg = 34; reg <= 41; ++reg) {
        EXPECT_LE(window.label(reg)->geometry().right(), window.box(reg)->geometry().left()) << reg;
        // A label narrower than its size hint would have its text cut off, even with its edges in
        // the right place.
        EXPECT_GE(window.label(reg)->width(), window.label(reg)->sizeHint().width()) << reg;
    }
    const QStringList off = outside(window, [](const QWidget*) { return false; });
    EXPECT_TRUE(off.isEmpty()) << off.join(QLatin1Char(' ')).toStdString();
    // The frame is smaller than the window, so its children are checked against it as well: the
    // lowest box ends at 294 + 19 = 313 of 320 pixels.
    EXPECT_TRUE(outside(*window.frame1(), [](const QWidget*) { return false; }).isEmpty());
}

TEST_F(OffsetWindowTest, ReadPollsAndCtrlCCopiesTheReadings) {
    rig.drive.model().setReadingsFrozen(true);
    // Each register holds its own number, so a reading put in the wrong box or under the wrong
    // name shows at once.
    for (std::uint16_t reg = 34; reg <= 41; ++reg) rig.drive.model().setReg(reg, reg);
    window.show();
    window.cmdBegin()->click();
    EXPECT_EQ(window.cmdBegin()->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(window.timer(OffsetTimer::Timer1)->isActive());
    window.controller().PollOffsets();
    EXPECT_EQ(window.box(40)->text(), QStringLiteral("40"));
    EXPECT_EQ(window.box(41)->text(), QStringLiteral("Debuging"));
    pressCopy(&window);
    // Register 41 holds 41, but the copied line says debug=1: it gives the state as a flag, not
    // the register's value.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("analog=34 external_pot=35 hi_speed_pot=36 decel_pot=37 "
                             "accel_pot=38 a_zero=39 b_zero=40 debug=1"));
    window.cmdBegin()->click();
    EXPECT_FALSE(window.timer(OffsetTimer::Timer1)->isActive());
    EXPECT_EQ(window.timer(OffsetTimer::Timer2)->interval(), 500);
    EXPECT_TRUE(window.close());  // never refused when no tick runs
}

}  // namespace
}  // namespace veltrane::ui::diagnostics
