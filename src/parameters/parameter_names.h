#pragma once

#include <QString>
#include <QStringList>

#include "parameters/app_state.h"

namespace veltrane::parameters {

// Fills ParameterNames with the sixteen names of the register map.
void BuildParameterNames(AppState& state);

// The captions (ParameterCaption: "Amplitude3", in the user's language) of the entries not
// known since the port was opened (AppState::ParametersKnown), in set order.
QStringList UnknownParameterNames(const AppState& state);
// "Save To Drive"'s refusal of a set with such entries: names them and says how to read them.
QString DownloadRefusedUnknown(const QStringList& unknown);

}  // namespace veltrane::parameters
