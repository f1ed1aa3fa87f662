/*
 * Builds and runs the preferences dialog from tables that pair a widget with the Preferences field
 * it edits. Edits take effect at once: the callbacks copy widgets into the Workbench's record, and
 * fill_preferences_window copies the record back after Defaults or Load and before the form is
 * shown. Save therefore writes the record and need not look at the widgets.
 * create_preferences_window must run before the other functions, because they use the form and
 * objects it stores in the one shared window. Output font changes go through set_output_font,
 * whether from a click or from a stored setting.
 */
#include "config/preferences_window.h"

#include "config/preferences_commands.h"
#include "core/numbers.h"
#include "help/tips_window.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"

namespace {

// The one instance, used by the callbacks directly because the toolkit hands them only an object
// and a number.
PreferencesWindow window;

// Three columns of labels share 650 pixels: at the toolkit's default size the
// longer ones run into the next column.
const int LABEL_SIZE_PREFS = FL_TINY_SIZE;

// One check button; its row number in CHECKS is also its index in window.check, so filling and
// reading back walk the two together.
struct CheckLayout {
    const char* label;
    int y, w;
    int Preferences::*flag;
    const char* tip;
};

const CheckLayout CHECKS[PREFERENCE_CHECKS] = {
    {"Quick drop", 20, 100, &Preferences::quick_dropping, "You probably want this on"},
    {"Graph key", 40, 100, &Preferences::graph_key_on,
     "Include a variable key in gnuplot'ed graphs"},
    {"Graph overwrite", 60, 120, &Preferences::graph_overwrite_on,
     "Should new graphic files overwrite old ones?"},
    {"Graph normal", 80, 120, &Preferences::graph_normal_on,
     "Superimpose a normal distribution on histograms"},
    {"GA crossover", 100, 100, &Preferences::ga_cross_ok,
     "Allow GA strings to mate (exchange information)"},
    {"GA mutation", 120, 100, &Preferences::ga_mutate_ok, "Allow GA strings to randomly mutate"},
    {"GA perturbation", 140, 100, &Preferences::ga_perturbe_ok,
     "Include small perturbations in GA fitting values"},
    {"GA Force Inclusion", 160, 120, &Preferences::ga_force,
     "Force at least one term for every included variable in GA Fit"},
    {"NN annealing", 180, 120, &Preferences::nn_annealing,
     "Include some noise in the NN training process"},
    {"NN PiCTeX", 200, 120, &Preferences::nn_pictex,
     "If a TexLog is open, include a PiCTeX picture of the network"},
    {"Pearls of Wisdom", 220, 110, &Preferences::pearls_of_wisdom,
     "Display a little message about statistics/econometrics at startup"},
    {"Balloon Help", 240, 110, &Preferences::balloon_help,
     "Turn these little popup help balloons on and off"},
    {"Assume Sample Data", 260, 120, &Preferences::assume_sample,
     "If set on, use N-1 for various estimations"},
};

// A counter shows a whole number, or (the learning rate only) a real one.
struct CounterLayout {
    const char* label;
    int y;
    // One of whole and real is set and the other is null. The code tests real first, and its
    // presence also selects two decimals for the display.
    int Preferences::*whole;
    float Preferences::*real;
    double small, large;  // the arrows' steps; the bounds are the table's
    const char* tip;
};

const CounterLayout COUNTERS[PREFERENCE_COUNTERS] = {
    {"Histogram bars:", 20, &Preferences::numb_bars, nullptr, 1, 10,
     "Number of vertical bars in a histogram"},
    {"GA cycles:", 40, &Preferences::ga_cycles, nullptr, 1, 10,
     "Number of iterations to perform"},
    {"GA updates:", 60, &Preferences::ga_update, nullptr, 1, 10,
     "Fequency with which visual feedback should be updated"},
    {"GA mutation:", 80, &Preferences::ga_mutate, nullptr, 1, 10,
     "1/Value probability of a mutation"},
    {"GA maxR:", 100, &Preferences::ga_maxreal, nullptr, 1, 10,
     "Largest possible absolute value for fitted coefficients"},
    {"GA bit length:", 120, &Preferences::ga_bitsize, nullptr, 1, 10,
     "Number of bits per coefficient"},
    {"GA pool size:", 140, &Preferences::ga_poolsize, nullptr, 1, 10,
     "Number of strings in the GA pool"},
    {"GA swaps:", 160, &Preferences::ga_swap, nullptr, 1, 10,
     "How many worst strings to replace with best fitting strings"},
    {"GA crossover:", 180, &Preferences::ga_cross, nullptr, 1, 10,
     "1/Value probability of a crossover"},
    {"GA perturbation:", 200, &Preferences::ga_perturbe, nullptr, 1, 10,
     "1/Value probability of a perturbation"},
    {"GA tolerance:", 220, &Preferences::ga_tolerance, nullptr, 1, 10,
     "Exit fit if errors fall to this amount"},
    {"NN cycles:", 240, &Preferences::nn_cycles, nullptr, 1, 10,
     "Number of training iterations to perform"},
    // The single arrow steps by 0.1 and the double arrow by 0.01 here.
    {"NN learn:", 260, nullptr, &Preferences::nn_learn, 0.1, 0.01,
     "Learning speed for NN training"},
};

struct InputLayout {
    const char* label;
    int y;
    char (Preferences::*text)[TEXT_SIZE];  // none for the missing-value code
    const char* tip;
};

// The missing-value row comes last and has no text field, so loops that use INPUTS[i].text stop
// just before it. A new text row must go above it, or those loops would use a null member pointer.
const int MISSING_VALUE_INPUT = PREFERENCE_INPUTS - 1;

const InputLayout INPUTS[PREFERENCE_INPUTS] = {
    {"Graph Format:", 20, &Preferences::graph_output_format, "Default Gnuplot graph file format"},
    {"Graph Options:", 40, &Preferences::graph_output_options,
     "Any valid Gnuplot options for the graph file format"},
    {"Gnuplot geomtery:", 60, &Preferences::gnuplot_geometry, "Size of Gnuplot graphing window"},
    {"Print Command:", 80, &Preferences::print_command,
     "System command to print a normal (ASCII) text file"},
    {"TeX Command:", 100, &Preferences::tex_command, "System command to process a TeX input file"},
    {"DVI view command:", 120, &Preferences::dviview_command, "System command to view a dvi file"},
    {"DVI print command:", 140, &Preferences::dviprint_command,
     "System command to print a dvi file"},
    {"TeX preamble:", 160, &Preferences::tex_preamble,
     "Commands to appear at the top of every TeXLog file"},
    {"TeX graphic left:", 180, &Preferences::tex_graphmacrol, "See Help --> TeXLog"},
    {"TeX graphic right:", 200, &Preferences::tex_graphmacror, "See Help --> TeXLog"},
    {"Missing Value:", 220, nullptr, "A floating point value to represent missing data"},
};

struct FontLayout {
    const char* label;
    // size is the point size given to the output area, and it is used for the button's own label
    // too.
    int x, w, size;
    const char* tip;
};

// The output area's sizes, in points, by font code 1 to 3.
const FontLayout FONTS[OUTPUT_FONTS] = {
    {"Small", 395, 60, 10, "Make main window font small"},
    {"Normal", 460, 75, 12, "Make main window font normal"},
    {"Large", 540, 90, 18, "Make main window font large"},
};

struct ActionLayout {
    const char* label;
    int x, w;
    PreferencesAction code;
    const char* tip;
};

const ActionLayout ACTIONS[] = {
    {"Defaults", 20, 140, PREFS_DEFAULTS, "Set all options to default values"},
    {"Load", 170, 140, PREFS_LOAD, "Read options from ~/.zorvatrc"},
    {"Save", 320, 150, PREFS_SAVE, "Save all values to ~/.zorvatrc"},
    {"Done", 480, 150, PREFS_DONE, "OK, I'm done setting preferences"},
};

void preferences_action(FL_OBJECT* obj, long code);

// Shared by all the counters: whichever one changed, the whole set is copied, so the callback need
// not know which it was.
void counters_to_preferences(FL_OBJECT*, long) {
    Preferences& p = app().wb.prefs;
    for (int i = 0; i < PREFERENCE_COUNTERS; i++) {
        double v = fl_get_counter_value(window.counter[i]);
        if (COUNTERS[i].real)
            p.*COUNTERS[i].real = (float)v;
        else
            p.*COUNTERS[i].whole = (int)v;  // toward zero
    }
}

void inputs_to_preferences(FL_OBJECT*, long) {
    Preferences& p = app().wb.prefs;
    // This field is a number in the record, so its text is parsed, while the others are copied as
    // strings.
    p.missing_value = parse_atof(fl_get_input(window.input[MISSING_VALUE_INPUT]));
    for (int i = 0; i < MISSING_VALUE_INPUT; i++)
        snprintf(p.*INPUTS[i].text, TEXT_SIZE, "%s", fl_get_input(window.input[i]));
}

// Serves both the check buttons and the four action buttons. The checks are copied before the code
// is looked at, so Save and Done work with what the form shows, and Defaults or Load then
// overwrite those values.
void preferences_action(FL_OBJECT*, long code) {
    AppContext& a = app();
    Preferences& p = a.wb.prefs;
    for (int i = 0; i < PREFERENCE_CHECKS; i++)
        p.*CHECKS[i].flag = fl_get_button(window.check[i]) ? 1 : 0;
    // Applied on each call, so a click on Balloon Help works at once, without waiting for Save.
    if (p.balloon_help)
        tips_on();
    else
        tips_off();
    Host host = a.host();
    switch (code) {
        case PREFS_DEFAULTS:
            set_default_preferences(p);
            a.windows.forget_places();
            // The record has changed behind the widgets. Without this refill the next click would
            // copy the old check states back over the new defaults.
            fill_preferences_window(a);
            break;
        case PREFS_LOAD:
            load_preferences_command(a.wb, host);
            // The result of the load is not needed: after a failure the record is unchanged, and
            // the refill just shows the same settings again.
            fill_preferences_window(a);
            break;
        case PREFS_DONE: close_dialog_form(a.windows, a.state, window.form, SLOT_PREFERENCES); break;
        case PREFS_SAVE: save_preferences_command(a.wb, host); break;
        default: break;  // a check button
    }
}

}  // namespace

