/*
 * Shows the recording as curves in lanes and turns the user's input into calls on the controller.
 * PaintRecording reads all it draws from the controller, and it serves the screen as well as the
 * saved or copied picture. The controller answers through the RecorderView methods:
 * samplesChanged() only sets a flag, which a repaint timer picks up, so drawing is not tied to the
 * pace of the samples. A second timer drives the sampling, and the controller switches it on and
 * off. A close may be refused once and issued again later by the controller.
 */
#include "ui/recorder/recorder_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "parameters/file_io.h"
#include "link/translation.h"
#include "plot/comparison.h"
#include "plot/picture_box.h"
#include "recorder/column_decimation.h"
#include "recorder/recorded_registers.h"
#include "ui/toolkit/services.h"
#include "ui/toolkit/qt_file_dialogs.h"

namespace veltrane::ui::recorder {

namespace rec = veltrane::recorder;

namespace {

constexpr int kRepaintMs = 100;  // as the response plot redraws
constexpr int kAxisHeight = 22;
constexpr int kLaneGap = 4;
constexpr int kLeftMargin = 4;
constexpr double kWheelZoom = 0.8;  // one wheel step in: four fifths of the span
// The part of the visible span that one press of Left or Right moves by.
constexpr double kKeyPan = 0.1;

const QColor kBackground(236, 233, 216);  // the response plot's fill
const QColor kLaneFill(250, 249, 243);
const QColor kMarkerColor(220, 30, 30);
const QColor kCursorColor(30, 60, 200);
const QColor kGapColor(120, 120, 120);
// Overlaid readings are told apart by colour.
const QColor kCurveColors[] = {QColor(20, 140, 60),  QColor(200, 90, 0),  QColor(40, 90, 200),
                               QColor(150, 40, 160), QColor(0, 150, 160), QColor(120, 110, 0),
                               QColor(200, 40, 90),  QColor(90, 90, 90)};

// The colours repeat after eight: the ninth shown reading, index 8, gets the first colour again.
QColor curveColor(int index) {
    return kCurveColors[static_cast<std::size_t>(index) % std::size(kCurveColors)];
}

// One reading's strokes into its lane: each pixel column's samples, joined to the column of
// the sample before, however far (at the drive's timing a sample comes every few columns),
// but not across a pause the recorder could not avoid (breaks: the columns after one).
void paintColumns(QPainter& painter, const std::vector<rec::ColumnSpan>& spans, ValueScale scale,
                  int left, int top, int height, const QColor& color,
                  const std::vector<bool>& breaks) {
    painter.setPen(QPen(color, 1));
    std::optional<double> lastY;
    double lastX = 0.0;
    bool broken = false;
    for (std::size_t x = 0; x < spans.size(); ++x) {
        // The break is held until a column with samples comes. The column where a pause ends may
        // have none, and the curve would then be joined across the pause after all.
        broken = broken || (x < breaks.size() && breaks[x]);
        const rec::ColumnSpan& span = spans[x];
        if (!span.any) continue;
        // Half a pixel puts the stroke on the middle of its column.
        const double px = left + static_cast<double>(x) + 0.5;
        const double yFirst = YOfValue(scale, span.first, top, height);
        if (lastY && !broken) painter.drawLine(QPointF(lastX, *lastY), QPointF(px, yFirst));
        broken = false;
        lastX = px;
        // The upright stroke covers everything the column's samples reached, so a short peak stays
        // visible however many samples share the column. The joins run from one column's last
        // value to the next one's first.
        painter.drawLine(QPointF(px, YOfValue(scale, span.min, top, height)),
                         QPointF(px, YOfValue(scale, span.max, top, height)));
        lastY = YOfValue(scale, span.last, top, height);
    }
}

// Takes the range from the visible columns only, so a reading's scale changes as the user pans or
// zooms. With no sample in view there is no range to take, and 0 to 1 stands in to keep YOfValue
// from dividing by zero.
ValueScale scaleOf(const std::vector<rec::ColumnSpan>& spans) {
    std::optional<std::uint16_t> low;
    std::optional<std::uint16_t> high;
    for (const rec::ColumnSpan& span : spans) {
        if (!span.any) continue;
        low = low ? std::min(*low, span.min) : span.min;
        high = high ? std::max(*high, span.max) : span.max;
    }
    if (!low) return {0.0, 1.0};
    return ScaleFor(*low, *high);
}

}  // namespace

// Draws in layers, each over the one before: lanes, curves, pauses, markers, lane labels, cursors
// and the time axis. The text is measured with the font the painter arrives with, so a caller that
// paints elsewhere than on the plot has to set that font first.
void PaintRecording(QPainter& painter, QSize size, const RecorderController& controller) {
    painter.fillRect(QRect(QPoint(0, 0), size), kBackground);
    const Recording& recording = controller.recording();
    const TimeSpan span = controller.span();
    const int width = std::max(1, size.width() - 2 * kLeftMargin);
    const int plotHeight = std::max(1, size.height() - kAxisHeight);
    const std::vector<int> columns = controller.shownColumns();
    // This is 0 when no reading is shown. Lanes() is still asked for one, so an empty lane is
    // painted, while the label loop further down runs over laneCount and draws nothing.
    const int laneCount = controller.overlaid() ? 1 : static_cast<int>(columns.size());
    const std::vector<LaneGeometry> lanes = Lanes(plotHeight, std::max(laneCount, 1), kLaneGap);
    for (const LaneGeometry& lane : lanes) {
        painter.fillRect(QRect(kLeftMargin, lane.top, width, lane.height), kLaneFill);
    }

    // The readings.
    const QFontMetrics metrics(painter.font());
    struct Label {
        QString text;
        QColor color;
        int lane;
    };
    std::vector<Label> labels;
    // The columns where a pause ends: the curves are not joined across it.
    std::vector<bool> breaks(static_cast<std::size_t>(width), false);
    for (const rec::Gap& gap : recording.gaps()) {
        // Without the left margin, because x is an index into the width columns here and not a
        // place on the widget. The test also keeps pauses that end outside the span from indexing
        // past the vector.
        const double x = XOfTime(span, gap.toS, width);
        if (x >= 0.0 && x < width) breaks[static_cast<std::size_t>(x)] = true;
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int c = columns[i];
        const LaneGeometry& lane = lanes[controller.overlaid() ? 0 : i];
        // One entry for each pixel column of the lane: paintColumns() takes the index as the
        // distance from the lane's left edge, and the same index looks up breaks.
        const auto spans =
            rec::MinMaxColumns(recording.times(), recording.column(c), recording.blocks(c),
                               span.fromS, span.toS, width);
        const ValueScale scale = scaleOf(spans);
        const QColor color = curveColor(static_cast<int>(i));
        // The clip has to be undone after each reading, or the next lane and the layers above
        // would be cut to this one.
        painter.save();
        painter.setClipRect(QRect(kLeftMargin, lane.top, width, lane.height));
        paintColumns(painter, spans, scale, kLeftMargin, lane.top, lane.height, color, breaks);
        painter.restore();
        // The figures are the ends of the scale, margin included, not the reading's own extremes:
        // values from 100 to 200 are labelled 95 .. 205.
        labels.push_back({QStringLiteral("%1  %2 .. %3")
                              .arg(rec::ColumnName(recording.registers()[static_cast<std::size_t>(c)]))
                              .arg(scale.low, 0, 'f', 0)
                              .arg(scale.high, 0, 'f', 0),
                          color, controller.overlaid() ? 0 : static_cast<int>(i)});
    }

    // The pauses the recorder could not avoid, across every lane, with their length.
    for (const rec::Gap& gap : recording.gaps()) {
        // Only a pause wholly outside the span is skipped. One that is partly in view is cut to
        // the span by the max and min below.
        if (gap.toS < span.fromS || gap.fromS > span.toS) continue;
        const double x0 = kLeftMargin + XOfTime(span, std::max(gap.fromS, span.fromS), width);
        const double x1 = kLeftMargin + XOfTime(span, std::min(gap.toS, span.toS), width);
        // At least two pixels wide, so that a pause stays visible when the whole of a long
        // recording is on screen.
        const QRectF band(QPointF(x0, 0), QPointF(std::max(x1, x0 + 2.0), plotHeight));
        painter.fillRect(band, QBrush(kGapColor, Qt::BDiagPattern));
        painter.setPen(QPen(kGapColor, 1));
        painter.drawLine(band.topLeft(), band.bottomLeft());
        painter.drawLine(band.topRight(), band.bottomRight());
        // One text line higher than the cursors' letters, which in turn stand above the lowest row
        // of marker names.
        painter.drawText(QPointF(x0 + 3, plotHeight - 6 - 2 * metrics.height()),
                         rec::GapText(gap));
    }

    // The markers of new and changed error records, across every lane.
    // Their names at the foot, each in the lowest row where it clears the names before it.
    std::vector<std::pair<double, QString>> names;
    const QString nameFormat = link::translated("ui_recorder", "%1 (record %2)");
    for (const rec::Marker& marker : recording.markers()) {
        if (marker.timeS < span.fromS || marker.timeS > span.toS) continue;
        const double x = kLeftMargin + XOfTime(span, marker.timeS, width);
        painter.setPen(QPen(kMarkerColor, 1, Qt::DashLine));
        painter.drawLine(QPointF(x, 0), QPointF(x, plotHeight));
        // The name starts three pixels right of its line, and this shifted x is also what
        // LabelRows() gets, so the spacing is worked out for the text where it is drawn.
        names.emplace_back(x + 3, nameFormat.arg(marker.text).arg(marker.record));
    }
    std::vector<std::pair<double, double>> extents;
    for (const auto& [x, text] : names) extents.emplace_back(x, metrics.horizontalAdvance(text));
    // LabelRows() wants its labels from left to right, so this counts on the markers coming in the
    // order of their times.
    const std::vector<int> rows = LabelRows(extents, 6.0);
    painter.setPen(kMarkerColor);
    for (std::size_t n = 0; n < names.size(); ++n) {
        // Row 0 has its baseline four pixels above the plot's foot, and each further row is one
        // text height up.
        const QPointF at(names[n].first, plotHeight - 4 - rows[n] * metrics.height());
        const QRectF ground(at.x() - 1, at.y() - metrics.ascent(),
                            metrics.horizontalAdvance(names[n].second) + 2, metrics.height());
        // Partly transparent, so the curves still show faintly behind the name.
        painter.fillRect(ground, QColor(255, 255, 255, 200));
        painter.drawText(at, names[n].second);
    }

    // The lanes' names and scales at their top left, on their ground over the curves and the
    // markers (one under the other when overlaid, on one ground).
    const auto paintLabels = [&](int laneIndex) {
        std::vector<const Label*> lines;
        int widest = 0;
        for (const Label& label : labels) {
            if (label.lane != laneIndex) continue;
            lines.push_back(&label);
            widest = std::max(widest, metrics.horizontalAdvance(label.text));
        }
        if (lines.empty()) return;
        const LaneGeometry& lane = lanes[static_cast<std::size_t>(laneIndex)];
        const int firstBaseline = lane.top + metrics.ascent() + 2;
        const LabelGround ground =
            LabelGroundFor(kLeftMargin, firstBaseline, static_cast<int>(lines.size()),
                           metrics.height(), metrics.ascent(), metrics.descent(), widest);
        // A QRect made from two points includes both of them, which is how LabelGround gives its
        // corners.
        const QRect rect(QPoint(ground.left, ground.top), QPoint(ground.right, ground.bottom));
        painter.save();
        // In a lane lower than its text the label is cut here instead of running into the lane
        // below.
        painter.setClipRect(QRect(kLeftMargin, lane.top, width, lane.height));
        painter.fillRect(rect, plot::toColor(plot::kLegendGround));
        painter.setPen(QPen(plot::toColor(plot::kLegendOutline), 1));
        // With a one-pixel pen drawRect() reaches one pixel further right and down than fillRect()
        // does. Taking one off both sides lays the outline on the edge of the filled ground.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        for (std::size_t line = 0; line < lines.size(); ++line) {
            // The curve's colour darkened, as the step plot's legend reads on its ground.
            const QColor curve = lines[line]->color;
            painter.setPen(plot::toColor(plot::legendTextColor(
                {static_cast<std::uint8_t>(curve.red()), static_cast<std::uint8_t>(curve.green()),
                 static_cast<std::uint8_t>(curve.blue())})));
            painter.drawText(kLeftMargin + kLabelInsetPx,
                             firstBaseline + static_cast<int>(line) * metrics.height(),
                             lines[line]->text);
        }
        painter.restore();
    };
    for (int laneIndex = 0; laneIndex < laneCount; ++laneIndex) paintLabels(laneIndex);

