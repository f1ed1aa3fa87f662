/*
 * Pairs entering the busy state with end_busy in the destructor, which release() disarms by
 * nulling state_.
 */
#include "core/busy_scope.h"

void end_busy(CommandState& state) {
    state.leave_busy();
    state.show_status("Ready");
}

BusyScope::BusyScope(CommandState& state, const char* status) : state_(&state) {
    state.enter_busy();
    if (status) state.show_status(status);
}

BusyScope::~BusyScope() {
    if (state_) end_busy(*state_);
}
