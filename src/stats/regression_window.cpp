#include "stats/regression_window.h"

#include "stats/regression.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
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
    // The choice's items are the errors in their order, from 1.
    request.inference.errors = (StandardErrors)(fl_get_choice(window.errors) - 1);
    request.inference.diagnostics = fl_get_button(window.diagnostics) != 0;
    request.inference.plots = fl_get_button(window.plots) != 0;
    Host host = a.host();
    regression_go(a.wb, host, request);
}

void done_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.windows, a.state, window.form, SLOT_REGRESSION);
}

}  // namespace

RegressionWindow& regression_window() { return window; }

// The layout's 300 x 350 grows by 60 pixels: a row for the choice of errors and
// one for the two check buttons stand between the fitted values and the range,
// which moves down with Go and DONE.
void create_regression_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 410);
    window.dependent = browser(FL_HOLD_BROWSER, 10, 40, 130, 170);
    window.independents = browser(FL_MULTI_BROWSER, 160, 40, 130, 170);
    caption(10, 10, 130, 20, "Dependent Var", FL_ALIGN_CENTER, FL_NORMAL_SIZE);
    // "Independent Var(s)" is wider than its caption at size 12. "From:" and "Fitted
    // Values in:" reached the window's edge: their objects stand a few pixels right,
    // right edges kept.
    caption(160, 10, 130, 20, "Independent Var(s)", FL_ALIGN_CENTER, FL_SMALL_SIZE);
    window.fitted_name = input(105, 220, 185, 30, "Fitted Values in:", NAME_SIZE - 1);
    // 90 pixels wide: no label size fits "Overwrite" in 70.
    window.overwrite = check_button(100, 250, 90, 30, "Overwrite", do_nothing, 0,
                                    "Overwrite existing values in Fit:");
    // "Standard Errors:" takes 118 pixels at size 12, left of the choice.
    window.errors = with_tip(fl_add_choice(FL_NORMAL_CHOICE, 130, 284, 160, 26, "Standard Errors:"),
                             "Errors of the Coefficients and Tests table: classical, "
                             "heteroskedasticity-consistent (HC0-HC3) or Newey-West (HAC)");
    fl_set_object_lsize(window.errors, FL_NORMAL_SIZE);
    fl_set_object_callback(window.errors, do_nothing, 0);
    fl_addto_choice(window.errors, "Classical|HC0|HC1|HC2|HC3|HAC");
    window.diagnostics = check_button(10, 310, 120, 26, "Diagnostics", do_nothing, 0,
                                      "Add the Residual Diagnostics table: Breusch-Pagan, "
                                      "White, Jarque-Bera and RESET");
    window.plots = check_button(160, 310, 130, 26, "Residual Plots", do_nothing, 0,
                                "Plot the residuals against the fitted values, and their "
                                "normal Q-Q plot, in gnuplot");
    window.from = range_counter(42, 342, 98, 20, "From:");
    window.to = range_counter(190, 342, 100, 20, "To:");
    window.go = button(10, 372, 130, 30, "Go", go_callback, 0, "Run the specified regression",
                       FL_NORMAL_SIZE);
    window.done = button(160, 372, 130, 30, "DONE", done_callback, 0, "I'm done doing regressions",
                         FL_NORMAL_SIZE);
    fl_end_form();
    set_dialog_close_handler(window.form, SLOT_REGRESSION);
}

void open_regression_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable Selection");
    fill_name_browser(window.dependent, a.wb.data);
    fill_name_browser(window.independents, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.windows, window.form, "Regression Analysis", SLOT_REGRESSION);
}
