/*
 * Hands out one session, created on the first call and kept until the program ends.
 */
#include "ui/property/property_session.h"

namespace veltrane::ui::property {

PropertySession& programSession() {
    static PropertySession session;
    return session;
}

}  // namespace veltrane::ui::property
