#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "link/drive_link.h"
#include "recorder/recorded_registers.h"

namespace veltrane::recorder {

// One sample: when its first request went out (seconds from the start of the recording) and
// a value per register of the recording, in its order.
struct Sample {
    double timeS = 0.0;
    std::vector<std::uint16_t> values;
    // Seconds without samples just before this one that the reader could not avoid (another
    // window had the line); 0 when it came in its turn.
    double gapS = 0.0;
};

enum class SampleOutcome {
    Done,
    Busy,    // the link carries another transaction or sequence: nothing was sent, try later
    GaveUp,  // a run gave up; Sampler::failure() says why, in the link's own reasons
};

// Reads samples of a set of registers on the shared link, one run after the other. A sample
// holds a Sequence for its length, so another window's event waits for the end of the
// sample rather than coming between two of its runs; a sample is never started while
// anything else is in progress (Busy). The runs follow the link's timing: with fast timing
// (DriveLink::fastTiming) one read per stretch of consecutive registers, at the drive's own
// timing as the offset window and the error log read them (12 and 5 attempts, their waits).
class Sampler {
public:
    // How the registers are asked for: as the link's timing has it (above), or as at the
    // drive's own timing whatever the link's (the watch's lines of readings, one register a
    // request, as they have always gone).
    enum class Requests { AsTheLinkTimes, AsTheDriveTimes };

    Sampler(link::DriveLink& link, RegisterList registers,
            Requests requests = Requests::AsTheLinkTimes);

    const RegisterList& registers() const { return m_registers; }
    // The runs the next sample reads (the link's timing may change between samples).
    std::vector<Run> runs() const;

    // The start of the recording: sample times count from here.
    void restartClock();
    SampleOutcome read(Sample& sample);

    // Why the last sample that gave up failed: the link's failure of its run, or the port's
    // loss (FailureReason::PortClosed) when the port had gone before it began.
    const std::optional<link::LinkFailure>& failure() const { return m_failure; }

    // Requests sent by the samples read so far (for the achieved rate against the wire).
    std::uint64_t requestsSent() const { return m_requests; }
    // The run the last sample could not read: the one whose read gave up, or the first when
    // the port was gone before it began; nothing when the sample was refused or its values
    // stayed doubtful.
    const std::optional<Run>& failedRun() const { return m_failedRun; }

private:
    SampleOutcome readOnce(Sample& read);

    link::DriveLink& m_link;
    RegisterList m_registers;
    Requests m_requestsAs;
    std::optional<Run> m_failedRun;
    std::uint64_t m_startUs = 0;
    std::uint64_t m_requests = 0;
    std::optional<link::LinkFailure> m_failure;
};

}  // namespace veltrane::recorder
