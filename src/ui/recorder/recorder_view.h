#pragma once

#include <functional>

#include <QString>

namespace veltrane::ui::recorder {

// The Recorder window's controls as its controller sees them.
class RecorderView {
public:
    virtual ~RecorderView() = default;

    // New samples or markers: the plot and the figures are drawn again on the next repaint.
    virtual void samplesChanged() = 0;
    // "48.6 samples/s"; empty before there is a rate.
    virtual void setRate(const QString& text) = 0;
    // "Recording", "Paused", "Stopped at 12.345 s: the drive stopped answering".
    virtual void setStatus(const QString& text) = 0;
    // The pause button reads "Resume" while paused and is disabled once the recording stopped.
    virtual void setPaused(bool paused, bool stopped) = 0;
    // The "Record to file" button: checked while a file is written.
    virtual void setRecordingToFile(bool on) = 0;
    // The sample timer: with it on, SampleTick() comes again as soon as the window's events
    // allow (a zero-interval timer).
    virtual void setSampling(bool on) = 0;
    // A close that was held back while a sample was on the line may go ahead now.
    virtual void reissueClose() = 0;
    // action runs from the event loop's next turn, outside the sample and its waits.
    virtual void later(std::function<void()> action) = 0;
};

}  // namespace veltrane::ui::recorder
