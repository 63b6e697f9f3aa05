/*
 * Turns a Fault into its command-line word and back, with the switch as the one place for the
 * spellings: the lookup by name asks it about each entry of kAllFaults, so a new fault needs a
 * case and an entry there.
 */
#include "sim/fault_names.h"

namespace veltrane::sim {

std::string_view faultName(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "none";
        case Fault::Silent:
            return "silent";
        case Fault::SilentFromRegister:
            return "silent-from-register";
        case Fault::WrongAddress:
            return "wrong-address";
        case Fault::CorruptCrc:
            return "corrupt-crc";
        case Fault::StandardReadReply:
            return "standard-read-reply";
        case Fault::LateReply:
            return "late-reply";
        case Fault::Dribble:
            return "dribble";
        case Fault::SurplusByte:
            return "surplus-byte";
        case Fault::Noise:
            return "noise";
        case Fault::Vanish:
            return "vanish";
        case Fault::SingleReads:
            return "single-reads";
        case Fault::Flood:
            return "flood";
        case Fault::Duplicate:
            return "duplicate";
    }
    // Reached only by a value that is no enumerator; each one has its case.
    return "none";
}

// The match is exact, case included.
std::optional<Fault> faultFromName(std::string_view name) {
    for (Fault fault : kAllFaults) {
        if (faultName(fault) == name) return fault;
    }
    return std::nullopt;
}

}  // namespace veltrane::sim
