/*
 * Lays out the genetic fit's dialog, refills it from the workbench whenever it opens, and turns
 * its callbacks into changed preferences, a changed range or a running fit. The functions share
 * one static GaWindow of widget pointers, so create_ga_window has to run before open_ga_window or
 * a callback. The COUNTERS table drives the building, the filling and the change callback of the
 * counters alike. Go! runs the whole fit inside its own callback, while the static WindowView
 * greys controls and redraws the chart. Two flags in GaWindow carry a close of the window during
 * that time back to the callback, which then ends the busy state.
 */
#include "fit/ga_fit_window.h"

#include <cstdint>

#include "fit/ga_fit.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

GaWindow window;

// One row places a counter with its caption and ties it to a preference through a pointer to
// member, so a single loop and a single callback can serve them all.
struct CounterLayout {
    GaCounter which;
    int x, y;
    const char* caption;
    const char* tip;
    int Preferences::*field;  // null: From and To, which go to the range; bounds as tabled
    // Captions too wide at the toolkit's size for the room beside their counter.
    int caption_size = 0;
};

const char RANGE_TIP[] = "Limit GA Fit to specific observations.";

// Row i must hold the counter whose enum value is i, because counter_changed finds its row from
// the callback code. GA_TOLERANCE is 11, its code is 12, and COUNTERS[11] is its row. A new
// counter needs the same place in the enum and here.
const CounterLayout COUNTERS[GA_COUNTERS] = {
    {GA_FROM, 350, 240, "From:", RANGE_TIP, nullptr},
    {GA_TO, 350, 280, "To:", RANGE_TIP, nullptr},
    {GA_CYCLES, 350, 320, "Cycles:", "Iterations to perform of fitting process.",
     &Preferences::ga_cycles, FL_TINY_SIZE},
    {GA_UPDATE, 350, 360, "Updates:", "Frequency of visual feedback updates.",
     &Preferences::ga_update, FL_TINY_SIZE},
    {GA_MUTATE, 350, 400, "Mutate:", "1/N probability of a mutation.",
     &Preferences::ga_mutate, FL_TINY_SIZE},
    {GA_MAXREAL, 540, 240, "MaxR:", "Largest +/- value that coefficients can take.",
     &Preferences::ga_maxreal},
    {GA_BITSIZE, 540, 280, "Bitsize:", "Set fineness of the grid over real numbers.",
     &Preferences::ga_bitsize, FL_TINY_SIZE},
    {GA_POOL, 540, 320, "Pool:", "How many strings in the genetic pool?",
     &Preferences::ga_poolsize},
    {GA_SWAP, 540, 360, "Swap:", "How many worst strings to replace by best in each iteration.",
     &Preferences::ga_swap},
    {GA_CROSS, 540, 400, "Cross:", "1/N probability of a crossover.",
     &Preferences::ga_cross},
    {GA_PERTURBE, 350, 440, "Pert:", "1/N probability of a perturbation.",
     &Preferences::ga_perturbe},
    {GA_TOLERANCE, 540, 440, "Tol:", "If fit error falls below this number, stop fitting.",
     &Preferences::ga_tolerance},
};

// The chart and the greying during a fit.
class WindowView : public GaView {
public:
    // The other counters (Cycles, Updates, Mutate, Swap, Cross, Pert, Tol) and the four switches
    // are left out on purpose of this list, so they stay usable and their callbacks can still
    // change the preferences during a fit.
    void set_controls_active(bool on) override {
        FL_OBJECT* objects[] = {window.independents,
                                window.dependent,
                                window.fitted,
                                window.overwrite,
                                window.go,
                                window.done,
                                window.counter[GA_FROM],
                                window.counter[GA_TO],
                                window.counter[GA_MAXREAL],
                                window.counter[GA_BITSIZE],
                                window.counter[GA_POOL]};
        for (FL_OBJECT* obj : objects) set_available(obj, on);
        // Puts back the yellow label that create_ga_window gave the button; no other control in
        // the list has a label colour of its own.
        if (on) fl_set_object_lcol(window.go, FL_YELLOW);
    }
    void clear_chart() override { fl_clear_chart(window.chart); }
    void show_ga_progress(int best, const double* errors, int pool, int cycle,
                          int cycles) override {
        std::vector<GaBar> bars = ga_progress_bars(best, errors, pool, cycle, cycles);
        // Indexed by GaBarColour, so the order must stay blue, yellow, red.
        static const FL_COLOR COLOURS[] = {FL_BLUE, FL_YELLOW, FL_RED};
        // Holds back drawing until the form is unfrozen, so clearing and refilling the chart
        // appears as one change instead of a flicker.
        fl_freeze_form(window.form);
        fl_clear_chart(window.chart);
        // Room for every bar, the doubled one of a pool of one or two included.
        fl_set_chart_maxnumb(window.chart, (int)bars.size());
        for (const GaBar& bar : bars)
            fl_add_chart_value(window.chart, bar.height, bar.label.c_str(), COLOURS[bar.colour]);
        fl_unfreeze_form(window.form);
    }
};

