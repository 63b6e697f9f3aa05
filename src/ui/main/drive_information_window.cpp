/*
 * Builds a fixed-size window showing a table of constant texts, each row a bold caption and a
 * plain value. The constructor makes the frame first, then passes each row through one label
 * helper with the frame as parent, so Qt deletes the labels with the window.
 */
#include "ui/main/drive_information_window.h"

#include <QGroupBox>
#include <QLabel>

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

// Places in twips inside the frame. The texts keep their blanks.
constexpr std::array<Row, FrmDriveInformation::kRows> kRowsDesign{{
    {"MODEL :", 450, 495, " QZ318-RL", 1305, 495},
    {"INPUT VOLTAGE : ", 450, 840, "20 ~ 80 VDC", 2205, 840},
    {"OUTPUT CURRENT :", 450, 1230, "0.5 ~ 5.0 A", 2430, 1230},
    {"MATCHING MOTOR : ", 450, 1605, "NEMA42 ~ NEMA57", 2385, 1605},
    {"DRIVE VERSION : ", 450, 1995, "1.0", 2115, 1995},
    {"FIRMWARE VERSION :", 450, 2385, "1.0", 2655, 2385},
}};

QLabel* makeLabel(const char* text, int x, int y, bool bold, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont font = designFont(QStringLiteral("MS Sans Serif"), 8.25);
    font.setBold(bold);
    label->setFont(font);
    if (bold) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }
    // No layout manages these labels, so the size is fitted here, after the font is set, because
    // bold text is wider.
    label->move(twipsToPixels(x, y));
    label->adjustSize();
    return label;
}

}  // namespace

FrmDriveInformation::FrmDriveInformation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FrmDriveInformation"));
    setWindowTitle(QStringLiteral("Drive Information"));
    setFixedSize(twipsSizeToPixels(5250, 2910));

    m_frame = new QGroupBox(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    // The frame starts 90 twips above the window's top edge, so a label at y 495 sits 405 below
    // that edge.
    m_frame->setGeometry(twipsRectToPixels(45, -90, 5100, 2850));
    for (int i = 0; i < kRows; ++i) {
        const Row& row = kRowsDesign[i];
        m_left[i] = makeLabel(row.left, row.leftX, row.leftY, true, m_frame);
        m_left[i]->setObjectName(QStringLiteral("leftLabel%1").arg(i));
        m_right[i] = makeLabel(row.right, row.rightX, row.rightY, false, m_frame);
        m_right[i]->setObjectName(QStringLiteral("rightLabel%1").arg(i));
    }
}

}  // namespace veltrane::ui::main
