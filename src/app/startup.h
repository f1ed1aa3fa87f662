#pragma once

#include "config/preferences.h"
#include "core/host.h"

struct Workbench;

// The start-up state, the defaults and the preferences file.
PreferencesOutcome reset_state(Workbench& wb);
// Tells the user how reading the preferences file went (created, read, refused).
void report_preferences(Workbench& wb, Host& host, PreferencesOutcome result);
