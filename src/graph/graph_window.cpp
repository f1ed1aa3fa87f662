/*
 * Builds the graph window and its plot-attributes dialog, and turns what the user sets there into
 * a GraphRequest for plot_variables or draw_histogram. The widgets live in two file-wide objects
 * that create_graph_window must fill before any other function here uses them. Opening the window
 * marks it open, loads its controls and starts gnuplot; closing it by either route stops gnuplot
 * and gives the graph commands back. While it is open, dataset changes arrive through
 * graph_dataset_changed. Plot styles and preferences are kept in the application context, so they
 * outlast the window.
 */
#include "graph/graph_window.h"

#include <algorithm>
#include <cstdlib>

#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "ui/app_context.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

GraphWindow graph;
PlotAttributesWindow attributes;

enum { AXIS_X = 1, AXIS_Y = 2 };
enum { FLAG_KEY = 1, FLAG_OVERWRITE = 2, FLAG_NORMAL = 3 };

// Lines of a browser are slots, counted from 1.
int first_selected(FL_OBJECT* browser) {
    // Slots are used as indexes from 0, so -1 can stand for "nothing selected"; callers test for
    // it before using the result.
    std::vector<int> slots = selected_slots(browser);
    return slots.empty() ? -1 : slots.front();
}

int all_selected(FL_OBJECT* browser, std::vector<int>& slots) {
    // Replaces whatever the vector held, so its size on entry does not matter and no selection
    // leaves it empty with a result of 0.
    slots = selected_slots(browser);
    return (int)slots.size();
}

// A flag counts as on only when it is exactly 1, the same test toggle_graph_flag makes.
void show_flags(const Preferences& p) {
    fl_set_button(graph.key, p.graph_key_on == 1);
    fl_set_button(graph.overwrite, p.graph_overwrite_on == 1);
    fl_set_button(graph.normal, p.graph_normal_on == 1);
}

void set_mode(GraphMode mode) {
    // Both buttons are set because they are plain push buttons, which the toolkit does not make
    // exclude each other.
    fl_set_button(graph.histogram, mode == GRAPH_HISTOGRAM);
    fl_set_button(graph.plot, mode == GRAPH_PLOT);
}

// Takes a snapshot of all the controls, so the drawing functions work from the request and not
// from the widgets. Which of them runs is decided by the Plot button alone.
void go_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    GraphRequest r;
    r.x = first_selected(graph.x_browser);
    r.ny = all_selected(graph.y_browser, r.ys);
    r.from = (int)fl_get_counter_value(graph.from);
    r.to = (int)fl_get_counter_value(graph.to);
    r.x_auto = fl_get_button(graph.x_auto);
    r.x_from = fl_get_counter_value(graph.x_from);
    r.x_to = fl_get_counter_value(graph.x_to);
    r.y_auto = fl_get_button(graph.y_auto);
    r.y_from = fl_get_counter_value(graph.y_from);
    r.y_to = fl_get_counter_value(graph.y_to);
    // Text longer than its field is cut to fit and still terminated.
    snprintf(r.title, sizeof r.title, "%s", fl_get_input(graph.title));
    snprintf(r.x_label, sizeof r.x_label, "%s", fl_get_input(graph.x_label));
    snprintf(r.y_label, sizeof r.y_label, "%s", fl_get_input(graph.y_label));
    snprintf(r.save_as, sizeof r.save_as, "%s", fl_get_input(graph.save_as));
    snprintf(r.format, sizeof r.format, "%s", fl_get_input(graph.format));
    snprintf(r.options, sizeof r.options, "%s", fl_get_input(graph.options));
    reset_plot_styles(a.windows.plot_styles, a.wb.data.variable_count, REFRESH_COUNTS);
    // Entry j of styles belongs to entry j of ys: with slots 2 and 5 selected, styles[0] is the
    // style of slot 2 and styles[1] that of slot 5.
    for (int j = 0; j < r.ny; j++) r.styles.push_back(a.windows.plot_styles[r.ys[j]]);

    // Plotting a million points keeps gnuplot busy for a while: asked first.
    const long PLOT_CONFIRM_POINTS = 1000000;
    // Both ends of the range count, and no Y selection counts as one series. From 1 to 400000 with
    // three Y variables gives 1200000 points and is asked about; 1 to 500000 with two gives
    // exactly 1000000 and is not.
    long points = ((long)r.to - r.from + 1) * std::max(r.ny, 1);
    // Without an X variable the question is skipped and the request goes straight to
    // plot_variables.
    if (fl_get_button(graph.plot) && points > PLOT_CONFIRM_POINTS && r.x >= 0) {
        char count[TEXT_SIZE];
        snprintf(count, sizeof count, "%ld points will be plotted", points);
        // Any answer but 1 returns before anything is sent to gnuplot.
        if (a.dialogs->choice("That is a Big Plot", count, "Plot them all, or change the range first?",
                              "Plot All", "Change Range", "Cancel") != 1)
            return;
    }
    Host host = a.host();
    if (fl_get_button(graph.plot))
        plot_variables(a.wb, host, r);
    else
        draw_histogram(a.wb, host, r);
    // An empty axis interval was widened: show what was sent.
    if (r.x_to != fl_get_counter_value(graph.x_to)) fl_set_counter_value(graph.x_to, r.x_to);
    if (r.y_to != fl_get_counter_value(graph.y_to)) fl_set_counter_value(graph.y_to, r.y_to);
}

