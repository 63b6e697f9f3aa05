// The recorder open beside the offset window for a minute of the drive's time: each gets its
// share of the line and neither stalls, and their requests never mix on the wire.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "link/bytes.h"
#include "recorder/fake_view.h"
#include "support/frames.h"
#include "support/traffic.h"
#include "ui/diagnostics/offset_controller.h"

namespace veltrane::ui::recorder::test {
namespace {

using diagnostics::OffsetTimer;

// The offset window's controls, keeping when each poll had its last reading (register 41).
struct CountingOffsetView final : diagnostics::OffsetView {
    explicit CountingOffsetView(link::VirtualClock& clock) : clock(clock) {}
    QString boxText(std::uint16_t reg) const override {
        return reg == 41 ? QStringLiteral("Stop Debug") : QStringLiteral("0");
    }
    void setBoxText(std::uint16_t reg, const QString&) override {
        if (reg == 41) pollsUs.push_back(clock.nowUs());
    }
    QString caption() const override { return captionText; }
    void setCaption(const QString& caption) override { captionText = caption; }
    void setTimer(OffsetTimer timer, bool enabled, int) override {
        if (timer == OffsetTimer::Timer1) timer1 = enabled;
    }
    bool timerEnabled(OffsetTimer timer) const override {
        return timer == OffsetTimer::Timer1 && timer1;
    }
    int timerInterval(OffsetTimer) const override { return diagnostics::kPollIntervalMs; }
    void reissueClose() override {}

    link::VirtualClock& clock;
    QString captionText = QStringLiteral("Read");
    bool timer1 = false;
    std::vector<std::uint64_t> pollsUs;
};

// The program's event loop in virtual time. The offset window's 500 ms timer fires once it is
// due wherever the loop runs events, inside the recorder's waits too, where the link holds
// the tick back until the sample is over; as a QTimer, it is not fired again while its own
// handler runs, and its next time is one interval after the last one. The recorder's
// zero-interval timer fires each time the loop comes round.
struct SideBySide {
    SideBySide(bool fast, bool withRecorder, bool withOffset) {
        rig.link.setFastTiming(fast);
        if (withRecorder) rig.controller.Open();
        if (withOffset) {
            offset.Open();
            offset.ToggleReading();
            nextPollUs = rig.clock.nowUs() + diagnostics::kPollIntervalMs * 1000;
        }
        rig.clock.everyEvents([this] { fireDueTimer(); });
    }
    void fireDueTimer() {
        if (!offsetView.timer1 || inPoll || rig.clock.nowUs() < nextPollUs) return;
        nextPollUs += diagnostics::kPollIntervalMs * 1000;
        if (nextPollUs <= rig.clock.nowUs()) {
            nextPollUs = rig.clock.nowUs() + diagnostics::kPollIntervalMs * 1000;
        }
        inPoll = true;
        offset.PollOffsets();
        inPoll = false;
    }
    void runForS(int seconds) {
        const std::uint64_t end = rig.clock.nowUs() + std::uint64_t(seconds) * 1'000'000;
        while (rig.clock.nowUs() < end) {
            rig.clock.runPosted();
            fireDueTimer();
            if (rig.view.sampling) {
                rig.controller.SampleTick();
            } else {
                rig.clock.processEvents(1);
            }
        }
    }
    // The longest time between two samples, or two polls, in ms.
    double longestRecorderGapMs() const {
        const auto& times = rig.controller.recording().times();
        double gap = 0.0;
        for (std::size_t i = 1; i < times.size(); ++i) gap = std::max(gap, times[i] - times[i - 1]);
        return gap * 1000.0;
    }
    double longestOffsetGapMs() const {
        std::uint64_t gap = 0;
        for (std::size_t i = 1; i < offsetView.pollsUs.size(); ++i) {
            gap = std::max(gap, offsetView.pollsUs[i] - offsetView.pollsUs[i - 1]);
        }
        return static_cast<double>(gap) / 1000.0;
    }