PreferencesWindow& preferences_window() { return window; }

// Makes the objects and hooks up their callbacks but sets no preference values; those come from
// fill_preferences_window. The objects are stored by table row, so the order of the tables fixes
// what each index means.
void create_preferences_window() {
    PreferencesWindow& w = window;
    w.form = fl_bgn_form(FL_UP_BOX, 650, 330);
    for (int i = 0; i < PREFERENCE_CHECKS; i++) {
        const CheckLayout& s = CHECKS[i];
        // Codes 1 to 11 only: 12 to 15 are the buttons' actions.
        long code = i + 1 < PREFS_DEFAULTS ? i + 1 : PREFS_DEFAULTS - 1;
        // With the actions starting at 12, rows 0 to 10 get codes 1 to 11 and the last two get 11
        // again. Sharing is possible because preferences_action rereads all the checks and does
        // not use such a code to tell them apart.
        w.check[i] = check_button(20, s.y, s.w, 20, s.label, preferences_action, code, s.tip,
                                  LABEL_SIZE_PREFS);
    }
    for (int i = 0; i < PREFERENCE_COUNTERS; i++) {
        const CounterLayout& s = COUNTERS[i];
        w.counter[i] = counter(FL_NORMAL_COUNTER, 220, s.y, 150, 20, s.label, s.tip);
        // The learning rate moves in steps as small as 0.01, so it needs two decimals; the whole
        // numbers show none.
        fl_set_counter_precision(w.counter[i], s.real ? 2 : 0);
        fl_set_object_lsize(w.counter[i], LABEL_SIZE_PREFS);
        fl_set_object_callback(w.counter[i], counters_to_preferences, 0);
    }
    for (int i = 0; i < PREFERENCE_INPUTS; i++) {
        const InputLayout& s = INPUTS[i];
        // The missing-value field is a float input, which restricts what can be typed to a number.
        // The text fields take at most TEXT_SIZE-1 characters, so a full one still fits its array
        // with the terminator.
        FL_OBJECT* obj = w.input[i] =
            i == MISSING_VALUE_INPUT
                ? with_tip(fl_add_input(FL_FLOAT_INPUT, 480, s.y, 150, 20, s.label), s.tip)
                : input(480, s.y, 150, 20, s.label, TEXT_SIZE - 1, s.tip);
        fl_set_object_lsize(obj, LABEL_SIZE_PREFS);
        // The callback runs when the user finishes with the field, not at each keystroke, so a
        // half-typed command or number does not reach the settings.
        fl_set_input_return(obj, FL_RETURN_END);
        fl_set_object_callback(obj, inputs_to_preferences, 0);
    }
    // Radio buttons exclude one another within their group, so the group holds the three font
    // buttons and nothing else.
    fl_bgn_group();
    for (int i = 0; i < OUTPUT_FONTS; i++) {
        const FontLayout& s = FONTS[i];
        // The callback argument is the font code, one more than the index: the button at index 2
        // passes 3, for Large.
        w.font[i] = light_button(FL_RADIO_BUTTON, s.x, 250, s.w, 30, s.label, set_output_font,
                                 i + 1, s.tip, s.size);
    }
    fl_end_group();
    // "Normal" at its own size runs past its 75-pixel button: its label takes the next
    // smaller size (the output area still gets 12).
    fl_set_object_lsize(w.font[1], FL_SMALL_SIZE);
    // Lights Normal to begin with. A stored main_font of 0 makes apply_main_font return early, and
    // this is then the button that stays lit.
    fl_set_button(w.font[1], 1);
    for (const ActionLayout& s : ACTIONS) {
        FL_OBJECT* obj = button(s.x, 290, s.w, 30, s.label, preferences_action, s.code, s.tip, 12);
        // The tips and sizes come from the table, but the four objects have named members, so each
        // code is matched to its member here. A new action needs a case as well as a row.
        switch (s.code) {
            case PREFS_DEFAULTS: w.defaults = obj; break;
            case PREFS_LOAD: w.load = obj; break;
            case PREFS_SAVE: w.save = obj; break;
            case PREFS_DONE: w.done = obj; break;
        }
    }
    fl_end_form();
    set_dialog_close_handler(w.form, SLOT_PREFERENCES);
}

