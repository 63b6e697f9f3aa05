/*
 * Lays out the current-loop tuning window and turns its Qt events into calls on the controller,
 * which answers through the CurrentLoopView methods implemented here. Key presses in the boxes
 * pass through eventFilter(), which asks the controller whether the box may have them, while the
 * Test click, Ctrl+T and Esc call it more directly. The capture, the values it was made with and
 * the plot's state live in the session, which window and controller share. While the DataSource
 * timer runs, each tick draws that plot into m_box, whose image also feeds the clipboard and the
 * PNG export. The controls must exist before the controller, and its Close() may run only after
 * requestClose() agreed.
 */
#include "ui/current_loop/current_loop_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>

#include "link/translation.h"
#include "parameters/file_io.h"
#include "parameters/parameter_ranges.h"
#include "plot/comparison.h"
#include "ui/current_loop/capture_export.h"
#include "ui/current_loop/plot_picture.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/key_code.h"
#include "ui/toolkit/mdi_frame.h"
#include "ui/toolkit/not_on_drive_mark.h"
#include "ui/toolkit/number_box_editing.h"
#include "ui/toolkit/qt_file_dialogs.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::current_loop {

namespace {

// The window's design, in twips: client area, then left, top, width, height of each control.
constexpr int kClientWidthTwips = 7545;
constexpr int kClientHeightTwips = 3975;

struct Place {
    int left;
    int top;
    int width;
    int height;
};
constexpr Place kPicture1{495, 90, 6555, 3090};
constexpr Place kLabelPlaces[3] = {
    {270, 3390, 1770, 255}, {2520, 3390, 1185, 255}, {4635, 3390, 975, 255}};
// Same order as the controller's box indices 0..2. Each box starts a little before its label ends:
// the first label reaches 270 + 1770 = 2040 while its box starts at 1620, the second reaches 3705
// against 3690, the third 5610 against 5580.
constexpr Place kBoxPlaces[3] = {
    {1620, 3375, 690, 285}, {3690, 3375, 735, 285}, {5580, 3375, 735, 285}};
constexpr Place kCommand1{6435, 3330, 975, 375};

constexpr int kDataSourceMs = 100;

QRect placeRect(const Place& place) {
    return twipsRectToPixels(place.left, place.top, place.width, place.height);
}

const QString kAppTitle = QStringLiteral("QZ318RL");
// QT_TRANSLATE_NOOP only marks the text for the translation tools and leaves the constant as the
// source text; windowText() does the lookup at each use. Its context must stay the same
// "ui_current_loop" as the one given here, or the lookup misses.
constexpr const char* kCsvFilter = QT_TRANSLATE_NOOP("ui_current_loop", "CSV files (*.csv)");
constexpr const char* kPngFilter = QT_TRANSLATE_NOOP("ui_current_loop", "PNG images (*.png)");
constexpr const char* kWindowCaption = QT_TRANSLATE_NOOP("ui_current_loop", "Current Loop Tuning");

QString windowText(const char* source) {
    return link::translated("ui_current_loop", source);
}

// Writes the file whole or leaves the old one as it was; why not in why.
bool saveWhole(const QString& fileName, const QByteArray& bytes, QString* why) {
    // The text is result and flag in one: empty means written. Empty bytes are turned away before
    // the file is touched, so an existing file is not replaced by nothing.
    const QString failed = bytes.isEmpty()
                               ? link::translated("ui_current_loop", "there is nothing to save")
                               : parameters::WriteWholeFile(fileName, bytes);
    // Set on success too, where it becomes empty, so a text left over from an earlier call does
    // not survive.
    if (why != nullptr) *why = failed;
    return failed.isEmpty();
}

}  // namespace

CurrentLoopWindow::CurrentLoopWindow(veltrane::ui::UiContext& ctx, QWidget* parent)
    : CurrentLoopWindow(ctx, programSession(), parent) {}

