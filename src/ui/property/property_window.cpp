/*
 * Builds the drive property window as a fixed-size Qt form and joins it to its controllers in both
 * directions. User actions reach the controllers through signals and through one event filter,
 * which watches keys and focus on the number boxes and pulse-input options. The controllers answer
 * through the PropertyView setters, which block signals where a change made from code would
 * otherwise come back as a user action. The controls are built before the controller exists, and
 * the first show event starts the load. A set of typed-into boxes decides which of them are
 * committed when the focus leaves.
 */
#include "ui/property/property_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include "link/translation.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/input_blocker.h"
#include "ui/toolkit/key_code.h"
#include "ui/toolkit/mdi_frame.h"
#include "ui/toolkit/not_on_drive_mark.h"
#include "ui/toolkit/number_box_editing.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::property {

namespace {

QRect place(int left, int top, int width, int height) {
    return twipsRectToPixels(left, top, width, height);
}

// Packs array and index into one map key: Text4(5) gives 3 * 16 + 5 = 53. The event filter unpacks
// it with / 16 and % 16, so an index must stay below 16 and both places must change together.
int boxKeyOf(BoxId id) {
    return static_cast<int>(id.array) * 16 + id.index;
}

QFont controlFont() {
    return designFont(QStringLiteral("MS Sans Serif"), 8.25);
}

QGroupBox* makeFrame(QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(place(left, top, width, height));
    return frame;
}

QLabel* makeLabel(QWidget* parent, const QString& caption, int left, int top, int width,
                  int height = 255) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(place(left, top, width, height));
    return label;
}

// Focus that moves inside the window (a click, Tab, the arrow keys), not the window losing
// or regaining it to a message box.
bool movesInsideWindow(Qt::FocusReason reason) {
    // Without this test, a message box or the box's own context menu taking the focus would count
    // as leaving the box and commit it.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

// Uses the program's session, so the pulse-input word and the generator flag outlast this window.
Form3::Form3(UiContext& ctx, QWidget* parent) : Form3(ctx, programSession(), parent) {}

Form3::Form3(UiContext& ctx, PropertySession& session, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_session(session) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(link::translated("ui_property", "Drive Property"));
    setFont(controlFont());
    setFixedSize(twipsSizeToPixels(kClientWidthTwips, kClientHeightTwips));
    // m_controller is still null while this runs. No signal whose handler uses it may fire during
    // the build, which is why starting values are set before those signals are connected.
    buildControls();
    m_controller =
        std::make_unique<PropertyController>(m_ctx, m_session, static_cast<PropertyView&>(*this));
}

Form3::~Form3() = default;

void Form3::buildControls() {
    auto* frame3 =
        makeFrame(this, QStringLiteral("Frame3"),
                  link::translated("ui_property", "Anti-resonance Tuning"), 45, 90, 8340, 4110);
    const QString areaCaptions[3] = {link::translated("ui_property", "The 1st Resonance Area"),
                                     link::translated("ui_property", "The 2nd Resonance Area"),
                                     link::translated("ui_property", "The 3rd Resonance Area")};
    // Frame1_1 and Frame1_4 are the motor and generator frames, so the areas take the indexes
    // around them.
    const int areaIndexes[3] = {0, 2, 3};
    for (int area = 0; area < 3; ++area) {
        // The areas start at 240, 1530 and 2820; with a height of 1230 that leaves a gap of 60
        // between them.
        auto* frame = makeFrame(frame3, QStringLiteral("Frame1_%1").arg(areaIndexes[area]),
                                areaCaptions[area], 120, 240 + area * 1290, 8100, 1230);
        buildResonanceArea(frame, area);
    }
    buildMotor(makeFrame(this, QStringLiteral("Frame1_1"), link::translated("ui_property", "Motor"),
                         45, 4275, 8355, 1680));
    buildInputs(makeFrame(this, QStringLiteral("Frame4"),
                          link::translated("ui_property", "Inputs And Outputs"), 45, 5985, 8340,
                          1500));
    buildGenerator(makeFrame(this, QStringLiteral("Frame1_4"),
                             link::translated("ui_property", "Build-in Controller"), 45, 7560, 8415,
                             1875));
}

QLineEdit* Form3::makeBox(QWidget* parent, BoxId id, int left, int top, int width, int height) {
    static const char* const arrays[] = {"Text1", "Text2", "Text3", "Text4"};
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("%1_%2")
                           .arg(QLatin1String(arrays[static_cast<int>(id.array)]))
                           .arg(id.index));
    box->setGeometry(place(left, top, width, height));
    // The filter sees each key before the line edit does and can hold it back.
    box->installEventFilter(this);
    const int key = boxKeyOf(id);
    // Edits by the mouse (the context menu's cut, delete, undo) count as typing.
    connect(box, &QLineEdit::textEdited, this, [this, key] { m_editedBoxes.insert(key); });
    // The id must be unique, since a second box with the same key would replace the first here.
    // Text4 is shared: the third resonance area uses 0 to 3, the generator 4 to 6.
    m_boxes[key] = box;
    return box;
}

