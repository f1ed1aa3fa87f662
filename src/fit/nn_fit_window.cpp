/*
 * Builds the network fit's window and its progress window, and turns what the user sets there into
 * a fit. Controls that carry a callback code write into the preferences as soon as they change;
 * the lists, From, To, Fit and Overwrite are read only when Go is pressed. Go collects them into a
 * request and calls the fit directly, handing it a view that locks controls and draws each cycle.
 * The two flags in the shared window record let the close handler and Go agree on who ends the
 * busy state. The windows must be created before they are opened, since opening only fills
 * existing widgets.
 */
#include "fit/nn_fit_window.h"

#include <algorithm>
#include <cstdint>

#include "fit/nn_fit.h"
#include "ui/abort_window.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

NnWindow window;

// The callback codes of the window's objects.
enum Code {
    CODE_DONE = 0,
    CODE_GO = 1,
    CODE_CYCLES = 3,
    CODE_LEARN = 4,
    CODE_HIDDEN = 5,
    CODE_ANNEALING = 10,
    // The three squasher codes lie 10 above the values of NnSquasher, and the callback subtracts
    // 10 to get the preference: 12 becomes 2, SQUASH_STRAIGHT. Renumbering either side breaks
    // that.
    CODE_STEP = 11,
    CODE_STRAIGHT = 12,
    CODE_SIGMOID = 13,
    CODE_PICTEX = 15
};

// Holds no state of its own: it works on the one window record above, so a single instance serves
// every fit.
class WindowView : public NnView {
public:
    void set_controls_active(bool on) override {
        // The squashers, Cycles, Learn, Annealing and PiCTeX are left out, so a fit does not lock
        // them here. Their callbacks write to the preferences, which training reads as it goes.
        FL_OBJECT* objects[] = {window.inputs,    window.hidden, window.output,
                                window.from,      window.to,     window.fit,
                                window.overwrite, window.go,     window.done};
        for (FL_OBJECT* obj : objects) set_available(obj, on);
    }
    void start_progress() override {
        fl_clear_chart(window.chart);
        // Beyond 50 values the chart drops its oldest: after cycle 51 it shows cycles 2 to 51.
        fl_set_chart_maxnumb(window.chart, 50);
        fl_clear_browser(window.status);
        show_on_screen(window.progress, FL_PLACE_FREE, FL_FULLBORDER, "Fitting Neural Network");
    }
    void show_cycle(int cycle, float error) override {
        char line[TEXT_SIZE];
        // Fourteen decimals keep very small changes between cycles visible; an error of 0.5 prints
        // as 0.50000000000000, just 16 characters.
        snprintf(line, sizeof line, "%d,%16.14f", cycle, (double)error);
        fl_clear_browser(window.status);
        fl_add_browser_line(window.status, line);
        fl_add_chart_value(window.chart, error, "", FL_RED);
    }
};

WindowView view;

void go_pressed(AppContext& a) {
    NnRequest request;
    std::vector<int> output = selected_slots(window.output);
    // With no line selected the request keeps its -1. A hold browser has at most one selected
    // line, so the first is the whole selection.
    if (!output.empty()) request.output = output.front();
    request.inputs = selected_slots(window.inputs);
    request.from = (int)fl_get_counter_value(window.from);
    request.to = (int)fl_get_counter_value(window.to);
    // Taken from the preferences, not the counter, because the Hidden callback has already stored
    // the value there.
    request.hidden = a.wb.prefs.nn_hidden_nodes;
    snprintf(request.fitted, sizeof request.fitted, "%s", fl_get_input(window.fit));
    request.overwrite = fl_get_button(window.overwrite) != 0;
    Host host = a.host();
    // Must be set before the fit starts and cleared after it returns: a close arriving in between
    // takes the other path in window_closed.
    window.running = true;
    int result = run_nn_fit(a.wb, host, &view, request);
    window.running = false;
    // A result of -1 means training never began, so only 0 hides the form; the visibility test
    // skips one already off the screen.
    if (result == 0 && window.progress->visible) fl_hide_form(window.progress);
    // Runs after either result, so a fit stopped by an alert does not leave the controls locked.
    view.set_controls_active(true);
    a.state.show_status("Waiting for Variables for Neural Network");
    // The window manager closed the window during the fit: the busy state it
    // would have ended lasted until now, so nothing else could start.
    if (window.closed_while_running) {
        // Cleared here so that the next fit does not end the busy state on account of an old
        // close.
        window.closed_while_running = false;
        a.state.show_status("Ready");
        a.state.leave_busy();
    }
}

// Changes take effect at once, and Done only closes the window: it does not undo them.
void nn_window_callback(FL_OBJECT* obj, long code) {
    AppContext& a = app();
    Preferences& p = a.wb.prefs;
    switch (code) {
        case CODE_DONE: close_dialog_form(a.windows, a.state, window.form, SLOT_NN_FIT); break;
        case CODE_GO: go_pressed(a); break;
        case CODE_CYCLES: p.nn_cycles = (int)fl_get_counter_value(obj); break;
        case CODE_LEARN: p.nn_learn = (float)fl_get_counter_value(obj); break;
        case CODE_HIDDEN: p.nn_hidden_nodes = (int)fl_get_counter_value(obj); break;
        case CODE_ANNEALING: p.nn_annealing = fl_get_button(obj) != 0; break;
        case CODE_STEP:
        case CODE_STRAIGHT:
        case CODE_SIGMOID: p.nn_squash = (int)code - 10; break;
        case CODE_PICTEX: p.nn_pictex = fl_get_button(obj) != 0; break;
        default: break;
    }
}

