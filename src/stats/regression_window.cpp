#include "stats/regression_window.h"

#include "help/tips_window.h"
#include "stats/regression.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/widgets.h"

namespace {

RegressionWindow window;

void go_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    RegressionRequest request;
    std::vector<int> dependent = selected_slots(window.dependent);
    if (!dependent.empty()) request.dependent = dependent.back();
    request.independents = selected_slots(window.independents);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    snprintf(request.fitted.name, NAME_SIZE, "%s", fl_get_input(window.fitted_name));
    request.fitted.overwrite = fl_get_button(window.overwrite) != 0;
    Host host = a.host();
    regression_go(a.wb, host, request);
}

void done_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.wb, a.state, window.form, SLOT_REGRESSION);
}

void caption(int x, const char* text) {
    FL_OBJECT* obj = fl_add_text(FL_NORMAL_TEXT, x, 10, 130, 20, text);
    fl_set_object_lsize(obj, 12);
    fl_set_object_lalign(obj, FL_ALIGN_CENTER);
}

FL_OBJECT* range_counter(int x, const char* label) {
    FL_OBJECT* obj = fl_add_counter(FL_NORMAL_COUNTER, x, 280, 100, 20, label);
    fl_set_counter_precision(obj, 0);
    fl_set_object_lalign(obj, FL_ALIGN_LEFT);
    fl_set_object_callback(obj, do_nothing, 0);
    return obj;
}

FL_OBJECT* button(int x, const char* label, FL_CALLBACKPTR callback, const char* tip) {
    FL_OBJECT* obj = fl_add_button(FL_NORMAL_BUTTON, x, 310, 130, 30, label);
    fl_set_object_lsize(obj, 12);
    fl_set_object_callback(obj, callback, 0);
    attach_tip(obj, tip);
    return obj;
}

}  // namespace

RegressionWindow& regression_window() { return window; }

void create_regression_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 350);
    window.dependent = fl_add_browser(FL_HOLD_BROWSER, 10, 40, 130, 170, "");
    fl_set_object_callback(window.dependent, do_nothing, 0);
    window.independents = fl_add_browser(FL_MULTI_BROWSER, 160, 40, 130, 170, "");
    fl_set_object_callback(window.independents, do_nothing, 0);
    caption(10, "Dependent Var");
    caption(160, "Independent Var(s)");
    window.from = range_counter(40, "From:");
    window.to = range_counter(190, "To:");
    window.go = button(10, "Go", go_callback, "Run the specified regression");
    window.done = button(160, "DONE", done_callback, "I'm done doing regressions");
    window.fitted_name = fl_add_input(FL_NORMAL_INPUT, 100, 220, 190, 30, "Fitted Values in:");
    fl_set_input_maxchars(window.fitted_name, NAME_SIZE - 1);
    fl_set_object_callback(window.fitted_name, do_nothing, 0);
    window.overwrite = fl_add_checkbutton(FL_PUSH_BUTTON, 100, 250, 70, 30, "Overwrite");
    fl_set_object_callback(window.overwrite, do_nothing, 0);
    attach_tip(window.overwrite, "Overwrite existing values in Fit:");
    fl_end_form();
    set_dialog_close_handler(window.form, SLOT_REGRESSION);
}

void open_regression_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(window.dependent, a.wb.data);
    fill_name_browser(window.independents, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.wb, window.form, "Regression Analysis", SLOT_REGRESSION);
}
