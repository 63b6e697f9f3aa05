#pragma once

#include <array>

#include <QString>

#include "cli/cli_session.h"
#include "parameters/app_state.h"

namespace veltrane::cli {

// read: the sixteen parameters in the parameter-file format (so the windows' "Open" loads
// them) or as JSON, on standard output or into outputFile.
int ReadCommand(Session& session, const QString& outputFile, bool json);

// write: the checked file's sixteen values, each written, read back and compared, then the
// EEPROM commit unless noCommit. Stops at the first register that fails.
int WriteCommand(Session& session, const std::array<float, parameters::kParameterCount>& values,
                 bool noCommit);

// diff: the parameters whose value on the drive differs from the file, as "name: file X,
// drive Y" lines; kExitMismatch when any differ.
int DiffCommand(Session& session, const std::array<float, parameters::kParameterCount>& values);

// factory-reset: the factory defaults, then the factory commit with its waits.
int FactoryResetCommand(Session& session);
// "commit": register 12 = 1, the values the drive holds now become its EEPROM's.
int CommitCommand(Session& session);

// The sixteen values as JSON: [{"name": ..., "register": ..., "value": ...}, ...].
QByteArray ParameterSetJson(const std::array<float, parameters::kParameterCount>& values);

}  // namespace veltrane::cli
