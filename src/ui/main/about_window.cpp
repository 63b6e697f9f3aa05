/*
 * Builds the fixed-size About window in its constructor: the product icon at the left and two grey
 * lines of text beside it. Sizes and places are given in twips and turned into pixels by the
 * toolkit's helpers.
 */
#include "ui/main/about_window.h"

#include <QLabel>

#include "link/translation.h"
#include "ui/main/product_icon.h"
#include "ui/toolkit/design_fonts.h"
#include "ui/toolkit/twips.h"

namespace veltrane::ui::main {

Info::Info(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(link::translated("ui_main", "About Veltrane"));
    setFixedSize(twipsSizeToPixels(5760, 1560));
    setFont(designFont(QStringLiteral("MS Sans Serif"), 9.75));

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    m_picture->setGeometry(twipsRectToPixels(315, 180, 1005, 960));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setPixmap(productIconPixmap(64));

    // A copy of the window's palette with only the text colour replaced, so the labels keep the
    // other colours.
    QPalette grey = palette();
    grey.setColor(QPalette::WindowText, QColor(64, 64, 64));
    const struct {
        QString text;
        QRect place;
    } labels[2] = {
        {link::translated("ui_main", "Veltrane Version QZ318-RL"),
         twipsRectToPixels(1485, 315, 3120, 255)},
        {link::translated("ui_main", kAboutSecondLine), twipsRectToPixels(1440, 765, 3225, 255)},
    };
    // The index also goes into the object name, which gives "Label1(0)" and "Label1(1)".
    for (int i = 0; i < 2; ++i) {
        m_label[i] = new QLabel(labels[i].text, this);
        m_label[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        m_label[i]->setGeometry(labels[i].place);
        m_label[i]->setPalette(grey);
    }
}

}  // namespace veltrane::ui::main