QSlider* Form3::makeSlider(QWidget* parent, Slider id, int left, int top, int width, int height) {
    // In the order of the Slider enumeration, whose value is the index; a new slider needs its
    // name at the same place.
    static const char* const names[] = {"Slider1_0", "Slider1_1", "Slider2_0", "Slider2_1",
                                        "Slider3_0", "Slider3_1", "Slider4"};
    const SliderRange range = sliderRange(id);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(names[static_cast<int>(id)]));
    slider->setGeometry(place(left, top, width, height));
    slider->setRange(range.min, range.max);
    slider->setTickInterval(range.tick);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setSingleStep(1);
    // Page Up and Page Down move by one tick mark: 500 on the velocity slider, which is 5 rps.
    slider->setPageStep(range.tick);
    slider->setValue(range.min);
    // A drag reports its end only; key steps, track clicks report at once.
    slider->setTracking(false);
    m_sliders[static_cast<std::size_t>(id)] = slider;
    // Connected only after the range and value are set, because setting them can emit valueChanged
    // and the handler needs the controller.
    connect(slider, &QSlider::valueChanged, this, [this, id] {
        // The velocity belongs to the pulse generator and has no entry among the resonance
        // settings, so it takes its own path.
        if (id == Slider::Slider4) {
            m_controller->generator().VelocityChanged();
        } else {
            m_controller->antiResonance().SliderChanged(id);
        }
    });
    return slider;
}

void Form3::buildResonanceArea(QGroupBox* frame, int area) {
    const BoxArray array = area == 0   ? BoxArray::Text2
                           : area == 1 ? BoxArray::Text3
                                       : BoxArray::Text4;
    // Relies on the enumeration listing amplitude and then phase for each area: area 2 gives 4 and
    // 5, Slider3_0 and Slider3_1.
    const Slider amplitude = static_cast<Slider>(area * 2);
    const Slider phase = static_cast<Slider>(area * 2 + 1);
    makeLabel(frame, link::translated("ui_property", "Amplitude :"), 120, 330, 1000);
    makeBox(frame, {array, 3}, 1170, 300, 735, 285);
    makeSlider(frame, amplitude, 2000, 270, 5900, 390);
    makeLabel(frame, link::translated("ui_property", "Phase :"), 120, 780, 1000);
    makeBox(frame, {array, 2}, 1170, 750, 735, 285);
    makeSlider(frame, phase, 2000, 720, 5900, 390);
    // The thresholds only receive what the load reads; nothing shows them.
    const QString captions[2] = {link::translated("ui_property", "上限阀值:"),
                                 link::translated("ui_property", "下限阀值:")};
    for (int index = 0; index < 2; ++index) {
        makeLabel(frame, captions[index], 120, 300, 900)->hide();
        // Hidden or not, makeBox enters the box in m_boxes, so setBoxText and boxText reach it
        // like the others.
        makeBox(frame, {array, index}, 1170, 300, 735, 285)->hide();
        auto* capture = new QPushButton(link::translated("ui_property", "捕捉"), frame);
        capture->setGeometry(place(2000, 300, 600, 285));
        capture->hide();
    }
}