// The session is kept by reference and must outlive the window; ctx is copied into m_ctx.
CurrentLoopWindow::CurrentLoopWindow(veltrane::ui::UiContext& ctx, CurrentLoopSession& session,
                                     QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_session(session) {
    setWindowTitle(windowText(kWindowCaption));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 12.0));
    setFixedSize(twipsSizeToPixels(kClientWidthTwips, kClientHeightTwips));
    buildControls();
    // The cast has to be made here: CurrentLoopView is a private base, so the conversion is
    // allowed inside this class but not inside std::make_unique. The controls already exist at
    // this point, so the controller can call any view method.
    m_controller = std::make_unique<CurrentLoopController>(m_ctx, m_session,
                                                           static_cast<CurrentLoopView&>(*this));
    // The session may come with a capture already in it, so the tooltip is worked out now and not
    // only after the next test.
    updatePlotToolTip();
}

CurrentLoopWindow::~CurrentLoopWindow() = default;

// Each widget gets a parent, so Qt deletes it with the window. Creation order matters as well: it
// sets the default tab order and which sibling lies on top.
void CurrentLoopWindow::buildControls() {
    m_picture1 = new PlotPicture(m_box, this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(placeRect(kPicture1));

    const QString captions[3] = {link::translated("ui_current_loop", "Proportional Gain :"),
                                 link::translated("ui_current_loop", "Integral Gain :"),
                                 link::translated("ui_current_loop", "Test Value :")};
    const QFont controlFont = designFont(QStringLiteral("MS Sans Serif"), 8.25);
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(i));
        label->setFont(controlFont);
        label->setGeometry(placeRect(kLabelPlaces[i]));
        m_labels[static_cast<std::size_t>(i)] = label;
    }
    // The boxes come after the labels so that they lie over the first label's right end.
    // "0 ~ 3000": the gain ranges of the parameters' shared range table.
    const auto tip = [](int entry) {
        const parameters::ParameterRange range = parameters::RangeOf(entry);
        return QStringLiteral("%1 ~ %2")
            .arg(static_cast<double>(range.low))
            .arg(static_cast<double>(range.high));
    };
    const QString tips[3] = {tip(parameters::entry::kProportionalGain),
                             tip(parameters::entry::kIntegralGain), QString()};
    QFont boxFont = designFont(QStringLiteral("宋体"), 9.0);
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setFont(boxFont);
        box->setGeometry(placeRect(kBoxPlaces[i]));
        box->setToolTip(tips[i]);
        // The filter sees a key before the line edit does, which is what lets the controller drop
        // it.
        box->installEventFilter(this);
        m_boxes[static_cast<std::size_t>(i)] = box;
    }

    m_command1 = new QPushButton(link::translated("ui_current_loop", "Test"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(controlFont);
    m_command1->setGeometry(placeRect(kCommand1));
    QPalette face = m_command1->palette();
    face.setColor(QPalette::Button, QColor(224, 224, 224));
    m_command1->setPalette(face);
    m_command1->setAutoFillBackground(true);
    // m_controller is still null while this runs; the lambda reads it only at the click.
    // setTestCaption() changes just the text, so a click under "Cancel" arrives at Test() as well.
    connect(m_command1, &QPushButton::clicked, this, [this] { m_controller->Test(); });

    // Only set up here. Nothing is drawn until startDataSource() starts it.
    m_dataSource = new QTimer(this);
    m_dataSource->setObjectName(QStringLiteral("DataSource"));
    m_dataSource->setInterval(kDataSourceMs);
    connect(m_dataSource, &QTimer::timeout, this, [this] { drawTick(); });

    // The plot's mouse works only while no sequence of this window talks to the drive:
    // CommFault is the window's idle indication.
    auto& plot = m_session.plot;
    auto& link = m_ctx.state.link;
    // The captured references stand for the session's plot and the link state themselves, not for
    // locals, so the handlers stay valid after this method returns. CommFault is read anew at each
    // mouse event.
    m_picture1->onMouseDown = [&plot, &link](int button, PlotPoint at) {
        plot.MouseDown(button, at, link.CommFault);
    };
    m_picture1->onMouseMove = [&plot, &link](int buttons, PlotPoint at) {
        plot.MouseMove(buttons, at, link.CommFault);
    };
    m_picture1->onMouseUp = [&plot, &link](int button, PlotPoint at) {
        plot.MouseUp(button, at, link.CommFault);
    };

    // The right button alone is the full view: the plot's context menu comes with Shift and
    // the right button, the Menu key or Shift+F10. Its one entry forgets the earlier captures,
    // as Delete does while the plot has the focus.
    m_plotMenu = new QMenu(m_picture1);
    m_plotMenu->setObjectName(QStringLiteral("PlotMenu"));
    // link:: still means the namespace although a local variable named link is in scope, because a
    // name before :: is never looked up as a variable.
    m_clearAction = m_plotMenu->addAction(link::translated("ui_current_loop", "Clear"));
    m_clearAction->setObjectName(QStringLiteral("Clear"));
    connect(m_clearAction, &QAction::triggered, this, [this] { clearEarlierCaptures(); });
    m_picture1->onContextMenu = [this](QPoint at) { showPlotMenu(at); };
    // Qt::WidgetShortcut limits the key to the time the plot itself has the focus, so Delete in a
    // box still edits the box's text. The same holds for save and copy below.
    auto* clear =
        new QShortcut(QKeySequence::Delete, m_picture1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(clear, &QShortcut::activated, this, [this] { clearEarlierCaptures(); });
    // The readout: the sample under the pointer and the newest capture's current there.
    m_picture1->installEventFilter(this);

    // The window has no room for more controls: saving and copying are keyboard commands of
    // the plot.
    auto* save =
        new QShortcut(QKeySequence::Save, m_picture1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(save, &QShortcut::activated, this,
            [this] { m_controller->betweenTransactions([this] { askSaveFile(); }); });
    auto* copy =
        new QShortcut(QKeySequence::Copy, m_picture1, nullptr, nullptr, Qt::WidgetShortcut);
    // Copying opens no dialog and so no event loop of its own; it runs at once, without going
    // through betweenTransactions().
    connect(copy, &QShortcut::activated, this, [this] { copyPlot(); });

    // Auto-tune, anywhere in the window.
    auto* tune = new QShortcut(QKeySequence(QStringLiteral("Ctrl+T")), this, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
    connect(tune, &QShortcut::activated, this, [this] { m_controller->AutoTune(); });
    // Esc stops a running auto-tune (takeEscape); otherwise it closes the window.
}

// True means the key is used up. The tune ends only after its running test, so a further Esc
// before that is taken here too and does not close the window.
bool CurrentLoopWindow::takeEscape() {
    if (!m_controller->tuning()) return false;
    m_controller->CancelTune();
    return true;
}

// --- Window events ------------------------------------------------------------------------

bool CurrentLoopWindow::event(QEvent* event) {
    // A fixed dialog border with a close box only: no minimize or maximize button.
    fixFrameOnParentChange(this, event);
    // QWidget::event() is what calls showEvent() and closeEvent(), so every event has to be passed
    // on.
    return QWidget::event(event);
}

void CurrentLoopWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_opened) return;
    // Set before Open(), whose waits can let further events in: a second show arriving then, or
    // any later one, must not read the gains again.
    m_opened = true;
    m_controller->Open();
}

void CurrentLoopWindow::closeEvent(QCloseEvent* event) {
    // A second close while the first one waits for the drive: the first one goes ahead. A
    // refused one is asked again once the running transactions have ended.
    if (!closeGoesAhead(
            event, m_closing, [this] { return m_controller->requestClose(); },
            SecondClose::Ignored)) {
        // Nothing has been sent to the drive on this path. The controller comes back through
        // reissueClose(), and the new close runs this method from the start.
        return;
    }
    m_controller->Close();
    m_dataSource->stop();
}

void CurrentLoopWindow::reissueClose() {
    // Queued: the close has its own transaction and 500 ms wait.
    closeFrameLater(this);
}

// Returning true keeps the event from the watched widget, false lets it through.
bool CurrentLoopWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture1) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // With a button down the move is a drag and belongs to the plot's own handlers. Qt
            // sends moves without a button only to a widget that has mouse tracking on.
            if (move->buttons() == Qt::NoButton)
                showReadout(move->globalPosition().toPoint(), move->position());
        } else if (event->type() == QEvent::ToolTip) {
            // The help text, under the readout while a capture is shown.
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString readout = readoutAtPixel(help->pos());
            const QString tip = readout.isEmpty()
                                    ? m_picture1->toolTip()
                                    : readout + QLatin1Char('\n') + m_picture1->toolTip();
            QToolTip::showText(help->globalPos(), tip, m_picture1, m_picture1->rect());
            // Used up here, because the default handling would show the plain help text in place
            // of the combined one.
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched != m_boxes[static_cast<std::size_t>(i)]) continue;
            const auto* key = static_cast<QKeyEvent*>(event);
            // The line edit's editing keys work as in any line edit; a paste brings in only
            // the digits and points.
            QLineEdit& box = *m_boxes[static_cast<std::size_t>(i)];
            // After Pasted the event stops here, so the line edit does not paste a second time;
            // the other editing keys go on to it.
            if (const BoxEditing editing = editNumberBox(box, *key); editing != BoxEditing::None) {
                return editing == BoxEditing::Pasted;
            }
            const int code = keyCharacterCode(key->key(), key->text());
            // A key without a character code is not the controller's business and goes to the box.
            if (code < 0) return false;
            // Only zero or non-zero counts: a key that passes reaches the box as the original
            // event, not as the returned code.
            return m_controller->KeyPress(i, code) == 0;  // a dropped key never reaches the box
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- The plot -----------------------------------------------------------------------------

