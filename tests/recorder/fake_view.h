#pragma once

#include <QString>

#include "support/rig.h"
#include "ui/recorder/recorder_controller.h"

namespace veltrane::ui::recorder::test {

// The Recorder's controls as plain values.
struct FakeRecorderView final : RecorderView {
    void samplesChanged() override { ++changes; }
    void setRate(const QString& text) override { rate = text; }
    void setStatus(const QString& text) override { status = text; }
    void setPaused(bool isPaused, bool isStopped) override {
        paused = isPaused;
        stopped = isStopped;
    }
    void setRecordingToFile(bool on) override { toFile = on; }
    void setSampling(bool on) override { sampling = on; }
    void reissueClose() override { ++closesReissued; }
    void later(std::function<void()> action) override { posted.push_back(std::move(action)); }
    // What the event loop's next turn runs.
    void runLater() {
        auto run = std::move(posted);
        posted.clear();
        for (auto& action : run) action();
    }

    int changes = 0;
    QString rate;
    QString status;
    bool paused = false;
    bool stopped = false;
    bool toFile = false;
    bool sampling = false;
    int closesReissued = 0;
    std::vector<std::function<void()>> posted;
};

// The controller on the simulated drive with the fast link, its readings frozen at 0, 10, ..,
// 70 and empty error records.
struct RecorderRig : testing::Rig {
    RecorderRig() {
        link.setFastTiming(true);
        drive.model().setReadingsFrozen(true);
        for (int i = 0; i < 8; ++i) {
            drive.model().setReg(34 + i, static_cast<std::uint16_t>(10 * i));
        }
        for (std::size_t k = 0; k < 10; ++k) drive.model().setErrorRecord(k, 0);
    }
    // The sample timer's ticks, while it runs, until n samples are in.
    void sampleUntil(std::size_t n) {
        for (int guard = 0; controller.samples() < n && view.sampling && guard < 100000; ++guard) {
            controller.SampleTick();
        }
    }
    FakeRecorderView view;
    RecorderController controller{context(), view};
};

}  // namespace veltrane::ui::recorder::test
