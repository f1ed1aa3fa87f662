// What the preferences dialog's Load and Save do with ~/.zorvatrc, and the boxes
// the user sees when the file cannot be read or written.
#pragma once

#include "config/preferences.h"
#include "core/host.h"
#include "zorvat.h"

struct Workbench;

// Reads the file over the settings in force; an alert when it cannot be opened.
// True when it was read.
bool load_preferences_command(Workbench& wb, Host& host);
// Writes every setting to the file. The old file is replaced only once the new one
// is complete on disk, so a failed save (a full disk, say) loses nothing: the alert
// says it failed and the file is as it was. True when saved.
bool save_preferences_command(const Workbench& wb, Host& host);