bool CurrentLoopWindow::isMinimizedNow() const {
    // The outer window is the MDI frame when there is one.
    const QWidget* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
    const QWidget* outer = frame != nullptr ? frame : this;
    if (outer->isMinimized()) return true;
    const QSize size = outer->frameGeometry().size();
    // Catches an outer window that has the minimized size without Qt's minimized flag. Both sides
    // must match exactly, 2400 and 465 twips, after the pixel size is converted.
    return isMinimizedOuterSize(size.width() * kTwipsPerPixel, size.height() * kTwipsPerPixel);
}

// The order matters: the plot is drawn into m_box and finished before update(), which merely
// queues a repaint of the picture.
void CurrentLoopWindow::drawTick() {
    m_session.plot.DrawTick(m_box, m_session.values.TestValue, isMinimizedNow());
    m_box.finishDrawing();
    m_picture1->update();
}

QString CurrentLoopWindow::readoutAtPixel(QPointF pixel) const {
    // The session can hold samples that this window has not drawn yet; a readout would then
    // describe a curve the user does not see.
    if (!m_captureShown) return {};
    const auto readout = plot::readoutAt(m_session.plot.CaptureSamples, m_picture1->toPlot(pixel));
    return readout ? plot::readoutText(*readout) : QString();
}

void CurrentLoopWindow::showReadout(QPoint globalAt, QPointF pixel) {
    const QString text = readoutAtPixel(pixel);
    // showText() with an empty text would hide the tip on display, so a move off the curve leaves
    // it alone.
    if (text.isEmpty()) return;
    QToolTip::showText(globalAt, text, m_picture1, m_picture1->rect());
}

