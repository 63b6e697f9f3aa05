/*
 * Puts the configuration table on screen and passes input on: toolbar actions, push buttons and
 * the timer end in calls on m_controller, which answers through the private ConfigTableView
 * overrides. The constructor builds the widgets first and the controller last. The first show
 * opens the controller and starts the timer; an accepted close stops the timer and closes the
 * controller. The grid reads the store's model through a proxy that adds marks to the value cells,
 * while header texts are set on the store's model itself.
 */
#include "ui/config_table/config_table_window.h"

#include "link/translation.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>

#include "ui/toolkit/mdi_frame.h"
#include "ui/toolkit/not_on_drive_mark.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::config_table {

namespace {

// The window's design, in twips: client area, then left, top, width, height of each control.
constexpr int kClientWidthTwips = 10080;
constexpr int kClientHeightTwips = 5265;
constexpr int kWindowLeftTwips = 2000;
constexpr int kWindowTopTwips = 500;

struct Place {
    int left;
    int top;
    int width;
    int height;
};
constexpr Place kLabel1{2430, 720, 4800, 420};
// How far Label1 may grow to the right for a long status text: to the window's right margin.
constexpr int kLabel1RightLimitTwips = kClientWidthTwips - 90;
constexpr Place kGrid{90, 1350, 7215, 3735};
// readdata, writedata, EEProm, reset
constexpr Place kButtonPlaces[4] = {{7515, 1440, 2400, 560},
                                    {7515, 2205, 2400, 560},
                                    {7470, 2925, 2400, 560},
                                    {7515, 3645, 2400, 560}};
// Command1 has no function and lies outside the client area.
constexpr Place kCommand1{10500, 5400, 1215, 495};

constexpr int kTimer1Ms = 200;

QRect placeRect(const Place& place) {
    return twipsRectToPixels(place.left, place.top, place.width, place.height);
}

}  // namespace

QRect statusLabelPlace(int textWidthPx) {
    // A text that fits keeps the design's box, and so its centre; a longer one widens the box
    // to the right as far as the window's margin.
    const QRect design = placeRect(kLabel1);
    // In twips the widest box is 10080 - 90 - 2430 = 7560, against the design's 4800. Both ends
    // are converted to pixels before subtracting, so the right edge does not drift from the margin
    // by a rounding step.
    const int widest = twipsToPixels(kLabel1RightLimitTwips) - design.left();
    QRect place = design;
    // std::clamp needs its lower bound not above the upper one, so the right limit must stay at or
    // beyond the design box's right edge.
    place.setWidth(std::clamp(textWidthPx + 4, design.width(), widest));
    return place;
}

namespace {

std::size_t slot(ConfigButton button) {
    return static_cast<std::size_t>(button);
}

}  // namespace

Form5::Form5(UiContext& ctx, QWidget* parent) : Form5(ctx, defaultConfigDatabasePath(), parent) {}

// m_store is ready before buildControls() asks it for its model, and the controller comes last
// because its view, this window, must have its widgets by then. The signal handlers may be
// connected earlier, as they look at m_controller only when they fire.
Form5::Form5(UiContext& ctx, const QString& databasePath, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_store(databasePath), m_dialogs(this) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(link::translated("ui_config_table", kWindowCaption));
    setFixedSize(twipsSizeToPixels(kClientWidthTwips, kClientHeightTwips));
    buildControls();
    m_controller = std::make_unique<ConfigTableController>(
        m_ctx, static_cast<ConfigTableView&>(*this), m_store);
}

// m_opened is never reset, so a window that was closed and then destroyed calls Close() a second
// time.
Form5::~Form5() {
    // A window destroyed without a close (the main window going) still takes its records.
    if (m_controller && m_opened) m_controller->Close();
    // The grid is a child widget, deleted by the QWidget base after the members are gone.
    // m_markedCells and m_store would go first, so the view lets go of its model here.
    if (m_grid) m_grid->setModel(nullptr);
}