    // The cursors.
    for (int which = 0; which < 2; ++which) {
        const auto t = controller.cursor(which);
        // A cursor outside the span is not drawn but stays set, and it shows again once the span
        // reaches it.
        if (!t || *t < span.fromS || *t > span.toS) continue;
        const double x = kLeftMargin + XOfTime(span, *t, width);
        painter.setPen(QPen(kCursorColor, 1));
        painter.drawLine(QPointF(x, 0), QPointF(x, plotHeight));
        // Above the markers' names, clear of the lanes' names.
        painter.drawText(QPointF(x + 3, plotHeight - 6 - metrics.height()),
                         which == 0 ? QStringLiteral("A") : QStringLiteral("B"));
    }
    // The time axis.
    painter.setPen(Qt::black);
    painter.drawLine(kLeftMargin, plotHeight, kLeftMargin + width, plotHeight);
    // Ticks are at least 80 pixels apart: 10 s over 800 pixels needs a step of 1 s or more.
    const double step = TickStep(span, width, 80);
    for (const double t : Ticks(span, step)) {
        const double x = kLeftMargin + XOfTime(span, t, width);
        painter.drawLine(QPointF(x, plotHeight), QPointF(x, plotHeight + 4));
        // A figure that would run past the right edge is left out rather than cut.
        const QString text = TickText(t, step);
        if (x + 2 + metrics.horizontalAdvance(text) > size.width()) continue;
        painter.drawText(QPointF(x + 2, plotHeight + 4 + metrics.ascent()), text);
    }
}

