#pragma once

#include <array>

#include <QString>
#include <QStringList>

#include "cli/cli_output.h"
#include "cli/cli_platform.h"
#include "cli/exit_codes.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"

namespace veltrane::cli {

// The parameter file of write and diff as every run reads it, one drive or many: read whole
// ("-": standard input), no larger than a parameter file can be, strictly checked. What is
// wrong is said on standard error ("...: why.", and "Nothing was sent." when the file was
// for a drive) and the exit code is 6.
struct CheckedSetFile {
    int exitCode = kExitOk;
    std::array<float, parameters::kParameterCount> values{};
    QStringList rounded;  // the notes of --round, for the caller to tell or not

    bool ok() const { return exitCode == kExitOk; }
};
// What the file is read for: a drive (write, diff FILE) or only a comparison with another
// file (diff A B), where no port is opened and nothing could have been sent.
enum class SetFileFor { Drive, Comparison };
CheckedSetFile CheckSetFile(const QString& path, const parameters::SetFileOptions& options,
                            CliPlatform& platform, CliOutput& output,
                            SetFileFor use = SetFileFor::Drive);

}  // namespace veltrane::cli
