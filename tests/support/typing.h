#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace veltrane::testing {

// Types text into box as keys do, after clearing it, and ends it with Return.
inline void enter(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->clear();
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &enter);
}

}  // namespace veltrane::testing