// --- the plot ---------------------------------------------------------------------------------

RecorderPlot::RecorderPlot(RecorderController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    setObjectName(QStringLiteral("RecorderPlot"));
    setMinimumSize(480, 260);
    // Lets the plot take the keyboard focus by a click or by Tab; without it the keys would not
    // reach keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    // Move events then come with no button held, which the readout under the pointer needs.
    setMouseTracking(true);
    setToolTip(link::translated(
        "ui_recorder",
        "Wheel or + and -: zoom; drag or Left and Right: move along the time axis; Home: the "
        "whole recording\nClick: cursor A; Shift+click or right-click: cursor B"));
}

// The reverse of the placing in PaintRecording. Both have to use the same margin and plot width,
// or a click would set its cursor beside the pointer.
double RecorderPlot::timeAt(double x) const {
    return TimeAtX(m_controller.span(), x - kLeftMargin, std::max(1, width() - 2 * kLeftMargin));
}

void RecorderPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintRecording(painter, size(), m_controller);
}

void RecorderPlot::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of a common wheel. Two notches forward give 0.8 squared, so
    // 0.64 of the span, and turning back gives a factor above 1. The time under the pointer stays
    // where it is.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    m_controller.zoom(timeAt(event->position().x()), std::pow(kWheelZoom, steps));
    event->accept();
}

