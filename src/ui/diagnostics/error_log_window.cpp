/*
 * Builds the error log window from the layout tables and links Qt's events to the controller,
 * which makes the decisions. The first show starts the reading of the records; clicks, timer ticks
 * and close requests go to the controller, and it answers through the ErrorLogView methods at the
 * end. The LEDs' fills are shared state: the controller paints them and later reads them back to
 * choose which ones blink. The controls must exist before the controller is used, since its calls
 * reach straight into them.
 */
#include "ui/diagnostics/error_log_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>

#include "link/translation.h"
#include "ui/diagnostics/led_shape.h"
#include "ui/diagnostics/window_places.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/mdi_frame.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::diagnostics {

namespace {

QColor toColor(LedColour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// Changes one role in a copy of the widget's own palette, so its other colours stay. Without the
// auto fill a label would let the window's background show through.
void setFace(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

const QColor kLabelText(255, 0, 0);
const QColor kColumnNumberFace(128, 255, 255);
const QColor kClearFace(255, 192, 128);
const QColor kReleaseFace(255, 255, 128);

}  // namespace

Form4::Form4(veltrane::ui::UiContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(link::translated("ui_diagnostics", "Error Log"));
    setFont(veltrane::ui::designFont(QStringLiteral("MS Sans Serif"), 9.75));
    setFixedSize(twipsSizeToPixels(kErrorLogWidthTwips, kErrorLogHeightTwips));
    buildControls();
    m_controller = std::make_unique<ErrorLogController>(m_ctx, static_cast<ErrorLogView&>(*this));
    updateToolTips();
}

// The controller goes with the members, before QWidget deletes the child controls. A blink
// callback still waiting then finds the controller's m_alive expired and does nothing.
Form4::~Form4() = default;

void Form4::buildControls() {
    for (const RowLabel& row : RowLabels()) {
        auto* label = new QLabel(RowLabelText(row.row), this);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(row.element));
        label->setGeometry(pixels(row.place));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Box);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kLabelText);
        label->setPalette(palette);
        label->setVisible(row.shown);
        m_rowLabels[static_cast<std::size_t>(row.element)] = label;
    }

    // All 160 LEDs are made, even those outside the client area, so that each record and bit has a
    // valid index. Creation order is also stacking order: in a record, row 3 covers row 2 at the
    // same place, and the column labels made below cover row 4.
    for (int i = 0; i < kLedCount; ++i) {
        auto* led = new LedShape(this);
        led->setObjectName(QStringLiteral("Shape1(%1)").arg(i));
        led->setGeometry(pixels(LedPlace(i)));
        led->setVisible(RowShownAtStart(LedRow(i)));
        m_leds[static_cast<std::size_t>(i)] = led;
    }

    // One turn more than there are records: k = 0 to 9 are the column numbers, k = 10 is the
    // "ErrCounter:" label.
    for (int k = 0; k <= kRecords; ++k) {
        const bool counter = k == kRecords;
        auto* label = new QLabel(
            counter ? link::translated("ui_diagnostics", "ErrCounter:") : QString::number(k), this);
        label->setObjectName(QStringLiteral("Label2(%1)").arg(k));
        label->setGeometry(pixels(counter ? kErrCounterPlace : ColumnNumberPlace(k)));
        label->setAlignment(Qt::AlignCenter);
        setFace(label, QPalette::Window, kColumnNumberFace);
        m_columnLabels[static_cast<std::size_t>(k)] = label;
    }

    const struct {
        int index;
        const char* caption;
        TwipsRect place;
        QColor face;
    } commands[] = {
        {kReleaseProtection, QT_TRANSLATE_NOOP("ui_diagnostics", "Release Protection"),
         kReleaseProtectionPlace, kReleaseFace},
        {kClearAllRecords, QT_TRANSLATE_NOOP("ui_diagnostics", "Clear All Records"),
         kClearAllRecordsPlace, kClearFace},
    };
    for (const auto& c : commands) {
        auto* button = new QPushButton(link::translated("ui_diagnostics", c.caption), this);
        button->setObjectName(QStringLiteral("Command1(%1)").arg(c.index));
        button->setGeometry(pixels(c.place));
        setFace(button, QPalette::Button, c.face);
        // Copied for the click handler, which outlives this function's local table; a reference to
        // c would dangle.
        const int index = c.index;
        connect(button, &QPushButton::clicked, this,
                [this, index] { m_controller->Command(index); });
        m_commands[static_cast<std::size_t>(c.index)] = button;
    }
    // Clear comes first in the tab order, as it comes first on screen.
    QWidget::setTabOrder(m_commands[kClearAllRecords], m_commands[kReleaseProtection]);

    // Not started here: the controller starts it once the records have been read.
    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, [this] { m_controller->BlinkTick(); });

    // The shortcut acts only while the focus is in this window or one of its children, so other
    // windows can keep a copy key of their own.
    auto* copy =
        new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, [this] { copyRecords(); });
}

