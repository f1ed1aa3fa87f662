/*
 * Builds the logistic regression dialog and turns its widgets into a request for the fit. One
 * static set of widget pointers is shared by the functions here, so the form must be created
 * before it is opened or a callback reads it. Opening refills the variable lists and range
 * counters from the current dataset. Each press of Go then reads the widgets afresh and passes the
 * request to logit_go, leaving the form open for another run.
 */
#include "stats/logit_window.h"

#include "stats/logit.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

LogitWindow window;

void go_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    LogitRequest request;
    std::vector<int> dependent = selected_slots(window.dependent);
    // With nothing selected the dependent stays -1, the request's mark for no choice.
    if (!dependent.empty()) request.dependent = dependent.back();
    request.independents = selected_slots(window.independents);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    // Bounded by NAME_SIZE, so a longer name is cut and still ends in a null; the input field's
    // own limit of NAME_SIZE - 1 leaves room for it.
    snprintf(request.fitted.name, NAME_SIZE, "%s", fl_get_input(window.fitted_name));
    request.fitted.overwrite = fl_get_button(window.overwrite) != 0;
    Host host = a.host();
    logit_go(a.wb, host, request);
}

void done_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.windows, a.state, window.form, SLOT_LOGIT);
}

}  // namespace

LogitWindow& logit_window() { return window; }

void create_logit_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 350);
    // A hold browser keeps one line selected, a multi browser several, matching one dependent and
    // many regressors.
    window.dependent = browser(FL_HOLD_BROWSER, 10, 40, 130, 170);
    window.independents = browser(FL_MULTI_BROWSER, 160, 40, 130, 170);
    caption(10, 10, 130, 20, "Dependent (0/1)", FL_ALIGN_CENTER, FL_NORMAL_SIZE);
    caption(160, 10, 130, 20, "Independent Var(s)", FL_ALIGN_CENTER, FL_SMALL_SIZE);
    window.fitted_name = input(105, 220, 185, 30, "Probabilities in:", NAME_SIZE - 1,
                               "Store the fitted probabilities under this name");
    window.overwrite = check_button(100, 250, 90, 30, "Overwrite", do_nothing, 0,
                                    "Overwrite existing values in Probabilities in:");
    window.from = range_counter(42, 280, 98, 20, "From:");
    window.to = range_counter(190, 280, 100, 20, "To:");
    window.go = button(10, 310, 130, 30, "Go", go_callback, 0,
                       "Run the specified logistic regression", FL_NORMAL_SIZE);
    window.done = button(160, 310, 130, 30, "DONE", done_callback, 0,
                         "I'm done doing logistic regressions", FL_NORMAL_SIZE);
    fl_end_form();
    set_dialog_close_handler(window.form, SLOT_LOGIT);
}

void open_logit_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(window.dependent, a.wb.data);
    fill_name_browser(window.independents, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.windows, window.form, "Logistic Regression", SLOT_LOGIT);
}
