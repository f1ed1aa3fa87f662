/*
 * Carries out the Load and Save of the preferences dialog on the Workbench's settings and explains
 * a failure in an alert. Both find the path first, then leave the file format to read_preferences
 * and write_preferences.
 */
#include "config/preferences_commands.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/file_ptr.h"
#include "core/files.h"
#include "workbench/workbench.h"

bool load_preferences_command(Workbench& wb, Host& host) {
    char path[TEXT_SIZE];
    int error = 0;
    // Kept apart from f because error says something only if an open was tried; without a path the
    // reason comes from looking at HOME again.
    bool named = preferences_file_path(path);
    FilePtr f = named ? open_preferences_file(path, &error) : nullptr;
    if (!f) {
        char why[TEXT_SIZE];
        if (named)
            file_error_line(path, error, why);
        else
            snprintf(why, sizeof why, "%s",
                     getenv("HOME") ? "(its path is too long)" : "(HOME is not set)");
        host.dialogs.alert("Very Strange: I can't load your .zorvatrc file!", why, "");
        return false;
    }
    // Settings the file leaves out keep the values the user has now, not the defaults, since
    // nothing is reset before this read.
    read_preferences(f.get(), wb.prefs, wb.out);
    return true;
}

bool save_preferences_command(const Workbench& wb, Host& host) {
    char path[TEXT_SIZE];
    if (!preferences_file_path(path)) {
        host.dialogs.alert("Very Strange: I can't overwrite your .zorvatrc file!",
                           getenv("HOME") ? "(its path is too long)" : "(HOME is not set)", "");
        return false;
    }
    // A full disk must not destroy the old file: it is replaced whole or kept.
    const Preferences& p = wb.prefs;
    ReplaceResult r = replace_file(path, [&p](FILE* f) { return write_preferences(f, p) == 0; });
    if (!r.done()) {
        char why[TEXT_SIZE];
        replace_error_line(path, r, why);
        host.dialogs.alert("Very Strange: I can't overwrite your .zorvatrc file!", why, "");
    }
    return r.done();
}
