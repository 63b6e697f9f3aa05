#pragma once

#include <utility>

#include <QString>

namespace veltrane::ui {

// YesNoCancel: Escape or the close box is Cancel.
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageIcon { None, Information, Warning };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct Message {
    Message() = default;
    Message(QString text_, QString title_, MessageButtons buttons_ = MessageButtons::Ok,
            MessageIcon icon_ = MessageIcon::None, QString detail_ = {})
        : text(std::move(text_)),
          title(std::move(title_)),
          buttons(buttons_),
          icon(icon_),
          detail(std::move(detail_)) {}

    QString text;
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    QString detail;  // extra text under a "details" button, may be empty
};

// Modal message boxes. Logic reports through this; only the Qt layer makes a QMessageBox.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer show(const Message& message) = 0;
};

// The status lamp in the main window's status bar: the name of the picture it shows.
class StatusLamp {
public:
    virtual ~StatusLamp() = default;
    virtual void show(const QString& picture) = 0;
};

// The hourglass over the window that started a long command.
class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual void setBusy(bool busy) = 0;
};

// Shows the busy pointer for the life of the scope.
class BusyScope {
public:
    explicit BusyScope(BusyPointer& pointer) : m_pointer(pointer) { m_pointer.setBusy(true); }
    ~BusyScope() { m_pointer.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyPointer& m_pointer;
};

}  // namespace veltrane::ui