void Form3::buildMotor(QGroupBox* frame) {
    makeLabel(frame, link::translated("ui_property", "Dynamic Current : "), 120, 480, 1440);
    // setText does not emit textEdited, so this starting value does not mark the box as typed into
    // and is not sent when the user merely passes through.
    makeBox(frame, {BoxArray::Text1, 9}, 1575, 450, 735, 285)->setText(QStringLiteral("3"));
    makeLabel(frame, QStringLiteral("A"), 2370, 480, 240);
    makeLabel(frame, link::translated("ui_property", "Microstep :"), 3240, 480, 900);
    makeBox(frame, {BoxArray::Text1, 8}, 4185, 450, 735, 285)->setText(QStringLiteral("8"));
    makeLabel(frame, link::translated("ui_property", "Electronic Damping :"), 5580, 480, 1620);
    makeBox(frame, {BoxArray::Text1, 5}, 7245, 450, 735, 285)->setText(QStringLiteral("2000"));

    auto* frame5 = makeFrame(frame, QStringLiteral("Frame5"),
                             link::translated("ui_property", "Stop Mode"), 120, 870, 8100, 690);
    const QString captions[2] = {link::translated("ui_property", "Decelerated Stop"),
                                 link::translated("ui_property", "Immediate Stop")};
    const int lefts[2] = {540, 3150};
    const int tops[2] = {270, 315};
    for (int index = 0; index < 2; ++index) {
        auto* option = new QRadioButton(captions[index], frame5);
        option->setObjectName(QStringLiteral("optStopType_%1").arg(index));
        option->setGeometry(place(lefts[index], tops[index], 2400, 255));
        // clicked, unlike toggled, is not emitted by setChecked, so a stop mode selected from code
        // does not arrive here as a user's choice.
        connect(option, &QRadioButton::clicked, this,
                [this, index] { m_controller->motor().StopTypeClick(index); });
        m_stopTypes[static_cast<std::size_t>(index)] = option;
    }
}

