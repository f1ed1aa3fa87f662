// The busy state of a command held by an object, so that every way out of the
// command ends it, and ends it the same way.
#pragma once

#include "core/host.h"

// Leaves the busy state, then shows "Ready": how every command ends, whether a
// scope ends it or a window's Done or close handler does.
void end_busy(CommandState& state);

// For a command whose busy state was entered before it ran: by the window that
// collected its request, when that window opened.
struct AdoptBusy {};
inline constexpr AdoptBusy ADOPT_BUSY{};

class BusyScope {
public:
    // Enters the busy state, then shows status when there is one.
    explicit BusyScope(CommandState& state, const char* status = nullptr);
    // Only ends the busy state that is already on.
    BusyScope(CommandState& state, AdoptBusy) : state_(&state) {}
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // Hands the ending over, to a window that stays open and busy after this call
    // and ends the state from its Done or close handler.
    void release() { state_ = nullptr; }

private:
    CommandState* state_;
};

// The Abort window of a long loop, shown for the scope's life. requested is the
// flag the window's Abort button sets: cleared when the scope starts and when it
// ends, so an abort belongs to the one loop it stopped.
class AbortScope {
public:
    AbortScope(CommandState& state, bool& requested, const char* title)
        : state_(state), requested_(requested) {
        requested_ = false;
        state_.show_abort(title);
    }
    ~AbortScope() {
        state_.hide_abort();
        requested_ = false;
    }
    AbortScope(const AbortScope&) = delete;
    AbortScope& operator=(const AbortScope&) = delete;

    // Once a step: the windows redraw and the Abort button can be pressed; true
    // when it was.
    bool aborted() {
        state_.poll();
        return requested_;
    }

private:
    CommandState& state_;
    bool& requested_;
};
