#include "ui/toolkit/link_messages.h"

#include "parameters/register_map.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui {

void LinkMessages::writeBusy(bool busy) {
    m_lamp.show(busy ? kLampBusy : kLampIdle);
}

void LinkMessages::unknownFunction() {
    m_messages.show({toolkitText(kPcError), toolkitText(kComError)});
}

void LinkMessages::replyRejected(link::FailureReason reason) {
    // A reply from the wrong device and a damaged one are told at once, titled "Com Error!";
    // the other reasons are only counted, and the window's failure tail speaks if the
    // transaction gives up.
    const struct {
        link::FailureReason reason;
        const char* text;
    } told[] = {
        {link::FailureReason::WrongDeviceOrFunction, kReceiveDeviceNumFailed},
        {link::FailureReason::CrcFailed, kCrcFailed},
    };
    for (const auto& row : told) {
        if (row.reason == reason) m_messages.show({toolkitText(row.text), toolkitText(kComError)});
    }
}

void LinkMessages::gaveUp() {
    m_messages.show({toolkitText(kCheckConnection), toolkitText(kComError)});
}

void showCheckConnection(const link::DriveLink& link, ui::MessageService& messages) {
    if (!link.portLost()) messages.show({toolkitText(kCheckConnection), toolkitText(kComError)});
}

void showSetWriteStopped(const link::DriveLink& link, ui::MessageService& messages,
                         const QString& command, const QString& title, int index) {
    if (link.portLost()) return;
    const QString text = toolkitText(kSetWriteStopped)
                             .arg(command)
                             .arg(parameters::StoredRegister(index))
                             .arg(parameters::RegisterName(parameters::StoredRegister(index)));
    messages.show({text, title, MessageButtons::Ok, MessageIcon::Warning});
}

}  // namespace veltrane::ui
