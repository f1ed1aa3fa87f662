/*
 * Runs the Analysis of Variance dialog around one shared AnovaWindow. create_anova_window has to
 * come first, because open_anova_window fills the widgets it made from the current dataset. Go
 * gathers those widgets into a fresh AnovaRequest and passes it to anova_go, so nothing is
 * computed here. The mode held in the window decides which lists can be used and which of them Go
 * reads.
 */
#include "stats/anova_window.h"

#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

AnovaWindow window;

// Two-way needs the block list and the categories; one-way greys them, and
// two-way the group list.
void apply_mode() {
    bool two_way = window.mode == ANOVA_TWO_WAY;
    set_available(window.block, two_way);
    set_available(window.categories, two_way);
    set_available(window.group, !two_way);
    // Both buttons are set from the mode, so the pair acts as a radio group: pressing the lit one
    // toggles it off, and this lights it again.
    fl_set_button(window.one_way, !two_way);
    fl_set_button(window.two_way, two_way);
}

// The light buttons pass their mode; the counters share the callback with 0.
void mode_callback(FL_OBJECT*, long mode) {
    if (mode != ANOVA_ONE_WAY && mode != ANOVA_TWO_WAY) return;
    window.mode = (AnovaMode)mode;
    apply_mode();
}

void go_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    AnovaRequest request;
    request.mode = window.mode;
    request.variables = selected_slots(window.variables);
    std::vector<int> block = selected_slots(window.block);
    // The hold browser keeps at most one line selected, so back() is that line; with none, block
    // stays -1.
    if (!block.empty()) request.block = block.back();
    request.categories = (int)fl_get_counter_value(window.categories);
    // Read in one-way only, so a line still highlighted in the greyed list can't reach a two-way
    // request, where group stays -1.
    if (window.mode == ANOVA_ONE_WAY) request.group = selected_group(window.group);
    ObservationRange range;
    read_range_counters(window.from, window.to, range);
    request.from = range.from;
    request.to = range.to;
    Host host = a.host();
    anova_go(a.wb, host, request);
}

void done_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.windows, a.state, window.form, SLOT_ANOVA);
}

FL_OBJECT* whole_counter(int y, const char* label) {
    FL_OBJECT* obj = range_counter(100, y, 190, 20, label);
    // Steps of 1 and 10 from a whole start keep the value whole, so the cast to int in go_callback
    // loses nothing.
    fl_set_counter_step(obj, 1, 10);
    fl_set_object_callback(obj, mode_callback, 0);
    return obj;
}

FL_OBJECT* mode_button(int x, const char* label, AnovaMode mode, const char* tip) {
    return light_button(FL_PUSH_BUTTON, x, 200, 130, 30, label, mode_callback, mode, tip);
}

}  // namespace

AnovaWindow& anova_window() { return window; }

void create_anova_window() {
    // The group list is a third column beside the two lists.
    window.form = fl_bgn_form(FL_UP_BOX, 450, 350);
    // One block variable at a time, but several ANOVA variables, hence the two browser types.
    window.block = browser(FL_HOLD_BROWSER, 10, 30, 130, 160);
    window.variables = browser(FL_MULTI_BROWSER, 160, 30, 130, 160);
    caption(10, 10, 130, 20, "Block Variable", FL_ALIGN_CENTER);
    caption(160, 10, 130, 20, "ANOVA Variables", FL_ALIGN_CENTER);
    window.group = with_tip(browser(FL_HOLD_BROWSER, 310, 30, 130, 160),
                            "One Way: compare one variable across the groups of this one's codes.");
    caption(310, 10, 130, 20, "By group", FL_ALIGN_CENTER);
    window.go = button(10, 310, 130, 30, "Go", go_callback, 0, nullptr, FL_NORMAL_SIZE);
    // Done at the right edge, under the group list, as Go is at the left.
    window.done = button(310, 310, 130, 30, "Done", done_callback, 0, "OK, I'm done doing ANOVA",
                         FL_NORMAL_SIZE);
    window.one_way = mode_button(160, "One Way", ANOVA_ONE_WAY, "Select One-Way ANOVA");
    window.two_way = mode_button(10, "Two Way", ANOVA_TWO_WAY, "Select Two-Way ANOVA");
    window.from = whole_counter(240, "From:");
    window.to = whole_counter(260, "To:");
    window.categories = whole_counter(280, "Block Categories:");
    // Wider than the room left of the counter at the toolkit's size.
    fl_set_object_lsize(window.categories, FL_TINY_SIZE);
    fl_end_form();
    set_dialog_close_handler(window.form, SLOT_ANOVA);
}

void open_anova_window(AppContext& a) {
    a.state.enter_busy();
    fill_name_browser(window.block, a.wb.data);
    fill_name_browser(window.variables, a.wb.data);
    fill_group_browser(window.group, a.wb.data);
    init_range_counters(window.from, window.to, a.wb.data);
    fl_set_counter_bounds(window.categories, 1, MAX_CATEGORIES);
    // The categories go back to 5 at each opening, unlike the mode, which is kept.
    fl_set_counter_value(window.categories, 5);
    fl_set_button(window.one_way, 0);
    fl_set_button(window.two_way, 0);
    // Restores the lights and the greying from the kept mode; after a two-way run the window
    // reopens as two-way.
    apply_mode();
    a.state.show_status("Waiting for Variable/Type selection to do ANOVA");
    show_dialog_form(a.windows, window.form, "Analysis of Variance", SLOT_ANOVA);
}
