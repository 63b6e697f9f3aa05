/*
 * Ties the property window's controllers to one shared state: the window calls them through the
 * accessors here, and the load and close controller reaches the anti-resonance and motor
 * controllers directly.
 */
#pragma once

#include "ui/property/anti_resonance_controller.h"
#include "ui/property/load_close_controller.h"
#include "ui/property/motor_input_controller.h"
#include "ui/property/property_session.h"
#include "ui/property/property_view.h"
#include "ui/property/pulse_generator_controller.h"
#include "ui/property/window_shared.h"
#include "ui/toolkit/not_copied.h"
#include "ui/toolkit/ui_context.h"

namespace veltrane::ui::property {

// The property window's logic: one controller per concern over the shared window state.
class PropertyController : private NotCopied {
public:
    // The initialisers follow the member order below. A copy would be left with controllers that
    // still refer to the first object's state, hence NotCopied.
    PropertyController(UiContext ctx, PropertySession& session, PropertyView& view)
        : m_shared(ctx, session, view),
          m_antiResonance(m_shared),
          m_motor(m_shared),
          m_generator(m_shared),
          m_window(m_shared, m_antiResonance, m_motor) {}

    LoadCloseController& window() { return m_window; }
    AntiResonanceController& antiResonance() { return m_antiResonance; }
    MotorInputController& motor() { return m_motor; }
    PulseGeneratorController& generator() { return m_generator; }

    bool closeAllowed() const { return m_shared.CloseAllowed; }
    bool failed() const { return m_shared.failed; }
    PropertySession& session() { return m_shared.session; }

private:
    // Must stay the first member, and m_window the last: members are built in this order, and each
    // takes references to ones declared before it.
    WindowShared m_shared;
    AntiResonanceController m_antiResonance;
    MotorInputController m_motor;
    PulseGeneratorController m_generator;
    LoadCloseController m_window;
};

}  // namespace veltrane::ui::property
