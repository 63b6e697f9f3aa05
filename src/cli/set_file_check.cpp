/*
 * Loads a parameter file from a path or standard input and lets it through only if it can be read,
 * is not too large and has valid contents, tested in that order. The first failure prints its
 * reason and returns kExitFileInvalid, so values and rounded are filled only when ok() holds.
 */
#include "cli/set_file_check.h"

#include "link/translation.h"

#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_set_file.h"

namespace veltrane::cli {

CheckedSetFile CheckSetFile(const QString& path, const parameters::SetFileOptions& options,
                            CliPlatform& platform, CliOutput& output, SetFileFor use) {
    CheckedSetFile checked;
    const QString nothingSent =
        use == SetFileFor::Drive ? link::translated("cli", " Nothing was sent.") : QString();
    QByteArray bytes;
    const QString shownPath = path == QLatin1String("-") ? link::translated("cli", "standard input") : path;
    if (path == QLatin1String("-")) {
        // Asks for one byte more than allowed: a file of exactly the limit arrives whole, while a
        // larger one shows itself by the extra byte without being read to its end.
        bytes = platform.readStandardInput(parameters::kMostParameterFileBytes + 1);
    } else {
        parameters::FileContents file =
            parameters::ReadWholeFile(path, parameters::kMostParameterFileBytes + 1);
        if (!file.ok()) {
            output.error(link::translated("cli", "cannot read %1: %2").arg(path, file.error));
            checked.exitCode = kExitFileInvalid;
            return checked;
        }
        bytes = std::move(file.bytes);
    }
    if (const QString tooLarge = parameters::ParameterSetSizeError(bytes); !tooLarge.isEmpty()) {
        // One arg call fills all three places at once, so a "%2" inside the path is not taken for
        // a place marker.
        output.error(QStringLiteral("%1: %2%3").arg(shownPath, tooLarge, nothingSent));
        checked.exitCode = kExitFileInvalid;
        return checked;
    }
    const parameters::SetFileContents contents = parameters::ReadParameterSetFile(bytes, options);
    if (!contents.ok()) {
        output.error(QStringLiteral("%1: %2%3").arg(shownPath, contents.error, nothingSent));
        checked.exitCode = kExitFileInvalid;
        return checked;
    }
    checked.values = contents.values;
    checked.rounded = contents.rounded;
    return checked;
}

}  // namespace veltrane::cli
