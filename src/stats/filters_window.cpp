#include "stats/filters_window.h"

#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

FilterWindow window;

void go_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    FilterRequest request;
    request.kind = fl_get_button(window.outliers) ? FILTER_OUTLIERS : FILTER_DETREND;
    request.variables = selected_slots(window.variables);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    filter_go(a.wb, host, request);
}

void done_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.wb, a.state, window.form, SLOT_FILTER);
}

FL_OBJECT* light(int y, const char* label, const char* tip) {
    return light_button(FL_RADIO_BUTTON, 200, y, 90, 30, label, do_nothing, 0, tip, 12);
}

FL_OBJECT* counter(int y, const char* label, const char* tip) {
    FL_OBJECT* obj = ::counter(FL_NORMAL_COUNTER, 90, y, 140, 20, label, tip);
    fl_set_object_lsize(obj, 12);
    fl_set_counter_precision(obj, 0);
    fl_set_counter_step(obj, 1, 100);
    return obj;
}

FL_OBJECT* button(int x, const char* label, FL_CALLBACKPTR callback, const char* tip) {
    return ::button(x, 230, 100, 30, label, callback, 0, tip, 12);
}

}  // namespace

FilterWindow& filter_window() { return window; }

void create_filter_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 280);
    FL_OBJECT* obj = window.variables =
        fl_add_browser(FL_MULTI_BROWSER, 20, 30, 170, 140, "Variable to Overwrite");
    fl_set_object_lalign(obj, FL_ALIGN_TOP);
    fl_set_object_lsize(obj, 12);
    fl_set_object_callback(obj, do_nothing, 0);
    fl_bgn_group();
    window.outliers = light(60, "X Outliers", "Remove observation more than 3 SD from Mean");
    window.detrend = light(110, "Detrend", "Remove linear trend.");
    fl_end_group();
    obj = fl_add_text(FL_NORMAL_TEXT, 210, 10, 80, 20, "Filter to Use");
    fl_set_object_lsize(obj, 12);
    // Centred over the buttons, the caption keeps inside the window where its box
    // is narrower than the text.
    fl_set_object_lalign(obj, FL_ALIGN_CENTER);
    window.from = counter(180, "From:", "Limit filter to observations starting here.");
    window.to = counter(200, "To:", "Limit filter to observations ending here.");
    window.go = button(30, "Go", go_callback, "Perform the selected filtration.");
    fl_set_object_lcol(window.go, FL_RED);
    window.done = button(170, "Done", done_callback, "OK, I'm done filtering.");
    fl_end_form();
    fl_set_form_atclose(window.form, ignore_close, nullptr);
}

void open_filter_window(AppContext& a, FilterKind preselected) {
    a.state.enter_busy();
    fill_name_browser(window.variables, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    // Created with a large step of 100, which the dialog keeps.
    fl_set_counter_step(window.from, 1, 100);
    fl_set_counter_step(window.to, 1, 100);
    a.state.show_status("Waiting for filtering specs...");
    show_dialog_form(a.wb, window.form, "Do Some Filtering", SLOT_FILTER);
    fl_set_button(window.outliers, 0);
    fl_set_button(window.detrend, 0);
    fl_set_button(preselected == FILTER_OUTLIERS ? window.outliers : window.detrend, 1);
}
