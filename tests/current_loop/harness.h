#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_view.h"
#include "link/bytes.h"
#include "plot/print.h"
#include "support/rig.h"
#include "support/traffic.h"
#include "ui/current_loop/current_loop_controller.h"

namespace veltrane::ui::current_loop {

namespace test {

// The controller with a fake window over the simulated drive, on the virtual clock.
struct Harness {
    Harness() {
        rig.drive.model().setReg(0, 1000);
        rig.drive.model().setReg(1, 200);
    }

    // The requests the drive received, in hex, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : rig.drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    // When each request's last byte crossed the line, in microseconds.
    std::vector<std::uint64_t> requestTimesUs() const {
        return veltrane::testing::requestTimesUs(rig.drive);
    }
    // Milliseconds from one request to the next.
    std::vector<std::uint64_t> requestGapsMs() const {
        const auto times = requestTimesUs();
        std::vector<std::uint64_t> gaps;
        for (std::size_t i = 1; i < times.size(); ++i)
            gaps.push_back((times[i] - times[i - 1]) / 1000);
        return gaps;
    }
    // Every request is answered before the next one goes out.
    bool strictlyAlternating() const { return veltrane::testing::strictlyAlternating(rig.drive); }

    veltrane::testing::Rig rig;
    FakeView view;
    CurrentLoopSession session;
    CurrentLoopController controller{rig.context(), session, view};
};

// Register and value of a write request in hex ("01 06 00 04 0A 00 ..").
inline std::pair<int, int> writtenRegisterAndValue(const std::string& hex) {
    const link::Bytes bytes = link::fromHex(hex);
    return {bytes.at(2) * 256 + bytes.at(3), bytes.at(4) * 256 + bytes.at(5)};
}

}  // namespace test
}  // namespace veltrane::ui::current_loop