// Any button starts a press, since a right click sets cursor B on release. Whether it becomes a
// drag is decided in mouseMoveEvent().
void RecorderPlot::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->position();
    m_lastDragX = event->position().x();
    m_dragged = false;
}

void RecorderPlot::mouseMoveEvent(QMouseEvent* event) {
    const double t = timeAt(event->position().x());
    if (onReadout) onReadout(m_controller.readoutAt(t));
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton)) return;
    // Under four pixels the movement still counts as part of a click, so an unsteady hand sets a
    // cursor and does not pan.
    if (!m_dragged && std::abs(event->position().x() - m_pressAt->x()) < 4) return;
    m_dragged = true;
    const double plotWidth = std::max(1, width() - 2 * kLeftMargin);
    // Negative so that the curve follows the pointer: 100 pixels to the right on a plot 1000 wide
    // move a 10 s span back by 1 s. The first pan also covers the pixels before the threshold, as
    // m_lastDragX still holds the place of the press.
    m_controller.pan(-(event->position().x() - m_lastDragX) / plotWidth);
    m_lastDragX = event->position().x();
}

void RecorderPlot::mouseReleaseEvent(QMouseEvent* event) {
    // Only a press that never became a drag sets a cursor, at the place of the release. A release
    // without a press of its own does nothing.
    if (m_pressAt && !m_dragged) {
        const bool second =
            event->button() == Qt::RightButton || (event->modifiers() & Qt::ShiftModifier) != 0;
        m_controller.setCursor(second ? 1 : 0, timeAt(event->position().x()));
    }
    m_pressAt.reset();
    m_dragged = false;
}