void done_callback(FL_OBJECT*, long) { close_graph_window(app()); }

// The Histogram button's argument is 1, the Plot button's 2.
void mode_callback(FL_OBJECT*, long button) {
    // Clicking a push button that is already down releases it; setting both again here keeps one
    // mode chosen.
    set_mode(button == 1 ? GRAPH_HISTOGRAM : GRAPH_PLOT);
}

void bars_callback(FL_OBJECT* obj, long) {
    // Stored at once in the preferences, from which show_graph_window loads the counter the next
    // time.
    app().wb.prefs.numb_bars = (int)fl_get_counter_value(obj);
}

void toggle_graph_flag(FL_OBJECT*, long which) {
    Preferences& p = app().wb.prefs;
    // Flips the preference without reading the button; which values other than FLAG_KEY and
    // FLAG_OVERWRITE select the normal curve.
    int* flag = which == FLAG_KEY         ? &p.graph_key_on
                : which == FLAG_OVERWRITE ? &p.graph_overwrite_on
                                          : &p.graph_normal_on;
    *flag = *flag == 1 ? 0 : 1;
    // Redraws all three buttons from the preferences, so button and stored flag cannot drift
    // apart.
    show_flags(p);
}

// Turning Auto off fills that axis's counters with the span of the selected variables over the
// chosen observations, giving the user a starting range to adjust.
void prefill_axis_range(FL_OBJECT* obj, long axis) {
    if (fl_get_button(obj)) return;  // turned on: gnuplot chooses again
    AppContext& a = app();
    int from = (int)fl_get_counter_value(graph.from);
    int to = (int)fl_get_counter_value(graph.to);
    // One element to begin with, because the X branch writes vars[0] directly; the Y branch
    // replaces the whole vector.
    std::vector<int> vars(1);
    int n = 0;
    if (axis == AXIS_X) {
        vars[0] = first_selected(graph.x_browser);
        // No X selection gives n = 0, which returns below before the slot -1 could reach
        // value_span.
        n = vars[0] < 0 ? 0 : 1;
    } else {
        n = all_selected(graph.y_browser, vars);
    }
    if (n == 0) return;
    // With nothing to measure the counters keep what they hold.
    ValueSpan span = value_span(a.wb, vars.data(), n, from, to);
    if (!span.found) return;
    FL_OBJECT* lo = axis == AXIS_X ? graph.x_from : graph.y_from;
    FL_OBJECT* hi = axis == AXIS_X ? graph.x_to : graph.y_to;
    fl_set_counter_value(lo, span.lo);
    fl_set_counter_value(hi, span.hi);
    // The large step is a twentieth of the span: values from 10 to 50 give 2. The cast makes the
    // subtraction run in double.
    double large = ((double)span.hi - span.lo) / 20;
    fl_set_counter_step(lo, 0.1, large);
    fl_set_counter_step(hi, 0.1, large);
}

// Shared by the Done button and the window manager's close, so both keep the chosen styles.
void store_plot_attributes() {
    AppContext& a = app();
    int slot = attributes.attribute_slot;
    // The slot was remembered when the dialog opened, and the dataset may have shrunk since; a
    // slot past its end is dropped.
    if (slot < 0 || slot >= a.wb.data.variable_count) return;
    reset_plot_styles(a.windows.plot_styles, a.wb.data.variable_count, REFRESH_COUNTS);
    // The order matters: PlotStyle takes the line style first, then the point style.
    a.windows.plot_styles[slot] = PlotStyle{(int)fl_get_counter_value(attributes.line_style),
                                            (int)fl_get_counter_value(attributes.point_style)};
}