void CurrentLoopWindow::clearEarlierCaptures() {
    m_session.plot.ClearEarlier();
    // Shows the change at once instead of at the next tick. With the timer stopped the picture
    // keeps its last image.
    if (m_dataSource->isActive()) drawTick();
}

void CurrentLoopWindow::showPlotMenu(QPoint at) {
    if (m_plotMenu->isVisible()) return;
    // Decided at each opening. The Delete shortcut does not depend on it: it calls
    // clearEarlierCaptures() itself.
    m_clearAction->setEnabled(!m_session.plot.Earlier.empty());
    // popup() returns at once. exec() would run an event loop here and hold up a transaction
    // waiting further up the stack.
    m_plotMenu->popup(at);
}

void CurrentLoopWindow::updatePlotToolTip() {
    std::optional<StepMetrics> metrics;
    if (m_session.capturedWith) {
        // Uses the test value kept with the capture, not session.values, so a value entered later
        // does not change the figures of an older capture.
        metrics =
            computeStepMetrics(m_session.plot.CaptureSamples, m_session.capturedWith->TestValue);
    }
    m_picture1->setToolTip(plotToolTip(metrics));
}

bool CurrentLoopWindow::saveCaptureCsv(const QString& fileName, QString* why) {
    if (!m_session.capturedWith) {
        if (why != nullptr)
            *why = link::translated("ui_current_loop", "there is no capture to save");
        return false;
    }
    const auto& samples = m_session.plot.CaptureSamples;
    const QString csv = captureCsv(*m_session.capturedWith, samples,
                                   computeStepMetrics(samples, m_session.capturedWith->TestValue));
    return saveWhole(fileName, csv.toUtf8(), why);
}