void RecorderPlot::keyPressEvent(QKeyEvent* event) {
    const TimeSpan span = m_controller.span();
    // The keys have no pointer position to zoom about, so the middle of the span keeps its place.
    const double centre = span.fromS + span.width() / 2;
    switch (event->key()) {
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so this zooms in without Shift.
        case Qt::Key_Equal:
            m_controller.zoom(centre, kWheelZoom);
            return;
        case Qt::Key_Minus:
            // The exact inverse, 1.25, so one press out undoes one press in, unless the span hit a
            // limit in between.
            m_controller.zoom(centre, 1.0 / kWheelZoom);
            return;
        case Qt::Key_Left:
            m_controller.pan(-kKeyPan);
            return;
        case Qt::Key_Right:
            m_controller.pan(kKeyPan);
            return;
        case Qt::Key_Home:
            m_controller.fullView();
            return;
        default:
            // The base class ignores a key it has no use for, which passes it on to the parent
            // widget.
            QWidget::keyPressEvent(event);
    }
}

// --- the window -------------------------------------------------------------------------------

RecorderWindow::RecorderWindow(veltrane::ui::UiContext& ctx, QWidget* parent)
    : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("Recorder"));
    setWindowTitle(recorderTitle());
    RecorderView& view = *this;
    // The controller has to exist before buildControls(), which reads its registers and gives the
    // plot a reference to it.
    m_controller = std::make_unique<RecorderController>(m_ctx, view);
    buildControls();
    resize(900, 560);
}

// The controller goes before the child widgets, which the QWidget base deletes last. The plot
// still holds its reference then and must not use it while it is being destroyed.
RecorderWindow::~RecorderWindow() = default;

