/*
 * Collects a filter's settings in a form and passes them on. create_filter_window lays out the one
 * static form and has to run before open_filter_window, which refills the variable list and the
 * counters from the dataset at each opening and then presses the wanted filter's button. Go reads
 * the widgets afresh into a FilterRequest for filter_go and leaves the form up; Done closes it.
 */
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
    // The two lights are one radio group and open_filter_window presses one of them, so asking
    // about the first is enough: not pressed means detrend.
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
    close_dialog_form(a.windows, a.state, window.form, SLOT_FILTER);
}

// A label wider than its button at size 12 takes the next smaller size.
FL_OBJECT* light(int y, const char* label, const char* tip, int size = FL_NORMAL_SIZE) {
    return light_button(FL_RADIO_BUTTON, 200, y, 90, 30, label, do_nothing, 0, tip, size);
}

FL_OBJECT* whole_counter(int y, const char* label, const char* tip) {
    FL_OBJECT* obj = range_counter(90, y, 140, 20, label, tip);
    fl_set_object_lsize(obj, FL_NORMAL_SIZE);
    // The counter's small arrows move by 1 observation and its large ones by 100.
    fl_set_counter_step(obj, 1, 100);
    return obj;
}

FL_OBJECT* action(int x, const char* label, FL_CALLBACKPTR callback, const char* tip) {
    return button(x, 230, 100, 30, label, callback, 0, tip, FL_NORMAL_SIZE);
}

}  // namespace

FilterWindow& filter_window() { return window; }

void create_filter_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 280);
    window.variables =
        browser(FL_MULTI_BROWSER, 20, 30, 170, 140, "Variable to Overwrite", FL_NORMAL_SIZE);
    // Pressing a radio button releases the others of its group, so the group holds just these two
    // lights.
    fl_bgn_group();
    window.outliers =
        light(60, "X Outliers", "Remove observation more than 3 SD from Mean", FL_SMALL_SIZE);
    window.detrend = light(110, "Detrend", "Remove linear trend.");
    fl_end_group();
    // Centred over the buttons; narrower than the words at size 12.
    caption(210, 10, 80, 20, "Filter to Use", FL_ALIGN_CENTER, FL_SMALL_SIZE);
    window.from = whole_counter(180, "From:", "Limit filter to observations starting here.");
    window.to = whole_counter(200, "To:", "Limit filter to observations ending here.");
    window.go = action(30, "Go", go_callback, "Perform the selected filtration.");
    fl_set_object_lcol(window.go, FL_RED);
    window.done = action(170, "Done", done_callback, "OK, I'm done filtering.");
    fl_end_form();
    fl_set_form_atclose(window.form, ignore_close, nullptr);
}

void open_filter_window(AppContext& a, FilterKind preselected) {
    a.state.enter_busy();
    fill_name_browser(window.variables, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    // Created with a large step of 100, which the dialog keeps (or a larger one).
    fit_observation_counter(window.from, 100);
    fit_observation_counter(window.to, 100);
    a.state.show_status("Waiting for filtering specs...");
    show_dialog_form(a.windows, window.form, "Do Some Filtering", SLOT_FILTER);
    // The form is reused and its buttons still hold the last choice, so both are released before
    // the preselected one is pressed.
    fl_set_button(window.outliers, 0);
    fl_set_button(window.detrend, 0);
    fl_set_button(preselected == FILTER_OUTLIERS ? window.outliers : window.detrend, 1);
}
