/*
 * Hands every caller a reference to one function-local static, constructed thread-safely on first
 * call.
 */
#include "ui/current_loop/session.h"

namespace veltrane::ui::current_loop {

CurrentLoopSession& programSession() {
    static CurrentLoopSession session;
    return session;
}

}  // namespace veltrane::ui::current_loop