void Form3::buildInputs(QGroupBox* frame) {
    struct Group {
        const char* name;
        const char* caption;
        int left;
        int first;  // the options index of the upper option
    };
    // Listed from left to right. The first index ties each group to its bit in
    // pulseWordWithOption: options 2 and 3 act on bit 0, 0 and 1 on bit 1, 4 and 5 on bit 2.
    const Group groups[3] = {
        {"Frame2_1", QT_TRANSLATE_NOOP("ui_property", "Input Pulse Mode"), 270, 2},
        {"Frame2_0", QT_TRANSLATE_NOOP("ui_property", "Active Pulse Edge"), 3105, 0},
        {"Frame2_2", QT_TRANSLATE_NOOP("ui_property", "Direction Logic"), 5850, 4}};
    const QString captions[6] = {link::translated("ui_property", "Rising"),
                                 link::translated("ui_property", "Falling"),
                                 link::translated("ui_property", "Pulse And Direction"),
                                 link::translated("ui_property", "CW/CCW"),
                                 link::translated("ui_property", "Negtive", "direction logic"),
                                 link::translated("ui_property", "Positive", "direction logic")};
    for (const Group& group : groups) {
        // The captions in the table are only marked for translation; the lookup happens here.
        auto* box =
            makeFrame(frame, QLatin1String(group.name),
                      link::translated("ui_property", group.caption), group.left, 360, 2100, 1005);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        box->setPalette(palette);
        for (int row = 0; row < 2; ++row) {
            const int index = group.first + row;
            auto* option = new QRadioButton(captions[index], box);
            option->setObjectName(QStringLiteral("Option1_%1").arg(index));
            option->setGeometry(place(180, 300 + row * 330, 1800, 255));
            // Gives the option the form's own palette, as it would otherwise inherit the frame's
            // blue caption colour.
            option->setPalette(QWidget::palette());
            option->installEventFilter(this);
            // Runs for selections by the user and from code alike, so the Tab stop follows both.
            connect(option, &QRadioButton::toggled, this, [this] { syncOptionFocusPolicies(); });
            connect(option, &QRadioButton::clicked, this, [this, index] {
                // Only a click that optionFocused put off writes here. Any other click belongs to
                // an option that already had its write when it took the focus, so writing again
                // would send the same bit twice.
                if (m_optionAwaitingClick != index) return;
                // Cleared before the write, so that nothing arriving during it can find the click
                // still pending.
                m_optionAwaitingClick = -1;
                m_controller->motor().OptionGotFocus(index);
            });
            m_options[static_cast<std::size_t>(index)] = option;
        }
    }
    // The design's selection: "Falling", "CW/CCW" and "Negtive".
    m_options[1]->setChecked(true);
    // With "Falling" and "Negtive" this is the selection optionsOfWord gives for word 3: bits 0
    // and 1 set, bit 2 clear. setTakesInput(false) removes it again.
    m_options[3]->setChecked(true);
    m_options[4]->setChecked(true);
    syncOptionFocusPolicies();
}

void Form3::syncOptionFocusPolicies() {
    // An option writes its bit of register 255 when it takes the focus, so Tab and Backtab
    // must land on the option that is selected, never on its unselected partner: only the
    // selected option of a group is in the Tab chain. The arrow keys still move inside a
    // group (they select as they move), and a click still focuses.
    // Qt moves the Tab stop of a group to whichever button last had the focus; this puts it
    // back on the selection.
    for (QRadioButton* option : m_options) {
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void Form3::buildGenerator(QGroupBox* frame) {
    makeSlider(frame, Slider::Slider4, 180, 315, 7770, 300);
    makeLabel(frame, link::translated("ui_property", "Velociy :"), 225, 720, 900);
    // Matches the slider's starting position, its minimum: velocityText(10) is "0.1".
    m_label2 = makeLabel(frame, QStringLiteral("0.1"), 1125, 720, 735);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setAlignment(Qt::AlignCenter);
    m_label2->setFrameShape(QFrame::Box);
    m_label2->setAutoFillBackground(true);
    QPalette grey = m_label2->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    m_label2->setPalette(grey);
    makeLabel(frame, QStringLiteral(" rps"), 1935, 720, 450);

    const QString checkCaptions[2] = {
        link::translated("ui_property", "Positive And Negative"),
        link::translated("ui_property", "Positive", "pulser's direction")};
    const int checkLefts[2] = {3465, 6480};
    for (int index = 0; index < 2; ++index) {
        auto* check = new QCheckBox(checkCaptions[index], frame);
        check->setObjectName(QStringLiteral("Check1_%1").arg(index));
        check->setGeometry(place(checkLefts[index], 765, index == 0 ? 2400 : 1500, 255));
        check->setChecked(true);
        m_checks[static_cast<std::size_t>(index)] = check;
    }

    makeLabel(frame, link::translated("ui_property", "Repeat Times:"), 135, 1170, 1260);
    makeBox(frame, {BoxArray::Text4, 5}, 1395, 1125, 735, 285)->setText(QStringLiteral("5"));
    makeLabel(frame, link::translated("ui_property", "Move Distance:"), 3420, 1125, 1350);
    QLineEdit* distance = makeBox(frame, {BoxArray::Text4, 4}, 4770, 1080, 735, 285);
    // Set before textChanged is connected, as BoxChanged needs the controller, which does not
    // exist yet.
    distance->setText(QStringLiteral("10"));
    // textChanged fires on every change of the text, not just on leaving the box. setBoxText
    // blocks it, so a value written by a controller does not trigger BoxChanged.
    connect(distance, &QLineEdit::textChanged, this,
            [this] { m_controller->generator().BoxChanged(4); });
    makeLabel(frame, link::translated("ui_property", "Interval :"), 6300, 1125, 765);
    makeBox(frame, {BoxArray::Text4, 6}, 7065, 1080, 735, 285)->setText(QStringLiteral("50"));
    makeLabel(frame, QStringLiteral("ms"), 7875, 1080, 300);

    const QString captions[2] = {link::translated("ui_property", "Start"),
                                 link::translated("ui_property", "Stop")};
    const QColor colours[2] = {QColor(0, 192, 0), QColor(224, 0, 0)};
    // The two buttons lie almost on top of each other, so only one should be visible at a time.
    const int lefts[2] = {3510, 3555};
    for (int index = 0; index < 2; ++index) {
        auto* button = new QPushButton(captions[index], frame);
        button->setObjectName(QStringLiteral("Command4_%1").arg(index));
        button->setGeometry(place(lefts[index], 1395, 975, 390));
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, colours[index]);
        button->setPalette(palette);
        button->setAutoFillBackground(true);
        m_commands[static_cast<std::size_t>(index)] = button;
    }
    connect(m_commands[0], &QPushButton::clicked, this,
            [this] { m_controller->generator().StartClick(); });
    connect(m_commands[1], &QPushButton::clicked, this,
            [this] { m_controller->generator().StopClick(); });
    // The window starts with "Start" showing; setCommandVisible swaps the two later.
    m_commands[1]->hide();
}

// --- Window events ------------------------------------------------------------------------

void Form3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window gets further show events, for example when it is hidden and shown again; the load
    // must run for the first one only.
    if (m_loaded) return;
    // Set before the call, so a show event that arrives while Load is still running does not start
    // a second load.
    m_loaded = true;
    m_controller->window().Load();
}

