/*
 * Waits for serial input by polling: the byte count at entry is the baseline, so bytes already
 * waiting do not end the wait.
 */
#include "link/serial_port.h"

#include <algorithm>

namespace veltrane::link {

bool SerialPort::waitForInput(WaitHost& host, std::uint64_t deadlineUs) {
    const int before = bytesWaiting();
    for (;;) {
        if (!isOpen()) return false;
        if (bytesWaiting() > before) return true;
        const std::uint64_t now = host.microsecondCount();
        if (now >= deadlineUs) return false;
        host.processEventsUs(std::min<std::uint64_t>(deadlineUs - now, 1000));
    }
}

}  // namespace veltrane::link