void attributes_done(FL_OBJECT*, long) {
    store_plot_attributes();
    fl_hide_form(attributes.form);
}

int attributes_close_handler(FL_FORM*, void*) {
    store_plot_attributes();
    // FL_OK lets the toolkit hide the form itself, so unlike attributes_done there is no
    // fl_hide_form here.
    return FL_OK;
}

// Dataset changes while the window is open.
void refresh_graph_window(const Workbench& wb, int mode) {
    const Dataset& d = wb.data;
    int largest = largest_count(d);
    // These two modes leave the existing browser lines alone, so the user's selections survive.
    if (mode == REFRESH_ADDED || mode == REFRESH_COUNTS) {
        fl_set_counter_bounds(graph.from, 1, largest);
        fl_set_counter_bounds(graph.to, 1, largest);
        fit_observation_counter(graph.from, 10);
        fit_observation_counter(graph.to, 10);
        int last = d.variable_count - 1;
        if (mode == REFRESH_ADDED && last >= 0) {
            fl_add_browser_line(graph.x_browser, d.variables[last].name);
            fl_add_browser_line(graph.y_browser, d.variables[last].name);
        }
        return;
    }
    // In every other mode the names may no longer match their lines, so the lists and the range
    // start afresh.
    fill_name_browser(graph.x_browser, d);
    fill_name_browser(graph.y_browser, d);
    init_range_counters(graph.from, graph.to, d);
}

}  // namespace

void graph_dataset_changed(AppContext& a, int mode) {
    // Done even when the window is closed, because the styles are remembered between openings; the
    // widgets are touched only while it is open.
    reset_plot_styles(a.windows.plot_styles, a.wb.data.variable_count, mode);
    if (a.wb.gnuplot.window_open) refresh_graph_window(a.wb, mode);
}

namespace {

// Leaving the program while the window is open still stops gnuplot and removes
// its file.
void close_gnuplot_at_exit() {
    // An exit handler takes no arguments, so the context is looked up here, and without one
    // nothing is done.
    if (AppContext* a = current_app()) close_gnuplot(a->wb.gnuplot);
}

const int RIGHT_INSIDE = FL_ALIGN_RIGHT | FL_ALIGN_INSIDE;

// An axis range: the toolkit's bounds and precision, as any value may be wanted.
FL_OBJECT* axis_counter(int x, int y, const char* label) {
    return counter(FL_NORMAL_COUNTER, x, y, 130, 30, label);
}

void create_attributes_dialog() {
    PlotAttributesWindow& w = attributes;
    w.form = fl_bgn_form(FL_NO_BOX, 230, 110);
    fl_add_box(FL_UP_BOX, 0, 0, 230, 110, "");
    w.point_style = counter(FL_SIMPLE_COUNTER, 80, 10, 140, 20, "");
    fl_set_counter_precision(w.point_style, 0);
    // Widened to the left from 10, 70: right-aligned, the words keep
    // their place and no longer reach the window's edge.
    caption(4, 10, 76, 20, "Point Style:", RIGHT_INSIDE);
    w.line_style = counter(FL_SIMPLE_COUNTER, 80, 40, 140, 20, "");
    fl_set_counter_precision(w.line_style, 0);
    caption(4, 40, 76, 20, "Line Style:", RIGHT_INSIDE);
    w.done = button(10, 70, 210, 30, "Done", attributes_done);
    fl_end_form();
    // Closing from the title bar then stores the styles just as Done does.
    fl_set_form_atclose(w.form, attributes_close_handler, nullptr);
}

}  // namespace

GraphWindow& graph_window() { return graph; }
PlotAttributesWindow& plot_attributes_window() { return attributes; }

