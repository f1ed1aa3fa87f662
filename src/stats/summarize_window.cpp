/*
 * Builds the Summarize form, refills it at each opening, and on OK turns its widgets into a
 * SummarizeRequest for summarize(). The single static window holds the widget pointers that
 * creation, opening and the callback share, so create_summarize_window must have run before
 * open_summarize_window uses them. No statistics are computed here, and the refusals of a bad
 * choice are left to summarize().
 */
#include "stats/summarize_window.h"

#include "stats/summarize.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

SummarizeWindow window;

void ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    SummarizeRequest request;
    request.variables = selected_slots(window.variables);
    request.group = selected_group(window.group);
    request.normality = fl_get_button(window.normality) != 0;
    // The form goes away before the command runs, so after an alert from summarize() the dialog
    // must be opened again to change a choice.
    fl_hide_form(window.form);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    // The counters' range as read; summarize() replaces it with the one its RangeCommand holds.
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    summarize(a.wb, host, request);
}

}  // namespace

SummarizeWindow& summarize_window() { return window; }

void create_summarize_window() {
    // The summary's own column at the left as it always was; the group and the
    // normality tests in a column beside it.
    window.form = fl_bgn_form(FL_UP_BOX, 390, 260);
    window.variables = browser(FL_MULTI_BROWSER, 10, 10, 180, 150);
    fl_set_object_dblbuffer(window.variables, 1);
    fl_set_browser_fontsize(window.variables, 12);
    window.ok = button(10, 165, 180, 25, "OK", ok_callback, 0,
                       "I'm ready, go ahead and summarize the highlighted variables.");
    const char* tip = "Limit the number of observations summarized.";
    window.from = range_counter(50, 200, 140, 20, "", tip);
    window.to = range_counter(50, 230, 140, 20, "", tip);
    // Captions of their own at x = 0, so that "From:" clears its counter; "To:"
    // keeps in line with it.
    caption(0, 200, 50, 20, "From:", FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    caption(0, 230, 50, 20, "To:", FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    window.group = with_tip(browser(FL_HOLD_BROWSER, 200, 30, 180, 130, "By group", FL_NORMAL_SIZE),
                            "Summarize each variable in the groups of this variable's codes.");
    fl_set_browser_fontsize(window.group, 12);
    window.normality =
        check_button(200, 165, 180, 25, "Normality", do_nothing, 0,
                     "Add the Shapiro-Wilk and Jarque-Bera tests of normality.", FL_NORMAL_SIZE);
    fl_end_form();
    set_dialog_close_handler(window.form, NO_SLOT);
}

void open_summarize_window(AppContext& a) {
    begin_dialog(a.state, "Waiting for Choice");
    // Both browsers and the counters are set from the dataset as it is now, before the form is
    // shown, and Normality starts off at each opening.
    fill_name_browser(window.variables, a.wb.data);
    fill_group_browser(window.group, a.wb.data);
    fl_set_button(window.normality, 0);
    init_range_counters(window.from, window.to, a.wb.data);
    show_dialog_form(a.windows, window.form, "Choose Variable(s)", NO_SLOT);
}
