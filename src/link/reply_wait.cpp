/*
 * Reads a wait in milliseconds strictly: "250 " gives 250, while "", "-1" and "60001" give
 * nothing.
 */
#include "link/reply_wait.h"

namespace veltrane::link {

std::optional<std::uint32_t> readReplyWaitMs(const QString& text) {
    bool ok = false;
    const qlonglong ms = text.trimmed().toLongLong(&ok);
    if (!ok || ms < 0 || ms > qlonglong{kMostReplyWaitMs}) return std::nullopt;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace veltrane::link
