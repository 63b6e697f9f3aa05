#pragma once

#include <string>
#include <vector>

#include "fake_view.h"
#include "link/bytes.h"
#include "support/frames.h"
#include "support/rig.h"
#include "support/traffic.h"
#include "ui/property/property_controller.h"

namespace veltrane::ui::property::test {

// Frames as the tests compare them with the wire.
inline std::string readFrame(std::uint16_t reg) {
    return link::toHex(veltrane::testing::requestFrame(3, reg, 1));
}
inline std::string writeFrame(std::uint16_t reg, std::uint16_t value) {
    return link::toHex(veltrane::testing::requestFrame(6, reg, value));
}

// The registers the load reads, in order.
inline const std::vector<std::uint16_t> kLoadRegisters = {31, 32, 153, 64, 65, 66, 67,  68, 69,
                                                          70, 71, 72,  73, 74, 75, 255, 33};

// The property window's controllers with a fake window over the simulated drive, on the
// virtual clock. The drive starts with every register the window reads at 0.
struct Harness {
    Harness() {
        for (std::uint16_t reg : kLoadRegisters) rig.drive.model().setReg(reg, 0);
        rig.windows.ToolWindowOpen = true;  // the menu command sets it before showing the window
    }

    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    // Only the writes, as (register, value).
    std::vector<std::pair<int, int>> writes() const {
        std::vector<std::pair<int, int>> out;
        for (const auto& frame : rig.drive.requests()) {
            if (frame.at(1) == 6)
                out.emplace_back(frame[2] * 256 + frame[3], frame[4] * 256 + frame[5]);
        }
        return out;
    }
    // Every request was answered before the next one went out.
    bool strictlyAlternating() const { return veltrane::testing::strictlyAlternating(rig.drive); }
    // Replies still in flight join the traffic when it is looked at: settle them first.
    void forgetTraffic() {
        rig.drive.traffic();
        rig.drive.clearTraffic();
    }
    // Loads the window and forgets its traffic and messages.
    void loaded() {
        controller.window().Load();
        forgetTraffic();
        rig.messages.shown.clear();
        rig.lamp.pictures.clear();
    }

    veltrane::testing::Rig rig;
    FakeView view;
    PropertySession session;
    PropertyController controller{rig.context(), session, view};
};

}  // namespace veltrane::ui::property::test
