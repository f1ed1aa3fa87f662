/*
 * Offers a list of variables and an observation range, then on OK hides itself and hands the
 * choice to correlate. create_correlation_window must have built the form before
 * open_correlation_window fills it.
 */
#include "stats/correlation_window.h"

#include "stats/correlation.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

CorrelationWindow window;

void ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    CorrelationRequest request;
    request.variables = selected_slots(window.variables);
    // Hidden before the run, so after a refusal, such as From 10 with To 5, the dialog has to be
    // opened again. Hidden counters keep their values and can still be read below.
    fl_hide_form(window.form);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    correlate(a.wb, host, request);
}

}  // namespace

CorrelationWindow& correlation_window() { return window; }

void create_correlation_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 240, 370);
    window.variables = browser(FL_MULTI_BROWSER, 10, 10, 220, 240);
    window.from = range_counter(90, 260, 140, 20);
    window.to = range_counter(90, 290, 140, 20);
    caption(40, 260, 50, 20, "From:", FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    caption(40, 290, 50, 20, "To:", FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    window.ok = button(10, 330, 220, 30, "OK", ok_callback);
    fl_end_form();
    set_dialog_close_handler(window.form, NO_SLOT);
}

void open_correlation_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Variable(s) Selection");
    // Filled anew at each opening, so the names follow the current dataset.
    fill_name_browser(window.variables, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.windows, window.form, "Select Variable(s) for Corr", NO_SLOT);
}