// Every widget and timer gets this window as its parent and is deleted with it. The signals are
// connected last, after the controls have their first state, so setting the ticks in the list does
// not call back into the controller.
void RecorderWindow::buildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_pause = new QPushButton(link::translated("ui_recorder", "Pause"), this);
    m_pause->setObjectName(QStringLiteral("Pause"));
    m_record = new QPushButton(link::translated("ui_recorder", "Record to file"), this);
    m_record->setObjectName(QStringLiteral("RecordToFile"));
    m_record->setCheckable(true);
    auto* copy = new QPushButton(link::translated("ui_recorder", "Copy"), this);
    copy->setObjectName(QStringLiteral("Copy"));
    auto* save = new QPushButton(link::translated("ui_recorder", "Save picture"), this);
    save->setObjectName(QStringLiteral("SavePicture"));
    auto* full = new QPushButton(link::translated("ui_recorder", "Whole recording"), this);
    full->setObjectName(QStringLiteral("WholeRecording"));
    m_overlaid = new QCheckBox(link::translated("ui_recorder", "Overlaid"), this);
    m_overlaid->setObjectName(QStringLiteral("Overlaid"));
    m_rate = new QLabel(this);
    m_rate->setObjectName(QStringLiteral("Rate"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_pause, m_record, copy, save, full, m_overlaid}) {
        bar->addWidget(w);
    }
    bar->addStretch();
    bar->addWidget(m_rate);
    layout->addLayout(bar);

    auto* middle = new QHBoxLayout;
    m_readings = new QListWidget(this);
    m_readings->setObjectName(QStringLiteral("Readings"));
    const Recording& recording = m_controller->recording();
    // A list row is also a column number of the recording: the itemChanged handler below passes
    // the row straight to setShown(). Sorting the list or adding other rows would switch the wrong
    // readings.
    for (std::size_t c = 0; c < recording.registers().size(); ++c) {
        auto* item = new QListWidgetItem(rec::ColumnName(recording.registers()[c]), m_readings);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(m_controller->shown(static_cast<int>(c)) ? Qt::Checked : Qt::Unchecked);
    }
    m_readings->setMaximumWidth(m_readings->sizeHintForColumn(0) + 40);
    middle->addWidget(m_readings);
    m_plot = new RecorderPlot(*m_controller, this);
    middle->addWidget(m_plot, 1);
    layout->addLayout(middle, 1);

    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("Readout"));
    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("Figures"));
    // A fixed-width font keeps figures in lines under one another aligned.
    m_figures->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    layout->addWidget(m_readout);
    layout->addWidget(m_figures);
    layout->addWidget(m_status);

    m_repaint = new QTimer(this);
    m_repaint->setInterval(kRepaintMs);
    connect(m_repaint, &QTimer::timeout, this, [this] {
        // With nothing changed, as during a pause, the tick costs no redraw.
        if (m_changed) refresh();
    });
    m_sampleTimer = new QTimer(this);
    // Zero means a tick whenever the event loop has dealt with its waiting events, so the window
    // stays usable between samples. The timer is not started here but through setSampling().
    m_sampleTimer->setInterval(0);
    connect(m_sampleTimer, &QTimer::timeout, this, [this] { m_controller->SampleTick(); });
    connect(m_pause, &QPushButton::clicked, this, [this] { m_controller->togglePause(); });
    // The button has already switched when clicked arrives, so checked is the state the user asks
    // for. It therefore looks pressed while the file dialog is open, and chooseFile() has to
    // release it if no file comes of it.
    connect(m_record, &QPushButton::clicked, this, [this](bool checked) {
        if (checked) {
            m_controller->betweenSamples([this] { chooseFile(); });
        } else {
            m_controller->stopRecordingToFile();
        }
    });
    connect(copy, &QPushButton::clicked, this, [this] { copyPicture(); });
    // Both dialogs go through betweenSamples(), because a modal dialog opened inside a sample's
    // wait would hold that sample up until it closed.
    connect(save, &QPushButton::clicked, this,
            [this] { m_controller->betweenSamples([this] { askSavePicture(); }); });
    connect(full, &QPushButton::clicked, this, [this] { m_controller->fullView(); });
    connect(m_overlaid, &QCheckBox::toggled, this,
            [this](bool on) { m_controller->setOverlaid(on); });
    connect(m_readings, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_controller->setShown(m_readings->row(item), item->checkState() == Qt::Checked);
    });
    m_plot->onReadout = [this](const QString& text) { m_readout->setText(text); };
    refresh();
}

void RecorderWindow::refresh() {
    // Cleared before the redraw; a change that comes later sets it again for the next tick.
    m_changed = false;
    m_figures->setText(m_controller->figuresText());
    m_plot->update();
}

// Qt sends a show event each time the window appears again, for instance after it was hidden.
// m_opened keeps the recording from being started a second time.
void RecorderWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_opened) return;
    m_opened = true;
    m_repaint->start();
    m_controller->Open();
}

