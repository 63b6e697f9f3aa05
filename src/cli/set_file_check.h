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
// wrong is said on standard error ("...: why. Nothing was sent.") and the exit code is 6.
struct CheckedSetFile {
    int exitCode = kExitOk;
    std::array<float, parameters::kParameterCount> values{};
    QStringList rounded;  // the notes of --round, for the caller to tell or not

    bool ok() const { return exitCode == kExitOk; }
};
CheckedSetFile CheckSetFile(const QString& path, const parameters::SetFileOptions& options,
                            CliPlatform& platform, CliOutput& output);

}  // namespace veltrane::cli