void Form3::closeEvent(QCloseEvent* event) {
    // A refused close is only put off: the controller can ask for it again through closeLater,
    // which leads back to this handler.
    if (m_controller->window().requestClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool Form3::allowsProgramClose() {
    return m_controller->window().allowsProgramClose();
}

// Sees the events of the pulse-input options and the number boxes before the controls do.
// Returning true swallows an event, false lets the control handle it. Options matter only for
// focus changes, boxes for key presses and for losing the focus.
bool Form3::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        for (int index = 0; index < 6; ++index) {
            if (watched != m_options[static_cast<std::size_t>(index)]) continue;
            if (event->type() == QEvent::FocusOut) {
                // A press released outside the option never selects it and leaves the mark set.
                // Clearing it on leaving keeps a later click from being taken for that one.
                m_optionAwaitingClick = -1;
                syncOptionFocusPolicies();
            } else if (movesInsideWindow(focus->reason())) {
                // Focus that merely returns with the window, after a message box for instance,
                // does not get here and so writes nothing to the drive.
                optionFocused(index, focus->reason());
            }
            return QWidget::eventFilter(watched, event);
        }
    }
    for (const auto& [key, box] : m_boxes) {
        if (watched != box) continue;
        // Undoes boxKeyOf: 53 gives array 3 and index 5, Text4(5).
        const BoxId id{static_cast<BoxArray>(key / 16), key % 16};
        if (event->type() == QEvent::KeyPress) {
            const auto* press = static_cast<QKeyEvent*>(event);
            // The line edit's editing keys work as in any line edit; a paste brings in only
            // the digits and points. What may change the text marks the box as typed into.
            const BoxEditing editing = editNumberBox(*box, *press);
            if (editing == BoxEditing::Changes || editing == BoxEditing::Pasted) {
                m_editedBoxes.insert(key);
            }
            // A paste is complete at this point, and swallowing the key keeps the line edit from
            // pasting the unfiltered text itself. The other editing keys go on to the line edit,
            // which carries them out.
            if (editing != BoxEditing::None) return editing == BoxEditing::Pasted;
            const int code = keyCharacterCode(press->key(), press->text());
            // A key without a character code neither marks the box nor reaches the controllers;
            // the line edit gets it unchanged.
            if (code < 0) return false;
            // Enter commits the box at once; leaving it afterwards, with nothing typed since,
            // sends nothing more. Any other key marks the box as typed into.
            if (code == kKeyEnter) {
                m_editedBoxes.erase(key);
            } else {
                m_editedBoxes.insert(key);
            }
            bool drop = false;
            // The controller decides on the character, so a refused key never reaches the text.
            boxKey(id, code, drop);
            return drop;
        }
        // A box commits on leaving only what the user typed into it: a box the load filled,
        // or one the user merely passed through, keeps what the drive holds.
        if (event->type() == QEvent::FocusOut &&
            movesInsideWindow(static_cast<QFocusEvent*>(event)->reason()) &&
            m_editedBoxes.erase(key) > 0) {
            // The erase in the condition both tests and clears the mark, so one round of typing
            // gives one commit. It has to stay last: if the focus goes to a message box, the
            // reason test fails first and the mark survives until the box is really left.
            boxLeft(id);
        }
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Text1 goes to the motor controller. Everything else goes to the anti-resonance controller with
// its full id, and that includes the generator's boxes Text4(4) to Text4(6). Only a result of 0
// has an effect here: any other value lets the key press continue as it came, without replacing
// its character.
void Form3::boxKey(BoxId id, int code, bool& drop) {
    const int passed = id.array == BoxArray::Text1
                           ? m_controller->motor().KeyPress(id.index, code)
                           : m_controller->antiResonance().KeyPress(id, code);
    drop = passed == 0;
}

// Decides when an option writes its bit. Focus by keyboard writes at once, and so does a mouse
// press on the option already selected. When an arrow key moves the focus and the selection
// together, the click that follows finds no mark and does not write again.
void Form3::optionFocused(int index, Qt::FocusReason reason) {
    QRadioButton* option = m_options.at(static_cast<std::size_t>(index));
    if (reason == Qt::MouseFocusReason && !option->isChecked()) {
        // The press focuses, the release selects: write with the selection.
        m_optionAwaitingClick = index;
        return;
    }
    // Drops a click still pending from an earlier press, since this focus change does its own
    // write.
    m_optionAwaitingClick = -1;
    m_controller->motor().OptionGotFocus(index);
}

// Called only for a box the user typed into; the routing is the same as in boxKey.
void Form3::boxLeft(BoxId id) {
    if (id.array == BoxArray::Text1) {
        m_controller->motor().LostFocus(id.index);
    } else {
        m_controller->antiResonance().BoxCommit(id);
    }
}

// --- PropertyView -------------------------------------------------------------------------

QLineEdit* Form3::box(BoxId id) const {
    const auto found = m_boxes.find(boxKeyOf(id));
    // Null for an id that was never built, so the callers below test the pointer before using it.
    return found == m_boxes.end() ? nullptr : found->second;
}

QSlider* Form3::slider(Slider id) const {
    return m_sliders.at(static_cast<std::size_t>(id));
}

QString Form3::boxText(BoxId id) const {
    QLineEdit* edit = box(id);
    // An unknown box reads as empty text, which the caller cannot tell from a box that is really
    // empty.
    return edit ? edit->text() : QString();
}

void Form3::setBoxText(BoxId id, const QString& text) {
    if (QLineEdit* edit = box(id)) {
        // Keeps the distance box's textChanged from reaching the generator controller. The
        // typed-into mark is not touched either, so filling a box from code does not make it
        // commit on leaving.
        const QSignalBlocker quiet(edit);
        edit->setText(text);
    }
}

void Form3::setBoxNotOnDrive(BoxId id, const QString& driveText) {
    if (QLineEdit* edit = box(id)) markNotOnDrive(*edit, driveText);
}

void Form3::setSliderNotOnDrive(Slider id, const QString& driveText) {
    markNotOnDrive(*slider(id), driveText);
}

int Form3::sliderPosition(Slider id) const {
    return slider(id)->value();
}

void Form3::setSliderPosition(Slider id, int position) {
    // Without the blocker, valueChanged would report the position as a user's move. QSlider also
    // clamps silently: 7000 on Slider4 ends at 6000, so a caller that must notice such a value has
    // to check inRange first.
    const QSignalBlocker quiet(slider(id));
    slider(id)->setValue(position);
}

void Form3::selectOption(int index) {
    // Selecting writes nothing (the options act on the focus); toggled only moves the Tab
    // stop to the new selection.
    m_options.at(static_cast<std::size_t>(index))->setChecked(true);
}

void Form3::selectStopType(int index) {
    QRadioButton* option = m_stopTypes.at(static_cast<std::size_t>(index));
    const QSignalBlocker quiet(option);
    option->setChecked(true);
}

bool Form3::isChecked(int index) const {
    return m_checks.at(static_cast<std::size_t>(index))->isChecked();
}

void Form3::setVelocityText(const QString& text) {
    m_label2->setText(text);
}

bool Form3::isCommandVisible(Command id) const {
    // isVisible would also be false for a shown button while the window itself is not on screen;
    // isHidden tells only what was set for the button.
    return !command(id)->isHidden();
}

void Form3::setCommandVisible(Command id, bool visible) {
    command(id)->setVisible(visible);
}

void Form3::setCommandEnabled(Command id, bool enabled) {
    command(id)->setEnabled(enabled);
}

void Form3::disableWindow() {
    // Child widgets are disabled along with their parent, so one call covers every control.
    setEnabled(false);
}

void Form3::moveToOrigin() {
    moveFrameOf(this, QPoint(0, 0));
}

void Form3::showWindow() {
    show();
}

void Form3::setTakesInput(bool takes) {
    if (takes) {
        m_inputBlocker.reset();
    } else if (!m_inputBlocker) {
        // A repeated call with false keeps the blocker already in place.
        m_inputBlocker = std::make_unique<InputBlocker>(this);
    }
    // While the window reads the drive, what it has not read yet shows that it is being
    // read: a box still empty says so, and the pulse-input options hold no selection
    // until the drive's word selects them.
    const QString reading = link::translated("ui_property", "reading…");
    for (const auto& [key, box] : m_boxes) {
        box->setPlaceholderText(takes ? QString() : reading);
    }
    // When input is allowed again, the options must keep the selection made from the drive's word,
    // so the clearing below is for the start of reading only.
    if (takes) return;
    for (QRadioButton* option : m_options) {
        const QSignalBlocker quiet(option);
        // The checked button of an exclusive group ignores setChecked(false), so exclusivity is
        // lifted for a moment to leave the group without a selection.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    // The signals were blocked above, so the Tab stops must be set by hand. With nothing selected,
    // all six options take focus by click only, and Tab skips them until selectOption runs.
    syncOptionFocusPolicies();
}

void Form3::setFocus(FocusTarget target) {
    // This reason counts as a move inside the window: if the focus comes from a box that was typed
    // into, that box is committed on the way.
    if (target == FocusTarget::Start) command(Command::Start)->setFocus(Qt::OtherFocusReason);
}

void Form3::closeLater() {
    // When the close arrives, closeEvent asks requestClose again, so the controller must be ready
    // to allow it by then.
    closeFrameLater(this);
}

}  // namespace veltrane::ui::property