// A refused close is ignored and comes back through reissueClose(). Once one has been accepted,
// m_closing lets further close events through without asking the controller again.
void RecorderWindow::closeEvent(QCloseEvent* event) {
    if (!m_closing && !m_controller->requestClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    m_repaint->stop();
    m_controller->Close();
    // Stopped after Close(), so the timer is off at the end whatever the controller did with
    // setSampling() while closing.
    m_sampleTimer->stop();
    event->accept();
}

void RecorderWindow::chooseFile() {
    QString fileName = ui::askSaveFileName(this, link::translated("ui_recorder", "Record to file"),
                                           link::translated("ui_recorder", "CSV files (*.csv)"));
    if (fileName.isEmpty()) {
        // An empty name means the user cancelled, so the button the click had pressed is released.
        m_record->setChecked(false);
        return;
    }
    // Only a name without a suffix gets one: trip becomes trip.csv, while trip.txt stays as typed.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".csv");
    const QString why = m_controller->recordToFile(fileName);  // the message, when it failed
    if (!why.isEmpty()) {
        m_record->setChecked(false);
        m_ctx.messages.show(
            ui::Message(why, recorderTitle(), ui::MessageButtons::Ok, ui::MessageIcon::Warning));
    }
}

// A new QImage holds undefined pixels; PaintRecording covers them all by filling the background
// first. The picture shows the plot as it is now, with the same size, span and cursors.
QImage RecorderWindow::picture() const {
    QImage image(m_plot->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    // A painter on an image starts with a default font, not the plot's, and the labels would be
    // measured and placed differently.
    painter.setFont(m_plot->font());
    PaintRecording(painter, image.size(), *m_controller);
    return image;
}

// Returns an empty string when the picture was written and otherwise the reason to show, which
// askSavePicture() puts in a message.
QString RecorderWindow::savePicture(const QString& fileName) const {
    const QByteArray bytes = plot::pngBytes(picture());
    if (bytes.isEmpty()) return link::translated("ui_recorder", "the picture could not be encoded");
    return parameters::WriteWholeFile(fileName, bytes);
}

void RecorderWindow::copyPicture() const {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setImage(picture());
}

void RecorderWindow::askSavePicture() {
    QString fileName = ui::askSaveFileName(this, link::translated("ui_recorder", "Save picture"),
                                           link::translated("ui_recorder", "PNG images (*.png)"));
    if (fileName.isEmpty()) return;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".png");
    const QString why = savePicture(fileName);
    if (!why.isEmpty()) {
        m_ctx.messages.show(
            ui::Message(why, recorderTitle(), ui::MessageButtons::Ok, ui::MessageIcon::Warning));
    }
}

// --- RecorderView -----------------------------------------------------------------------------

void RecorderWindow::samplesChanged() {
    m_changed = true;
}

void RecorderWindow::setRate(const QString& text) {
    m_rate->setText(text);
}

void RecorderWindow::setStatus(const QString& text) {
    m_status->setText(text);
}

void RecorderWindow::setPaused(bool paused, bool stopped) {
    m_pause->setText(paused ? link::translated("ui_recorder", "Resume")
                            : link::translated("ui_recorder", "Pause"));
    // A stopped recording cannot be resumed, so the button is disabled whichever text it carries.
    m_pause->setEnabled(!stopped);
}

// setChecked() does not emit clicked, the signal the button is connected by, so the controller can
// set the state from here without starting or ending a file again.
void RecorderWindow::setRecordingToFile(bool on) {
    m_record->setChecked(on);
}

void RecorderWindow::setSampling(bool on) {
    // Calling start() on a running timer would restart it, so a repeated request is dropped.
    if (on == m_sampleTimer->isActive()) return;
    if (on) {
        m_sampleTimer->start();
    } else {
        m_sampleTimer->stop();
    }
}

// Queued, so the action does not run inside this call even on the same thread. With the window as
// its context, an action still waiting when the window is destroyed is dropped.
void RecorderWindow::later(std::function<void()> action) {
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

// The new close() passes through closeEvent() and asks requestClose() once more, as m_closing is
// still false after the refusal.
void RecorderWindow::reissueClose() {
    // From the event loop's next turn, as a posted event: a timer started inside the sample
    // timer's own tick may wait for the clock.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

}  // namespace veltrane::ui::recorder
