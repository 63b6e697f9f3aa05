#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "link/link_state.h"
#include "link/translation.h"
#include "parameters/register_map.h"

namespace veltrane::parameters {

// The state the whole program shares: the link record and the in-memory parameter set. One
// object, made at start-up and handed to every controller.
struct AppState {
    link::LinkState link;

    // The drive's stored parameters in the order of the register map's table
    // (kStoredParameters). The current holds amperes, the others register values.
    std::array<float, kParameterCount> DriveParameters{};
    // Display names, each ending in one blank ("Proportional Gain ").
    std::array<QString, kParameterCount> ParameterNames;
    // Which entries of DriveParameters hold a value read from the drive or loaded from a
    // parameter file since the port was last opened. The others hold whatever the program
    // had before (zeros after the start), which no whole-set write may send as the set.
    std::array<bool, kParameterCount> ParametersKnown{};
    // What the drive last confirmed for each entry, as its register word: read from it since
    // the port was opened, or acknowledged for a write. Empty while not known. An entry of
    // DriveParameters that differs from it is not on the drive (a write that gave up, a
    // loaded file not yet saved).
    std::array<std::optional<std::uint16_t>, kParameterCount> DriveConfirmed{};
    // The open windows that show entries of the set, each under its own key: told once a
    // whole-set command (Save To Drive, a factory restore, Revert, the configuration
    // table's writes) has ended, so that they show what the set then holds.
    std::map<const void*, std::function<void()>> SetFollowers;
    // Told when a window has put a value it read into the set (no write told anyone): the
    // status bar's counts follow. Empty: nobody listens.
    std::function<void()> SetChanged;
};

inline void tellSetChanged(const AppState& state) {
    if (state.SetChanged) state.SetChanged();
}

// A whole-set command has ended: every window that follows the set is told.
inline void tellSetFollowers(const AppState& state) {
    const auto followers = state.SetFollowers;  // a follower may stop following meanwhile
    for (const auto& [key, told] : followers) {
        if (state.SetFollowers.contains(key)) told();
    }
}

// What the drive holds instead of shown, for a control that shows entry index as the word
// shown: the word the drive last confirmed when it is another; empty when the drive holds
// shown or its value is not known.
inline std::optional<std::uint16_t> DriveHoldsInstead(const AppState& state, int index,
                                                      std::optional<std::uint16_t> shown) {
    const std::optional<std::uint16_t>& confirmed =
        state.DriveConfirmed[static_cast<std::size_t>(index)];
    if (!confirmed || shown == confirmed) return std::nullopt;
    return confirmed;
}

// Whether entry index of the set holds a value the drive has not confirmed; false while the
// drive's value is not known.
inline bool NotOnDrive(const AppState& state, int index) {
    const auto entry = static_cast<std::size_t>(index);
    const std::optional<std::uint16_t>& confirmed = state.DriveConfirmed[entry];
    return state.ParametersKnown[entry] && confirmed &&
           EncodeStoredValue(index, state.DriveParameters[entry]) != confirmed;
}

// The entries NotOnDrive, in set order.
inline std::vector<int> EntriesNotOnDrive(const AppState& state) {
    std::vector<int> out;
    for (int i = 0; i < kParameterCount; ++i) {
        if (NotOnDrive(state, i)) out.push_back(i);
    }
    return out;
}

// What the status bar says of them: "1 change not on the drive", "2 changes not on the
// drive".
inline QString notOnDriveText(int count) {
    return count == 1 ? link::translated("parameters", "1 change not on the drive")
                      : link::translated("parameters", "%1 changes not on the drive").arg(count);
}

}  // namespace veltrane::parameters