bool CurrentLoopWindow::savePlotPng(const QString& fileName, QString* why) {
    // Needs no capture, unlike the CSV: it saves whatever was last drawn.
    return saveWhole(fileName, plot::pngBytes(m_box.image()), why);
}

void CurrentLoopWindow::copyPlot() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(m_box.image());
}

void CurrentLoopWindow::askSaveFile() {
    const QString csvFilter = windowText(kCsvFilter);
    const QString pngFilter = windowText(kPngFilter);
    // Goes in as the preselected filter and comes back as the one the user picked. Without a
    // capture only PNG is offered.
    QString filter = m_session.capturedWith ? csvFilter : pngFilter;
    const QString filters =
        m_session.capturedWith ? csvFilter + QStringLiteral(";;") + pngFilter : pngFilter;
    QString fileName = ui::askSaveFileName(
        this, link::translated("ui_current_loop", "Save Response"), filters, &filter);
    if (fileName.isEmpty()) return;
    // The filter decides the format, not the typed name. "run1" under the CSV filter becomes
    // "run1.csv"; a name that has a suffix is kept as typed.
    const bool png = filter == pngFilter;
    const QString suffix = png ? QStringLiteral("png") : QStringLiteral("csv");
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QLatin1Char('.') + suffix;
    QString why;
    const bool written = png ? savePlotPng(fileName, &why) : saveCaptureCsv(fileName, &why);
    if (!written) {
        m_ctx.messages.show(ui::Message(
            link::translated("ui_current_loop", "Cannot write %1: %2").arg(fileName, why),
            kAppTitle, ui::MessageButtons::Ok, ui::MessageIcon::Warning));
    }
}

// --- CurrentLoopView ----------------------------------------------------------------------

QString CurrentLoopWindow::boxText(int index) const {
    // at() throws std::out_of_range for an index outside 0..2; a negative one becomes a huge
    // size_t and is caught as well.
    return m_boxes.at(static_cast<std::size_t>(index))->text();
}

void CurrentLoopWindow::setBoxText(int index, const QString& text) {
    m_boxes.at(static_cast<std::size_t>(index))->setText(text);
}

void CurrentLoopWindow::setBoxNotOnDrive(int index, const QString& driveText) {
    markNotOnDrive(*m_boxes.at(static_cast<std::size_t>(index)), driveText);
}

void CurrentLoopWindow::setTestEnabled(bool enabled) {
    m_command1->setEnabled(enabled);
}

void CurrentLoopWindow::disableWindow() {
    // The child widgets are disabled along with the window. An MDI frame is its parent and stays
    // enabled, so its close box still works.
    setEnabled(false);
}

void CurrentLoopWindow::startDataSource() {
    // Stays set after stopDataSource(), since the last image remains on the picture and its
    // readout still applies.
    m_captureShown = true;
    updatePlotToolTip();
    // The first tick comes one interval later, after 100 ms; starting a running timer begins the
    // interval again.
    m_dataSource->start();
}

void CurrentLoopWindow::stopDataSource() {
    m_dataSource->stop();
}

void CurrentLoopWindow::setTestCaption(const QString& caption) {
    m_command1->setText(caption);
}

void CurrentLoopWindow::showProgress(const QString& text) {
    // The window has no room for a status line: the progress goes into its caption.
    const QString caption = windowText(kWindowCaption);
    // Built from the bare caption, not from the current title, so successive progress texts
    // replace each other: "Current Loop Tuning - Test 7/25: ..." is followed by the caption with
    // the next text only.
    setWindowTitle(text.isEmpty() ? caption : caption + QStringLiteral(" - ") + text);
}

}  // namespace veltrane::ui::current_loop