WindowView view;

// The code is the counter's enum value plus one. Rows with a field write that preference; From and
// To write wb.range, from which go_pressed later takes the request's limits.
void counter_changed(FL_OBJECT* obj, long code) {
    Workbench& wb = app().wb;
    int value = (int)fl_get_counter_value(obj);
    const CounterLayout& entry = COUNTERS[code - 1];
    if (entry.field)
        wb.prefs.*entry.field = value;
    else if (entry.which == GA_FROM)
        wb.range.from = value;
    else
        wb.range.to = value;
}

// Serves all four switches and reads all of them each time, so it needs no code to tell which was
// pressed; the unchanged ones are just stored again.
void flag_changed(FL_OBJECT*, long) {
    Preferences& p = app().wb.prefs;
    p.ga_force = fl_get_button(window.force) != 0;
    p.ga_mutate_ok = fl_get_button(window.mutation) != 0;
    p.ga_cross_ok = fl_get_button(window.crossover) != 0;
    p.ga_perturbe_ok = fl_get_button(window.perturbation) != 0;
}

// Copies the window's state into a request and returns only when the fit has ended. Later changes
// of the lists or the range counters therefore can't reach the request.
void go_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    GaRequest request;
    std::vector<int> dependent = selected_slots(window.dependent);
    // With no line selected the dependent stays -1, which start_ga_fit has to refuse.
    if (!dependent.empty()) request.dependent = dependent.front();
    request.independents = selected_slots(window.independents);
    request.from = a.wb.range.from;
    request.to = a.wb.range.to;
    // Cuts the name to what the field holds, with its terminating null; an empty input means that
    // nothing is stored.
    snprintf(request.fitted, sizeof request.fitted, "%s", fl_get_input(window.fitted));
    request.overwrite = fl_get_button(window.overwrite) != 0;
    Host host = a.host();
    // Must be set before the fit and cleared after it, as window_closed chooses by it between
    // ending the dialog at once and leaving that to this function.
    window.running = true;
    start_ga_fit(a.wb, host, &view, request);
    window.running = false;
    // The window manager closed the window during the fit: the busy state it
    // would have ended lasted until now, so nothing else could start.
    if (window.closed_while_running) {
        // A flag left set would make the next fit leave the busy state while its window is still
        // open.
        window.closed_while_running = false;
        a.state.show_status("Ready");
        a.state.leave_busy();
    }
}

void done_pressed(FL_OBJECT*, long) {
    AppContext& a = app();
    close_dialog_form(a.windows, a.state, window.form, SLOT_GA_FIT);
}

// During a fit it only notes the close and lets the library hide the form. The form is not freed,
// so the view can go on using its widgets until the fit returns.
int window_closed(FL_FORM* form, void*) {
    if (!window.running) return dialog_close_handler(form, (void*)(intptr_t)SLOT_GA_FIT);
    // Done here because this path skips dialog_close_handler.
    remember_geometry(app().windows, form, SLOT_GA_FIT);
    window.closed_while_running = true;
    return FL_OK;
}

FL_OBJECT* flag(int x, const char* label, const char* tip, int w = 90) {
    FL_OBJECT* obj = fl_add_checkbutton(FL_PUSH_BUTTON, x, 210, w, 20, label);
    fl_set_object_callback(obj, flag_changed, 0);
    with_tip(obj, tip);
    return obj;
}

FL_OBJECT* big_button(int x, const char* label, FL_CALLBACKPTR callback, const char* tip) {
    FL_OBJECT* obj = fl_add_button(FL_NORMAL_BUTTON, x, 430, 140, 40, label);
    fl_set_object_lsize(obj, 12);
    fl_set_object_callback(obj, callback, 0);
    with_tip(obj, tip);
    return obj;
}

}  // namespace

GaWindow& ga_window() { return window; }

