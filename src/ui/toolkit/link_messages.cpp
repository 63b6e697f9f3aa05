#include "ui/toolkit/link_messages.h"

#include "ui/toolkit/window_texts.h"

namespace veltrane::ui {

void LinkMessages::writeBusy(bool busy) {
    m_lamp.show(busy ? kLampBusy : kLampIdle);
}

void LinkMessages::unknownFunction() {
    m_messages.show({kPcError, kComError});
}

void LinkMessages::replyRejected(link::FailureReason reason) {
    // A reply from the wrong device and a damaged one are told at once; the rest only count.
    switch (reason) {
        case link::FailureReason::WrongDeviceOrFunction:
            m_messages.show({kReceiveDeviceNumFailed, kComError});
            return;
        case link::FailureReason::CrcFailed:
            m_messages.show({kCrcFailed, kComError});
            return;
        default:
            return;
    }
}

void LinkMessages::gaveUp() {
    m_messages.show({kCheckConnection, kComError});
}

void showCheckConnection(const link::DriveLink& link, link::MessageService& messages) {
    if (!link.portLost()) messages.show({kCheckConnection, kComError});
}

}  // namespace veltrane::ui
