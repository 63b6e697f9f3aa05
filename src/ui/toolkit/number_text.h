#pragma once

// The number-box text rules live with the parameters, where the command line and the drive
// commands use them too; the windows know them under their own namespace.
#include "parameters/number_text.h"

namespace veltrane::ui {

using parameters::formatSingle;
using parameters::Val;

}  // namespace veltrane::ui
