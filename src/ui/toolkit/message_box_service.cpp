#include "ui/toolkit/message_box_service.h"

#include <QMessageBox>

namespace veltrane::ui {

std::unique_ptr<QMessageBox> makeMessageBox(const ui::Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(message.title.isEmpty() ? kApplicationTitle : message.title);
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