void create_graph_window(AppContext& a) {
    GraphWindow& g = graph;
    g.form = fl_bgn_form(FL_NO_BOX, 950, 220);
    fl_add_box(FL_UP_BOX, 0, 0, 950, 220, "");

    caption(20, 10, 170, 20, "X Variable");
    // A hold browser keeps one line selected, which suits first_selected; the Y list is a multi
    // browser, read with all_selected.
    g.x_browser = browser(FL_HOLD_BROWSER, 20, 40, 170, 130);
    caption(210, 10, 170, 20, "Y Variable(s)");
    g.y_browser = browser(FL_MULTI_BROWSER, 210, 40, 170, 130);
    fl_set_browser_dblclick_callback(g.y_browser, show_plot_attributes, 0);

    g.go = button(210, 180, 80, 30, "Go!", go_callback, 0, "Go ahead and plot it");
    g.done = button(300, 180, 80, 30, "Done", done_callback, 0, "I'm done graphing variables");
    fl_set_object_lcol(g.done, FL_YELLOW);

    // At x = 442 the label "Save As:" clears the Y list on its left.
    g.save_as = input(442, 20, 138, 30, "Save As:");
    g.title = input(442, 60, 138, 30, "Title:");
    g.y_label = input(442, 100, 138, 30, "Y Label:");
    g.x_label = input(442, 140, 138, 30, "X Label:");

    // A pixel wider to the left than laid out, so that its clip keeps the "F".
    caption(589, 20, 41, 30, "From:", RIGHT_INSIDE);
    // 20 high in their 30-pixel rows: the toolkit makes a counter's buttons as wide
    // as it is high, and the field between them holds seven digits so.
    g.from = range_counter(630, 25, 140, 20);
    caption(590, 60, 40, 30, "To:", RIGHT_INSIDE);
    g.to = range_counter(630, 65, 140, 20);
    // Labels too wide for the gap to the inputs on their left at the toolkit's size.
    g.format = input(630, 100, 140, 30, "Format:");
    fl_set_object_lsize(g.format, FL_TINY_SIZE);
    g.options = input(630, 140, 140, 30, "Options");
    fl_set_object_lsize(g.options, FL_TINY_SIZE);
    caption(590, 180, 40, 30, "Bars:", RIGHT_INSIDE);
    g.bars = counter(FL_SIMPLE_COUNTER, 630, 180, 140, 30, "");
    // Whole numbers only, as bars_callback converts the value to int.
    fl_set_counter_precision(g.bars, 0);
    fl_set_object_callback(g.bars, bars_callback, 0);

    fl_bgn_group();
    // The bottom row's labels that ran past their boxes into the next one take the
    // next smaller size.
    g.histogram = light_button(FL_PUSH_BUTTON, 20, 180, 80, 30, "Histogram", mode_callback, 1,
                               "Draw histogram plots", FL_TINY_SIZE);
    g.plot = light_button(FL_PUSH_BUTTON, 110, 180, 80, 30, "Plot", mode_callback, 2,
                          "Draw line/scatter plots");
    fl_end_group();

    g.key = check_button(390, 180, 70, 30, "Key", toggle_graph_flag, FLAG_KEY,
                         "Include a variable key in plot", FL_TINY_SIZE);
    g.overwrite = check_button(440, 180, 80, 30, "Overwrite", toggle_graph_flag, FLAG_OVERWRITE,
                               "Overwrite exisiting graph files", FL_TINY_SIZE);
    g.normal = check_button(520, 180, 80, 30, "Normal", toggle_graph_flag, FLAG_NORMAL,
                            "Include a normal distribution in a histogram", FL_TINY_SIZE);

    caption(780, 20, 100, 20, "X Range");
    g.x_auto = check_button(850, 20, 60, 20, "Auto", prefill_axis_range, AXIS_X,
                            "Let zorvat set the range");
    // Ranges start out automatic. Setting the button from code does not run prefill_axis_range;
    // only a click does.
    fl_set_button(g.x_auto, 1);
    // At x = 812 the axis counters' "From:" clears the counters and inputs of the
    // middle column.
    g.x_from = axis_counter(812, 40, "From:");
    g.x_to = axis_counter(812, 80, "To:");
    caption(780, 120, 100, 20, "Y Range");
    g.y_auto = check_button(850, 120, 60, 20, "Auto", prefill_axis_range, AXIS_Y,
                            "Let zorvat set the range");
    fl_set_button(g.y_auto, 1);
    g.y_from = axis_counter(812, 140, "From:");
    g.y_to = axis_counter(812, 180, "To:");
    fl_end_form();
    fl_set_form_atclose(g.form, graph_close_handler, nullptr);

    // Called after fl_end_form because the toolkit builds one form at a time.
    create_attributes_dialog();

    // Keeps a repeated call from registering the exit handler again, which would make it run once
    // per registration.
    static bool registered = false;
    if (!registered) atexit(close_gnuplot_at_exit);
    registered = true;
}

