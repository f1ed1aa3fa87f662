#include "stats/correlation_window.h"

#include "stats/correlation.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/widgets.h"

namespace {

CorrelationWindow window;

void ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    CorrelationRequest request;
    request.variables = selected_slots(window.variables);
    fl_hide_form(window.form);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    correlate(a.wb, host, request);
}

void caption(int y, const char* text) {
    FL_OBJECT* obj = fl_add_text(FL_NORMAL_TEXT, 40, y, 50, 20, text);
    fl_set_object_lsize(obj, 12);
    fl_set_object_lalign(obj, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
}

FL_OBJECT* range_counter(int y) {
    FL_OBJECT* obj = fl_add_counter(FL_NORMAL_COUNTER, 90, y, 140, 20, "");
    fl_set_counter_precision(obj, 0);
    fl_set_object_callback(obj, do_nothing, 0);
    return obj;
}

}  // namespace

CorrelationWindow& correlation_window() { return window; }

void create_correlation_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 240, 370);
    window.variables = fl_add_browser(FL_MULTI_BROWSER, 10, 10, 220, 240, "");
    fl_set_object_callback(window.variables, do_nothing, 0);
    window.from = range_counter(260);
    window.to = range_counter(290);
    caption(260, "From:");
    caption(290, "To:");
    window.ok = fl_add_button(FL_NORMAL_BUTTON, 10, 330, 220, 30, "OK");
    fl_set_object_callback(window.ok, ok_callback, 0);
    fl_end_form();
    set_dialog_close_handler(window.form, NO_SLOT);
}

void open_correlation_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable(s) Selection");
    fill_name_browser(window.variables, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.wb, window.form, "Select Variable(s) for Corr", NO_SLOT);
}