void Form4::updateToolTips() {
    for (int i = 0; i < kLedCount; ++i) {
        const QString name = RowLabelText(LedRow(i));
        // The name is filled in last, so a percent sign in it is not taken for a place marker.
        const QString tip =
            name.isEmpty()
                ? link::translated("ui_diagnostics", "Record %1").arg(LedRecord(i))
                : link::translated("ui_diagnostics", "Record %1: %2").arg(LedRecord(i)).arg(name);
        m_leds[static_cast<std::size_t>(i)]->setToolTip(tip);
    }
}

void Form4::copyRecords() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(m_controller->recordsText());
    }
}

// --- Window events ------------------------------------------------------------------------

bool Form4::event(QEvent* event) {
    // Fixed dialog border with a close box only.
    fixFrameOnParentChange(this, event);
    return QWidget::event(event);
}

void Form4::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    // Drawn on the form itself, so the LEDs and labels, being child widgets, lie over the lines.
    for (const GridLine& line : GridLines()) {
        painter.drawLine(twipsToPixels(line.x1, line.y1), twipsToPixels(line.x2, line.y2));
    }
}

void Form4::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again, for instance after the window was hidden; the records are loaded for
    // the first only. The flag is set before Open() because the read can wait on the link, and a
    // show event during that wait must not start a second load.
    if (m_opened) return;
    m_opened = true;
    m_controller->Open();
}

void Form4::closeEvent(QCloseEvent* event) {
    // Refuse and Later both keep the window open. After Later, and after a refusal during a blink
    // pass, the controller asks for the close itself through closeWindow().
    if (m_controller->Close() == ErrorLogController::CloseAnswer::Allow) {
        m_timer1->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

// --- ErrorLogView -------------------------------------------------------------------------

void Form4::setLedColour(int index, LedColour colour) {
    m_leds.at(static_cast<std::size_t>(index))->setFill(toColor(colour));
}

LedColour Form4::ledColour(int index) const {
    const QColor c = m_leds.at(static_cast<std::size_t>(index))->fill();
    // The channels must come back exactly as they were set, because the controller compares the
    // result with kLedRed for equality.
    return {c.red(), c.green(), c.blue()};
}

void Form4::setLedVisible(int index, bool visible) {
    LedShape* led = m_leds.at(static_cast<std::size_t>(index));
    led->setVisible(visible);
    // The design hides the low-voltage row under the phase-error row (and the encoder and
    // tracking rows below the window); an LED of such a row that a blink has shown is
    // drawn on top of what lies at its place, or its red would never be seen.
    if (visible && !RowShownAtStart(LedRow(index))) led->raise();
}

void Form4::disableWindow() {
    // This disables the child controls too, but not the timer, which the controller stops
    // separately.
    setEnabled(false);
}

void Form4::startBlinkTimer(int intervalMs) {
    // Also called after each reload that follows a command; starting a running QTimer begins its
    // interval anew.
    m_timer1->start(intervalMs);
}

void Form4::stopBlinkTimer() {
    // Stops new passes only. An LED that is dark at this moment comes back through the link host's
    // own delayed call.
    m_timer1->stop();
}

void Form4::closeWindow() {
    // The controller calls this from its own methods, so the close has to wait until they have
    // returned.
    closeFrameLater(this);
}

}  // namespace veltrane::ui::diagnostics
