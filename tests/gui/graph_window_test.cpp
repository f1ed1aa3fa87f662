// The graph window on the real forms, with a recording fake gnuplot first on PATH.
#include "gui_harness.h"
#include "ui/widgets.h"

#include "gnuplot_fixture.h"

#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include "graph/graph_window.h"
#include "testutil.h"

namespace {

// Drives the real Graph window and its plot attributes dialog, then checks the widgets, the state
// in a.wb and a.windows, and the text a fake gnuplot read from its pipe. A typical test adds
// variables, opens the window through a menu item, works the widgets and closes the window before
// it calls sent(). The forms are created once and shared by all tests, and reset_gui leaves their
// input fields and buttons alone, so several tests put such widgets back by hand at their end.
struct GraphWindowTest : GuiTest {
    GraphWindow& g = graph_window();
    PlotAttributesWindow& attr = plot_attributes_window();
    std::string dir = make_temp_dir();
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    FakeGnuplotOnPath fake{dir};
    // Stands for a missing observation in the test data. With it in {2, M, 9}, the Y range
    // measured below still starts at 1, not at -999999.
    const float M = -999999.0f;

    void SetUp() override {
        GuiTest::SetUp();
        setenv("TMPDIR", dir.c_str(), 1);
    }
    // A failed ASSERT can leave the window open, so it is closed here while dir, where the fake's
    // input is captured, still exists. The base class comes last because it reports expected
    // alerts that never came, and closing the window is still part of the test.
    void TearDown() override {
        if (a.wb.gnuplot.window_open) close_graph_window(a);
        unsetenv("TMPDIR");
        remove_tree(dir);
        GuiTest::TearDown();
    }
    // What the fake gnuplot read; complete once the window has closed.
    std::string sent() { return read_file(dir + "/stdin"); }
    double value(FL_OBJECT* c) { return fl_get_counter_value(c); }
    void bounds(FL_OBJECT* c, double lo, double hi) {
        double l, h;
        fl_get_counter_bounds(c, &l, &h);
        EXPECT_EQ(lo, l);
        EXPECT_EQ(hi, h);
    }
    void steps(FL_OBJECT* c, double small, double large) {
        double s, l;
        fl_get_counter_step(c, &s, &l);
        EXPECT_DOUBLE_EQ(small, s);
        EXPECT_DOUBLE_EQ(large, l);
    }
    // Activates the object as a click would, then lets the toolkit handle what is pending. The
    // tests that need one particular button state use fl_set_button and fl_call_object_callback
    // instead, which set the state first and then run the callback.
    void press(FL_OBJECT* obj) {
        fl_trigger_object(obj);
        fl_check_forms();
    }
    // The menu and the toolbar button must agree, in activity and in label colour, whichever state
    // they are in. A disagreement is reported here, so the callers need test just the one returned
    // value.
    bool graph_entry_points_available() {
        bool menu = active(a.main.menu[MENU_GRAPH]), button = active(a.main.button[BUTTON_PLOT]);
        EXPECT_EQ(menu, button);
        EXPECT_EQ(menu ? FL_BLACK : FL_INACTIVE, (int)a.main.menu[MENU_GRAPH]->lcol);
        EXPECT_EQ(menu ? FL_BLACK : FL_INACTIVE, (int)a.main.button[BUTTON_PLOT]->lcol);
        return menu;
    }
};

TEST_F(GraphWindowTest, OpensInTheModeOfItsEntryPointAndGreysThem) {
    add("x", {1, 2, 3, 4});
    add("y", {5, 6});
    a.wb.prefs.numb_bars = 7;
    a.wb.prefs.graph_key_on = 1;
    a.wb.prefs.graph_overwrite_on = 0;
    // add() writes straight into the dataset and tells nobody, so the greying of the commands has
    // to be recomputed before the entry points can be expected to be available.
    refresh_commands(a);
    ASSERT_TRUE(graph_entry_points_available());

    run_menu_item(a, MenuItem::GRAPH_HISTOGRAM);
    ASSERT_TRUE(g.form->visible);
    EXPECT_STREQ("Graph", g.form->label);
    EXPECT_EQ(950, g.form->w);
    EXPECT_EQ(220, g.form->h);
    EXPECT_TRUE(a.wb.gnuplot.window_open);
    EXPECT_FALSE(graph_entry_points_available());
    EXPECT_EQ("@M@C3Graphing Variables", status());
    EXPECT_TRUE(active(a.main.menu[MENU_FILE])) << "the graph window is not a busy command";
    EXPECT_EQ(1, fl_get_button(g.histogram));
    EXPECT_EQ(0, fl_get_button(g.plot));
    for (FL_OBJECT* b : {g.x_browser, g.y_browser}) {
        ASSERT_EQ(2, fl_get_browser_maxline(b));
        EXPECT_STREQ("y", fl_get_browser_line(b, 2));
    }
    // The range follows the longest variable: x has four values and y two, so From and To start at
    // 1 and 4.
    EXPECT_EQ(1, value(g.from));
    EXPECT_EQ(4, value(g.to));
    bounds(g.from, 1, 4);
    bounds(g.to, 1, 4);
    EXPECT_EQ(7, value(g.bars));
    bounds(g.bars, 1, 50);
    EXPECT_EQ(1, fl_get_button(g.key));
    EXPECT_EQ(0, fl_get_button(g.overwrite));
    EXPECT_EQ(1, fl_get_button(g.normal));
    EXPECT_STREQ("postscript", fl_get_input(g.format));
    EXPECT_STREQ("eps 'helvetica' 20", fl_get_input(g.options));

    press(g.plot);
    EXPECT_EQ(0, fl_get_button(g.histogram));
    EXPECT_EQ(1, fl_get_button(g.plot));
    press(g.plot);  // pressing the chosen one keeps it chosen
    EXPECT_EQ(1, fl_get_button(g.plot));

    // Copied while the window is open, because the name is needed after Done to see that the file
    // is gone.
    std::string data = a.wb.gnuplot.data_file_name;
    EXPECT_TRUE(file_exists(data));
    press(g.done);
    EXPECT_FALSE(g.form->visible);
    EXPECT_FALSE(a.wb.gnuplot.window_open);
    EXPECT_TRUE(graph_entry_points_available());
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_FALSE(file_exists(data));
    EXPECT_EQ(-1, a.wb.gnuplot.child_pid);
    std::string stream = sent();
    // rfind with position 0 can match at the very start alone, so 0 means the stream begins with
    // this text. The next check takes the last five characters, the length of "exit\n"; a stream
    // shorter than that would make substr throw.
    EXPECT_EQ(0u, stream.rfind("set print '/dev/fd/3'\nset xrange[0:15]\n", 0));
    EXPECT_EQ("exit\n", stream.substr(stream.size() - 5));

    // The toolbar's Plot button, while another command holds the busy state.
    a.state.enter_busy();
    press(a.main.button[BUTTON_PLOT]);
    ASSERT_TRUE(g.form->visible);
    EXPECT_EQ(0, fl_get_button(g.histogram));
    EXPECT_EQ(1, fl_get_button(g.plot));
    run_menu_item(a, MenuItem::GRAPH_PLOT);  // a second window never opens
    EXPECT_TRUE(a.wb.gnuplot.window_open);
    close_graph_window(a);
    a.state.leave_busy();
}

TEST_F(GraphWindowTest, NoGnuplotNoWindow) {
    add("x", {1, 2});
    refresh_commands(a);
    // With no descriptor to spare the pipe cannot be made, so gnuplot cannot start.
    rlimit saved;
    getrlimit(RLIMIT_NOFILE, &saved);
    // Just the soft limit is lowered, which lets the process raise it again. Descriptors 0, 1 and
    // 2 are the standard streams, and a limit of 3 makes 2 the highest number that can be handed
    // out.
    rlimit none = saved;
    none.rlim_cur = 3;
    setrlimit(RLIMIT_NOFILE, &none);
    dialogs->expect_alert("Hmmmm I can't seen to run gnuplot",
                          "Sorry, can't graph anything without it",
                          "You can get it from http://www.gnuplot.info/");
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    // Restored before the first check, so that the rest of the test and TearDown can open files
    // again.
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_FALSE(g.form->visible);
    EXPECT_FALSE(a.wb.gnuplot.window_open);
    EXPECT_TRUE(graph_entry_points_available());
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_STREQ("", a.wb.gnuplot.data_file_name);
}

TEST_F(GraphWindowTest, TurningAutoOffPrefillsTheAxisRange) {
    add("a", {1, 5, 3});
    add("b", {2, M, 9});
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    // Marker values that the data cannot produce: if they survive the callback, nothing was
    // measured.
    fl_set_counter_value(g.x_from, 0.5);
    fl_set_counter_value(g.x_to, 0.7);

    // No X variable chosen: nothing to measure.
    fl_set_button(g.x_auto, 0);
    fl_call_object_callback(g.x_auto);
    EXPECT_DOUBLE_EQ(0.5, value(g.x_from));
    EXPECT_DOUBLE_EQ(0.7, value(g.x_to));

    fl_select_browser_line(g.y_browser, 1);
    fl_select_browser_line(g.y_browser, 2);
    fl_set_button(g.y_auto, 0);
    fl_call_object_callback(g.y_auto);
    // The range spans both chosen variables: 1 comes from a = {1, 5, 3} and 9 from b = {2, M, 9}.
    // For this span of 8 the expected steps are 0.1 and 0.4.
    EXPECT_EQ(1, value(g.y_from));
    EXPECT_EQ(9, value(g.y_to));
    steps(g.y_from, 0.1, 0.4);
    steps(g.y_to, 0.1, 0.4);

    // Turning it on again changes nothing.
    fl_set_counter_value(g.y_to, 4);
    fl_set_button(g.y_auto, 1);
    fl_call_object_callback(g.y_auto);
    EXPECT_EQ(4, value(g.y_to));

    // To below From: observation 1 only.
    fl_select_browser_line(g.x_browser, 2);
    fl_set_counter_value(g.from, 3);
    fl_set_counter_value(g.to, 2);
    // The box was already off, so it is switched on first to make the next callback a real change
    // to off. With From 3 and To 2 the measured value is the first one of b, 2, at both ends; the
    // 9 in observation 3 does not count.
    fl_set_button(g.x_auto, 1);
    fl_call_object_callback(g.x_auto);
    fl_set_button(g.x_auto, 0);
    fl_call_object_callback(g.x_auto);
    EXPECT_EQ(2, value(g.x_from));
    EXPECT_EQ(2, value(g.x_to));
}

TEST_F(GraphWindowTest, GoDrawsWhatTheWindowSays) {
    add("x", {1, 2, 3});
    add("a", {4, 5, 6});
    add("b", {7, 8, 9});
    a.wb.prefs.numb_bars = 9;
    run_menu_item(a, MenuItem::GRAPH_HISTOGRAM);

    // Bars: kept within 1 to 50, and the histogram uses the value at once.
    fl_set_counter_value(g.bars, 80);
    fl_call_object_callback(g.bars);
    EXPECT_EQ(50, a.wb.prefs.numb_bars);
    fl_set_counter_value(g.bars, 2);
    fl_call_object_callback(g.bars);
    EXPECT_EQ(2, a.wb.prefs.numb_bars);
    fl_select_browser_line(g.x_browser, 2);
    press(g.go);
    // Two bars must give eight lines in the data file, which shows that the count just set was
    // used and not the 9 from before the window opened.
    std::string bars = read_file(a.wb.gnuplot.data_file_name);
    EXPECT_EQ(8, std::count(bars.begin(), bars.end(), '\n'));
    ASSERT_EQ(1, fl_get_browser_maxline(a.main.output_area));
    EXPECT_STREQ("plot>\tPlotted a (not saved)", fl_get_browser_line(a.main.output_area, 1));

    // The flags follow their buttons.
    press(g.key);
    EXPECT_EQ(1, a.wb.prefs.graph_key_on);
    EXPECT_EQ(1, fl_get_button(g.key));
    // A flag that is neither 0 nor 1 must settle: 5 becomes 1 on the first press and 0 on the
    // second.
    a.wb.prefs.graph_normal_on = 5;
    press(g.normal);
    EXPECT_EQ(1, a.wb.prefs.graph_normal_on);
    press(g.normal);
    EXPECT_EQ(0, a.wb.prefs.graph_normal_on);
    EXPECT_EQ(0, fl_get_button(g.normal));

    press(g.plot);
    fl_select_browser_line(g.x_browser, 1);
    fl_select_browser_line(g.y_browser, 3);
    fl_select_browser_line(g.y_browser, 2);
    fl_set_button(g.x_auto, 0);
    fl_set_counter_value(g.x_from, 2);
    // An axis from 2 to 2 has no width. Go widens it by moving To to 2.1, and the stream then
    // carries xrange[2.000000:2.100000].
    fl_set_counter_value(g.x_to, 2);
    // The quotes inside the title would end gnuplot's own quoted string; they are dropped, so the
    // stream has "T 1".
    fl_set_input(g.title, "T \"1\"");
    fl_set_input(g.save_as, (dir + "/p.eps").c_str());
    fl_set_input(g.format, "png");
    fl_set_input(g.options, "");
    press(g.go);
    EXPECT_DOUBLE_EQ(2.1, value(g.x_to));
    EXPECT_STREQ("png", a.wb.prefs.graph_output_format);
    EXPECT_EQ("plot>\tPlotted a, b vs x (saved to " + dir + "/p.eps)",
              std::string(fl_get_browser_line(a.main.output_area, 2)));
    std::string f = a.wb.gnuplot.data_file_name;
    press(g.done);
    std::string stream = sent();
    // The save asks gnuplot whether the graph was drawn before it sends the terminal.
    EXPECT_NE(std::string::npos,
              stream.find("set autoscale\nset xrange[2.000000:2.100000]\nset key\n"
                          "set title \"T 1\"\nset xlabel\nset ylabel\nplot '" +
                          f + "' using 1:2 title 'a' w linespoints lt 2 pt 0 , '" + f +
                          "' using 1:3 title 'b' w linespoints lt 3 pt 0 \nprint sprintf("
                          "\"zorvat-answer %d %d %s\", 3, GPVAL_ERRNO, GPVAL_ERRMSG)\n"
                          "reset errors\nset term png \n"));
    fl_set_button(g.x_auto, 1);
}

TEST_F(GraphWindowTest, HostileFormatOrOptionsAreRefusedBeforeAnythingIsDrawn) {
    add("x", {1, 2, 3});
    add("a", {4, 5, 6});
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_select_browser_line(g.x_browser, 1);
    fl_select_browser_line(g.y_browser, 2);
    fl_set_input(g.save_as, (dir + "/p.png").c_str());
    fl_set_input(g.format, "png");
    fl_set_input(g.options, "size system('touch x'),24");
    // The alert is scripted before the press because the box comes up while Go is being handled.
    dialogs->expect_alert("Refused graph_output_options: size system('touch x'),24",
                          "Allowed are words, numbers, commas, blanks and quoted font names",
                          "with no quote, backslash, backquote or ( inside; nothing was sent to "
                          "gnuplot");
    press(g.go);
    fl_set_input(g.format, "png`touch x`");
    // Emptied so that the format is the one field left to refuse in the second round.
    fl_set_input(g.options, "");
    dialogs->expect_alert("Refused graph_output_format: png`touch x`",
                          "A gnuplot terminal name is one word of letters and digits",
                          "Nothing was sent to gnuplot");
    press(g.go);
    // Neither round may change the preference, not even the plain "png" that stood beside the
    // refused options in the first.
    EXPECT_STREQ("postscript", a.wb.prefs.graph_output_format);
    EXPECT_EQ(0, fl_get_browser_maxline(a.main.output_area));
    press(g.done);
    std::string stream = sent();
    // GoDrawsWhatTheWindowSays finds this command in front of a plot, so its absence shows that no
    // drawing was begun. The stream is printed on failure.
    EXPECT_EQ(std::string::npos, stream.find("set autoscale")) << stream;
    EXPECT_EQ(std::string::npos, stream.find("set term")) << stream;
    EXPECT_FALSE(file_exists(dir + "/p.png"));
    fl_set_input(g.save_as, "");
    fl_set_input(g.format, "postscript");
}

TEST_F(GraphWindowTest, AttributesDialogEditsOneVariablesStyles) {
    add("x", {1, 2});
    add("a", {3, 4});
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_select_browser_line(g.y_browser, 2);
    show_plot_attributes(g.y_browser, 0);
    ASSERT_TRUE(attr.form->visible);
    EXPECT_STREQ("Plot Attributes of a", attr.form->label);
    // The starting line style is the variable's index plus one: 2 for index 1 here, and lt 1 for
    // x, index 0, in the plot command below.
    EXPECT_EQ(2, value(attr.line_style));
    EXPECT_EQ(0, value(attr.point_style));
    bounds(attr.line_style, 0, 7);
    bounds(attr.point_style, 0, 7);
    fl_set_counter_value(attr.line_style, 0);
    fl_set_counter_value(attr.point_style, 4);
    press(attr.done);
    EXPECT_FALSE(attr.form->visible);
    EXPECT_EQ(0, a.windows.plot_styles[1].line);
    EXPECT_EQ(4, a.windows.plot_styles[1].point);

    // A deselection opens nothing.
    fl_deselect_browser_line(g.y_browser, 2);
    show_plot_attributes(g.y_browser, 0);
    EXPECT_FALSE(attr.form->visible);

    // The window manager's close stores the styles too.
    fl_select_browser_line(g.y_browser, 1);
    show_plot_attributes(g.y_browser, 0);
    fl_set_counter_value(attr.point_style, 6);
    // The callback is run by hand and FL_OK is the answer that lets the toolkit hide the form,
    // which is why the test hides it itself afterwards.
    EXPECT_EQ(FL_OK, attr.form->close_callback(attr.form, attr.form->close_data));
    fl_hide_form(attr.form);
    EXPECT_EQ(6, a.windows.plot_styles[0].point);

    fl_select_browser_line(g.y_browser, 2);
    fl_select_browser_line(g.x_browser, 1);
    press(g.go);
    std::string f = a.wb.gnuplot.data_file_name;
    press(g.done);
    EXPECT_NE(std::string::npos,
              sent().find("plot '" + f + "' using 1:2 title 'x' w linespoints lt 1 pt 6 , '" + f +
                          "' using 1:3 title 'a' w points pt 4 \n"));
}

TEST_F(GraphWindowTest, ReopeningRestoresPlaceNewFileAndFreshStyles) {
    add("x", {1, 2});
    add("a", {3, 4});
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_set_input(g.title, "kept");
    fl_set_form_geometry(g.form, 40, 60, 900, 240);
    fl_check_forms();
    std::string first = a.wb.gnuplot.data_file_name;
    a.windows.plot_styles[1].line = 0;
    a.windows.plot_styles[1].point = 7;

    // Closed by the window manager.
    EXPECT_EQ(FL_OK, g.form->close_callback(g.form, g.form->close_data));
    fl_hide_form(g.form);
    EXPECT_FALSE(a.wb.gnuplot.window_open);
    EXPECT_TRUE(graph_entry_points_available());
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_FALSE(file_exists(first));
    EXPECT_EQ(-1, a.wb.gnuplot.child_pid);
    // Taken by value, as the form is moved before the reopening. The size is compared with the
    // numbers set above, the position just with what the slot holds.
    WindowGeometry slot = a.windows.geometry[SLOT_GRAPH];
    EXPECT_EQ(900, slot.w);
    EXPECT_EQ(240, slot.h);

    // Moves the hidden form away from the remembered place, so that the checks below can pass only
    // if opening the window applies the slot.
    fl_set_form_geometry(g.form, 5, 5, 950, 220);
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_check_forms();
    EXPECT_EQ(slot.x, g.form->x);
    EXPECT_EQ(slot.y, g.form->y);
    EXPECT_EQ(900, g.form->w);
    EXPECT_EQ(240, g.form->h);
    EXPECT_NE(first, a.wb.gnuplot.data_file_name);
    EXPECT_TRUE(file_exists(a.wb.gnuplot.data_file_name));
    EXPECT_EQ(2, a.windows.plot_styles[1].line);
    EXPECT_EQ(0, a.windows.plot_styles[1].point);
    EXPECT_STREQ("kept", fl_get_input(g.title));
    close_graph_window(a);
    fl_set_input(g.title, "");
    // Back to the size that the first test expects, since this form is shared.
    fl_set_form_size(g.form, 950, 220);
}

TEST_F(GraphWindowTest, DatasetChangesReachTheOpenWindow) {
    add("x", {1, 2, 3});
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_set_counter_value(g.to, 2);

    Dataset& d = a.wb.data;
    int v = add_variable(d, "long", "");
    // Five values against the three of x: the upper bound rises to 5 while To stays at 2.
    for (int k = 0; k < 5; k++) append_value(d.variables[v], k);
    notify_dataset_changed(a.wb, REFRESH_ADDED);
    EXPECT_EQ(2, fl_get_browser_maxline(g.x_browser));
    EXPECT_STREQ("long", fl_get_browser_line(g.y_browser, 2));
    bounds(g.to, 1, 5);
    EXPECT_EQ(2, value(g.to)) << "values are left alone";
    EXPECT_EQ(0, a.windows.plot_styles[1].point);
    EXPECT_EQ(2, a.windows.plot_styles[1].line);

    d.variables[v].count = 4;
    notify_dataset_changed(a.wb, REFRESH_COUNTS);
    bounds(g.to, 1, 4);

    // Unlike REFRESH_ADDED, this refresh also resets the values: To goes from 2 to the new upper
    // bound, 4.
    notify_dataset_changed(a.wb, REFRESH_ALL);
    EXPECT_EQ(1, value(g.from));
    EXPECT_EQ(4, value(g.to));
    EXPECT_EQ(2, fl_get_browser_maxline(g.y_browser));

    // The dataset emptied: the window closes as by Done and gnuplot stops.
    std::string data = a.wb.gnuplot.data_file_name;
    a.state.enter_busy();
    // Dropped from the end, so index 0 still names the first variable for the second call.
    drop_variable(a.wb, 1);
    drop_variable(a.wb, 0);
    EXPECT_EQ(0, fl_get_browser_maxline(g.x_browser));
    a.state.leave_busy();
    EXPECT_FALSE(g.form->visible);
    EXPECT_FALSE(a.wb.gnuplot.window_open);
    EXPECT_EQ(-1, a.wb.gnuplot.child_pid);
    EXPECT_FALSE(file_exists(data));
    EXPECT_FALSE(graph_entry_points_available());
    EXPECT_EQ("exit\n", sent().substr(sent().size() - 5));
}

}  // namespace

