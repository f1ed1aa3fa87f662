#include "stats/summarize_window.h"

#include "help/tips_window.h"
#include "stats/summarize.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/widgets.h"

namespace {

SummarizeWindow window;

void ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    SummarizeRequest request;
    request.variables = selected_slots(window.variables);
    fl_hide_form(window.form);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    summarize(a.wb, host, request);
}

FL_OBJECT* caption(int x, int y, int w, int h, const char* text) {
    FL_OBJECT* obj = fl_add_text(FL_NORMAL_TEXT, x, y, w, h, text);
    fl_set_object_lsize(obj, 12);
    fl_set_object_lalign(obj, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return obj;
}

FL_OBJECT* range_counter(int y) {
    FL_OBJECT* obj = fl_add_counter(FL_NORMAL_COUNTER, 50, y, 140, 20, "");
    fl_set_counter_precision(obj, 0);
    fl_set_object_callback(obj, do_nothing, 0);
    attach_tip(obj, "Limit the number of observations summarized.");
    return obj;
}

}  // namespace

SummarizeWindow& summarize_window() { return window; }

void create_summarize_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 200, 260);
    FL_OBJECT* obj = window.variables = fl_add_browser(FL_MULTI_BROWSER, 10, 10, 180, 150, "");
    fl_set_object_dblbuffer(obj, 1);
    fl_set_browser_fontsize(obj, 12);
    fl_set_object_callback(obj, do_nothing, 0);
    obj = window.ok = fl_add_button(FL_NORMAL_BUTTON, 10, 165, 180, 25, "OK");
    fl_set_object_callback(obj, ok_callback, 0);
    attach_tip(obj, "I'm ready, go ahead and summarize the highlighted variables.");
    window.from = range_counter(200);
    window.to = range_counter(230);
    caption(10, 200, 40, 20, "From:");
    caption(10, 230, 40, 20, "To:");
    fl_end_form();
    set_dialog_close_handler(window.form, NO_SLOT);
}

void open_summarize_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Choice");
    fill_name_browser(window.variables, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.wb, window.form, "Choose Variable(s)", NO_SLOT);
}
