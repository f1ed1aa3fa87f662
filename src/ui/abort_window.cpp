/*
 * Builds, shows and hides a small window whose button sets the workbench's abort_requested flag.
 * The click itself stops nothing: a running process has to read the flag.
 */
#include "ui/abort_window.h"

#include "ui/app_context.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

void create_abort_window(AbortWindow& w) {
    w.form = fl_bgn_form(FL_UP_BOX, 150, 50);
    w.button = button(10, 10, 130, 30, "Abort!", request_abort, 0, "Abort the current process",
                      FL_NORMAL_SIZE);
    fl_set_object_lcol(w.button, FL_RED);
    fl_end_form();
    fl_set_form_atclose(w.form, ignore_close, nullptr);
}

void show_abort_window(AbortWindow& w, const char* title) {
    show_on_screen(w.form, FL_PLACE_FREE, FL_FULLBORDER, title);
}

void hide_abort_window(AbortWindow& w) {
    // A call while the window is hidden does nothing.
    if (w.form->visible) fl_hide_form(w.form);
}

void request_abort(FL_OBJECT*, long) { app().wb.abort_requested = 1; }
