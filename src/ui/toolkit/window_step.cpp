#include "ui/toolkit/window_step.h"

namespace veltrane::ui {

Step stepOf(parameters::StepOutcome outcome) {
    switch (outcome) {
        case parameters::StepOutcome::Done:
            return Step::Done;
        case parameters::StepOutcome::GaveUp:
            return Step::Failed;
        case parameters::StepOutcome::Refused:
            // Only a call from inside another transaction's wait is refused, and the entry
            // points hold those back; should one slip through, the sequence ends quietly.
            return Step::Stopped;
    }
    return Step::Stopped;
}

}  // namespace veltrane::ui
