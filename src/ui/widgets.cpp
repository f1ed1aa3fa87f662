/*
 * Places windows wholly on the screen, and carries the dataset into the dialogs' browsers and
 * counters and the user's choices back out. The fill functions list the variables in slot order,
 * which the selected functions rely on to turn line numbers back into slots. Counters get their
 * bounds first and are fitted last, as the fitting reads the upper bound back from the counter.
 */
#include "ui/widgets.h"

#include <algorithm>
#include <cstdio>
#include <map>

void fit_on_screen(int& x, int& y, int& w, int& h, int sw, int sh) {
    w = std::min(w, sw);
    h = std::min(h, sh);
    // clamp needs a lower limit no greater than the upper one, so the size is cut first: 1400 wide
    // at x 200 on a 1280 screen becomes 1280 wide at x 0.
    x = std::clamp(x, 0, sw - w);
    y = std::clamp(y, 0, sh - h);
}

void show_on_screen(FL_FORM* form, int place, int border, const char* title) {
    FL_Coord sw, sh;
    fl_get_winsize(fl_root, &sw, &sh);
    int x = (int)form->x, y = (int)form->y, w = (int)form->w, h = (int)form->h;
    fit_on_screen(x, y, w, h, (int)sw, (int)sh);
    if (w != form->w || h != form->h) fl_set_form_size(form, w, h);
    if (x != form->x || y != form->y) fl_set_form_position(form, x, y);
    fl_show_form(form, place, border, title);
}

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

void fill_group_browser(FL_OBJECT* browser, const Dataset& d) {
    fl_freeze_form(browser->form);
    fl_clear_browser(browser);
    fl_add_browser_line(browser, "(none)");
    for (int v = 0; v < d.variable_count; v++) fl_add_browser_line(browser, d.variables[v].name);
    fl_select_browser_line(browser, 1);
    fl_unfreeze_form(browser->form);
}

int selected_group(FL_OBJECT* browser) {
    int line = fl_get_browser(browser);  // a hold browser's one chosen line
    return line >= 2 ? line - 2 : -1;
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
    fit_observation_counter(from, 10);
    fit_observation_counter(to, 10);
}

// With large 10, an upper of 3160 keeps 10 (316 presses), while 1000000 raises it to 10000 (100
// presses). large must be above zero, or the step would never grow.
double observation_step(double upper, double large) {
    double step = large;
    while (upper / step > 316) step *= 10;
    return step;
}

void fit_observation_counter(FL_OBJECT* counter, double large) {
    double lower, upper;
    fl_get_counter_bounds(counter, &lower, &upper);
    fl_set_counter_step(counter, 1, observation_step(upper, large));
    // The size the window gave it, kept to come back to for a smaller dataset.
    static std::map<FL_OBJECT*, int> designed;
    // emplace leaves an existing entry alone, so this is the size seen at the first call, even
    // after a later call has shrunk the font.
    int size = designed.emplace(counter, counter->lsize).first->second;
    // The toolkit's counter: four buttons min(0.18 w, h) wide, the value between them.
    int button = std::min((int)(0.18 * counter->w), (int)counter->h);
    // A counter of 200 by 25 has buttons 25 wide, which leaves 96 pixels for the number.
    int field = (int)counter->w - 4 * button - 4;
    char text[32];
    int length = snprintf(text, sizeof text, "%.0f", upper);
    // The text is measured again at the size just chosen, so the font goes down a step at a time,
    // and never up from what the window gave it.
    for (int smaller : {FL_SMALL_SIZE, FL_TINY_SIZE})
        if (fl_get_string_width(counter->lstyle, size, text, length) > field && smaller < size)
            size = smaller;
    fl_set_object_lsize(counter, size);
}

void read_range_counters(FL_OBJECT* from, FL_OBJECT* to, ObservationRange& range) {
    range.from = (int)fl_get_counter_value(from);
    range.to = (int)fl_get_counter_value(to);
}

int ignore_close(FL_FORM*, void*) { return FL_IGNORE; }

void do_nothing(FL_OBJECT*, long) {}
