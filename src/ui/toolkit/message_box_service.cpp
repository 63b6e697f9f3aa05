#include "ui/toolkit/message_box_service.h"

#include <QMessageBox>

namespace veltrane::ui {

std::unique_ptr<QMessageBox> makeMessageBox(const link::Message& message, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(message.title.isEmpty() ? kApplicationTitle : message.title);
    box->setText(message.text);
    switch (message.icon) {
        case link::MessageIcon::Information:
            box->setIcon(QMessageBox::Information);
            break;
        case link::MessageIcon::Warning:
            box->setIcon(QMessageBox::Warning);
            break;
        case link::MessageIcon::None:
            box->setIcon(QMessageBox::NoIcon);
            break;
    }
    if (message.buttons == link::MessageButtons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
    } else if (message.buttons == link::MessageButtons::YesNoCancel) {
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

link::MessageAnswer QtMessageService::show(const link::Message& message) {
    const auto box = makeMessageBox(message, m_parent.data());
    const int answer = box->exec();
    if (message.buttons == link::MessageButtons::YesNo) {
        // Closing the box with Escape or its close box is not a Yes.
        return answer == QMessageBox::Yes ? link::MessageAnswer::Yes : link::MessageAnswer::No;
    }
    if (message.buttons == link::MessageButtons::YesNoCancel) {
        if (answer == QMessageBox::Yes) return link::MessageAnswer::Yes;
        return answer == QMessageBox::No ? link::MessageAnswer::No : link::MessageAnswer::Cancel;
    }
    return link::MessageAnswer::Ok;
}

}  // namespace veltrane::ui
