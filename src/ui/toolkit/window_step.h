#pragma once

#include "parameters/transact.h"

namespace veltrane::ui {

// How a window's sequence goes on after a transaction: on, to its failure tail, or to a quiet end.
enum class Step { Done, Failed, Stopped };

Step stepOf(parameters::StepOutcome outcome);

}  // namespace veltrane::ui
