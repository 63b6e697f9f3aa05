#pragma once

#include "link/drive_link.h"
#include "link/link_listener.h"
#include "link/services.h"

namespace veltrane::ui {

// The windows' words for what the link tells: the message boxes titled "Com Error!" and the
// status lamp of a register write.
class LinkMessages final : public link::LinkListener {
public:
    LinkMessages(link::MessageService& messages, link::StatusLamp& lamp)
        : m_messages(messages), m_lamp(lamp) {}

    void writeBusy(bool busy) override;
    void unknownFunction() override;
    void replyRejected(link::FailureReason reason) override;
    void gaveUp() override;

private:
    link::MessageService& m_messages;
    link::StatusLamp& m_lamp;
};

// The failure tail's "Please check connection and restart!" titled "Com Error!", for windows
// and commands that gave up; nothing when the port was lost, which is told once.
void showCheckConnection(const link::DriveLink& link, link::MessageService& messages);

}  // namespace veltrane::ui
