#include "ui/main/drive_information_window.h"

#include <QGroupBox>
#include <QLabel>

#include "link/link_stats.h"
#include "link/translation.h"
#include "ui/main/status_panel.h"

#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::main {

namespace {

// Positions count from the frame's corner, not the window's. A row missing from the table would be
// zero-filled and give two empty labels at 0, 0.
struct Row {
    const char* left;
    int leftX, leftY;
    const char* right;
    int rightX, rightY;
};

// Places in twips inside the frame. The texts keep their blanks. The left column is
// translated; the right one holds the drive's values and units.
constexpr std::array<Row, FrmDriveInformation::kRows> kRowsDesign{{
    {QT_TRANSLATE_NOOP("ui_main", "MODEL :"), 450, 495, " QZ318-RL", 1305, 495},
    {QT_TRANSLATE_NOOP("ui_main", "INPUT VOLTAGE : "), 450, 840, "20 ~ 80 VDC", 2205, 840},
    {QT_TRANSLATE_NOOP("ui_main", "OUTPUT CURRENT :"), 450, 1230, "0.5 ~ 5.0 A", 2430, 1230},
    {QT_TRANSLATE_NOOP("ui_main", "MATCHING MOTOR : "), 450, 1605, "NEMA42 ~ NEMA57", 2385, 1605},
    {QT_TRANSLATE_NOOP("ui_main", "DRIVE VERSION : "), 450, 1995, "1.0", 2115, 1995},
    {QT_TRANSLATE_NOOP("ui_main", "FIRMWARE VERSION :"), 450, 2385, "1.0", 2655, 2385},
}};

QLabel* makeLabel(const QString& text, int x, int y, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = designFont(QStringLiteral("MS Sans Serif"), 8.25);
    font.setBold(bold);
    label->setFont(font);
    if (bold) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    label->move(twipsToPixels(x, y));
    label->adjustSize();
    return label;
}

// The design's window; the link's figures take the room below it.
constexpr int kDesignWidthTwips = 5250;
constexpr int kDesignHeightTwips = 2910;
// The figures line up with the rows' left edge (the frame's 45 and the rows' 450 twips) and
// keep as much room on the right.
constexpr int kFiguresLeftTwips = 495;
// The figures of a long session on a bad line: room for them whatever the counts grow to,
// so the window keeps its size.
QString longestFigures() {
    link::LinkStats stats;
    constexpr std::uint64_t kMany = 999'999;
    for (std::uint64_t* count :
         {&stats.requests, &stats.repliesTaken, &stats.retries, &stats.timeOuts, &stats.fences,
          &stats.lateSetAside, &stats.doubledSetAside, &stats.unplacedSetAside, &stats.crcFailures,
          &stats.lengthFailures, &stats.echoFailures, &stats.otherFailures}) {
        *count = kMany;
    }
    stats.roundTrips.add(kMany * 100);  // 99999.9 ms
    return link::translated("ui_main", kLinkFigures).arg(link::describeStats(stats));
}
// Figures refreshed while the window is shown.
constexpr int kRefreshMs = 1000;

}  // namespace

FrmDriveInformation::FrmDriveInformation(QWidget* parent, std::function<QString()> linkFigures)
    : QWidget(parent), m_linkFigures(std::move(linkFigures)) {
    setObjectName(QStringLiteral("FrmDriveInformation"));
    setWindowTitle(link::translated("ui_main", "Drive Information"));
    const QSize design = twipsSizeToPixels(kDesignWidthTwips, kDesignHeightTwips);

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twipsRectToPixels(45, -90, 5100, 2850));
    for (int i = 0; i < kRows; ++i) {
        const Row& row = kRowsDesign[i];
        m_left[i] =
            makeLabel(link::translated("ui_main", row.left), row.leftX, row.leftY, true, m_frame);
        m_left[i]->setObjectName(QStringLiteral("leftLabel%1").arg(i));
        m_right[i] =
            makeLabel(QString::fromLatin1(row.right), row.rightX, row.rightY, false, m_frame);
        m_right[i]->setObjectName(QStringLiteral("rightLabel%1").arg(i));
    }

    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("linkFigures"));
    m_figures->setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    m_figures->setWordWrap(true);
    m_figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int left = twipsToPixels(kFiguresLeftTwips);
    const int width = design.width() - 2 * left;
    m_figures->setText(longestFigures());
    const int height = m_figures->heightForWidth(width);
    m_figures->setGeometry(left, design.height(), width, height);
    setFixedSize(design.width(), design.height() + height + left / 2);
    refreshLinkFigures();

    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] { refreshLinkFigures(); });
}

void FrmDriveInformation::refreshLinkFigures() {
    const QString figures = m_linkFigures ? m_linkFigures() : QString();
    m_figures->setText(figures.isEmpty() ? link::translated("ui_main", kNoLinkFigures) : figures);
}

void FrmDriveInformation::showEvent(QShowEvent* event) {
    refreshLinkFigures();
    m_refresh.start();
    QWidget::showEvent(event);
}

void FrmDriveInformation::hideEvent(QHideEvent* event) {
    m_refresh.stop();
    QWidget::hideEvent(event);
}

}  // namespace veltrane::ui::main
