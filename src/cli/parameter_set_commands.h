#pragma once

#include <array>

#include <QString>

#include "cli/cli_session.h"
#include "cli/invocation.h"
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
// diff --factory: the same against the factory values, as "name: factory X, drive Y".
int DiffFactoryCommand(Session& session);
// The differing parameters of two sets as "name: firstName X, secondName Y" lines on standard
// output, or sameNote when none differ; kExitMismatch when any differ. diff A B prints the two
// files' this way, without a drive.
int PrintDifferences(CliOutput& output, const std::array<float, parameters::kParameterCount>& first,
                     const QString& firstName,
                     const std::array<float, parameters::kParameterCount>& second,
                     const QString& secondName, const QString& sameNote);

// factory-reset: the factory defaults, then the factory commit with its waits.
int FactoryResetCommand(Session& session);
// "commit": register 12 = 1, the values the drive holds now become its EEPROM's.
int CommitCommand(Session& session);

// The preparations of read, write, diff, commit and factory-reset (command_table.h): the
// file and the options checked, nothing yet on the wire.
Prepared PrepareRead(const Invocation& call);
Prepared PrepareWrite(const Invocation& call);
// diff FILE, diff --factory: the drive against them; diff A B: the two files, no drive.
Prepared PrepareDiff(const Invocation& call);
Prepared PrepareCommit(const Invocation& call);
Prepared PrepareFactoryReset(const Invocation& call);

// factory-reset goes ahead only with --yes: empty when it may, otherwise the usage error (for
// one drive or for several).
QString FactoryResetRefusal(bool yesGiven, bool severalDrives);

// The sixteen values as JSON: [{"name": ..., "register": ..., "value": ...}, ...].
QByteArray ParameterSetJson(const std::array<float, parameters::kParameterCount>& values);

}  // namespace veltrane::cli
