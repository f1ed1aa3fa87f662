#pragma once

#include "config/preferences.h"
#include "core/host.h"

struct Workbench;

// The start-up state, the defaults and the preferences file.
PreferencesOutcome reset_state(Workbench& wb);
// Steps 11 to 13: tell the user how the preferences file went.
void report_preferences(Workbench& wb, Host& host, PreferencesOutcome result);
