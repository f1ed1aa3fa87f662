#include "ui/abort_window.h"

#include "help/tips_window.h"
#include "ui/app_context.h"
#include "ui/widgets.h"

void create_abort_window(AbortWindow& w) {
    w.form = fl_bgn_form(FL_UP_BOX, 150, 50);
    FL_OBJECT* b = w.button = fl_add_button(FL_NORMAL_BUTTON, 10, 10, 130, 30, "Abort!");
    fl_set_object_lsize(b, 12);
    fl_set_object_lcol(b, FL_RED);
    fl_set_object_callback(b, request_abort, 0);
    attach_tip(b, "Abort the current process");
    fl_end_form();
    fl_set_form_atclose(w.form, ignore_close, nullptr);
}

void show_abort_window(AbortWindow& w, const char* title) {
    fl_show_form(w.form, FL_PLACE_FREE, FL_FULLBORDER, title);
}

void hide_abort_window(AbortWindow& w) {
    if (w.form->visible) fl_hide_form(w.form);
}

void request_abort(FL_OBJECT*, long) { app().wb.abort_requested = 1; }
