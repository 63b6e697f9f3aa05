/*
 * Runs step tests through the real window, then checks the plot by grabbing its picture and
 * counting or comparing pixels, and the menu, keys and readout by sending input events. A further
 * test moves the capture before it into session.plot.Earlier, which holds up to four, while
 * CaptureSamples holds the newest. The window is ticked after new captures, before the picture is
 * examined. The session outlives a window, so the last test opens a second window on the same one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "harness.h"
#include "plot/comparison.h"
#include "ui/current_loop/current_loop_window.h"
#include "ui/current_loop/plot_picture.h"
#include "window_rig.h"

// The plot's step comparison, its menu and keys and the readout, on the real window.
namespace veltrane::ui::current_loop {
namespace {

// Gives an opaque colour that can be compared exactly with QImage::pixelColor.
QColor asColor(Rgb c) {
    return QColor(c.red, c.green, c.blue);
}

class CurrentLoopComparisonTest : public ::testing::Test, protected test::WindowRig {
protected:
    // Six tests with rising proportional gains: the last five stay on the plot.
    void runSixTests() {
        // The sixth capture pushes out the first: 400, 700, 1000 and 1500 remain as earlier
        // captures beneath 2200, and 200 is gone.
        for (const char* p : {"200", "400", "700", "1000", "1500", "2200"}) {
            runTest(QString::fromLatin1(p), QStringLiteral("200"), QStringLiteral("2"));
        }
        window.drawTick();
        window.drawTick();
    }
    // Counts exact matches, so a pixel blended with its neighbours is left out. Legend swatches
    // count as well as curves.
    static int countPixels(const QImage& image, Rgb color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == asColor(color);
        return n;
    }
    void showActive() {
        // The order matters: a widget gets the application's keyboard focus only inside an active
        // window, and the window must be shown to become active.
        window.show();
        QApplication::setActiveWindow(&window);
        window.plotPicture()->setFocus();
    }
};

TEST_F(CurrentLoopComparisonTest, OneCaptureLooksExactlyAsTheDesignDrawsIt) {
    runTest(QStringLiteral("1000"), QStringLiteral("200"), QStringLiteral("2"));
    window.drawTick();
    window.drawTick();
    std::vector<std::int16_t> values;
    // Samples are counts divided by 1024, so this recovers the drive's integers: 2.5 A becomes
    // 2560.
    for (float a : session.plot.CaptureSamples)
        values.push_back(static_cast<std::int16_t>(std::lround(a * 1024.0F)));
    // QImage equality also compares the format, hence the conversion; after it the two pictures
    // must agree in each pixel.
    EXPECT_EQ(window.plotPicture()->grab().toImage().convertToFormat(QImage::Format_RGB32),
              plot::capturePicture(values, 2.0F));
}

TEST_F(CurrentLoopComparisonTest, FiveCapturesInDistinctColoursBeneathTheNewestWithALegend) {
    runSixTests();
    ASSERT_EQ(session.plot.Earlier.size(), 4U);
    const QImage shot = window.plotPicture()->grab().toImage();
    EXPECT_GT(countPixels(shot, kCurveColor), 200);
    // The bound is lower than for the newest curve because later curves may cover parts of these.
    for (Rgb color : plot::kEarlierColors) {
        EXPECT_GT(countPixels(shot, color), 40) << int(color.red) << "," << int(color.green);
    }
    // The newest curve lies over the earlier ones: where it passes, its green shows.
    const ZoomView view = session.plot.ZoomHistory[0];
    // The view at index 0 is the full one, which applies since nothing has been zoomed.
    const PixelIndex onNewest = plotToPixelIndex(view, {6.0F, session.plot.CaptureSamples[6]});
    EXPECT_EQ(shot.pixelColor(onNewest.column, onNewest.row), asColor(kCurveColor));
    // The legend: five swatches in the lower left corner, the newest's on top.
    for (int line = 0; line < 5; ++line) {
        const plot::LegendRow row = plot::legendRow(line, 5);
        const Rgb color = line == 0 ? kCurveColor : session.plot.Earlier[4U - line].color;
        EXPECT_EQ(shot.pixelColor(row.swatchFrom.column + 3, row.swatchFrom.row), asColor(color))
            << "line " << line;
        // Text to the right of the swatch.
        int inked = 0;
        // Counts dark pixels in a strip 120 wide and 9 high, ending on the baseline; an empty
        // strip would give 0.
        for (int x = row.textBaseline.column; x < row.textBaseline.column + 120; ++x)
            for (int y = row.textBaseline.row - 8; y <= row.textBaseline.row; ++y)
                inked += shot.pixelColor(x, y).lightness() < 150 ? 1 : 0;
        EXPECT_GT(inked, 20) << "line " << line;
    }
}

TEST_F(CurrentLoopComparisonTest, DeleteOnThePlotClearsTheEarlierCapturesElsewhereNot) {
    runSixTests();
    showActive();
    QTest::keyClick(window.textBox(2), Qt::Key_Delete);  // a box's Delete edits the box
    EXPECT_EQ(session.plot.Earlier.size(), 4U);
    window.plotPicture()->setFocus();
    // Checked first, so that a focus problem is not mistaken for a broken Delete.
    ASSERT_EQ(QApplication::focusWidget(), window.plotPicture());
    QTest::keyClick(window.plotPicture(), Qt::Key_Delete);
    EXPECT_TRUE(session.plot.Earlier.empty());
    const QImage shot = window.plotPicture()->grab().toImage();
    // Zero pixels means the legend swatches have gone along with the curves.
    for (Rgb color : plot::kEarlierColors) EXPECT_EQ(countPixels(shot, color), 0);
    EXPECT_GT(countPixels(shot, kCurveColor), 200);  // the newest stays
}

TEST_F(CurrentLoopComparisonTest, TheRightButtonIsTheFullViewAndShiftRightOpensTheMenu) {
    runSixTests();
    showActive();
    // A zoom is set by hand so that a return to the full view shows as level 0. This view reaches
    // from 3 A down to 0.
    session.plot.ZoomLevel = 1;
    session.plot.ZoomHistory[1] = ZoomView{3.0F, 10, -3.0F, 50};

    sendMouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton,
              Qt::ShiftModifier);
    EXPECT_EQ(session.plot.ZoomLevel, 1);  // the menu, not the full view
    ASSERT_TRUE(window.plotMenu()->isVisible());
    ASSERT_TRUE(window.clearAction()->isEnabled());
    // Hidden here, or the later check that a plain right press opens no menu would prove nothing.
    window.plotMenu()->hide();

    sendMouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(session.plot.ZoomLevel, 0);
    EXPECT_FALSE(window.plotMenu()->isVisible());

    // From the keyboard: the Menu key and Shift+F10, then "Clear" chosen with the keys.
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        window.plotPicture()->setFocus();
        QTest::keyClick(window.plotPicture(), key, modifiers);
        EXPECT_TRUE(window.plotMenu()->isVisible()) << key;
        window.plotMenu()->hide();
    }
    window.plotPicture()->setFocus();
    QTest::keyClick(window.plotPicture(), Qt::Key_Menu);
    ASSERT_TRUE(window.plotMenu()->isVisible());
    // Down highlights the entry and Return triggers it.
    QTest::keyClick(window.plotMenu(), Qt::Key_Down);
    QTest::keyClick(window.plotMenu(), Qt::Key_Return);
    EXPECT_TRUE(session.plot.Earlier.empty());
    EXPECT_FALSE(window.plotMenu()->isVisible());
    // With nothing earlier left, "Clear" is greyed.
    QTest::keyClick(window.plotPicture(), Qt::Key_Menu);
    EXPECT_FALSE(window.clearAction()->isEnabled());
    window.plotMenu()->hide();
}

TEST_F(CurrentLoopComparisonTest, TheReadoutNamesTheSampleAndCurrentUnderThePointerAtAnyZoom) {
    showActive();
    sendMouse(QEvent::MouseMove, {100, 50}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(QToolTip::isVisible());  // nothing captured in this window yet

    runSixTests();
    // Builds the text from the window's own pixel mapping, so it checks the rounding to the
    // nearest sample and the three decimals. The fixed "Sample 50" below checks the mapping
    // itself: 110 x 199 / 437 is 50.09.
    const auto expected = [&](QPoint pixel) {
        const PlotPoint at = window.plotPicture()->toPlot(QPointF(pixel));
        const int sample = static_cast<int>(std::lround(at.x));
        return QStringLiteral("Sample %1: %2 A")
            .arg(sample)
            .arg(static_cast<double>(session.plot.CaptureSamples[static_cast<std::size_t>(sample)]),
                 0, 'f', 3);
    };
    sendMouse(QEvent::MouseMove, {110, 50}, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), expected({110, 50}));
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Sample 50: ")));  // 110 x 199 / 437

    // Zoomed in to samples 20 to 40: the same pixel is another sample.
    sendMouse(QEvent::MouseButtonPress, {44, 20}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, {88, 120}, Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, {88, 120}, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(session.plot.ZoomLevel, 1);
    window.drawTick();
    sendMouse(QEvent::MouseMove, {110, 50}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(QToolTip::text(), expected({110, 50}));
    const int zoomedSample =
        static_cast<int>(std::lround(window.plotPicture()->toPlot(QPointF(110, 50)).x));
    EXPECT_GT(zoomedSample, 20);
    EXPECT_LT(zoomedSample, 41);
    // The tooltip belongs to the whole application, so one left open could upset a later test that
    // expects none.
    QToolTip::hideText();
}

TEST_F(CurrentLoopComparisonTest, AWindowOpenedAgainComparesOnlyItsOwnCaptures) {
    runSixTests();
    window.close();
    // The session keeps the last capture for the next opening, not the comparison.
    CurrentLoopWindow again(rig.context(), session);
    EXPECT_TRUE(session.plot.Earlier.empty());
    // Filled in by hand because runTest works on the fixture's first window.
    again.textBox(0)->setText(QStringLiteral("900"));
    again.textBox(1)->setText(QStringLiteral("200"));
    again.textBox(2)->setText(QStringLiteral("2"));
    again.testButton()->click();
    // The first window's capture was still in the session, yet this test must not turn it into an
    // earlier one.
    EXPECT_TRUE(session.plot.Earlier.empty());
    again.drawTick();
    again.drawTick();
    for (Rgb color : plot::kEarlierColors)
        EXPECT_EQ(countPixels(again.plotPicture()->grab().toImage(), color), 0);
    // A second test in this window has a capture of its own to compare with, so exactly one entry
    // appears.
    again.testButton()->click();
    EXPECT_EQ(session.plot.Earlier.size(), 1U);
}

}  // namespace
}  // namespace veltrane::ui::current_loop