void show_plot_attributes(FL_OBJECT* browser, long) {
    AppContext& a = app();
    Workbench& wb = a.wb;
    int line = fl_get_browser(browser);
    if (line <= 0 || line > wb.data.variable_count) return;  // a deselection
    int slot = attributes.attribute_slot = line - 1;
    for (FL_OBJECT* c : {attributes.line_style, attributes.point_style}) {
        // Bounds come before the values below, since the toolkit holds a counter's value within
        // its current bounds.
        fl_set_counter_bounds(c, 0, 7);
        fl_set_counter_step(c, 1, 1);
    }
    reset_plot_styles(a.windows.plot_styles, wb.data.variable_count, REFRESH_COUNTS);
    fl_set_counter_value(attributes.line_style, a.windows.plot_styles[slot].line);
    fl_set_counter_value(attributes.point_style, a.windows.plot_styles[slot].point);
    char title[TEXT_SIZE];
    snprintf(title, sizeof title, "Plot Attributes of %s", wb.data.variables[slot].name);
    // A dialog already on screen stays where it is and only changes its title to the new variable.
    if (attributes.form->visible)
        fl_set_form_title(attributes.form, title);
    else
        show_on_screen(attributes.form, FL_PLACE_FREE, -1, title);
}

void show_graph_window(AppContext& a, GraphMode mode) {
    Workbench& wb = a.wb;
    if (wb.gnuplot.window_open) return;  // one gnuplot at a time
    // Marks the window open before gnuplot starts, so each way out from here on has to call
    // enable_graph_controls.
    disable_graph_controls(a);
    a.state.show_status("Graphing Variables");
    fill_name_browser(graph.x_browser, wb.data);
    fill_name_browser(graph.y_browser, wb.data);
    init_range_counters(graph.from, graph.to, wb.data);
    PreferenceLimits bars = preference_limits(&Preferences::numb_bars);
    // Limits first, so that the stored bar count is set against the right bounds.
    fl_set_counter_bounds(graph.bars, bars.lo, bars.hi);
    fl_set_counter_step(graph.bars, 1, 1);
    fl_set_counter_value(graph.bars, wb.prefs.numb_bars);
    set_mode(mode);
    reset_plot_styles(a.windows.plot_styles, wb.data.variable_count, REFRESH_ALL);
    show_flags(wb.prefs);
    fl_set_input(graph.format, wb.prefs.graph_output_format);
    fl_set_input(graph.options, wb.prefs.graph_output_options);

    Host host = a.host();
    // The user has already been told of the failure, so only the status and the controls are put
    // back. The form has not been shown yet and needs no hiding.
    if (!begin_graph_session(wb, host)) {
        a.state.show_status("Ready");
        enable_graph_controls(a);
        return;
    }
    show_dialog_form(a.windows, graph.form, "Graph", SLOT_GRAPH);
    show_gnuplot_logo(wb, host);
}

// Both ways of closing: gnuplot stops and the window's place is remembered.
static void shut_graph_window(AppContext& a) {
    close_gnuplot(a.wb.gnuplot);
    // Hidden without store_plot_attributes, so styles not yet confirmed in the dialog are dropped.
    if (attributes.form->visible) fl_hide_form(attributes.form);
    // Runs while the graph form is still up; both callers let it disappear only afterwards.
    remember_geometry(a.windows, graph.form, SLOT_GRAPH);
}

void close_graph_window(AppContext& a) {
    shut_graph_window(a);
    // Hidden here because Done and a vanished dataset do not come through the toolkit's own close,
    // as graph_close_handler does.
    if (graph.form->visible) fl_hide_form(graph.form);
    a.state.show_status("Ready");
    enable_graph_controls(a);
}

int graph_close_handler(FL_FORM*, void*) {
    AppContext& a = app();
    shut_graph_window(a);
    a.state.show_status("Ready");
    enable_graph_controls(a);
    return FL_OK;
}

void disable_graph_controls(AppContext& a) {
    a.set_graph_commands(false);
    // This flag is what show_graph_window tests to refuse a second window and
    // graph_dataset_changed tests before touching the widgets.
    a.wb.gnuplot.window_open = true;
}

void enable_graph_controls(AppContext& a) {
    a.set_graph_commands(true);
    // Cleared only after gnuplot has been stopped or has failed to start, so a new window cannot
    // overlap the old session.
    a.wb.gnuplot.window_open = false;
}
