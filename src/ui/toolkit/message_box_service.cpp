#include "ui/toolkit/message_box_service.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace veltrane::ui {

int titleBarWidth(const QFontMetrics& metrics, const QString& title) {
    const int buttons = 3 * 2 * metrics.height();
    const int margins = 2 * metrics.height();
    return metrics.horizontalAdvance(title) + buttons + margins;
}

std::unique_ptr<QMessageBox> makeMessageBox(const ui::Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    const QString title = message.title.isEmpty() ? kApplicationTitle : message.title;
    box->setWindowTitle(title);
    box->setText(message.text);
    switch (message.icon) {
        case ui::MessageIcon::Information:
            box->setIcon(QMessageBox::Information);
            break;
        case ui::MessageIcon::Warning:
            box->setIcon(QMessageBox::Warning);
            break;
        case ui::MessageIcon::None:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    if (message.buttons == ui::MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else if (message.buttons == ui::MessageButtons::YesNoCancel) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::Cancel);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    if (!message.detail.isEmpty()) box->setDetailedText(message.detail);
    // A box sizes itself to its text: a short text ("Write EEprom OK!") would leave the title
    // bar too narrow for the title. The box takes its width from its layout's minimum, so a
    // spacer across the layout holds the title's room. Title bars are drawn in the
    // application's font made bold by most window managers.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        const int room = titleBarWidth(QFontMetrics(titleFont), title);
        grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

QtMessageService::QtMessageService(QWidget* parent) : m_parent(parent) {}

void QtMessageService::setParentWidget(QWidget* parent) {
    m_parent = parent;
}

ui::MessageAnswer QtMessageService::show(const ui::Message& message) {
    const auto box = makeMessageBox(message, m_parent.data());
    const int answer = box->exec();
    if (message.buttons == ui::MessageButtons::YesNo) {
        // Closing the box with Escape or its close box is not a Yes.
        return answer == QMessageBox::Yes ? ui::MessageAnswer::Yes : ui::MessageAnswer::No;
    }
    if (message.buttons == ui::MessageButtons::YesNoCancel) {
        if (answer == QMessageBox::Yes) return ui::MessageAnswer::Yes;
        return answer == QMessageBox::No ? ui::MessageAnswer::No : ui::MessageAnswer::Cancel;
    }
    return ui::MessageAnswer::Ok;
}

}  // namespace veltrane::ui
