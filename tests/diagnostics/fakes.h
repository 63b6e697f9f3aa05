/*
 * Replaces the two diagnostic windows with plain in-memory values, so their controllers can run
 * without widgets. Setters store what a controller asks for, getters hand it back, and tests read
 * the same public fields directly. No timer here fires: starting one just records its state, and
 * the test calls the controller's tick itself. Close requests are counted and passed to an
 * optional callback. Wire reads the simulated port's recorded traffic for checks on content,
 * timing and order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "link/virtual_clock.h"
#include "support/rig.h"
#include "support/traffic.h"
#include "ui/diagnostics/error_log_controller.h"
#include "ui/diagnostics/offset_controller.h"

namespace veltrane::ui::diagnostics::test {

// The error log's LEDs and timer as plain values, with a timed log of hides and shows.
class FakeErrorLogView final : public ErrorLogView {
public:
    explicit FakeErrorLogView(link::VirtualClock& clock) : m_clock(clock) {
        // The arrays are filled directly, not through the setters, so paints is 0 and blinks is
        // empty when a test begins.
        colours.fill(kLedGreen);
        for (int i = 0; i < kLedCount; ++i) {
            visible[static_cast<std::size_t>(i)] = RowShownAtStart(LedRow(i));
        }
    }
    void setLedColour(int index, LedColour colour) override {
        // at() throws on an index outside the LED range, so a controller's bad index fails the
        // test instead of writing past the array.
        colours.at(static_cast<std::size_t>(index)) = colour;
        ++paints;
    }
    LedColour ledColour(int index) const override {
        return colours.at(static_cast<std::size_t>(index));
    }
    void setLedVisible(int index, bool shown) override {
        visible.at(static_cast<std::size_t>(index)) = shown;
        blinks.push_back({index, shown, m_clock.nowUs()});
    }
    void disableWindow() override { windowEnabled = false; }
    void startBlinkTimer(int intervalMs) override {
        timerRunning = true;
        timerInterval = intervalMs;
    }
    void stopBlinkTimer() override { timerRunning = false; }
    void closeWindow() override {
        ++closeRequests;
        // The callback is optional; calling an empty std::function would throw, hence the test.
        if (onCloseWindow) onCloseWindow();
    }

    struct Blink {
        int led;
        bool shown;
        std::uint64_t atUs;
    };
    std::array<LedColour, kLedCount> colours{};
    std::array<bool, kLedCount> visible{};
    std::vector<Blink> blinks;
    int paints = 0;
    bool windowEnabled = true;
    bool timerRunning = false;
    int timerInterval = 0;
    int closeRequests = 0;
    std::function<void()> onCloseWindow;

private:
    // Held by reference: the clock must outlive this view, and each blink is stamped with its
    // virtual time.
    link::VirtualClock& m_clock;
};

class FakeOffsetView final : public OffsetView {
public:
    FakeOffsetView() {
        // Registers 34 to 40 show numbers, while 41 shows a state text, so it gets its own
        // starting value.
        for (std::uint16_t reg = 34; reg <= 40; ++reg) boxes[reg] = QStringLiteral("0");
        boxes[41] = QStringLiteral("Stop Debug");
    }
    QString boxText(std::uint16_t reg) const override { return boxes.at(reg); }
    void setBoxText(std::uint16_t reg, const QString& text) override { boxes[reg] = text; }
    QString caption() const override { return captionText; }
    void setCaption(const QString& caption) override { captionText = caption; }
    void setTimer(OffsetTimer timer, bool enabled, int intervalMs) override {
        timers[timer] = {enabled, intervalMs};
    }
    bool timerEnabled(OffsetTimer timer) const override { return timers.at(timer).enabled; }
    int timerInterval(OffsetTimer timer) const override { return timers.at(timer).interval; }
    void reissueClose() override {
        ++closeReissues;
        if (onReissueClose) onReissueClose();
    }

    struct TimerState {
        bool enabled = false;
        int interval = 0;
        // Lets a test compare the running state and the interval in one expectation.
        bool operator==(const TimerState&) const = default;
    };
    std::map<std::uint16_t, QString> boxes;
    QString captionText = QStringLiteral("Read");
    std::map<OffsetTimer, TimerState> timers{{OffsetTimer::Timer1, {false, 500}},
                                             {OffsetTimer::Timer2, {false, 0}}};
    int closeReissues = 0;
    std::function<void()> onReissueClose;
};

// Requests as hex, and their spacing, for assertions on the wire.
struct Wire {
    // A reference, not a snapshot: each call rebuilds its result from the port's current record,
    // so clearing the traffic restarts the counts.
    const sim::SimPort& drive;
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& frame : drive.requests()) out.push_back(link::toHex(frame));
        return out;
    }
    std::vector<std::uint64_t> requestTimesUs() const {
        return veltrane::testing::requestTimesUs(drive);
    }
    // Every request is answered before the next one goes out.
    bool strictlyAlternating() const { return veltrane::testing::strictlyAlternating(drive); }
};

}  // namespace veltrane::ui::diagnostics::test
