#pragma once

#include "link/drive_link.h"
#include "link/link_listener.h"
#include "ui/toolkit/services.h"

namespace veltrane::ui {

// The windows' words for what the link tells: the message boxes titled "Com Error!" and the
// status lamp of a register write.
class LinkMessages final : public link::LinkListener {
public:
    LinkMessages(ui::MessageService& messages, ui::StatusLamp& lamp)
        : m_messages(messages), m_lamp(lamp) {}

    void writeBusy(bool busy) override;
    void unknownFunction() override;
    void replyRejected(link::FailureReason reason) override;
    void gaveUp() override;

private:
    ui::MessageService& m_messages;
    ui::StatusLamp& m_lamp;
};

// The failure tail's "Please check connection and restart!" titled "Com Error!", for windows
// and commands that gave up; nothing when the port was lost, which is told once.
void showCheckConnection(const link::DriveLink& link, ui::MessageService& messages);

// The one message of a whole-set write that stopped at the set's entry index, which the
// drive did not take, before the commit; nothing when the port was lost.
void showSetWriteStopped(const link::DriveLink& link, ui::MessageService& messages,
                         const QString& command, const QString& title, int index);

}  // namespace veltrane::ui
