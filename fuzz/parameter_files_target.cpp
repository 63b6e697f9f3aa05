#include "parameter_files_target.h"

#include <cmath>
#include <cstdlib>

#include <QByteArray>

#include "parameters/config_file_format.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_ranges.h"
#include "parameters/parameter_set_file.h"
#include "parameters/register_map.h"

namespace veltrane::fuzz {

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Written with seven significant digits, a value reads back within half a unit of the
// seventh digit.
bool nearlyEqual(float written, float read) {
    const float scale = std::fmax(std::fabs(written), 1e-30F);
    return std::fabs(written - read) <= scale * 1e-6F;
}

void checkParameterFile(const QByteArray& bytes) {
    const parameters::ParameterFileContents read = parameters::ParseParameterFile(bytes);
    if (!read.ok()) {
        check(read.error.startsWith(QStringLiteral("Line ")));
        return;
    }
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        // The reader promises values that go to their registers.
        check(parameters::EncodeStoredValue(i, read.values[i]).has_value());
    }
    const parameters::ParameterFileContents again =
        parameters::ParseParameterFile(parameters::FormatParameterFile(read.names, read.values));
    check(again.ok());
    for (int i = 0; i < parameters::kParameterCount; ++i) {
        check(again.names[i] == read.names[i]);
        check(nearlyEqual(read.values[i], again.values[i]));
    }
}

void checkConfigFile(const QByteArray& bytes) {
    const parameters::ConfigFileContents read = parameters::ParseConfigFile(bytes);
    if (!read.ok()) {
        check(read.error.startsWith(QStringLiteral("Line ")));
        return;
    }
    for (float value : read.values) check(std::isfinite(value));
    const parameters::ConfigFileContents again =
        parameters::ParseConfigFile(parameters::FormatConfigFile(read.names, read.values));
    check(again.ok());
    for (int i = 0; i < parameters::kConfigRowCount; ++i) {
        // Names are written in UTF-8 and read back as they were, whatever the file's own
        // encoding was, U+FEFF characters included.
        check(again.names[i] == read.names[i]);
        check(nearlyEqual(read.values[i], again.values[i]));
    }
}

// The command line's strict reading: what it accepts goes to the drive as it is and reads
// back as the same set.
void checkParameterSet(const QByteArray& bytes) {
    for (const bool byPosition : {false, true}) {
        for (const bool round : {false, true}) {
            const parameters::SetFileContents read =
                parameters::ReadParameterSetFile(bytes, {byPosition, round});
            if (!read.ok()) continue;
            std::array<QString, parameters::kParameterCount> names;
            for (int i = 0; i < parameters::kParameterCount; ++i) {
                check(parameters::CheckParameterValue(i, read.values[i]).verdict ==
                      parameters::ValueVerdict::Fits);
                names[i] = parameters::ParameterName(i) + QLatin1Char(' ');
            }
            const parameters::SetFileContents again = parameters::ReadParameterSetFile(
                parameters::FormatParameterFile(names, read.values), {});
            check(again.ok());
            check(again.values == read.values);
        }
    }
}

}  // namespace

int runParameterFilesTarget(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkParameterFile(bytes);
    checkConfigFile(bytes);
    checkParameterSet(bytes);
    return 0;
}

}  // namespace veltrane::fuzz
