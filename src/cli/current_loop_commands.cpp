#include "cli/current_loop_commands.h"

#include "link/translation.h"

#include <optional>

#include "cli/step_chart.h"
#include "parameters/drive_diagnostics.h"
#include "parameters/parameter_ranges.h"
#include "parameters/register_map.h"
#include "parameters/step_metrics.h"
#include "plot/picture_box.h"

namespace veltrane::cli {

namespace {

using parameters::StepTestStage;

// What the step test was doing when a transaction gave up.
QString stageText(StepTestStage stage) {
    switch (stage) {
        case StepTestStage::ProportionalGain:
            return link::translated("cli", "writing the proportional gain (register 0)");
        case StepTestStage::IntegralGain:
            return link::translated("cli", "writing the integral gain (register 1)");
        case StepTestStage::Amplitude:
            return link::translated("cli", "writing the step amplitude (register 4)");
        case StepTestStage::Start:
            return link::translated("cli", "starting the step test (register 2 = 1)");
        case StepTestStage::Capture:
            break;
    }
    return link::translated("cli", "reading the capture (registers 5..204)");
}

// QString::number keeps six significant digits by default, which hides the noise of widening a
// float: 0.1f comes out as 0.1, not 0.10000000149.
QString number(float value) {
    return QString::number(static_cast<double>(value));
}

QString gainsText(float proportional, float integral) {
    return QStringLiteral("P %1, I %2").arg(number(proportional), number(integral));
}

// The exports asked for, as the window saves them: false when one could not be written (the
// message is out).
bool saveExports(CliOutput& output, const CaptureExports& exports,
                 std::span<const std::int16_t> capture, const parameters::CaptureConditions& with,
                 const parameters::StepMetrics& metrics) {
    if (!exports.csvFile.isEmpty()) {
        const std::vector<float> amperes = parameters::captureAmperes(capture);
        if (!SaveFile(output, exports.csvFile,
                      parameters::captureCsv(with, amperes, metrics).toUtf8())) {
            return false;
        }
    }
    if (!exports.pngFile.isEmpty()) {
        const QString title = link::translated("cli", "Step response: %1, step %2 A")
                                  .arg(gainsText(with.ProportionalGain, with.IntegralGain),
                                       number(with.TestValue));
        const QByteArray bytes = plot::pngBytes(stepChart(capture, with.TestValue, title).image);
        if (bytes.isEmpty()) {
            output.error(link::translated("cli", "cannot write %1: the plot could not be encoded as PNG")
                             .arg(exports.pngFile));
            return false;
        }
        if (!SaveFile(output, exports.pngFile, bytes)) return false;
    }
    return true;
}

// While it lives, a second stop ends the program at once with the warning set last: the first
// stop waits for test mode to end and the gains to go back, which takes as long as the
// attempts on a drive that fell silent.
class AtOnceStop {
public:
    explicit AtOnceStop(CliPlatform& platform) : m_platform(platform) {}
    ~AtOnceStop() { m_platform.setAtOnceStopWarning({}); }
    AtOnceStop(const AtOnceStop&) = delete;
    AtOnceStop& operator=(const AtOnceStop&) = delete;
    void warn(const QString& warning) { m_platform.setAtOnceStopWarning(warning); }

private:
    CliPlatform& m_platform;
};

QString mayBeInTestMode(const QString& gains, const QString& oldGains) {
    return link::translated("cli", "stopped at once: the drive may still be in test mode (register 2 = "
                          "1), with the gains %1 on it; its own were %2")
        .arg(gains, oldGains);
}

}  // namespace

namespace {

// The gains on the drive now (registers 0 and 1), to put back later.
struct OldGains {
    std::uint16_t proportional = 0;
    std::uint16_t integral = 0;
    QString text() const {
        // A 16-bit register value fits a float exactly, so old and new gains read alike in the
        // messages.
        return gainsText(static_cast<float>(proportional), static_cast<float>(integral));
    }
};

// Reads registers 0 and 1 once; the stage that failed, or empty.
QString readGainsOnce(link::DriveLink& link, OldGains& gains) {
    if (parameters::ReadLiveReading(link, parameters::reg::kProportionalGain,
                                    gains.proportional) != link::TxResult::Done) {
        return link::translated("cli", "reading the proportional gain (register 0)");
    }
    if (parameters::ReadLiveReading(link, parameters::reg::kIntegralGain, gains.integral) !=
        link::TxResult::Done) {
        return link::translated("cli", "reading the integral gain (register 1)");
    }
    return {};
}

// Reads the gains, taken only when each answer could answer only its own request: gains put
// back after the test are these, so a doubtful read is read again, and one that stays
// doubtful fails. The exit code of the failure, or nullopt when both were read.
std::optional<int> readGainsCertain(Session& session, OldGains& gains) {
    link::DriveLink& link = session.link();
    for (int pass = 0;; ++pass) {
        link::DriveLink::Certainty certainty(link);
        const QString failed = readGainsOnce(link, gains);
        if (!failed.isEmpty()) return session.driveFailure(failed);
        if (certainty.certain()) return std::nullopt;
        if (pass == 1) {
            certainty.failWithDoubt();
            return session.driveFailure(link::translated("cli", "reading the gains (registers 0 and 1)"));
        }
    }
}

// Reads the gains; the exit code of the failure, or nullopt when both were read.
std::optional<int> readGains(Session& session, OldGains& gains) {
    link::DriveLink& link = session.link();
    link.progress().report(link::translated("cli", "Reading the gains"));
    if (const auto failed = readGainsCertain(session, gains)) return failed;
    // Gains put back afterwards leave nothing that is not in the EEPROM.
    session.journal().readBeforeWriting(parameters::reg::kProportionalGain,
                                        static_cast<std::uint16_t>(gains.proportional));
    session.journal().readBeforeWriting(parameters::reg::kIntegralGain,
                                        static_cast<std::uint16_t>(gains.integral));
    return std::nullopt;
}

}  // namespace

int StepCommand(Session& session, const parameters::StepSettings& settings, bool restore,
                const CaptureExports& exports) {
    link::DriveLink& link = session.link();
    CliOutput& output = session.output();
    parameters::StepTestResult test;
    OldGains old;
    parameters::StepMetrics metrics;
    OldGains readBack;
    bool readBackDiffers = false;
    bool restored = false;
    {
        link::DriveLink::Sequence sequence(link);
        link::Progress::Scope progress(link.progress());
        // The drive's own gains first: a stopped step, or --restore, puts them back.
        if (const auto failed = readGains(session, old)) return *failed;
        if (session.stopRequested()) {
            output.error(link::translated("cli", "stopped before the step test; nothing was written"));
            return kExitMismatch;
        }
        AtOnceStop atOnce(session.platform());
        atOnce.warn(mayBeInTestMode(
            gainsText(settings.proportionalGain, settings.integralGain), old.text()));
        link.progress().report(link::translated("cli", "Step test"));
        test = parameters::runStepTest(link, settings);
        // The drive leaves test mode whatever happened: after a failed step the line may have
        // come back, and a drive left in test mode does not run the motor. A stop request
        // waits for this too (the test itself takes about a second).
        link.progress().report(link::translated("cli", "Ending test mode"));
        const bool ended = parameters::endTestMode(link) == link::TxResult::Done;
        // The figures go out before the gains are settled: output that nobody takes any
        // more stops the step like a signal, and the old gains go back.
        if (test.ok() && ended && !session.stopRequested()) {
            metrics = parameters::computeStepMetrics(parameters::captureAmperes(test.capture),
                                                     settings.testValue);
            output.print(parameters::metricsSummary(metrics) + QLatin1Char('\n'));
        }
        if (ended) {
            atOnce.warn(link::translated("cli", "stopped at once: test mode is off, but the gains %1 "
                                       "may still be on the drive; its own were %2")
                            .arg(gainsText(settings.proportionalGain, settings.integralGain),
                                 old.text()));
        }
        bool gainsBack = true;
        if (restore || session.stopRequested()) {
            link.progress().report(link::translated("cli", "Putting the old gains back"));
            gainsBack = parameters::writeGains(link, old.proportional, old.integral) ==
                        link::TxResult::Done;
            // What the drive holds now, as it answers: the message names it (a stop goes
            // without it).
            if (gainsBack && restore && !session.stopRequested()) {
                if (const auto failed = readGainsCertain(session, readBack)) return *failed;
                readBackDiffers = readBack.proportional != old.proportional ||
                                  readBack.integral != old.integral;
                gainsBack = !readBackDiffers;
            }
            restored = gainsBack && restore;
        }
        if (!test.ok()) {
            const int code = session.driveFailure(stageText(test.stage), test.failure);
            if (!ended) {
                output.error(link::translated("cli",
                    "the drive may still be in test mode: register 2 = 0 was not answered"));
            }
            return code;
        }
        if (!ended)
            return session.driveFailure(link::translated("cli", "ending test mode (register 2 = 0)"));
        if (readBackDiffers) {
            output.error(link::translated("cli", "putting the old gains (%1) back: the drive answers %2")
                             .arg(old.text(), readBack.text()));
            return kExitMismatch;
        }
        if (!gainsBack) {
            return session.driveFailure(
                link::translated("cli", "putting the old gains (%1) back").arg(old.text()));
        }
    }
    if (session.stopRequested()) {
        output.error(link::translated("cli", "stopped: test mode is off and the old gains (%1) are back "
                                    "on the drive")
                         .arg(old.text()));
        return kExitMismatch;
    }
    if (restored) {
        output.note(link::translated("cli", "The old gains (%1, read before the test) are back on the "
                                   "drive: it answers %2.")
                        .arg(old.text(), readBack.text()));
    } else {
        output.note(link::translated("cli", "The gains %1 stay on the drive, not committed to EEPROM "
                                   "(--restore puts the old ones, %2, back).")
                        .arg(gainsText(settings.proportionalGain, settings.integralGain),
                             old.text()));
    }

    const parameters::CaptureConditions with{settings.proportionalGain, settings.integralGain,
                                             settings.testValue};
    return saveExports(output, exports, test.capture, with, metrics) ? kExitOk : kExitOutput;
}

int TuneCommand(Session& session, const parameters::TuneOptions& options,
                const CaptureExports& exports) {
    link::DriveLink& link = session.link();
    CliOutput& output = session.output();

    // The gains the drive has now: the tuner starts from them and puts them back unless it
    // finds better ones.
    OldGains old;
    {
        link::DriveLink::Sequence sequence(link);
        link::Progress::Scope progress(link.progress());
        if (const auto failed = readGains(session, old)) return *failed;
    }
    const auto oldP = static_cast<float>(old.proportional);
    const auto oldI = static_cast<float>(old.integral);

    parameters::GainTuner tuner(link, options);
    tuner.onTrial = [&](const parameters::TuneTrial& trial) {
        output.print(parameters::trialSummary(trial, options.maxTests) + QLatin1Char('\n'));
        // A stop request (a signal, or output nobody reads any more): the tuner stops after
        // this test, ends test mode and puts the old gains back.
        if (session.stopRequested()) tuner.cancel();
    };
    parameters::TuneResult result;
    {
        // The tuner's gains change from test to test: the warning names the old ones.
        AtOnceStop atOnce(session.platform());
        atOnce.warn(link::translated("cli", "stopped at once: the drive may still be in test mode "
                                   "(register 2 = 1), with the tune's gains on it; its own "
                                   "were %1")
                        .arg(old.text()));
        result = tuner.run(oldP, oldI);
    }
    const QString tests = QString::number(result.trials.size());
    const QString oldGains = gainsText(oldP, oldI);

    switch (result.outcome) {
        case parameters::TuneOutcome::TargetMet:
            break;
        case parameters::TuneOutcome::TargetMissed:
            output.error(link::translated("cli", "no gains met the target (overshoot at most %1 %, settled "
                                        "within the capture) in %2 tests; the old gains (%3) are "
                                        "back on the drive")
                             .arg(number(options.maxOvershootPercent), tests, oldGains));
            return kExitMismatch;
        case parameters::TuneOutcome::Cancelled:
            output.error(link::translated("cli",
                             "stopped after %1 tests; test mode is off and the old gains (%2) "
                             "are back on the drive")
                             .arg(tests, oldGains));
            return kExitMismatch;
        case parameters::TuneOutcome::GaveUp:
        case parameters::TuneOutcome::Refused: {
            const int code =
                session.driveFailure(link::translated("cli", "auto-tune after %1 tests").arg(tests),
                                     result.failure);
            output.error(
                result.gainsRestored
                    ? link::translated("cli", "the old gains (%1) are back on the drive").arg(oldGains)
                    : link::translated("cli", "the old gains (%1) could not be written back; the "
                                     "drive may hold other gains")
                          .arg(oldGains));
            return code;
        }
    }

    const parameters::TuneTrial& best = *result.best;
    if (const parameters::TuneTrial* before = result.before()) {
        output.print(link::translated("cli", "Before: %1\n").arg(parameters::trialFigures(*before)));
    }
    output.print(link::translated("cli", "After:  %1\n").arg(parameters::trialFigures(best)));
    output.note(link::translated("cli", "The gains %1 are on the drive, not committed to EEPROM.")
                    .arg(gainsText(best.proportionalGain, best.integralGain)));
    const parameters::CaptureConditions with{best.proportionalGain, best.integralGain,
                                             options.testValue};
    return saveExports(output, exports, best.capture, with, best.metrics) ? kExitOk
                                                                          : kExitOutput;
}

namespace {

// A gain option for stored parameter index: a whole number inside the windows' range. The
// error names the nearest value the register holds.
std::optional<float> gainOption(const QString& option, const QString& text, int index,
                                QString& error) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    const parameters::ParameterRange range = parameters::RangeOf(index);
    if (!ok || !(value >= range.low && value <= range.high)) {
        error = link::translated("cli", "--%1 takes a whole number %2")
                    .arg(option, parameters::RangeText(index));
        return std::nullopt;
    }
    const auto single = static_cast<float>(value);
    const parameters::ValueCheck check = parameters::CheckParameterValue(index, single);
    if (check.verdict != parameters::ValueVerdict::Fits || single != value) {
        error = link::translated("cli",
                    "--%1 %2: register %3 holds whole numbers; the nearest it holds "
                    "is %4")
                    .arg(option, text.trimmed())
                    .arg(parameters::StoredRegister(index))
                    .arg(static_cast<double>(check.nearest));
        return std::nullopt;
    }
    return single;
}

// The output files of step and tune, which can be written, or the drive is not touched.
std::variant<int, CaptureExports> exportsOf(const Invocation& call) {
    const CaptureExports exports{call.value(Opt::Csv), call.value(Opt::Png)};
    for (const QString& file : {exports.csvFile, exports.pngFile}) {
        if (const auto code = call.unwritable(file)) return *code;
    }
    return exports;
}

}  // namespace

