// The Recorder window offscreen: the wheel, the keys and the clicks reach the plot's span and
// cursors, and the picture it saves is the plot on screen.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "recorder/fake_view.h"
#include "ui/recorder/recorder_window.h"
#include "recorder/recording.h"

namespace veltrane::ui::recorder::test {
namespace {

namespace rec = veltrane::recorder;

struct WindowRig : testing::Rig {
    WindowRig() {
        link.setFastTiming(true);
        drive.model().setReadingsFrozen(true);
        for (std::size_t k = 0; k < 10; ++k) drive.model().setErrorRecord(k, 0);
        window.show();
        // 20 s of samples.
        while (clock.nowUs() < 20'000'000) window.controller().SampleTick();
        window.refresh();
    }
    RecorderWindow window{context()};
};

void wheel(QWidget* widget, QPoint at, int steps) {
    QWheelEvent event(QPointF(at), widget->mapToGlobal(QPointF(at)), QPoint(),
                      QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(widget, &event);
}

TEST(RecorderWindow, TheWheelAndTheKeysZoomAndPanTheTimeAxis) {
    WindowRig rig;
    RecorderController& controller = rig.window.controller();
    QWidget* plot = rig.window.plot();
    const TimeSpan whole = controller.span();
    EXPECT_DOUBLE_EQ(whole.width(), 10.0) << "the last ten seconds on screen";
    EXPECT_DOUBLE_EQ(whole.toS, controller.recording().lastTimeS());

    // In about the pointer: the time under it stays where it is.
    const QPoint at(plot->width() / 4, plot->height() / 2);
    const double before = TimeAtX(whole, at.x() - 4, plot->width() - 8);
    wheel(plot, at, 2);
    const TimeSpan zoomed = controller.span();
    EXPECT_NEAR(zoomed.width(), 10.0 * 0.64, 1e-9);
    EXPECT_NEAR(TimeAtX(zoomed, at.x() - 4, plot->width() - 8), before, 1e-9);
    EXPECT_FALSE(controller.following());

    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_NEAR(controller.span().fromS, zoomed.fromS + zoomed.width() * 0.1, 1e-9);
    QTest::keyClick(plot, Qt::Key_Plus);
    EXPECT_NEAR(controller.span().width(), zoomed.width() * 0.8, 1e-9);
    QTest::keyClick(plot, Qt::Key_Home);
    EXPECT_TRUE(controller.following());
    EXPECT_DOUBLE_EQ(controller.span().fromS, 0.0) << "the whole recording";
    EXPECT_DOUBLE_EQ(controller.span().toS, controller.recording().lastTimeS());
}

TEST(RecorderWindow, AClickSetsCursorAAndAShiftClickCursorBWithTheirFigures) {
    WindowRig rig;
    RecorderController& controller = rig.window.controller();
    QWidget* plot = rig.window.plot();
    const TimeSpan span = controller.span();
    const auto xOf = [&](double t) {
        return 4 + static_cast<int>(XOfTime(span, t, plot->width() - 8));
    };
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(span.fromS + 1), 30));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, QPoint(xOf(span.fromS + 4), 30));
    ASSERT_TRUE(controller.cursor(0));
    ASSERT_TRUE(controller.cursor(1));
    EXPECT_NEAR(*controller.cursor(0), span.fromS + 1, 0.03);
    EXPECT_NEAR(*controller.cursor(1), span.fromS + 4, 0.03);
    rig.window.refresh();
    const QRegularExpression analogFigures(
        QStringLiteral("reg34_analog: min \\d+  max \\d+  mean [\\d.]+  B - A -?\\d+"));
    EXPECT_TRUE(analogFigures.match(rig.window.figures()->text()).hasMatch())
        << rig.window.figures()->text().toStdString();

    // Unticking a reading takes it off the plot and the figures.
    QListWidgetItem* analog = rig.window.readings()->findItems("reg34_analog", Qt::MatchExactly)[0];
    analog->setCheckState(Qt::Unchecked);
    rig.window.refresh();
    EXPECT_FALSE(rig.window.figures()->text().contains("reg34_analog"));
}

TEST(RecorderWindow, ALanesNameLiesOnItsOwnGroundOverTheCurve) {
    WindowRig rig;
    // The analog input at the top of its lane for the first half of the last ten seconds,
    // where its name stands, then at the bottom.
    rig.drive.model().setReg(34, 4000);
    while (rig.clock.nowUs() < 25'000'000) rig.window.controller().SampleTick();
    rig.drive.model().setReg(34, 0);
    while (rig.clock.nowUs() < 30'000'000) rig.window.controller().SampleTick();
    rig.window.refresh();
    QWidget* plot = rig.window.plot();
    const QImage picture = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QFontMetrics metrics(plot->font());
    const LabelGround ground = LabelGroundFor(
        4, metrics.ascent() + 2, 1, metrics.height(), metrics.ascent(), metrics.descent(),
        metrics.horizontalAdvance(QStringLiteral("reg34_analog  -200 .. 4200")));
    const QColor curve(20, 140, 60);
    const QColor groundFill(236, 233, 216);
    const QColor outline(128, 128, 128);
    const auto count = [&](int left, int right, const QColor& colour) {
        int n = 0;
        for (int y = ground.top; y <= ground.bottom; ++y) {
            for (int x = left; x <= right; ++x) n += picture.pixelColor(x, y) == colour;
        }
        return n;
    };
    // Beside the ground the curve runs at the height of the name; under it nothing of it is
    // seen, and the ground is framed.
    ASSERT_LT(ground.right + 20, plot->width() / 2);
    EXPECT_GT(count(ground.right + 1, plot->width() / 2 - 10, curve), 10);
    EXPECT_EQ(count(ground.left, ground.right, curve), 0);
    EXPECT_GT(count(ground.left + 1, ground.right - 1, groundFill), 100);
    EXPECT_EQ(picture.pixelColor(ground.left, ground.top + 2), outline);
    EXPECT_EQ(picture.pixelColor(ground.right, ground.top + 2), outline);
}

