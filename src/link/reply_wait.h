#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace veltrane::link {

// The wait a user adds to every reply window of a link (DriveLink::setAddedWaitMs), for a
// drive behind a slow network or device server: a kept network port's, the command line's
// --reply-wait. At most a minute: past that a silent line would hold a command for minutes.
inline constexpr std::uint32_t kMostReplyWaitMs = 60'000;

// The milliseconds a text gives (a whole number, blanks around it allowed); nothing when it
// is none or lies outside 0..kMostReplyWaitMs.
std::optional<std::uint32_t> readReplyWaitMs(const QString& text);

}  // namespace veltrane::link
