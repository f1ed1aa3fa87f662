#include "app/startup.h"

#include <cstdlib>
#include <ctime>

#include "core/workbench.h"

int reset_state(Workbench& wb) {
    Dataset& d = wb.data;
    d.saved = 1;
    d.present = 0;
    d.variable_count = 0;
    d.label[0] = '\0';
    srand((unsigned)time(nullptr));
    probe_help_dir(wb.prefs);
    for (LogEntry& e : wb.out.logs.log) {
        e.logging = e.verbose = 0;
        e.name[0] = '\0';
    }
    wb.abort_requested = 0;
    wb.drop_all_obs = 1;
    wb.import_by_columns = 1;
    set_default_preferences(wb.prefs, wb.geometry);
    wb.gnuplot.window_open = 0;
    return load_or_create_preferences(wb.prefs, wb.out);
}

void report_preferences(Workbench& wb, Host& host, int result) {
    switch (result) {
        case 0:
            wb.out.print_line("start", "zorvat started (Preferences read from ~/.zorvatrc)");
            break;
        case -2:
            host.state.show_status("Wierdness");
            host.dialogs.alert("Could not open ~/.zorvatrc!", "This is very strange ?!?",
                               "Do you have a HOME environment variable?");
            break;
        case 1:
            host.state.show_status("Welcome");
            host.dialogs.message("Welcome New User!", "",
                                 "Default configuration created in HOME/.zorvatrc");
            break;
        default: break;
    }
}