// Outside a fit this is the ordinary dialog close. During one, it only records the close and lets
// the toolkit hide the form, leaving go_pressed to end the busy state once run_nn_fit has
// returned.
int window_closed(FL_FORM* form, void*) {
    if (!window.running) return dialog_close_handler(form, (void*)(intptr_t)SLOT_NN_FIT);
    remember_geometry(app().windows, form, SLOT_NN_FIT);
    window.closed_while_running = true;
    return FL_OK;
}

// A negative code marks an object whose value is read later; it gets a callback that does nothing,
// since the toolkit would otherwise hand the object back from its event loop.
FL_OBJECT* with_code(FL_OBJECT* obj, long code, const char* tip) {
    fl_set_object_callback(obj, code < 0 ? do_nothing : nn_window_callback, code);
    with_tip(obj, tip);
    return obj;
}

// Starts as a whole-number counter with steps of 1 and 10; bounds are left to the caller, and
// Learn replaces precision and steps too.
FL_OBJECT* counter(int y, const char* label, long code, const char* tip) {
    FL_OBJECT* obj = fl_add_counter(FL_NORMAL_COUNTER, 140, y, 140, 20, label);
    fl_set_object_lalign(obj, FL_ALIGN_LEFT);
    fl_set_counter_precision(obj, 0);
    fl_set_counter_step(obj, 1, 10);
    return with_code(obj, code, tip);
}

FL_OBJECT* check(int y, const char* label, long code, const char* tip) {
    return with_code(fl_add_checkbutton(FL_PUSH_BUTTON, 20, y, 90, 20, label), code, tip);
}

void create_progress_window() {
    window.progress = fl_bgn_form(FL_UP_BOX, 500, 200);
    FL_OBJECT* obj = window.abort = fl_add_button(FL_NORMAL_BUTTON, 10, 160, 200, 30, "Abort");
    fl_set_object_lcol(obj, FL_RED);
    fl_set_object_callback(obj, request_abort, 0);
    fl_set_object_gravity(obj, FL_SouthWest, FL_SouthWest);
    with_tip(obj, "Abort the current fitting attempt");
    obj = window.chart = fl_add_chart(FL_LINE_CHART, 10, 10, 480, 140, "");
    fl_set_object_gravity(obj, FL_NorthWest, FL_SouthEast);
    obj = window.status = fl_add_browser(FL_NORMAL_BROWSER, 340, 160, 150, 30, "Status:");
    fl_set_object_lalign(obj, FL_ALIGN_LEFT);
    // The line is cleared and written again for each cycle, which would flicker if drawn directly.
    fl_set_object_dblbuffer(obj, 1);
    // One line that changes every cycle: a scroll bar would only hide it.
    fl_set_browser_hscrollbar(obj, FL_OFF);
    fl_set_browser_vscrollbar(obj, FL_OFF);
    fl_set_object_gravity(obj, FL_SouthEast, FL_SouthEast);
    fl_end_form();
    fl_set_form_atclose(window.progress, ignore_close, nullptr);
}

}  // namespace

NnWindow& nn_window() { return window; }