    // The offset window's polls, each from its first request to its last reading: their
    // longest and their sum.
    double longestPollMs() const {
        std::uint64_t longest = 0;
        for (const auto& [from, to] : polls()) longest = std::max(longest, to - from);
        return static_cast<double>(longest) / 1000.0;
    }
    double pollLineTimeS() const {
        std::uint64_t sum = 0;
        for (const auto& [from, to] : polls()) sum += to - from;
        return static_cast<double>(sum) / 1e6;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> polls() const {
        const link::Bytes first = testing::requestFrame(link::kReadRegisters, 34, 1);
        std::vector<std::uint64_t> starts;
        for (const auto& record : rig.drive.traffic()) {
            if (record.fromTool && record.bytes == first) starts.push_back(record.startUs);
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
        for (const std::uint64_t end : offsetView.pollsUs) {
            const auto start = std::upper_bound(starts.begin(), starts.end(), end);
            if (start != starts.begin()) out.emplace_back(*(start - 1), end);
        }
        return out;
    }

    RecorderRig rig;
    CountingOffsetView offsetView{rig.clock};
    diagnostics::OffsetController offset{rig.context(), offsetView};
    std::uint64_t nextPollUs = 0;
    bool inPoll = false;
};

TEST(RecorderBesideOffset, EachGetsItsShareOfAMinuteAndNeitherStalls) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast link" : "the drive's timing");
        SideBySide recorderAlone(fast, true, false);
        recorderAlone.runForS(60);
        SideBySide offsetAlone(fast, false, true);
        offsetAlone.runForS(60);
        SideBySide both(fast, true, true);
        both.runForS(60);

        const std::size_t samplesAlone = recorderAlone.rig.controller.samples();
        const std::size_t samples = both.rig.controller.samples();
        const std::size_t pollsAlone = offsetAlone.offsetView.pollsUs.size();
        const std::size_t polls = both.offsetView.pollsUs.size();
        std::printf("%s, a minute: the recorder %zu samples alone, %zu beside the offset window "
                    "(longest gap %.0f ms, alone %.0f ms); the offset window %zu polls alone, "
                    "%zu beside the recorder (longest gap %.0f ms, alone %.0f ms)\n",
                    fast ? "fast link" : "drive's timing", samplesAlone, samples,
                    both.longestRecorderGapMs(), recorderAlone.longestRecorderGapMs(),
                    pollsAlone, polls, both.longestOffsetGapMs(), offsetAlone.longestOffsetGapMs());

        // Neither stalls: the longest wait of each is its own longest alone and one turn of
        // the other (a sample, or a poll), give or take the loop's millisecond steps.
        const double longestSampleMs = recorderAlone.longestRecorderGapMs();
        const double longestPollMs = offsetAlone.longestPollMs();
        EXPECT_LE(both.longestRecorderGapMs(), longestSampleMs + longestPollMs + 5.0);
        EXPECT_LE(both.longestOffsetGapMs(),
                  offsetAlone.longestOffsetGapMs() + longestSampleMs + 5.0);
        // Each gets its share: the line time it asks for alone, or half of the line where both
        // ask for more (at the drive's timing a poll alone takes 1.4 s, longer than its
        // 500 ms, and a sample 1.5 s: they take turns).
        const double offsetShare = offsetAlone.pollLineTimeS() / 60.0;
        const double recorderShare = 1.0;  // alone, a sample follows the last at once
        std::printf("  the offset window alone on the line %.1f %% of the minute\n",
                    offsetShare * 100.0);
        const auto atLeast = [](std::size_t alone, double share, double otherShare) {
            const double left = std::max(1.0 - otherShare, 0.5);
            return 0.95 * static_cast<double>(alone) * std::min(1.0, left / share);
        };
        EXPECT_GE(static_cast<double>(samples), atLeast(samplesAlone, recorderShare, offsetShare));
        EXPECT_GE(static_cast<double>(polls), atLeast(pollsAlone, offsetShare, recorderShare));
        if (offsetShare < 0.5) {
            EXPECT_GE(polls + 1, pollsAlone) << "its 500 ms are kept";
        }
        // The requests never mix: every request is answered before the next, and each sample's
        // and each poll's requests follow one another.
        EXPECT_TRUE(testing::strictlyAlternating(both.rig.drive));
        const auto read = [](std::uint16_t reg, std::uint16_t count) {
            return testing::requestFrame(link::kReadRegisters, reg, count);
        };
        const std::vector<link::Bytes> requests = both.rig.drive.requests();
        for (std::size_t i = 0; i < requests.size(); ++i) {
            std::vector<link::Bytes> run;
            if (requests[i] == read(16, 10)) {
                run = {fast ? read(34, 8) : read(34, 1)};  // a sample's records, then readings
            } else if (requests[i] == read(34, 1)) {
                for (std::uint16_t reg = 35; reg <= 41; ++reg) run.push_back(read(reg, 1));
            }
            for (std::size_t k = 0; k < run.size() && i + 1 + k < requests.size(); ++k) {
                ASSERT_EQ(requests[i + 1 + k], run[k]) << "request " << i + 1 + k;
            }
        }
        EXPECT_TRUE(both.rig.messages.shown.empty());
    }
}

}  // namespace
}  // namespace veltrane::ui::recorder::test