// Widgets join the form opened by fl_bgn_form until fl_end_form, so all of them are added between
// the two. Values, bounds and lists are left to open_ga_window.
void create_ga_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 690, 480);
    FL_OBJECT* obj = window.chart = fl_add_chart(FL_BAR_CHART, 10, 10, 670, 190, "");
    // The chart is redrawn again and again during a fit; drawing it off screen first avoids
    // flicker.
    fl_set_object_dblbuffer(obj, 1);
    caption(10, 210, 140, 20, "Dependent Variable", FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    obj = window.dependent = fl_add_browser(FL_HOLD_BROWSER, 10, 230, 140, 150, "");
    fl_set_object_callback(obj, do_nothing, 0);
    obj = caption(160, 210, 140, 20, "Independent Variable(s)", FL_ALIGN_CENTER | FL_ALIGN_INSIDE);
    fl_set_object_lsize(obj, FL_TINY_SIZE);  // wider than its list at the toolkit's size
    obj = window.independents = fl_add_browser(FL_MULTI_BROWSER, 160, 230, 140, 150, "");
    fl_set_object_callback(obj, do_nothing, 0);
    // 92 pixels: even at the smallest size its label needs two more than 90; the
    // button has no box, so the wider one looks the same.
    window.force =
        flag(330, "Force Inclusion", "Force at least one term for each selected variable", 92);
    fl_set_object_lsize(window.force, FL_TINY_SIZE);
    window.mutation = flag(430, "Mutation", "Turn mutation on/off");
    window.crossover = flag(510, "Crossover", "Turn crossover on/off");
    window.perturbation = flag(600, "Perturbation", "Turn perturbation on/off");
    fl_set_object_lsize(window.perturbation, FL_TINY_SIZE);  // reached the window's edge
    for (const CounterLayout& c : COUNTERS) {
        // The caption takes the 50 pixels left of its counter. For the column at 540 that is 490
        // to 540, just where the 140 pixels of the column at 350 end, so neither can grow without
        // overlapping.
        obj = caption(c.x - 50, c.y, 50, 30, c.caption, FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
        if (c.caption_size) fl_set_object_lsize(obj, c.caption_size);
        obj = window.counter[c.which] = fl_add_counter(FL_NORMAL_COUNTER, c.x, c.y, 140, 30, "");
        fl_set_counter_precision(obj, 0);
        fl_set_object_callback(obj, counter_changed, c.which + 1);
        with_tip(obj, c.tip);
    }
    obj = window.fitted = fl_add_input(FL_NORMAL_INPUT, 50, 390, 140, 30, "Fitted:");
    // One less than the array in the request, to leave room for the terminating null.
    fl_set_input_maxchars(obj, NAME_SIZE - 1);
    fl_set_object_callback(obj, do_nothing, 0);
    obj = window.overwrite = fl_add_checkbutton(FL_PUSH_BUTTON, 210, 395, 90, 20, "Overwrite");
    fl_set_object_callback(obj, do_nothing, 0);
    with_tip(obj, "Overwrite existing observations in Fitted:");
    window.go = big_button(10, "Go!", go_pressed, "OK, go ahead and run the GA (fit data)");
    fl_set_object_lcol(window.go, FL_YELLOW);
    window.done = big_button(160, "Done", done_pressed, "I'm finished with the GA routines");
    fl_end_form();
    fl_set_form_atclose(window.form, window_closed, nullptr);
}

// Fills every list, counter and switch before the form is shown, so changes made to the data or
// preferences since the last opening are picked up.
void open_ga_window(AppContext& a) {
    Workbench& wb = a.wb;
    begin_dialog(a.state, "Waiting for GA Values");
    fill_name_browser(window.dependent, wb.data);
    fill_name_browser(window.independents, wb.data);
    fl_clear_chart(window.chart);
    init_range_counters(window.counter[GA_FROM], window.counter[GA_TO], wb.data);
    // Copies the counters' starting values into wb.range, so that Go! uses what is displayed even
    // when neither counter is touched.
    read_range_counters(window.counter[GA_FROM], window.counter[GA_TO], wb.range);
    for (const CounterLayout& c : COUNTERS) {
        // From and To have no preference and were set up above.
        if (!c.field) continue;
        FL_OBJECT* obj = window.counter[c.which];
        PreferenceLimits l = preference_limits(c.field);
        // The bounds go in before the value, since a counter keeps its value within the bounds it
        // has at that moment.
        fl_set_counter_bounds(obj, l.lo, l.hi);
        // The single arrows move by 1, the double ones by 10.
        fl_set_counter_step(obj, 1, 10);
        fl_set_counter_value(obj, wb.prefs.*c.field);
    }
    const Preferences& p = wb.prefs;
    fl_set_button(window.force, p.ga_force == 1);
    fl_set_button(window.mutation, p.ga_mutate_ok == 1);
    fl_set_button(window.crossover, p.ga_cross_ok == 1);
    fl_set_button(window.perturbation, p.ga_perturbe_ok == 1);
    show_dialog_form(a.windows, window.form, "Fit Data Using a Genetic Algorithm", SLOT_GA_FIT);
}
