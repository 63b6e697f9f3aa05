/*
 * Exercises the real current-loop window against a simulated drive on a virtual clock, and checks
 * painted pixels, box texts, exported data and the exact bytes the drive received. Most tests fill
 * the boxes and click "Test", which comes back with the capture in the session, and then call
 * drawTick themselves to paint instead of waiting for the timer. Events that must fall inside a
 * running test are scheduled on the virtual clock beforehand. Where only later traffic matters,
 * the recorded requests are cleared first, since opening the window already talks to the drive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "harness.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/current_loop/plot_picture.h"
#include "window_rig.h"

namespace veltrane::ui::current_loop {
namespace {

QColor rgb(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

// Inheriting the rig lets test bodies use window, rig and session as their own members. GoogleTest
// builds a new fixture for each test, so no zoom, capture or traffic carries over.
class CurrentLoopWindowTest : public ::testing::Test, protected test::WindowRig {
protected:
    // Delivers the key press straight to the target before returning, without a release event.
    // Passing key code 0 with a text leaves the character as the only thing to tell the keys
    // apart.
    void sendKey(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(CurrentLoopWindowTest, LaysOutTheDesignInPixelsOf15Twips) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Current Loop Tuning"));
    // One pixel is 15 twips: 7545 / 15 = 503 and 3975 / 15 = 265.
    EXPECT_EQ(window.size(), QSize(503, 265));  // 7545 x 3975 twips
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.plotPicture()->geometry(), QRect(33, 6, 437, 206));

    const QRect labels[] = {{18, 226, 118, 17}, {168, 226, 79, 17}, {309, 226, 65, 17}};
    const QRect boxes[] = {{108, 225, 46, 19}, {246, 225, 49, 19}, {372, 225, 49, 19}};
    const char* captions[] = {"Proportional Gain :", "Integral Gain :", "Test Value :"};
    const char* tips[] = {"0 ~ 3000", "0 ~ 1000", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.label(i)->geometry(), labels[i]);
        EXPECT_EQ(window.label(i)->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(window.textBox(i)->geometry(), boxes[i]);
        EXPECT_EQ(window.textBox(i)->toolTip(), QString::fromUtf8(tips[i]));
        EXPECT_TRUE(window.textBox(i)->text().isEmpty());
        // Only the last family in the list is checked, so other families may stand before it.
        EXPECT_EQ(window.textBox(i)->font().families().constLast(), QStringLiteral("宋体"));
    }
    EXPECT_EQ(window.testButton()->text(), QStringLiteral("Test"));
    EXPECT_EQ(window.testButton()->geometry(), QRect(429, 222, 65, 25));
    EXPECT_EQ(window.testButton()->palette().color(QPalette::Button), QColor(224, 224, 224));
    EXPECT_EQ(window.dataSource()->interval(), 100);
    // The timer stays idle until a test has brought a capture to draw.
    EXPECT_FALSE(window.dataSource()->isActive());
}

TEST_F(CurrentLoopWindowTest, RendersTheBackgroundGridAndTheCurve) {
    runTest("1000", "200", "2.5");
    ASSERT_TRUE(window.dataSource()->isActive());
    window.drawTick();
    const QImage shot = window.plotPicture()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(437, 206));

    // Fill, the two-pixel frame and the grid.
    EXPECT_EQ(shot.pixelColor(5, 20), rgb(kBackgroundFill));
    // The outer ring of the frame, columns 0 and 436 and rows 0 and 205, is black; the ring just
    // inside it is grey.
    for (QPoint p :
         {QPoint(0, 0), QPoint(436, 0), QPoint(0, 205), QPoint(436, 205), QPoint(200, 0)}) {
        EXPECT_EQ(shot.pixelColor(p), QColor(0, 0, 0)) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(1, 1), QPoint(435, 204), QPoint(1, 100), QPoint(200, 204)}) {
        EXPECT_EQ(shot.pixelColor(p), QColor(128, 128, 128)) << p.x() << "," << p.y();
    }
    // The columns are the quarters of the 437-pixel width with the fraction dropped: 109.25, 218.5
    // and 327.75 give 109, 218 and 327. Column 110 must be plain fill again, which proves the line
    // is one pixel wide.
    for (int column : {109, 218, 327})
        EXPECT_EQ(shot.pixelColor(column, 20), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(110, 20), rgb(kBackgroundFill));
    // Quarters of the 206-pixel height, 51.5 and 154.5, cut to 51 and 154. The middle quarter, row
    // 103, is missing here because the zero line covers it.
    for (int row : {51, 154}) EXPECT_EQ(shot.pixelColor(400, row), QColor(107, 145, 148));
    EXPECT_EQ(shot.pixelColor(400, 52), rgb(kBackgroundFill));

    // The zero line on the middle row, the set-point line at 2.5 A: (2.5 - 7.5) x 206 / -15.
    const ZoomView view = session.plot.ZoomHistory[0];
    EXPECT_EQ(shot.pixelColor(400, 103), rgb(kZeroLineColor));
    // The quotient is 68.67 and the expected row 69, so the mapping rounds to the nearest pixel
    // and does not cut off.
    EXPECT_EQ(plotToPixelIndex(view, {0.0F, 2.5F}).row, 69);
    EXPECT_EQ(shot.pixelColor(20, 69), rgb(kSetPointColor));

    // The curve through the samples of the rising edge.
    for (int i = 3; i <= 12; ++i) {
        const PixelIndex p =
            plotToPixelIndex(view, {static_cast<float>(i), session.plot.CaptureSamples[i]});
        EXPECT_EQ(shot.pixelColor(p.column, p.row), rgb(kCurveColor)) << "sample " << i;
        // Twelve rows above the curve must still be background; otherwise an area flooded with the
        // curve colour would pass the check before it.
        EXPECT_EQ(shot.pixelColor(p.column, p.row - 12), rgb(kBackgroundFill)) << "sample " << i;
    }
}

TEST_F(CurrentLoopWindowTest, TheCurveIsTwoPixelsWideFromTheSecondTick) {
    runTest("1000", "200", "2.5");
    const ZoomView view = session.plot.ZoomHistory[0];
    // A steep stretch of the edge: count curve pixels across one row there.
    const float y = session.plot.CaptureSamples[4];
    // Taking the row from a captured sample guarantees that the curve crosses it. Sample 4 lies
    // near column 4 x 437 / 199 = 9, inside the range counted below.
    const int row = plotToPixelIndex(view, {4.0F, y}).row;
    auto curvePixelsInRow = [&] {
        const QImage& image = window.pictureBox().image();
        int n = 0;
        // Starts at column 2 to skip the two-pixel frame.
        for (int c = 2; c < 60; ++c) n += image.pixelColor(c, row) == rgb(kCurveColor) ? 1 : 0;
        return n;
    };
    window.drawTick();
    const int first = curvePixelsInRow();
    window.drawTick();
    const int second = curvePixelsInRow();
    // Without at least one pixel after the first tick, the comparison below could pass on a curve
    // that was missing at first.
    EXPECT_GE(first, 1);
    EXPECT_GT(second, first);
}

// The command line draws its PNG with plot::capturePicture from the capture alone; it must
// be the picture the window shows and exports once its timer has run.
TEST_F(CurrentLoopWindowTest, TheSavedPngIsTheCapturePictureOfTheCommandLine) {
    runTest("1000", "200", "2.5");
    // The curve gains width on the second tick, so a single tick would leave a thinner line than
    // the finished picture.
    window.drawTick();
    window.drawTick();
    window.drawTick();
    const auto& held = rig.drive.model().capture();
    const std::vector<std::int16_t> capture(held.begin(), held.end());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plot.png"));
    ASSERT_TRUE(window.savePlotPng(file));
    const QImage saved(file);
    const QImage drawn = plot::capturePicture(capture, 2.5F);
    // QImage equality also compares the pixel format, and a PNG read from disk may come back in
    // another one, so both sides are converted first.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              drawn.convertToFormat(QImage::Format_RGB32));
}

TEST(CurrentLoopWindowSize, MinimizedIsTheOuterSizeOf2400By465Twips) {
    // The middle case is one pixel (15 twips) taller than the minimized size and must already
    // fail. The last one is the normal 7545 x 3975 window plus 120 x 480 twips.
    EXPECT_TRUE(isMinimizedOuterSize(2400, 465));
    EXPECT_FALSE(isMinimizedOuterSize(2400, 480));
    EXPECT_FALSE(isMinimizedOuterSize(7665, 4455));
}

TEST_F(CurrentLoopWindowTest, NothingIsDrawnWhileMinimized) {
    runTest("1000", "200", "2.5");
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.drawTick();
    // The capture is already there, so an untouched background shows that the tick itself skipped
    // drawing. The same call after showNormal then paints.
    EXPECT_EQ(window.pictureBox().image(), PictureBox::background());
    window.showNormal();
    window.drawTick();
    EXPECT_NE(window.pictureBox().image(), PictureBox::background());
}

TEST_F(CurrentLoopWindowTest, FirstShowReadsTheGainsAndKeysGoThroughTheFilter) {
    // Showing the window is what reads the gains; the boxes are empty before that, as the layout
    // test checks.
    window.show();
    EXPECT_EQ(window.textBox(0)->text(), QStringLiteral("1000"));
    EXPECT_EQ(window.textBox(1)->text(), QStringLiteral("200"));
    EXPECT_TRUE(rig.windows.OpenToolWindows[1]);

    QLineEdit* box = window.textBox(0);
    box->setFocus();
    box->clear();
    // The letter, the minus and the slash are dropped, leaving "12.5". The slash is a useful edge
    // case because its character code lies between the point and the digit 0.
    for (const char* typed : {"1", "a", "-", "2", ".", "/", "5"})
        sendKey(box, 0, QString::fromLatin1(typed));
    EXPECT_EQ(box->text(), QStringLiteral("12.5"));
    sendKey(box, Qt::Key_Backspace, QString());
    EXPECT_EQ(box->text(), QStringLiteral("12."));
    sendKey(box, Qt::Key_V, QStringLiteral("\x16"));  // code 22 without Ctrl: dropped
    EXPECT_EQ(box->text(), QStringLiteral("12."));
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText("-7abc");
    QKeyEvent shiftInsert(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
    QApplication::sendEvent(box, &shiftInsert);  // a paste brings its digits alone
    EXPECT_EQ(box->text(), QStringLiteral("12.7"));

    // Drops the gain reads made on opening, so the list below holds only what Enter sends.
    rig.drive.clearTraffic();
    sendKey(box, Qt::Key_Return, QStringLiteral("\r"));
    // Enter rounds 12.7 to the whole gain 13 and puts it back in the box. The same 13 goes to
    // register 0 as 00 0D and into the shared drive parameters.
    EXPECT_EQ(box->text(), QStringLiteral("13"));
    EXPECT_EQ(requests(), std::vector<std::string>{"01 06 00 00 00 0D 48 0F"});
    EXPECT_EQ(rig.app.DriveParameters[0], 13.0F);
    window.close();
}

TEST_F(CurrentLoopWindowTest, TheTestValueBoxShowsTheAmplitudeTheDriveGot) {
    window.show();
    QLineEdit* box = window.textBox(2);
    box->setFocus();
    for (const QChar typed : QStringLiteral("1.23456789")) sendKey(box, 0, QString(typed));
    rig.drive.clearTraffic();
    sendKey(box, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(requests().empty());  // Enter takes the amplitude; only "Test" sends it
    // The amplitude moves in steps of 1/1024 A, so the box falls back to the nearest value the
    // drive can hold.
    EXPECT_EQ(box->text(), QStringLiteral("1.234375"));

    box->setText(QStringLiteral("1.23456789"));  // typed again, straight into "Test"
    window.testButton()->click();
    // 1.23456789 x 1024 = 1264.2 goes as 1264 (04 F0); the box shows 1264 / 1024 A.
    ASSERT_GE(requests().size(), 3U);
    // Index 2 is the amplitude because the two gain writes go out before it.
    EXPECT_EQ(requests()[2], "01 06 00 04 04 F0 CA 8F");
    EXPECT_EQ(rig.drive.model().reg(4), 1264);
    EXPECT_EQ(box->text(), QStringLiteral("1.234375"));
    // Exact comparison is fine here: 1264 / 1024 is a multiple of a power of two and has an exact
    // float value.
    EXPECT_EQ(session.values.TestValue, 1264.0F / 1024.0F);
    window.close();
}

TEST_F(CurrentLoopWindowTest, ACloseDuringATestIsHeldBackThenEndsTestMode) {
    window.show();
    rig.drive.clearTraffic();
    // Starts as true so that the test also fails if the scheduled close never runs.
    bool closedInWait = true;
    // Must be scheduled before runTest: the click returns only once the test is over, and the
    // callback fires 300 ms into it on the virtual clock.
    rig.clock.at(rig.clock.nowUs() + 300'000, [&] { closedInWait = window.close(); });

    runTest("1000", "200", "1");

    EXPECT_FALSE(closedInWait);
    EXPECT_TRUE(window.isVisible());
    // Two gains, the amplitude, test mode on and the read of the samples. The write that ends test
    // mode is not among them yet, because the close is still pending.
    ASSERT_EQ(requests().size(), 5U);
    rig.clock.runPosted();              // the link's held-back actions, once idle
    QCoreApplication::processEvents();  // the close asked again once the link was idle
    EXPECT_FALSE(window.isVisible());
    // The order is the contract: gains to registers 0 and 1, amplitude to register 4 (1 A is 1024,
    // 04 00), then 1 to register 2 to start. The read asks for 200 (00 C8) registers from 5 on,
    // and the close finally writes 0 to register 2.
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"01 06 00 00 03 E8 89 74", "01 06 00 01 00 C8 D9 9C",
                                        "01 06 00 04 04 00 CA CB", "01 06 00 02 00 01 E9 CA",
                                        "01 03 00 05 00 C8 54 5D", "01 06 00 02 00 00 28 0A"}));
    EXPECT_FALSE(rig.windows.OpenToolWindows[1]);
    EXPECT_FALSE(window.dataSource()->isActive());
}

TEST_F(CurrentLoopWindowTest, TheFailureTailDisablesTheWindowAndStopsTheTimer) {
    // A good test comes first so that the timer is running and the failure has something to stop.
    runTest("1000", "200", "1");
    ASSERT_TRUE(window.dataSource()->isActive());
    rig.drive.setFault({sim::Fault::Silent});
    window.testButton()->click();
    EXPECT_FALSE(window.isEnabled());
    EXPECT_FALSE(window.dataSource()->isActive());
    EXPECT_EQ(rig.messages.count(QStringLiteral("Please check connection and restart!")), 1);
}

TEST_F(CurrentLoopWindowTest, DraggingOnThePictureZoomsAndRightClickReturns) {
    runTest("1000", "200", "2");
    window.drawTick();
    // Full view 0..199 x +6..-6: pixel (110, 35) is about sample 50, 4.98 A.
    sendMouse(QEvent::MouseButtonPress, {110, 35}, Qt::LeftButton, Qt::LeftButton);
    // Qt reports a move with no button of its own and the left one only as held; on release the
    // held set is already empty.
    sendMouse(QEvent::MouseMove, {330, 170}, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(session.plot.Dragging);
    sendMouse(QEvent::MouseButtonRelease, {330, 170}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(session.plot.ZoomLevel, 1);
    const ZoomView zoomed = session.plot.ZoomHistory[1];
    // 110 x 199 / 437 = 50.09 gives a left edge of 50.
    EXPECT_EQ(zoomed.Left, roundHalfEven(110.0F * 199.0F / 437.0F));
    // Left edge and width are rounded separately: 220 x 199 / 437 = 100.18 gives 100, so the right
    // edge is 50 + 100 = 150.
    EXPECT_EQ(zoomed.Left + zoomed.Width,
              roundHalfEven(110.0F * 199.0F / 437.0F) + roundHalfEven(220.0F * 199.0F / 437.0F));
    // The vertical edge is not rounded: 6 - 35 x 12 / 206 is about 3.96 A.
    EXPECT_FLOAT_EQ(zoomed.Top, 6.0F - 35.0F * 12.0F / 206.0F);
    // Releasing the button records the new view in the session; the check below finds it in the
    // picture after a tick.
    window.drawTick();
    EXPECT_EQ(window.pictureBox().scale(), zoomed);

    sendMouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    // The right click goes back one level, here from 1 to the full view at 0.
    EXPECT_EQ(session.plot.ZoomLevel, 0);
}

TEST_F(CurrentLoopWindowTest, ExportsTheCaptureAsCsvAndThePlotAsPngAndToTheClipboard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(window.saveCaptureCsv(dir.filePath(QStringLiteral("none.csv"))));  // no capture

    runTest("1000", "200", "2");
    window.drawTick();
    const QString csvPath = dir.filePath(QStringLiteral("step.csv"));
    ASSERT_TRUE(window.saveCaptureCsv(csvPath));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines =
        QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Eight heading lines, the last of them the column names, then one line per sample. Sample n
    // therefore stands at index 8 + n, and sample 199 is the last. Skipping empty parts keeps a
    // final newline from counting as a line.
    ASSERT_EQ(lines.size(), 8 + 200);
    EXPECT_EQ(lines[1], QStringLiteral("# Proportional Gain,1000"));
    EXPECT_EQ(lines[3], QStringLiteral("# Test Value (A),2"));
    EXPECT_EQ(lines[7], QStringLiteral("sample,amperes"));
    EXPECT_TRUE(lines[8 + 199].startsWith(QStringLiteral("199,")));

    const QString pngPath = dir.filePath(QStringLiteral("step.png"));
    ASSERT_TRUE(window.savePlotPng(pngPath));
    QImage png(pngPath);
    EXPECT_EQ(png.size(), QSize(437, 206));
    EXPECT_EQ(png.pixelColor(0, 0), QColor(0, 0, 0));

    window.copyPlot();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(437, 206));
    EXPECT_TRUE(window.plotPicture()->toolTip().contains(QStringLiteral("Overshoot")));
}

TEST_F(CurrentLoopWindowTest, AsAnMdiChildItHasAFixedFrameWithoutMinimizeOrMaximize) {
    QMdiArea area;
    // The sub-window takes ownership of this widget and the area owns the sub-window, so it needs
    // no delete. It shares the session with the fixture's own window, which is not shown here.
    auto* own = new CurrentLoopWindow(rig.context(), session);
    QMdiSubWindow* frame = area.addSubWindow(own);
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    area.resize(900, 700);
    area.show();
    frame->show();
    EXPECT_EQ(own->size(), QSize(503, 265));
    frame->resize(800, 600);
    // Enlarging the frame must not stretch the window inside it.
    EXPECT_EQ(own->size(), QSize(503, 265));
    EXPECT_EQ(own->textBox(0)->text(), QStringLiteral("1000"));  // opened when first shown

    // Closing the frame during a test: held back, then test mode ends on the wire.
    rig.drive.clearTraffic();
    own->textBox(2)->setText(QStringLiteral("1"));
    // The close goes to the frame, not to the window, so the refusal has to travel from the inner
    // window out to the frame.
    rig.clock.at(rig.clock.nowUs() + 300'000, [&] { EXPECT_FALSE(frame->close()); });
    own->testButton()->click();
    EXPECT_TRUE(frame->isVisible());
    rig.clock.runPosted();
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->isVisible());
    // The five requests of the test plus the write of 0 to register 2 that the repeated close
    // sends.
    ASSERT_EQ(requests().size(), 6U);
    EXPECT_EQ(requests().back(), "01 06 00 02 00 00 28 0A");
}

// Uses no fixture, so that the first window can be destroyed in its own scope while the rig and
// the session live on for the second one.
TEST(CurrentLoopSessionLife, WorkingValuesOutliveTheWindow) {
    veltrane::testing::Rig rig;
    CurrentLoopSession session;
    {
        CurrentLoopWindow first(rig.context(), session);
        first.textBox(2)->setText(QStringLiteral("1.5"));
        first.testButton()->click();
        first.close();
    }
    CurrentLoopWindow second(rig.context(), session);
    second.show();
    // The amplitude and sample count survive in the session, but the new window does not copy the
    // amplitude into its box.
    EXPECT_EQ(session.values.TestValue, 1.5F);
    EXPECT_EQ(session.values.SampleCount, 200);
    EXPECT_TRUE(second.textBox(2)->text().isEmpty());
    EXPECT_FALSE(second.dataSource()->isActive());  // only a new test starts the plot again
    second.close();
}

}  // namespace
}  // namespace veltrane::ui::current_loop