namespace {

// The grid's columns: the record's id first, then name, value, range text and default.
constexpr int kIdColumn = 0;
constexpr int kValueColumn = 2;

// The store's records as they are, the value cells of some of them marked as not on the
// drive: the record's id names what the drive holds instead.
class MarkedValueCells final : public QIdentityProxyModel {
public:
    // Replaces the whole set of marks, so a record missing from the new map loses its mark. An
    // empty table announces no change, because there would be no valid index to name.
    void setMarks(const std::map<qint64, QString>& marks) {
        m_marks = marks;
        if (rowCount() > 0) {
            Q_EMIT dataChanged(index(0, kValueColumn), index(rowCount() - 1, kValueColumn),
                               {Qt::ToolTipRole, Qt::BackgroundRole});
        }
    }
    // Answers two roles of the value column itself and leaves the rest to the source model. The
    // helpers get an empty text for a record without a mark.
    QVariant data(const QModelIndex& cell, int role) const override {
        if (cell.column() == kValueColumn &&
            (role == Qt::ToolTipRole || role == Qt::BackgroundRole)) {
            // Looked up by the id in column 0 of the same row, not by row number, so a mark stays
            // with its record when rows are added or removed above it.
            const auto found = m_marks.find(index(cell.row(), kIdColumn).data().toLongLong());
            const QString driveText = found == m_marks.end() ? QString() : found->second;
            return role == Qt::ToolTipRole ? notOnDriveTip(driveText) : notOnDriveGround(driveText);
        }
        return QIdentityProxyModel::data(cell, role);
    }

private:
    std::map<qint64, QString> m_marks;
};

}  // namespace

void Form5::showNotOnDrive(const std::map<qint64, QString>& marks) {
    static_cast<MarkedValueCells&>(*m_markedCells).setMarks(marks);
}