void create_nn_window() {
    window.form = fl_bgn_form(FL_UP_BOX, 300, 370);
    FL_OBJECT* obj = window.output =
        fl_add_browser(FL_HOLD_BROWSER, 20, 20, 120, 160, "Output Variable");
    fl_set_object_lalign(obj, FL_ALIGN_TOP);
    // The lists stand too near the top for these labels at the toolkit's size.
    fl_set_object_lsize(obj, FL_TINY_SIZE);
    with_code(obj, -1, nullptr);
    obj = window.inputs = fl_add_browser(FL_MULTI_BROWSER, 160, 20, 120, 160, "Input Variable(s)");
    fl_set_object_lalign(obj, FL_ALIGN_TOP);
    fl_set_object_lsize(obj, FL_TINY_SIZE);
    with_code(obj, -1, nullptr);

    // The order matters: entry i becomes squasher[i], which open_nn_window presses for preference
    // value i + 1.
    struct {
        int y;
        const char* label;
        long code;
        const char* tip;
    } const squashers[] = {
        {190, "step", CODE_STEP, "Use a discontinuous squasher function"},
        {210, "straight", CODE_STRAIGHT, "Use a linear squasher function"},
        {230, "sigmoid", CODE_SIGMOID, "Use the standard squasher function"},
    };
    // The group confines the radio buttons' mutual exclusion to these three.
    fl_bgn_group();
    for (int i = 0; i < 3; i++) {
        const auto& s = squashers[i];
        window.squasher[i] =
            with_code(fl_add_lightbutton(FL_RADIO_BUTTON, 20, s.y, 80, 20, s.label), s.code, s.tip);
    }
    fl_end_group();
    window.pictex = check(260, "PiCTeX", CODE_PICTEX, "Include PiCTeX image of network in TeXLog");
    window.annealing =
        check(280, "Annealing", CODE_ANNEALING, "Add some noise to the training process");
    // Smaller, with Hidden: below, the two labels clear each other.
    fl_set_object_lsize(window.annealing, FL_TINY_SIZE);
    // Neither this switch nor Fit: is stored in the preferences or reset on opening, so both keep
    // their last state while the program runs.
    window.overwrite = check(300, "Overwrite", -1, "Overwrite exisitng values in Fit:");

    window.cycles =
        counter(190, "Cycles:", CODE_CYCLES, "How many training iterations should be performed?");
    window.from = counter(210, "From:", -1, "Limit training to these observations.");
    // At the toolkit's size these labels reach the squasher buttons.
    fl_set_object_lsize(window.cycles, FL_TINY_SIZE);
    fl_set_object_lsize(window.from, FL_TINY_SIZE);
    window.to = counter(230, "To:", -1, "Limit training to these observations.");
    window.learn = counter(250, "Learn:", CODE_LEARN,
                           "Set learning speed (smaller is slower, but more likely to reach "
                           "optimum).");
    fl_set_counter_precision(window.learn, 2);
    fl_set_counter_step(window.learn, 0.01, 0.1);
    window.hidden = counter(270, "Hidden:", CODE_HIDDEN, "How many hidden nodes for the network?");
    // Fixed limits can be set once here; those of the other counters are set on each opening.
    fl_set_counter_bounds(window.hidden, 1, MAX_HIDDEN);
    fl_set_object_lsize(window.hidden, FL_TINY_SIZE);

    obj = window.fit = fl_add_input(FL_NORMAL_INPUT, 140, 300, 140, 20, "Fit:");
    // Leaves room for the terminating null in the request's NAME_SIZE buffer.
    fl_set_input_maxchars(obj, NAME_SIZE - 1);
    with_code(obj, -1, "Variable name to store fitted observations after training.");
    window.go = with_code(fl_add_button(FL_NORMAL_BUTTON, 20, 330, 120, 30, "Go"), CODE_GO,
                          "Go ahead and train the specified network");
    window.done = with_code(fl_add_button(FL_NORMAL_BUTTON, 160, 330, 120, 30, "Done"), CODE_DONE,
                            "OK, I'm done playing with Neural Networks");
    fl_end_form();
    fl_set_form_atclose(window.form, window_closed, nullptr);
    // Called after fl_end_form because the toolkit adds new objects to whichever form is open.
    create_progress_window();
}

// Refills the lists and counters from the current data and preferences, then shows the form last
// so that it appears complete.
void open_nn_window(AppContext& a) {
    Workbench& wb = a.wb;
    const Preferences& p = wb.prefs;
    begin_dialog(a.state, "Waiting for Variables for Neural Network");
    fill_name_browser(window.output, wb.data);
    fill_name_browser(window.inputs, wb.data);
    // With no observations the count would be 0; raising it to 1 keeps the From and To ranges at 1
    // to 1 instead of upside down.
    int largest = std::max(largest_count(wb.data), 1);
    // A preference outside 1 to 3 leaves the buttons as they were; 2 presses only squasher[1],
    // straight.
    if (p.nn_squash >= 1 && p.nn_squash <= 3)
        for (int i = 0; i < 3; i++) fl_set_button(window.squasher[i], p.nn_squash == i + 1);
    fl_set_button(window.annealing, p.nn_annealing == 1);
    // The picture goes into the TeX log, so the switch is offered only while it logs.
    bool tex_logging = wb.out.logs.log[LOG_TEX].logging != 0;
    // Setting a button from code does not run its callback, so showing it off while the log is
    // closed leaves the stored preference alone.
    fl_set_button(window.pictex, tex_logging && p.nn_pictex == 1);
    set_available(window.pictex, tex_logging);
    PreferenceLimits cycles = preference_limits(&Preferences::nn_cycles);
    // Bounds go in before the value here and below, because the toolkit clips a value to the
    // bounds in force: a To of 200 would be cut to 50 if the last data had only 50 rows.
    fl_set_counter_bounds(window.cycles, cycles.lo, cycles.hi);
    fl_set_counter_value(window.cycles, p.nn_cycles);
    fl_set_counter_value(window.hidden, p.nn_hidden_nodes);
    PreferenceLimits learn = preference_limits(&Preferences::nn_learn);
    fl_set_counter_bounds(window.learn, learn.lo, learn.hi);
    fl_set_counter_value(window.learn, p.nn_learn);
    fl_set_counter_bounds(window.from, 1, largest);
    fl_set_counter_value(window.from, 1);
    fl_set_counter_bounds(window.to, 1, largest);
    fl_set_counter_value(window.to, largest);
    fit_observation_counter(window.from, 10);
    fit_observation_counter(window.to, 10);
    show_dialog_form(a.windows, window.form, "Neural Network Fit", SLOT_NN_FIT);
}
