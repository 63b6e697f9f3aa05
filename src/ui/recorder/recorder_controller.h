#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "link/translation.h"
#include "recorder/csv_stream.h"
#include "recorder/recording.h"
#include "recorder/sampler.h"
#include "ui/recorder/recorder_plot.h"
#include "ui/recorder/recorder_view.h"
#include "ui/toolkit/held_events.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::recorder {

using veltrane::recorder::Recording;

// The window's title, and the title of its messages.
QString recorderTitle();
// The status bar while a close waits for the sample on the line.
QString closeWaitsText();

// A pause in the samples of at least this long is marked in the plot and the file.
inline constexpr double kMarkedGapS = 1.0;

// The Recorder's logic: from its opening it samples every recordable register, one sample
// after the other as the line allows (a zero-interval timer), on the link every window shares. A
// sample never starts while another window's transaction or sequence is in progress; it waits for
// the link to be idle. The user pauses and resumes, picks the readings to show, zooms and pans over
// the time axis, sets two cursors and streams the samples to a CSV file.
//
// A drive that stops answering or a port that goes away stops the recording with what it had:
// the link has told the user once (its failure message, or the main window's port message),
// the status line says where it stopped, and nothing is read any more.
class RecorderController : private NotCopied {
public:
    RecorderController(UiContext ctx, RecorderView& view);
    ~RecorderController();

    // The window's load: the recording starts.
    void Open();
    // The sample timer's tick: one sample, unless one is on the line already. While another
    // window's transaction or sequence is in progress, or events are held back for the idle
    // link, the timer stops and starts again once they have run: a recorder that samples
    // without a pause never keeps a held click or the program's close from running.
    void SampleTick();
    void togglePause();
    bool paused() const { return m_paused; }
    bool stopped() const { return m_recording.stopReason().has_value(); }

    // Streams the samples (those so far first) into path: a new file beside it that takes
    // the name when the file recording ends (the button, the window's close, a silent drive,
    // a lost port), so an old file of that name is as it was until then, and after a crash or
    // a full disk. Empty when it is being written, otherwise the message to show ("Cannot
    // write /x/trip.csv: No space left on device; ...").
    QString recordToFile(const QString& path);
    // The file takes its name; a file that could not be written whole is told of.
    void stopRecordingToFile();
    bool recordingToFile() const { return m_csv != nullptr; }

    // A modal dialog of the window (the file to record to, the picture to save) opens
    // between two samples, from the event loop's own turn, never inside a sample's wait:
    // there the sample could not end until the dialog closed. Inside the dialog the samples
    // go on.
    void betweenSamples(std::function<void()> dialog);

    // Asked before a close goes ahead. False while a sample is on the line: the status bar
    // says that the recorder closes when the link is free, and once the sample has its answer
    // the view is asked to close again.
    bool requestClose();
    void Close();

    // --- What the plot shows ----------------------------------------------------------------
    const Recording& recording() const { return m_recording; }
    bool shown(int column) const { return m_shown.at(static_cast<std::size_t>(column)); }
    void setShown(int column, bool shown);
    // The shown columns, in register order.
    std::vector<int> shownColumns() const;
    bool overlaid() const { return m_overlaid; }
    void setOverlaid(bool overlaid) {
        m_overlaid = overlaid;
        m_view.samplesChanged();
    }

    // The span on screen: while following, the latest samples.
    TimeSpan span() const;
    bool following() const { return m_following; }
    void zoom(double atS, double factor);
    void pan(double fraction);
    // The whole recording, following it as it grows.
    void fullView();

    // Cursor 0 ("A") and 1 ("B").
    void setCursor(int which, double timeS);
    std::optional<double> cursor(int which) const {
        return m_cursors.at(static_cast<std::size_t>(which));
    }
    // The cursors' times and the time between them, and per shown reading its minimum,
    // maximum, mean and the difference B - A; empty until both are set.
    QString figuresText() const;
    // The time under the pointer and each shown reading's value there.
    QString readoutAt(double timeS) const;
    QString rateText() const;

    // Samples read since the window opened (for tests and the rate).
    std::size_t samples() const { return m_recording.size(); }

private:
    void updateSampling();
    void stopWith(const QString& reason);
    // The file ends (FinishCsvFile): empty, or what happened to it.
    QString finishFile();
    // The file ends and a failure is told.
    void endFile();
    // A write failed: the file ends, the recording stops and the user is told.
    void stopFile();
    // The link's clock in milliseconds, without the tick count's wrap-around.
    std::uint64_t nowMs() const;
    void updateStatus();
    // The pause before a sample that the recorder could not avoid, in seconds: the time its
    // timer rested for another window, and the previous sample's hold-up far beyond the
    // usual (a dialog opened inside its wait). 0 below kMarkedGapS.
    double unavoidableGapS(std::uint64_t startUs, std::uint64_t endUs);
    void runDialog();

    UiContext m_ctx;
    RecorderView& m_view;
    veltrane::recorder::Sampler m_sampler;
    Recording m_recording;
    std::vector<bool> m_shown;
    bool m_overlaid = false;
    TimeSpan m_span{0.0, 10.0};
    bool m_following = true;
    std::array<std::optional<double>, 2> m_cursors{};
    bool m_paused = false;
    bool m_open = false;
    bool m_sampling = false;  // a sample is on the line
    bool m_closeHeld = false;
    // The rate's text, shown after every sample: translated once.
    const QString m_rateFormat = link::translated("ui_recorder", "%1 samples/s");
    std::function<void()> m_dialog;                 // to open between two samples
    std::optional<std::uint64_t> m_restingSinceUs;  // the timer rests for another window
    std::uint64_t m_usualSampleUs = 0;              // the last sample that was not held up
    double m_heldUpS = 0.0;  // the last sample was held up this long: marked on the next
    veltrane::recorder::CsvFileSink m_file;
    std::unique_ptr<veltrane::recorder::CsvStream> m_csv;
    // The sample timer rests while another window holds the link, until it is idle.
    enum HeldEvent : int { kHeldSampling, kHeldDialog };
    HeldEvents m_held{m_ctx.link};
};

}  // namespace veltrane::ui::recorder
