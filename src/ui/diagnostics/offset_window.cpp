#include "ui/diagnostics/offset_window.h"

#include <algorithm>

#include <QClipboard>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include "link/translation.h"
#include "parameters/drive_records.h"
#include "ui/diagnostics/offset_layout.h"
#include "ui/diagnostics/window_places.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::diagnostics {

namespace {

// The place of a reading's box and label: its row in the readings' table.
std::size_t slot(std::uint16_t reg) {
    return static_cast<std::size_t>(parameters::IndexOfReading(reg));
}

// A fixed dialog border without minimize or maximize button; as a dialog of the main window
// it stays off the task bar.
constexpr Qt::WindowFlags kWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// A label stands at its design place and ends just before its box. Where the system's font
// is wider than the design's, the text would run under the box: the label then grows to the
// left instead, so that every caption stays readable.
QRect labelRect(const ReadingRow& row, QSize hint) {
    constexpr int kGapPx = 3;
    const QPoint topLeft = twipsToPixels(row.labelLeft, row.labelTop);
    const int right = twipsToPixels(row.boxPlace.left) - kGapPx;
    const int width = std::max(hint.width(), right - topLeft.x());
    return {right - width, topLeft.y(), width, hint.height()};
}

}  // namespace

Form7::Form7(veltrane::ui::UiContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(link::translated("ui_diagnostics", "Offset"));
    setWindowFlags(kWindowFlags);
    setFont(ui::designFont(QStringLiteral("MS Sans Serif"), 8.25));
    buildControls();
    m_controller = std::make_unique<OffsetController>(m_ctx, static_cast<OffsetView&>(*this));
}

Form7::~Form7() = default;

void Form7::buildControls() {
    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setFrameShadow(QFrame::Sunken);
    const OffsetLayout layout = LayOutReadings();
    setFixedSize(twipsSizeToPixels(kOffsetClientWidthTwips, layout.clientHeightTwips));
    m_frame1->setGeometry(pixels(layout.frame));

    for (const ReadingRow& row : layout.rows) {
        const std::size_t i = slot(row.reg);
        auto* label = new QLabel(row.label, m_frame1);
        label->setObjectName(QStringLiteral("Label_%1").arg(row.reg));
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(labelRect(row, label->sizeHint()));
        m_labels[i] = label;

        auto* box = new QLineEdit(m_frame1);
        box->setObjectName(row.box);
        box->setGeometry(pixels(row.boxPlace));
        const bool debug = IsDebugState(row.reg);
        QPalette palette = box->palette();
        const QColor text = debug ? QColor(255, 0, 0) : QColor(0, 0, 255);
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::Disabled, QPalette::Text, text);
        box->setPalette(palette);
        box->setText(debug ? OffsetText(kStopDebug) : QStringLiteral("0"));
        box->setEnabled(row.takesFocus);
        box->setReadOnly(true);
        m_boxes[i] = box;
    }

    m_cmdBegin = new QPushButton(OffsetText(kReadCaption), m_frame1);
    m_cmdBegin->setObjectName(QStringLiteral("cmdBegin"));
    m_cmdBegin->setGeometry(pixels(kCmdBeginPlace));
    connect(m_cmdBegin, &QPushButton::clicked, this, [this] { m_controller->ToggleReading(); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, [this] { m_controller->PollOffsets(); });
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    connect(m_timer2, &QTimer::timeout, this, [this] { m_controller->StopTick(); });

    auto* copy =
        new QShortcut(QKeySequence::Copy, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, [this] { copyReadings(); });
}

QLineEdit* Form7::box(std::uint16_t reg) const {
    return m_boxes.at(slot(reg));
}

QLabel* Form7::label(std::uint16_t reg) const {
    return m_labels.at(slot(reg));
}

QTimer* Form7::timer(OffsetTimer which) const {
    return which == OffsetTimer::Timer1 ? m_timer1 : m_timer2;
}

void Form7::copyReadings() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(m_controller->readingsLine());
    }
}

// --- Window events ------------------------------------------------------------------------

bool Form7::event(QEvent* event) {
    // The main window makes it a window of its own by re-parenting it, which resets the
    // border; put it back.
    if (event->type() == QEvent::ParentChange && isWindow() && windowType() != Qt::Dialog) {
        setWindowFlags(kWindowFlags);
    }
    return QWidget::event(event);
}

void Form7::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_opened) return;
    m_opened = true;
    if (QScreen* screen = this->screen()) {
        QRect placed(QPoint(), frameGeometry().size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    m_controller->Open();
}

void Form7::closeEvent(QCloseEvent* event) {
    // A second close while the first one waits its half second: the first one goes ahead.
    if (m_closing) {
        event->ignore();
        return;
    }
    if (!m_controller->requestClose()) {
        event->ignore();  // the poll stops after its current register, then the close follows
        return;
    }
    m_closing = true;
    m_controller->Close();
    event->accept();
}

void Form7::reissueClose() {
    QTimer::singleShot(0, this, [this] { close(); });
}

// --- OffsetView ---------------------------------------------------------------------------

QString Form7::boxText(std::uint16_t reg) const {
    return box(reg)->text();
}

void Form7::setBoxText(std::uint16_t reg, const QString& text) {
    box(reg)->setText(text);
}

QString Form7::caption() const {
    return m_cmdBegin->text();
}

void Form7::setCaption(const QString& caption) {
    m_cmdBegin->setText(caption);
}

void Form7::setTimer(OffsetTimer which, bool enabled, int intervalMs) {
    QTimer* t = timer(which);
    t->setInterval(intervalMs);
    // A timer with interval 0 does not tick.
    if (enabled && intervalMs > 0) {
        t->start();
    } else {
        t->stop();
    }
}

bool Form7::timerEnabled(OffsetTimer which) const {
    return timer(which)->isActive();
}

int Form7::timerInterval(OffsetTimer which) const {
    return timer(which)->interval();
}

}  // namespace veltrane::ui::diagnostics
