#include "app/quit.h"

#include "data/dataset.h"

bool confirm_quit(const Dataset& d, Host& host) {
    if (!d.saved) {
        host.dialogs.alert("There is unsaved data!", "Please Drop or Save before Exiting", "");
        return false;
    }
    // Not a BusyScope: declining shows no "Ready", as a command window may still be
    // open behind the question with its own waiting text.
    host.state.enter_busy();
    if (host.dialogs.choice("Are you sure you want to quit?", "", "", "Yes", "No", "Cancel") == 1)
        return true;
    host.state.leave_busy();
    return false;
}
