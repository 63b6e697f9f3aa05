/*
 * Turns the command line into ProgramSettings and writes the help, both from one table of options.
 * readArguments() walks argv, finds the entry for each option by name or alias, and lets the
 * entry's lambda check the value and store it. A lambda sees one option at a time, so rules
 * between options, such as --links needing --count, are left to the caller. programUsage() goes
 * through the same entries in table order. The table is built once, at first use, so pointers into
 * it stay good for the whole run.
 */
#include "sim/program_options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "sim/fault_names.h"

namespace veltrane::sim {

namespace {

// The help's columns: an option and its value in 22, after two blanks; its text in the 54
// after that, so that no line is longer than 78.
constexpr std::size_t kOptionColumn = 22;
// Used to wrap the fault names only; the other help texts carry their own line breaks.
constexpr std::size_t kTextWidth = 54;

// Decimal only, both limits included; out is left alone on failure.
bool parseNumber(std::string_view text, long low, long high, long& out) {
    // strtol needs a terminated string, and a view cut out by substr(), like the K of K:NAME, has
    // no terminator of its own.
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(copy.c_str(), &end, 10);
    // An empty text would otherwise pass as 0, because end then points at the terminator. The *end
    // test turns down trailing characters ("12x"), and errno catches numbers too large for a long,
    // which strtol would clamp.
    if (copy.empty() || *end != '\0' || errno != 0 || value < low || value > high) return false;
    out = value;
    return true;
}

// A number option's value into out; false when it is no whole number in [low, high] (the
// program then stops with the usage).
template <typename T>
bool readNumber(std::string_view text, long low, long high, T& out) {
    long value = 0;
    const bool ok = parseNumber(text, low, high, value);
    // Runs on failure too and then stores 0, so the result must be tested before out is used. The
    // limits given by the caller have to fit T, as 65535 does for a 16-bit register number, or the
    // cast would cut the value.
    out = static_cast<T>(value);
    return ok;
}

// The readings' script, made by the first of its options.
ReadingsScript& script(ProgramSettings& settings) {
    // Created only when there is none yet, so --analog-period after --analog keeps the shape
    // already chosen, and the options can come in either order.
    if (!settings.drive.readings) settings.drive.readings.emplace();
    return *settings.drive.readings;
}

// "none, silent, ..., duplicate", wrapped to the help's width.
std::string faultNamesText() {
    std::string text;
    // Offset in text where the current line begins; text.size() - lineStart is that line's length
    // so far.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < std::size(kAllFaults); ++i) {
        std::string word(faultName(kAllFaults[i]));
        // The comma joins the word before the width is tested, so it counts towards the line.
        if (i + 1 < std::size(kAllFaults)) word += ',';
        if (text.empty()) {
            // The first word gets neither a blank nor a line break before it.
            text = word;
        } else if (text.size() - lineStart + 1 + word.size() > kTextWidth) {
            // The 1 in the test is the blank before the word. "none, silent, silent-from-register,
            // wrong-address," is 50 long; "corrupt-crc," would make it 50 + 1 + 12 = 63, over 54,
            // so it starts the second line.
            text += '\n';
            lineStart = text.size();
            text += word;
        } else {
            text += ' ' + word;
        }
    }
    return text;
}

// Each entry gives the name, the value's name (nullptr: takes no value), the help, the lambda that
// applies it, and optionally an alias and the option shown beside it. An entry's place here is its
// place in the help.
std::vector<ProgramOption> buildOptions() {
    using S = ProgramSettings;
    using V = std::string_view;
    // Puts the defaults into the help from the constants themselves, so the text follows when a
    // constant changes.
    const auto n = [](auto value) { return std::to_string(value); };
    return {
        {"--link", "PATH", "make PATH a symbolic link to the device (removed on exit)",
         [](V v, S& s) { s.drive.linkPath = v; return true; }},
        {"--links", "DIR",
         "N drives, each on its own pseudo-terminal, linked as\n"
         "DIR/qz318-1 .. DIR/qz318-N; prints their devices, one a line",
         [](V v, S& s) { s.fleet.linkDir = v; return !v.empty(); }, nullptr, "--count"},
        {"--count", "N", "", [](V v, S& s) { return readNumber(v, 1, 64, s.fleet.count); }},
        {"--faulty", "K:NAME",
         "with --count: drive K plays fault NAME (and the options\n"
         "below), the others none; may be given for several drives",
         [](V v, S& s) {
             const std::size_t colon = v.find(':');
             // For "3:silent" the colon is at 1, k becomes 3 and the name is "silent". The limits
             // are those of --count.
             long k = 0;
             if (colon == V::npos || !parseNumber(v.substr(0, colon), 1, 64, k)) return false;
             const auto fault = faultFromName(v.substr(colon + 1));
             // K is not compared with the number of drives here, since --count may come later on
             // the command line. main() does that and combines the fault with the other fault
             // options once all are read.
             if (fault) s.faulty.emplace_back(k, *fault);
             return fault.has_value();
         }},
        {"--state", "FILE", "keep the drive's EEPROM in FILE across runs",
         [](V v, S& s) { s.drive.stateFile = v; return true; }},
        {"--fault", "NAME", faultNamesText(),
         [](V v, S& s) {
             const auto fault = faultFromName(v);
             // Only the kind of fault is set, so a --delay-ms or --times given earlier keeps its
             // value.
             if (fault) s.drive.fault.fault = *fault;
             return fault.has_value();
         }},
        {"--from-register", "N", "silent-from-register: silent for registers >= N",
         [](V v, S& s) { return readNumber(v, 0, 65535, s.drive.fault.fromRegister); }},
        {"--delay-ms", "N",
         "late-reply: delay (default " + n(kDefaultLateMs) +
             "); dribble: pause between\n"
             "the halves of a reply (default " +
             n(kDefaultDribbleGapMs) +
             "); duplicate: from the\n"
             "start of one copy to the start of the next (default " +
             n(kDefaultCopyGapMs) + ")",
         [](V v, S& s) { return readNumber(v, 0, 3'600'000, s.drive.fault.delayMs); }},
        {"--copies", "N", "duplicate: each reply goes out N times in all (default 2)",
         [](V v, S& s) { return readNumber(v, 2, 100, s.drive.fault.copies); }},
        {"--flood-bytes", "N",
         "flood: noise bytes sent instead of each reply, as fast as\n"
         "the line takes them (default " +
             n(kDefaultFloodBytes) + ")",
         [](V v, S& s) { return readNumber(v, 1, 1L << 40, s.drive.fault.floodBytes); }},
        {"--times", "N", "spoil only the first N replies (default, or -1: all)",
         [](V v, S& s) { return readNumber(v, -1, 1'000'000, s.drive.fault.times); }},
        {"--after-requests", "N",
         "vanish, silent: answer N requests before the line goes or\n"
         "the drive falls silent (with --times K, silent for K\n"
         "requests, then answering again)",
         [](V v, S& s) { return readNumber(v, 0, 1'000'000, s.drive.fault.afterRequests); }},
        {"--winding", "W",
         "the motor: standard (1 ohm, 2 mH, the default), small\n"
         "(1 ohm, 0.5 mH) or OHMS,MILLIHENRY (for example 0.8,3.5)",
         [](V v, S& s) {
             const auto winding = windingFromText(v);
             if (winding) s.drive.winding = *winding;
             return winding.has_value();
         }},
        {"--steady", nullptr,
         "the drive logs no faults of its own (it trips now and then\n"
         "otherwise)",
         [](V, S& s) { s.drive.trips = false; return true; }},
        {"--echo", nullptr,
         "the line hands every request back ahead of the reply, as\n"
         "a two-wire RS-485 adapter that hears itself does",
         [](V, S& s) { s.drive.echo.on = true; return true; }},
        {"--echo-flip", "N",
         "--echo, with bit 0 of the fourth byte flipped in the echo\n"
         "of request N (1 for the first)",
         [](V v, S& s) {
             s.drive.echo.on = true;
             // Counting starts at 1 because a flipRequest of 0 means that no echo is flipped.
             return readNumber(v, 1, 1'000'000, s.drive.echo.flipRequest);
         }},
        {"--error-record", "K=V",
         "record K (0..9) of the error log holds V at start, decimal\n"
         "or 0x hex (for example 0=0x0009: over current and phase\n"
         "error); may be given for several records",
         [](V v, S& s) {
             const std::size_t equals = v.find('=');
             long record = 0;
             if (equals == V::npos || !parseNumber(v.substr(0, equals), 0, 9, record)) {
                 return false;
             }
             const std::string word(v.substr(equals + 1));
             char* end = nullptr;
             errno = 0;
             // Base 0 makes strtol take the 0x prefix, which parseNumber() with its base 10 would
             // turn down; the other checks are the same as there.
             const long value = std::strtol(word.c_str(), &end, 0);
             if (word.empty() || *end != '\0' || errno != 0 || value < 0 || value > 0xFFFF) {
                 return false;
             }
             // The range test above has to come first: the cast to 16 bits would turn 0x10000 into
             // 0.
             s.drive.errorRecords.emplace_back(static_cast<std::size_t>(record),
                                               static_cast<std::uint16_t>(value));
             return true;
         }},
        {"--latency-ms", "N",
         "the reply bytes are held as a USB adapter with an N ms\n"
         "latency timer holds them (FTDI's default is 16)",
         [](V v, S& s) { return readNumber(v, 0, 255, s.drive.latencyMs); }},
        {"--analog", "SHAPE", "register 34 as sine, square or ramp (with the three below)",
         [](V v, S& s) {
             const auto shape = analogShapeFromText(v);
             if (shape) script(s).shape = *shape;
             return shape.has_value();
         }},
        {"--analog-period", "S", "its period in seconds (default 20)",
         [](V v, S& s) { return readNumber(v, 1, 3600, script(s).periodS); }},
        {"--analog-noise", "N", "up to N counts of noise either way on it",
         [](V v, S& s) { return readNumber(v, 0, 2000, script(s).noiseCounts); }},
        {"--pots-step", "S", "the potentiometers (35..38) step a notch every S seconds",
         [](V v, S& s) { return readNumber(v, 1, 3600, script(s).potStepS); }},
        {"--trip-at", "S", "the drive logs an over voltage S seconds after it starts",
         [](V v, S& s) { return readNumber(v, 0, 86400, script(s).tripAtS); }},
        {"--log", nullptr, "every frame in hex with its time on standard error",
         [](V, S& s) { s.drive.log = true; return true; }},
        {"--help", nullptr, "this text", nullptr, "-h"},
    };
}

// Finds whole names only, so "--delay-ms=5" is unknown and gives nullptr.
const ProgramOption* optionNamed(std::string_view name) {
    for (const ProgramOption& option : programOptions()) {
        // The alias is tested for nullptr first, because comparing a string_view with a null
        // pointer is undefined.
        if (name == option.name || (option.alias != nullptr && name == option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

// "--links DIR": an option as the help's left column shows it.
std::string shown(const ProgramOption& option) {
    std::string text = option.name;
    if (option.valueName != nullptr) text += std::string(" ") + option.valueName;
    return text;
}

}  // namespace

const std::vector<ProgramOption>& programOptions() {
    static const std::vector<ProgramOption> table = buildOptions();
    return table;
}

std::string programUsage() {
    std::string text =
        "Usage: veltrane-sim [options]\n"
        "The QZ318-RL drive, simulated on a pseudo-terminal at device address 1,\n"
        "38400 baud 8N2. Prints the device path as its first line of output.\n"
        "\n";
    for (const ProgramOption& option : programOptions()) {
        // --count has no help of its own; it appears on the line of --links instead.
        if (option.help.empty()) continue;
        std::string left = shown(option);
        // The result is used without a test, so the name in with must be an entry of the table.
        if (option.with != nullptr) left += ' ' + shown(*optionNamed(option.with));
        // Pads to the column but leaves at least one blank before the text. "--links DIR --count
        // N" is 21 long and just fits the 22; a longer one would push its first help line to the
        // right.
        left.resize(std::max(left.size() + 1, kOptionColumn), ' ');
        text += "  " + left;
        for (const char c : option.help) {
            text += c;
            // Continuation lines start under the first one, after 2 + 22 = 24 blanks.
            if (c == '\n') text += std::string(2 + kOptionColumn, ' ');
        }
        text += '\n';
    }
    return text;
}

// Works from left to right and stops at the first bad word or at the help option, so whichever
// comes first decides the outcome. A number given twice keeps its last value, while --faulty and
// --error-record add to their lists.
ReadArguments readArguments(int argc, char** argv) {
    ReadArguments read;
    for (int i = 1; i < argc; ++i) {
        const ProgramOption* option = optionNamed(argv[i]);
        if (option == nullptr) {
            read.outcome = ReadArguments::Outcome::Bad;
            read.bad = argv[i];
            return read;
        }
        // An entry without a lambda is the mark of the help option; this has to be settled before
        // apply is called below.
        if (option->apply == nullptr) {
            read.outcome = ReadArguments::Outcome::Help;
            return read;
        }
        std::string_view value;
        if (option->valueName != nullptr) {
            if (i + 1 >= argc) {
                read.outcome = ReadArguments::Outcome::Bad;
                // With the value missing, the option itself is reported.
                read.bad = argv[i];
                return read;
            }
            // The next word is taken whatever it looks like: that lets --times have -1, but
            // "--link --log" makes "--log" the path.
            value = argv[++i];
        }
        if (!option->apply(value, read.settings)) {
            read.outcome = ReadArguments::Outcome::Bad;
            // For an option with a value, i has already moved on, so this names the value that was
            // turned down and not the option.
            read.bad = argv[i];
            return read;
        }
    }
    return read;
}

}  // namespace veltrane::sim
