// The property window on the real widgets, where Qt decides what the user's keys and clicks
// do: the Tab chain through the pulse-input options, and the focus moves around the load.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "support/frames.h"
#include "support/rig.h"
#include "ui/property/property_controls.h"
#include "ui/property/property_window.h"

namespace veltrane::ui::property {
namespace {

using testing::requestFrame;

// The values written to one register, in the order they went out.
std::vector<std::uint16_t> writesTo(const sim::SimPort& drive, std::uint16_t reg) {
    std::vector<std::uint16_t> values;
    for (const link::Bytes& frame : drive.requests()) {
        if (frame.size() == 8 && frame[1] == link::kWriteRegister &&
            frame[2] * 256 + frame[3] == reg) {
            values.push_back(static_cast<std::uint16_t>(frame[4] * 256 + frame[5]));
        }
    }
    return values;
}

// The window's events run inside the link's waits, as in the program: the virtual clock
// hands each wait to Qt's event loop.
struct WindowRig {
    WindowRig() {
        rig.clock.everyEvents([] { QCoreApplication::processEvents(); });
    }
    ~WindowRig() { rig.clock.clearEvents(); }

    // Shows the window, which loads; then the event loop runs until nothing is left.
    void open() {
        window.show();
        QApplication::setActiveWindow(&window);
        for (int i = 0; i < 3; ++i) rig.clock.runFor(50);
    }
    int focusedOption() const {
        for (int i = 0; i < 6; ++i) {
            if (QApplication::focusWidget() == window.option(i)) return i;
        }
        return -1;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        rig.clock.runFor(50);
    }

    testing::Rig rig;
    PropertySession session;
    Form3 window{rig.context(), session};
};

TEST(PropertyWindowInput, TabAndBacktabLandOnTheSelectedOptionAndWriteRegister255Unchanged) {
    WindowRig w;
    w.rig.drive.model().setReg(255, 7);  // CW/CCW, Falling, Positive
    w.rig.drive.model().setReg(33, 1);
    w.open();
    ASSERT_EQ(QApplication::focusWidget(), w.window.command(Command::Start));
    w.rig.drive.clearTraffic();

    QTest::mouseClick(w.window.stopType(1), Qt::LeftButton);
    w.rig.clock.runFor(50);
    ASSERT_EQ(QApplication::focusWidget(), w.window.stopType(1));

    // Down the three groups and back up again.
    const int forward[] = {3, 1, 5};
    for (int expected : forward) {
        w.press(Qt::Key_Tab);
        EXPECT_EQ(w.focusedOption(), expected);
    }
    const int backward[] = {1, 3};
    for (int expected : backward) {
        w.press(Qt::Key_Backtab);
        EXPECT_EQ(w.focusedOption(), expected);
    }
    EXPECT_EQ(writesTo(w.rig.drive, 255), (std::vector<std::uint16_t>{7, 7, 7, 7, 7}));
    EXPECT_EQ(w.rig.drive.model().reg(255), 7);
    for (int selected : {1, 3, 5}) EXPECT_TRUE(w.window.option(selected)->isChecked());
    EXPECT_TRUE(w.rig.messages.shown.empty());
}

// The arrow keys move inside a group and select as they move: the drive gets what is shown.
TEST(PropertyWindowInput, ArrowKeysSelectAsTheyMoveAndTheDriveFollowsTheSelection) {
    WindowRig w;
    w.rig.drive.model().setReg(255, 7);
    w.open();
    QTest::mouseClick(w.window.option(3), Qt::LeftButton);  // the selected CW/CCW
    w.rig.clock.runFor(50);
    w.press(Qt::Key_Up);  // to "Pulse And Direction"
    EXPECT_EQ(w.focusedOption(), 2);
    EXPECT_TRUE(w.window.option(2)->isChecked());
    EXPECT_EQ(w.rig.drive.model().reg(255), 6);

    // Tab out of the group and back: the Tab stop follows the new selection.
    w.press(Qt::Key_Tab);
    EXPECT_EQ(w.focusedOption(), 1);
    w.press(Qt::Key_Backtab);
    EXPECT_EQ(w.focusedOption(), 2);
    EXPECT_EQ(writesTo(w.rig.drive, 255), (std::vector<std::uint16_t>{7, 6, 6, 6}));
    EXPECT_EQ(w.rig.drive.model().reg(255), 6);
    EXPECT_TRUE(w.window.option(2)->isChecked());
    EXPECT_TRUE(w.window.option(1)->isChecked());
    EXPECT_TRUE(w.window.option(5)->isChecked());
}

// A click on an option that is not selected writes its bit once it is selected. A press that
// selects nothing (dragged off the button, or on the blank right of its caption, which focuses
// the option all the same) writes nothing.
TEST(PropertyWindowInput, AClickWritesWithTheSelectionAndAPressDraggedOffWritesNothing) {
    WindowRig w;
    w.rig.drive.model().setReg(255, 7);
    w.open();
    w.rig.drive.clearTraffic();

    QRadioButton* rising = w.window.option(0);
    QTest::mousePress(rising, Qt::LeftButton, {}, QPoint(6, rising->height() / 2));
    w.rig.clock.runFor(50);
    QTest::mouseRelease(rising, Qt::LeftButton, {}, QPoint(-50, -50));
    w.rig.clock.runFor(50);
    EXPECT_EQ(QApplication::focusWidget(), rising);
    EXPECT_TRUE(writesTo(w.rig.drive, 255).empty());
    EXPECT_TRUE(w.window.option(1)->isChecked());

    // Beside the caption: Qt focuses, but does not select.
    QTest::mouseClick(rising, Qt::LeftButton, {},
                      QPoint(rising->width() - 3, rising->height() / 2));
    w.rig.clock.runFor(50);
    EXPECT_FALSE(rising->isChecked());
    EXPECT_TRUE(writesTo(w.rig.drive, 255).empty());

    // On the round indicator.
    QTest::mouseClick(rising, Qt::LeftButton, {}, QPoint(6, rising->height() / 2));
    w.rig.clock.runFor(50);
    EXPECT_TRUE(rising->isChecked());
    EXPECT_EQ(writesTo(w.rig.drive, 255), std::vector<std::uint16_t>{5});
    EXPECT_EQ(w.rig.drive.model().reg(255), 5);
}

// A value above its slider's range is shown as the drive holds it: the load's focus move
// to Start commits nothing, and nothing the user does during the load reaches the boxes.
TEST(PropertyWindowInput, TheLoadCommitsNoBoxAndTakesNoInput) {
    WindowRig w;
    w.rig.drive.model().setReg(64, 4000);
    bool typedDuringLoad = false;
    w.rig.clock.at(w.rig.clock.nowUs() + 400'000, [&] {
        // The window manager activates the new window: Qt focuses its first box.
        QApplication::setActiveWindow(&w.window);
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != &w.window) return;
        typedDuringLoad = true;
        QTest::keyClick(focus, Qt::Key_7);
        QTest::keyClick(focus, Qt::Key_Tab);
    });
    w.open();