namespace {

// The counters take no typing: the large step grows by tens until about 300 presses
// cross the bounds, never below the window's own.
TEST(ObservationStep, APowerOfTenThatCrossesTheBoundsInAFewHundredPresses) {
    struct Case {
        double upper, large, want;
    };
    // The step grows tenfold while upper / step is above about 316. 3160 / 10 = 316 keeps 10, and
    // 3170 / 10 = 317 moves to 100. For 1e6 it passes 10, 100 and 1000 and stops at 1e4, which
    // leaves 100 presses.
    for (Case c : {Case{10, 10, 10}, Case{3160, 10, 10}, Case{3170, 10, 100}, Case{1e4, 10, 100},
                   Case{1e4, 100, 100}, Case{1e6, 10, 1e4}, Case{1e6, 100, 1e4},
                   Case{2147483647, 10, 1e7}})
        EXPECT_EQ(c.want, observation_step(c.upper, c.large)) << c.upper << " " << c.large;
}

// A million observations: the To counter's value, 1000000, was once cut to "00000"
// in the Graph window; it steps by ten thousand, and a small dataset gets the
// window's own steps back.
TEST_F(GraphWindowTest, AMillionObservationsFitTheCountersAndStepByTenThousand) {
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    // The label size of the counter while no data is loaded, kept to compare with the size once a
    // small dataset follows the large one.
    int designed = g.to->lsize;
    close_graph_window(a);
    add("x", {});
    for (int k = 0; k < 1000000; k++) append_value(a.wb.data.variables[0], (float)k);
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    EXPECT_EQ(1000000, value(g.to));
    // 1000000 / 1000 = 1000 presses would be too many, 1000000 / 10000 = 100 is not, so the large
    // step is 10000.
    steps(g.to, 1, 10000);
    steps(g.from, 1, 10000);
    // The field between the four buttons, each as wide as the counter is high.
    int field = (int)(g.to->w - 4 * g.to->h);
    EXPECT_LE(fl_get_string_width(g.to->lstyle, g.to->lsize, "1000000", 7), field);
    close_graph_window(a);

    // Shortens the variable by its count alone. The reopened window must go back to the step of 10
    // and to the first label size.
    a.wb.data.variables[0].count = 3;
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    steps(g.to, 1, 10);
    EXPECT_EQ(designed, g.to->lsize);
}

}  // namespace