Prepared PrepareStep(const Invocation& call) {
    for (const Opt required : {Opt::Kp, Opt::Ki, Opt::Amps}) {
        if (!call.isSet(required)) return call.synopsisError();
    }
    QString error;
    const auto kp = gainOption(QStringLiteral("kp"), call.value(Opt::Kp),
                               parameters::entry::kProportionalGain, error);
    if (!kp) return call.usage(error);
    const auto ki = gainOption(QStringLiteral("ki"), call.value(Opt::Ki),
                               parameters::entry::kIntegralGain, error);
    if (!ki) return call.usage(error);
    const parameters::ParameterRange amplitude = parameters::kStepAmplitudeRange;
    const auto amps = NumberIn(call.value(Opt::Amps), amplitude.low, amplitude.high);
    if (!amps) return call.usage(link::translated("cli", "--amps takes 0 to 5 amperes"));
    const parameters::StepSettings step{*kp, *ki, *amps};
    const auto exports = exportsOf(call);
    if (const int* code = std::get_if<int>(&exports)) return *code;
    const bool restore = call.isSet(Opt::Restore);
    return Run([step, restore, exports = std::get<CaptureExports>(exports)](Session& session) {
        return StepCommand(session, step, restore, exports);
    });
}

Prepared PrepareTune(const Invocation& call) {
    if (!call.isSet(Opt::Amps)) return call.synopsisError();
    // Without a step there is no set-point to meet.
    const parameters::ParameterRange amplitude = parameters::kStepAmplitudeRange;
    const auto amps = NumberIn(call.value(Opt::Amps), amplitude.low, amplitude.high);
    if (!amps || *amps <= 0.0F) {
        return call.usage(link::translated("cli", "--amps takes more than 0 and up to 5 amperes"));
    }
    parameters::TuneOptions tune;
    tune.testValue = *amps;
    if (call.isSet(Opt::MaxTests)) {
        const auto value = WholeNumberIn(call.value(Opt::MaxTests), 1, 100);
        if (!value) return call.usage(link::translated("cli", "--max-tests takes 1..100 tests"));
        tune.maxTests = *value;
    }
    const auto exports = exportsOf(call);
    if (const int* code = std::get_if<int>(&exports)) return *code;
    return Run([tune, exports = std::get<CaptureExports>(exports)](Session& session) {
        return TuneCommand(session, tune, exports);
    });
}

}  // namespace veltrane::cli