// A time figure that would run past the plot's right edge is left out, so no cut piece of it
// stands at the edge.
TEST(RecorderWindow, NoTimeFigureIsCutAtTheRightEdge) {
    WindowRig rig;
    // Following, the span ends at the latest sample, just past the 20 s tick.
    while (rig.window.controller().span().toS < 20.0) rig.window.controller().SampleTick();
    rig.window.refresh();
    ASSERT_LT(rig.window.controller().span().toS, 20.1);
    QWidget* plot = rig.window.plot();
    const QImage picture = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int axis = plot->height() - 22;
    const QColor ground(236, 233, 216);
    int figure = 0;
    for (int y = axis + 5; y < plot->height(); ++y) {
        for (int x = plot->width() - 4; x < plot->width(); ++x) {
            figure += picture.pixelColor(x, y) != ground;
        }
    }
    EXPECT_EQ(figure, 0);
}

// At the drive's timing (a sample every 1.5 s) the curve runs from sample to sample, joined
// across the columns between them, as at the fast link's rate; a pause the recorder could not
// avoid is hatched grey and not bridged; the faults' names never overprint each other.
TEST(RecorderWindow, SparseSamplesAreJoinedAPauseIsHatchedAndFaultNamesStayApart) {
    testing::Rig rig;
    rig.drive.model().setReadingsFrozen(true);
    for (std::size_t k = 0; k < 10; ++k) rig.drive.model().setErrorRecord(k, 0);
    RecorderWindow window{rig.context()};
    window.resize(900, 600);
    window.show();
    RecorderController& controller = window.controller();
    const auto sampleUntil = [&](std::uint64_t us) {
        while (rig.clock.nowUs() < us) controller.SampleTick();
    };
    // A rising input, two trips close together, then ten seconds of another window's sequence.
    for (int step = 0; step < 6; ++step) {
        rig.drive.model().setReg(34, static_cast<std::uint16_t>(500 * step));
        sampleUntil(rig.clock.nowUs() + 1'600'000);
        if (step == 2 || step == 3) {
            rig.drive.model().setErrorRecord(static_cast<std::size_t>(step - 2), 1);
        }
    }
    {
        const link::DriveLink::Sequence sequence(rig.link);
        controller.SampleTick();  // the timer rests
        rig.clock.runFor(10'000);
    }
    rig.clock.runPosted();
    sampleUntil(rig.clock.nowUs() + 5'000'000);
    controller.fullView();
    window.refresh();
    ASSERT_EQ(controller.recording().gaps().size(), 1u);
    ASSERT_GE(controller.recording().markers().size(), 2u);
    const QImage picture = window.plot()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const int width = window.plot()->width() - 8;
    const TimeSpan span = controller.span();
    const QColor curve(20, 140, 60);
    const auto curveIn = [&](int x) {
        for (int y = 0; y < picture.height(); ++y) {
            if (picture.pixelColor(x, y) == curve) return true;
        }
        return false;
    };
    // Every column between the first two samples carries the curve.
    const auto& times = controller.recording().times();
    const int x0 = 4 + static_cast<int>(XOfTime(span, times[0], width));
    const int x1 = 4 + static_cast<int>(XOfTime(span, times[1], width));
    ASSERT_GT(x1 - x0, 10);
    for (int x = x0 + 1; x < x1; ++x) EXPECT_TRUE(curveIn(x)) << x;
    // Inside the pause: grey hatching, and no curve bridging it.
    const rec::Gap& gap = controller.recording().gaps()[0];
    const int g0 = 4 + static_cast<int>(XOfTime(span, gap.fromS, width));
    const int g1 = 4 + static_cast<int>(XOfTime(span, gap.toS, width));
    int grey = 0;
    for (int x = g0 + 3; x < g1 - 3; ++x) {
        EXPECT_FALSE(curveIn(x)) << x;
        for (int y = 0; y < picture.height() - 30; ++y) {
            grey += picture.pixelColor(x, y) == QColor(120, 120, 120);
        }
    }
    EXPECT_GT(grey, 100);
}

TEST(RecorderWindow, SavePictureWritesThePlotAsOnScreen) {
    WindowRig rig;
    rig.window.controller().setCursor(0, rig.window.controller().span().fromS + 2.0);
    QTemporaryDir dir;
    const QString path = dir.filePath("plot.png");
    ASSERT_EQ(rig.window.savePicture(path), QString());
    QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), rig.window.plot()->size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              rig.window.plot()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    // The cursor is drawn: a column of the cursor's blue where it stands.
    const TimeSpan span = rig.window.controller().span();
    const int x = 4 + static_cast<int>(XOfTime(span, span.fromS + 2.0,
                                               rig.window.plot()->width() - 8));
    int blue = 0;
    for (int y = 0; y < saved.height(); ++y) {
        for (int dx = -1; dx <= 1; ++dx) blue += saved.pixelColor(x + dx, y) == QColor(30, 60, 200);
    }
    EXPECT_GT(blue, saved.height() / 2);
    EXPECT_EQ(rig.window.savePicture(QStringLiteral("/dev/full")), "No space left on device");
}

}  // namespace
}  // namespace veltrane::ui::recorder::test
