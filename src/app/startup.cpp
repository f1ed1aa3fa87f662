/*
 * Puts the program's state at its starting point, then tells the user how the preferences file was
 * handled. reset_state takes no Host, so it returns the outcome, and the caller hands that to
 * report_preferences to turn into a status, an alert or a log line.
 */
#include "app/startup.h"

#include <cstdlib>
#include <ctime>

#include "workbench/workbench.h"
#include "help/quotations.h"

PreferencesOutcome reset_state(Workbench& wb) {
    Dataset& d = wb.data;
    d.saved = 1;
    d.present = 0;
    d.variable_count = 0;
    d.label[0] = '\0';
    // The seed is the clock in whole seconds, so two runs begun within the same second draw the
    // same rand() sequence.
    srand((unsigned)time(nullptr));
    probe_help_dir(wb.prefs);
    for (LogEntry& e : wb.out.logs.log) {
        e.logging = e.verbose = e.error = 0;
        e.name[0] = '\0';
    }
    wb.abort_requested = false;
    // The defaults go in before the file is read: a key missing from the file keeps its default,
    // and when there is no file the new one is written from these values.
    set_default_preferences(wb.prefs);
    wb.gnuplot.window_open = false;
    return load_or_create_preferences(wb.prefs, wb.out);
}

void report_preferences(Workbench& wb, Host& host, PreferencesOutcome result) {
    switch (result) {
        case PREFERENCES_READ:
            show_quotation(wb, host);
            wb.out.print_line("start", "zorvat started (Preferences read from ~/.zorvatrc)");
            break;
        case PREFERENCES_UNAVAILABLE:
            host.state.show_status("Wierdness");
            host.dialogs.alert("Could not open ~/.zorvatrc!", "This is very strange ?!?",
                               "Do you have a HOME environment variable?");
            break;
        case PREFERENCES_UNREADABLE:
            host.state.show_status("Wierdness");
            host.dialogs.alert("Could not read ~/.zorvatrc!",
                               "It is no regular file, or not readable, or over a megabyte",
                               "The default preferences are in force");
            break;
        case PREFERENCES_CREATED:
            host.state.show_status("Welcome");
            host.dialogs.message("Welcome New User!", "",
                                 "Default configuration created in HOME/.zorvatrc");
            break;
    }
}