    EXPECT_TRUE(typedDuringLoad);
    QLineEdit* amplitude = w.window.box({BoxArray::Text2, 3});
    EXPECT_EQ(amplitude->text(), "4000");
    EXPECT_EQ(w.window.slider(Slider::Slider1_0)->value(), 0);
    EXPECT_TRUE(w.rig.messages.shown.empty()) << w.rig.messages.shown[0].text.toStdString();
    EXPECT_TRUE(writesTo(w.rig.drive, 64).empty());
    EXPECT_EQ(w.rig.drive.model().reg(64), 4000);
    EXPECT_EQ(QApplication::focusWidget(), w.window.command(Command::Start));

    // Passing through the box afterwards commits nothing either; typing into it does.
    amplitude->setFocus(Qt::MouseFocusReason);
    w.press(Qt::Key_Tab);
    EXPECT_TRUE(writesTo(w.rig.drive, 64).empty());
    amplitude->setFocus(Qt::MouseFocusReason);
    amplitude->selectAll();
    QTest::keyClicks(amplitude, QStringLiteral("300"));
    w.press(Qt::Key_Tab);
    EXPECT_EQ(writesTo(w.rig.drive, 64), std::vector<std::uint16_t>{300});
    EXPECT_EQ(w.rig.drive.model().reg(64), 300);
}

// Enter commits a box; leaving it afterwards, with nothing typed since, writes nothing more.
// Typing again and leaving writes the new value. Each box, as the anti-resonance boxes too.
TEST(PropertyWindowInput, ABoxCommittedWithEnterIsNotWrittenAgainWhenItLosesTheFocus) {
    struct Case {
        BoxId box;
        std::uint16_t reg;
    } const cases[] = {{{BoxArray::Text1, 8}, 32}, {{BoxArray::Text2, 3}, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        WindowRig w;
        w.rig.drive.model().setReg(32, 1);
        w.open();
        QLineEdit* box = w.window.box(c.box);
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("8"));
        w.press(Qt::Key_Return);
        EXPECT_EQ(writesTo(w.rig.drive, c.reg), std::vector<std::uint16_t>{8});
        w.press(Qt::Key_Tab);
        EXPECT_EQ(writesTo(w.rig.drive, c.reg), std::vector<std::uint16_t>{8});

        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("16"));
        w.press(Qt::Key_Tab);
        EXPECT_EQ(writesTo(w.rig.drive, c.reg), (std::vector<std::uint16_t>{8, 16}));
    }
}