// The form is filled each time it opens, since the settings can also be changed from other windows
// while it is closed.
void show_preferences(AppContext& a) {
    begin_dialog(a.state, "Adjusting Preferences");
    fill_preferences_window(a);
    show_dialog_form(a.windows, window.form, "Preferences", SLOT_PREFERENCES);
}

// Copies the record into the widgets. Callers that replace settings in bulk must call it, or the
// form goes on showing the old ones.
void fill_preferences_window(AppContext& a) {
    const Preferences& p = a.wb.prefs;
    // Holds back drawing until the unfreeze at the end, so the many changes appear as one redraw.
    fl_freeze_form(window.form);
    for (int i = 0; i < PREFERENCE_COUNTERS; i++) {
        const CounterLayout& s = COUNTERS[i];
        FL_OBJECT* c = window.counter[i];
        fl_set_counter_value(c, s.real ? (double)(p.*s.real) : (double)(p.*s.whole));
        // The same table limits that the file reader applies, so a counter cannot be set to a
        // number that the next read would change.
        PreferenceLimits l = s.real ? preference_limits(s.real) : preference_limits(s.whole);
        fl_set_counter_bounds(c, l.lo, l.hi);
        fl_set_counter_step(c, s.small, s.large);
    }
    for (int i = 0; i < PREFERENCE_CHECKS; i++)
        fl_set_button(window.check[i], p.*CHECKS[i].flag != 0);
    char code[TEXT_SIZE];
    snprintf(code, sizeof code, "%f", p.missing_value);
    // Shown with six decimals: the default appears as -999999.000000.
    fl_set_input(window.input[MISSING_VALUE_INPUT], code);
    for (int i = 0; i < MISSING_VALUE_INPUT; i++) fl_set_input(window.input[i], p.*INPUTS[i].text);
    apply_main_font(a);
    fl_unfreeze_form(window.form);
}

// Puts the stored font code into effect. main_font has no limits in the preferences table, so a
// file may hold any number: 0 leaves the output area as it is, and anything else other than 1 or 3
// counts as 2. A stored 7 thus gives Normal, and set_output_font then writes 2 back to the record.
void apply_main_font(AppContext& a) {
    int code = a.wb.prefs.main_font;
    if (code == 0) return;
    if (code != 1 && code != 3) code = 2;
    set_output_font(window.font[code - 1], code);
}

// Used as the font buttons' callback and called directly by apply_main_font. Code 3 selects
// FONTS[2] and sets 18 points.
void set_output_font(FL_OBJECT* button, long code) {
    // Keeps code - 1 inside FONTS; a code outside the range changes nothing.
    if (code < 1 || code > OUTPUT_FONTS) return;
    AppContext& a = app();
    a.set_output_font_size(FONTS[code - 1].size);
    // apply_main_font comes here without a click, so the old button is put out by hand before the
    // chosen one is lit.
    for (FL_OBJECT* b : window.font) fl_set_button(b, 0);
    fl_set_button(button, 1);
    a.wb.prefs.main_font = (int)code;
}
