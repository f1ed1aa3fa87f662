// zorvat: a statistics workbench for X11.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "config/preferences_window.h"
#include "core/control_bytes.h"
#include "help/tips_window.h"
#include "script/batch.h"
#include "script/script_recorder.h"
#include "ui/widgets.h"

int main(int argc, char** argv) {
    // A procedure's scratch of a few megabytes (a block of rows on each thread) is
    // taken and given back many times a command: kept in the heap, rather than
    // mapped and unmapped each time, its pages are not faulted in again. Larger
    // blocks are still mappings of their own, given back whole.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    if (check_info_options(argc, argv, stdout)) return 0;

    bool missing;
    if (const char* script = batch_script_argument(argc, argv, &missing)) {
        FILE* f = strcmp(script, "-") == 0 ? stdin : fopen(script, "r");
        if (!f) {
            fprintf(stderr, "zorvat: cannot read the script %s\n", terminal_text(script).c_str());
            return 2;
        }
        return run_batch(script, f, stdout, stderr);
    }
    if (missing) {
        fprintf(stderr, "zorvat: -batch needs a script file (or - for standard input)\n");
        return 2;
    }

    if (!fl_initialize(&argc, argv, "zorvat", nullptr, 0)) {
        fprintf(stderr, "zorvat: cannot open the X display\n");
        return 1;
    }
    tips_start();
    fl_set_app_nomainform(1);

    static Application application;
    Application& a = application;
    set_app(&a);
    create_forms(a);

    char title[64];
    snprintf(title, sizeof title, "zorvat v%d.%d", VERSION_MAJOR, VERSION_MINOR);

    PreferencesOutcome result = reset_state(a.wb);
    refresh_commands(a);
    apply_main_font(a);
    show_on_screen(a.main.form, FL_PLACE_FREE, FL_FULLBORDER, title);

    Host host = a.host();
    report_preferences(a.wb, host, result);
    static ScriptRecorder recorder;
    start_recording(a.wb, host, recorder, argc, argv);
    // A recorded session watches the command line's boxes too.
    Host watched = a.host();
    run_command_line(a.wb, watched, argc, argv);
    a.state.show_status("Ready");
    if (a.wb.prefs.balloon_help == 0) tips_off();

    fl_do_forms();
    return 0;
}