// The editing keys of a line edit work in every box: Ctrl+A selects the text, so what is typed
// next replaces it, and that is what goes to the drive when the box is left; a paste brings in
// the clipboard's digits and points alone; Ctrl+Z takes a change back.
TEST(PropertyWindowInput, EveryBoxTakesTheEditingKeysOfALineEdit) {
    struct Case {
        BoxId box;
        std::optional<std::uint16_t> reg = std::nullopt;  // what the box writes as it is left
        QString typed;
        std::uint16_t wire = 0;
    };
    std::vector<Case> cases = {
        {.box = {BoxArray::Text1, 9}, .reg = 31, .typed = "3", .wire = 3072},
        {.box = {BoxArray::Text1, 8}, .reg = 32, .typed = "16", .wire = 16},
        {.box = {BoxArray::Text1, 5}, .reg = 153, .typed = "2500", .wire = 2500},
        // The generator's boxes are read when it starts.
        {.box = {BoxArray::Text4, 4}, .typed = "25"},
        {.box = {BoxArray::Text4, 5}, .typed = "7"},
        {.box = {BoxArray::Text4, 6}, .typed = "90"},
    };
    for (int i = 0; i < kResonanceSliders; ++i) {
        const ResonanceSetting& s = resonanceSetting(i);
        const SliderRange range = sliderRange(s.slider);
        const int value = (range.min + 2 * range.max) / 3;  // not the drive's own
        cases.push_back({.box = s.box,
                         .reg = s.reg,
                         .typed = QString::number(value),
                         .wire = static_cast<std::uint16_t>(value)});
    }
    WindowRig w;
    w.rig.drive.model().setReg(31, 1024);
    w.rig.drive.model().setReg(32, 1);
    w.rig.drive.model().setReg(153, 1000);
    w.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QLineEdit* box = w.window.box(c.box);
        ASSERT_NE(box, nullptr);
        if (box->text().isEmpty()) box->setText(QStringLiteral("1"));
        const QString before = box->text();
        w.rig.drive.clearTraffic();
        box->setFocus(Qt::MouseFocusReason);
        box->end(false);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box->selectedText(), before);
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->text(), c.typed);
        w.press(Qt::Key_Tab);
        if (c.reg) {
            EXPECT_EQ(writesTo(w.rig.drive, *c.reg), std::vector<std::uint16_t>{c.wire});
        } else {
            EXPECT_TRUE(w.rig.drive.requests().empty());
        }
        EXPECT_TRUE(w.rig.messages.shown.empty());
    }

    // Paste takes the digits and points of the clipboard in place of the selection; undo
    // gives the text back; cut takes the selection away.
    QLineEdit* microstep = w.window.box({BoxArray::Text1, 8});
    microstep->setFocus(Qt::MouseFocusReason);
    QApplication::clipboard()->setText(QStringLiteral("x3a2 "));
    QTest::keyClick(microstep, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(microstep, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(microstep->text(), QStringLiteral("32"));
    QTest::keyClick(microstep, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(microstep->text(), QStringLiteral("16"));
    QTest::keyClick(microstep, Qt::Key_V, Qt::ControlModifier);
    w.rig.drive.clearTraffic();
    w.press(Qt::Key_Tab);
    EXPECT_EQ(writesTo(w.rig.drive, 32), std::vector<std::uint16_t>{32}) << "a paste is typing";
    microstep->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(microstep, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(microstep, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(microstep->text(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("32"));
}

// While the window reads the drive it shows that it is reading, not the design's selection
// or values the drive does not hold: no pulse-input option is selected and the boxes not yet
// filled say "reading…". Once read, the drive's word selects the options.
TEST(PropertyWindowInput, WhileItReadsTheWindowShowsThatItIsReading) {
    WindowRig w;
    w.rig.drive.model().setReg(255, 6);  // Pulse And Direction, Falling, Positive
    int checkedDuringLoad = -1;
    QString placeholderDuringLoad;
    w.rig.clock.at(w.rig.clock.nowUs() + 200'000, [&] {
        checkedDuringLoad = 0;
        for (int i = 0; i < 6; ++i) checkedDuringLoad += w.window.option(i)->isChecked();
        placeholderDuringLoad = w.window.box({BoxArray::Text4, 2})->placeholderText();
    });
    w.open();
    EXPECT_EQ(checkedDuringLoad, 0);
    EXPECT_EQ(placeholderDuringLoad, QStringLiteral("reading…"));
    int checked = 0;
    for (int i = 0; i < 6; ++i) checked += w.window.option(i)->isChecked();
    EXPECT_EQ(checked, 3);
    EXPECT_TRUE(w.window.option(2)->isChecked()) << "Pulse And Direction, as the drive holds";
    EXPECT_TRUE(w.window.box({BoxArray::Text4, 2})->placeholderText().isEmpty());
}

}  // namespace
}  // namespace veltrane::ui::property
