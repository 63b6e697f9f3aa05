/*
 * Argument checks for a command's preparation: bad input comes back as an exit code with its
 * message already written, or as an empty optional that the caller has to test before it goes on.
 */
#include "cli/invocation.h"

#include "link/translation.h"

#include "cli/exit_codes.h"

namespace veltrane::cli {

int Invocation::usage(const QString& text) const {
    return UsageError(output, text);
}

int Invocation::synopsisError() const {
    return usage(link::translated("cli", "usage: veltrane-cli %1").arg(synopsis));
}

std::optional<int> Invocation::unwritable(const QString& file) const {
    if (file.isEmpty()) return std::nullopt;
    const QString why = CheckWritable(file);
    if (why.isEmpty()) return std::nullopt;
    output.error(link::translated("cli", "cannot write %1: %2. The drive was not touched.").arg(file, why));
    return kExitOutput;
}

std::optional<int> WholeNumberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<float> NumberIn(const QString& text, double low, double high) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= low && value <= high)) return std::nullopt;
    return static_cast<float>(value);
}

}  // namespace veltrane::cli
