#include "ui/widgets.h"

void set_available(FL_OBJECT* obj, bool available) {
    if (!obj) return;
    if (available) {
        fl_activate_object(obj);
        fl_set_object_lcol(obj, FL_BLACK);
    } else {
        fl_deactivate_object(obj);
        fl_set_object_lcol(obj, FL_INACTIVE);
    }
}

void fill_name_browser(FL_OBJECT* browser, const Dataset& d) {
    fl_freeze_form(browser->form);
    fl_clear_browser(browser);
    for (int v = 0; v < d.variable_count; v++) fl_add_browser_line(browser, d.variables[v].name);
    fl_unfreeze_form(browser->form);
}

std::vector<int> selected_slots(FL_OBJECT* browser) {
    std::vector<int> slots;
    int lines = fl_get_browser_maxline(browser);
    for (int line = 1; line <= lines; line++)
        if (fl_isselected_browser_line(browser, line)) slots.push_back(line - 1);
    return slots;
}

void init_range_counters(FL_OBJECT* from, FL_OBJECT* to, const Dataset& d) {
    RangeCounters r = range_counters_for(d);
    fl_set_counter_bounds(from, r.lower, r.upper);
    fl_set_counter_value(from, r.from_value);
    fl_set_counter_bounds(to, r.lower, r.upper);
    fl_set_counter_value(to, r.to_value);
    fl_set_counter_step(from, 1, 10);
    fl_set_counter_step(to, 1, 10);
}

void read_range_counters(FL_OBJECT* from, FL_OBJECT* to, ObservationRange& range) {
    range.from = (int)fl_get_counter_value(from);
    range.to = (int)fl_get_counter_value(to);
}

int ignore_close(FL_FORM*, void*) { return FL_IGNORE; }

void do_nothing(FL_OBJECT*, long) {}