void Form5::buildControls() {
    m_toolbar1 = new QToolBar(this);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolbar1->setMovable(false);
    const QString captions[4] = {link::translated("ui_config_table", "Read From Disk"),
                                 link::translated("ui_config_table", "Save To Disk"),
                                 link::translated("ui_config_table", "Write EPROM"),
                                 link::translated("ui_config_table", "Exit")};
    for (int i = 0; i < 4; ++i) {
        QAction* action = m_toolbar1->addAction(captions[i]);
        action->setObjectName(QStringLiteral("Toolbar1_%1").arg(i + 1));
        // Toolbar buttons count from 1 for the controller and for toolbarButton(), while the array
        // counts from 0: Exit is array element 3 and button 4. The number is captured by value,
        // since i changes with the loop.
        const int button = i + 1;
        connect(action, &QAction::triggered, this,
                [this, button] { m_controller->toolbarClick(button); });
        m_toolbarButtons[static_cast<std::size_t>(i)] = action;
    }
    m_toolbar1->setGeometry(0, 0, width(), m_toolbar1->sizeHint().height());

    m_label1 = new QLabel(link::translated("ui_config_table", kWindowCaption), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = m_label1->font();
    labelFont.setPointSizeF(13.5);
    labelFont.setBold(true);
    m_label1->setFont(labelFont);
    m_label1->setAlignment(Qt::AlignCenter);
    QPalette blue = m_label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_label1->setPalette(blue);
    m_label1->setGeometry(placeRect(kLabel1));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setGeometry(placeRect(kGrid));
    m_markedCells = std::make_unique<MarkedValueCells>();
    m_markedCells->setSourceModel(m_store.model());
    m_grid->setModel(m_markedCells.get());
    m_grid->verticalHeader()->hide();
    // Compact rows as in a flex grid, and a header that stays plain when a row is current
    // (a bold "CurrentValue" no longer fits its 1200 twips).
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnWidths();

    const QString buttonNames[4] = {QStringLiteral("readdata"), QStringLiteral("writedata"),
                                    QStringLiteral("EEProm"), QStringLiteral("reset")};
    const QString buttonCaptions[4] = {
        link::translated("ui_config_table", "Read From Drive"),
        link::translated("ui_config_table", "Save To Drive"),
        link::translated("ui_config_table", "Write EPROM"),
        link::translated("ui_config_table", "Restore Factory Setting")};
    // Names, captions and places are matched by position, and the result is looked up by
    // ConfigButton below; moving an entry in one array means moving it in all of them and in the
    // enum.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(buttonCaptions[i], this);
        button->setObjectName(buttonNames[i]);
        button->setGeometry(placeRect(kButtonPlaces[i]));
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
    connect(m_buttons[slot(ConfigButton::readdata)], &QPushButton::clicked, this,
            [this] { m_controller->readdataClick(); });
    connect(m_buttons[slot(ConfigButton::writedata)], &QPushButton::clicked, this,
            [this] { m_controller->writedataClick(); });
    connect(m_buttons[slot(ConfigButton::EEProm)], &QPushButton::clicked, this,
            [this] { m_controller->EEPromClick(); });
    connect(m_buttons[slot(ConfigButton::reset)], &QPushButton::clicked, this,
            [this] { m_controller->resetClick(); });

    m_command1 = new QPushButton(this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setGeometry(placeRect(kCommand1));
    m_command1->hide();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(kTimer1Ms);
    connect(m_timer1, &QTimer::timeout, this, [this] { m_controller->Timer1Tick(); });
}

// Takes 1 to 4. Zero becomes a huge unsigned index after the subtraction, so at() throws
// std::out_of_range for it as it does for 5.
QAction* Form5::toolbarButton(int button) const {
    return m_toolbarButtons.at(static_cast<std::size_t>(button - 1));
}

QPushButton* Form5::button(ConfigButton which) const {
    return m_buttons.at(slot(which));
}

void Form5::setColumnWidths() {
    for (std::size_t column = 0; column < kGridColumnTwips.size(); ++column) {
        const int pixels = twipsToPixels(kGridColumnTwips[column]);
        if (pixels == 0) {
            m_grid->setColumnHidden(static_cast<int>(column), true);
        } else {
            m_grid->setColumnWidth(static_cast<int>(column), pixels);
        }
    }
}

// --- Window events ------------------------------------------------------------------------

bool Form5::event(QEvent* event) {
    // A fixed tool window: a close box, no minimize or maximize button.
    fixFrameOnParentChange(this, event);
    return QWidget::event(event);
}

void Form5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends a show event each time the window reappears, for instance after being hidden;
    // placing, opening and starting the timer belong to the first one only.
    if (m_opened) return;
    m_opened = true;
    if (qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr) {
        moveFrameOf(this, twipsToPixels(kWindowLeftTwips, kWindowTopTwips));
    }
    m_controller->Open();
    m_timer1->start();
}

void Form5::closeEvent(QCloseEvent* event) {
    // A refused close is asked again once the command has ended.
    if (!closeGoesAhead(
            event, m_closing, [this] { return m_controller->requestClose(); },
            SecondClose::Accepted)) {
        return;
    }
    // The timer stops first so that no tick reaches the controller during or after Close().
    m_timer1->stop();
    m_controller->Close();
}

// --- ConfigTableView ----------------------------------------------------------------------

void Form5::setLabelText(const QString& text) {
    m_label1->setGeometry(statusLabelPlace(m_label1->fontMetrics().horizontalAdvance(text)));
    m_label1->setText(text);
    // A new status drops the detail of the one before, so setLabelDetail() has to be called after
    // setLabelText().
    m_label1->setToolTip(QString());
}

void Form5::setLabelDetail(const QString& detail) {
    m_label1->setToolTip(detail);
}

void Form5::setLabelVisible(bool visible) {
    m_label1->setVisible(visible);
}

void Form5::setButtonEnabled(ConfigButton which, bool enabled) {
    m_buttons.at(slot(which))->setEnabled(enabled);
}

void Form5::setWindowEnabled(bool enabled) {
    setEnabled(enabled);
}

std::optional<QString> Form5::openFileName(const QString& filter) {
    return m_dialogs.openFileName(filter);
}

std::optional<QString> Form5::saveFileName(const QString& filter) {
    return m_dialogs.saveFileName(filter);
}

void Form5::gridRefreshed() {
    // A fresh binding shows the table's field names until the header format is set again.
    QAbstractItemModel* model = m_store.model();
    // An invalid QVariant removes the heading set earlier, and the SQL query model falls back to
    // the field name.
    for (int column = 0; column < model->columnCount(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, QVariant());
    }
    setColumnWidths();
    const int rows = model->rowCount();
    // The last record becomes the current one: with 12 rows that is row 11, in the name column.
    // The index has to come from the proxy, because that is the model the grid is bound to.
    if (rows > 0) m_grid->setCurrentIndex(m_markedCells->index(rows - 1, 1));
}

void Form5::setGridFormat(const QString& format) {
    const QStringList headers = gridHeaders(format);
    QAbstractItemModel* model = m_store.model();
    // Stops at the shorter of the two: spare headings are dropped, and columns beyond the format
    // keep the heading they had.
    for (int column = 0; column < headers.size() && column < model->columnCount(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, headers[column]);
    }
}

void Form5::closeWindow() {
    closeFrameLater(this);
}

void Form5::reissueClose() {
    closeWindow();
}

}  // namespace veltrane::ui::config_table
