/*
 * Tests the regression window: its layout, the tables it prints, its refusals, the storing of
 * fitted values and the residual plots. A test adds variables, opens the window, sets lists and
 * counters, calls go() and reads the output through lines() and line(). The window stays open
 * after each run, whether it succeeds or is refused, and closes on DONE or by the window manager.
 * Its settings outlive an opening, so the fixture clears the name and Overwrite first, and tests
 * that change the other options put them back themselves.
 */
#include "gui_harness.h"
#include "help/tips_window.h"
#include "layout_check.h"
#include "stats/regression_window.h"

namespace {

struct RegressionWindowTest : GuiTest {
    RegressionWindow& w = regression_window();
    // The window keeps the name and the Overwrite setting from one opening to the next. Left over
    // from another test, a name would make a plain fit store a variable or stop at the alert that
    // it already exists.
    void SetUp() override {
        GuiTest::SetUp();
        fl_set_input(w.fitted_name, "");
        fl_set_button(w.overwrite, 0);
    }
    void TearDown() override {
        // Several tests, such as the one on input errors, end with the window open, so it is
        // hidden here.
        if (w.form->visible) fl_hide_form(w.form);
        GuiTest::TearDown();
    }
    void go() {
        fl_trigger_object(w.go);
        fl_check_forms();
    }
    // Browser lines count from 1, so this count is also the number of the last line, and
    // line(lines()) is the newest one.
    int lines() { return fl_get_browser_maxline(a.main.output_area); }
    std::string line(int n) { return fl_get_browser_line(a.main.output_area, n); }
};

TEST_F(RegressionWindowTest, WidgetsStandWhereTheLayoutPutsThem) {
    const Place places[] = {
        {w.dependent, 10, 40, 130, 170, "", nullptr},
        {w.independents, 160, 40, 130, 170, "", nullptr},
        // The range, Go and DONE stand 62 pixels lower than the layout's, below the
        // rows of the errors and of the two check buttons.
        {w.from, 42, 342, 98, 20, "From:", nullptr},
        {w.to, 190, 342, 100, 20, "To:", nullptr},
        {w.go, 10, 372, 130, 30, "Go", "Run the specified regression"},
        {w.done, 160, 372, 130, 30, "DONE", "I'm done doing regressions"},
        {w.errors, 130, 284, 160, 26, "Standard Errors:",
         "Errors of the Coefficients and Tests table: classical, heteroskedasticity-consistent "
         "(HC0-HC3) or Newey-West (HAC)"},
        {w.diagnostics, 10, 310, 120, 26, "Diagnostics",
         "Add the Residual Diagnostics table: Breusch-Pagan, White, Jarque-Bera and RESET"},
        {w.plots, 160, 310, 130, 26, "Residual Plots",
         "Plot the residuals against the fitted values, and their normal Q-Q plot, in gnuplot"},
        {w.fitted_name, 105, 220, 185, 30, "Fitted Values in:", nullptr},
        {w.overwrite, 100, 250, 90, 30, "Overwrite", "Overwrite existing values in Fit:"},
    };
    for (const Place& p : places) check_place(p);
    EXPECT_EQ(FL_HOLD_BROWSER, w.dependent->type);
    EXPECT_EQ(FL_MULTI_BROWSER, w.independents->type);
    // An ASSERT, so that the loop below does not ask for the text of items that are not there.
    ASSERT_EQ(6, fl_get_choice_maxitems(w.errors));
    const char* errors[] = {"Classical", "HC0", "HC1", "HC2", "HC3", "HAC"};
    // Choice items are numbered from 1 and the array from 0, hence i + 1.
    for (int i = 0; i < 6; i++) EXPECT_STREQ(errors[i], fl_get_choice_item_text(w.errors, i + 1));
}

// The choice of errors names the new table; Diagnostics adds its table after it.
TEST_F(RegressionWindowTest, ErrorsAndDiagnosticsReachTheTables) {
    add("x", {1, 2, 3, 4, 5, 6, 7, 8});
    add("y", {2, 4, 5, 4, 5, 8, 7, 9});
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_check_forms();
    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    fl_set_choice(w.errors, 5);  // HC3
    fl_set_button(w.diagnostics, 1);
    go();
    bool titled = false, diagnosed = false;
    // The tables are searched for by title, so the test does not depend on how many lines come
    // before them. With |= a match stays recorded when later lines differ.
    for (int n = 1; n <= lines(); n++) {
        titled |= line(n) ==
                  "@f@Stbl>  OLS Regression Results: Coefficients and Tests (HC3 Standard Errors)";
        diagnosed |= line(n) == "@f@Stbl>  OLS Regression Results: Residual Diagnostics";
    }
    EXPECT_TRUE(titled);
    EXPECT_TRUE(diagnosed);
    // SetUp does not reset the errors choice or Diagnostics, so both go back to their defaults
    // here; otherwise later tests would print other tables and their line numbers would shift.
    fl_set_choice(w.errors, 1);
    fl_set_button(w.diagnostics, 0);
    fl_trigger_object(w.done);
    fl_check_forms();
}

TEST_F(RegressionWindowTest, StaysOpenForRepeatedRunsUntilDone) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    // Opens the window by the main window's button; the menu item is tried further down, and both
    // must lead to the same form.
    run_button(a, BUTTON_REGRESS);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Regression Analysis", w.form->label);
    EXPECT_EQ("@M@C3Waiting for Variable Selection", status());
    EXPECT_FALSE(active(a.main.button[BUTTON_REGRESS]));
    EXPECT_EQ(2, fl_get_browser_maxline(w.dependent));
    EXPECT_EQ(2, fl_get_browser_maxline(w.independents));
    EXPECT_EQ(5.0, fl_get_counter_value(w.to));
    EXPECT_EQ(300, w.form->w);
    EXPECT_EQ(410, w.form->h);

    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    fl_select_browser_line(w.independents, 2);  // also the dependent: left out
    go();
    EXPECT_EQ("reg>\tOLS Regression Equation: y = a + b1 * x ", line(1));
    // R-square is 0.6 for these data, so adjusted it is 1 - 0.4 * 4 / 3 = 0.4667.
    EXPECT_EQ("@f@Stbl>      Adj R-square   0.4667", line(8));
    int first = lines();
    go();
    // The second run appends the same number of lines as the first, which shows that the output is
    // added to and that the selections are still in force.
    EXPECT_EQ(2 * first, lines());
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ("@M@C3Waiting for Variable Selection", status());
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));

    // Neither 320 nor 370 is the size the form is built with, so the stored geometry must come
    // from this resize.
    fl_set_form_geometry(w.form, 111, 99, 320, 370);
    fl_check_forms();
    fl_trigger_object(w.done);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(320, a.windows.geometry[SLOT_REGRESSION].w);
    EXPECT_EQ(370, a.windows.geometry[SLOT_REGRESSION].h);

    // The menu item opens it again, where it was left.
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ(320, w.form->w);
    // FL_OK lets the library hide the form. Called directly like this, the callback only ends the
    // busy state, so the test hides the form itself.
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    fl_hide_form(w.form);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

// Walks through the refusals in the order in which Go meets them: dependent, independents, range,
// number of observations. Each step mends just the fault before it, so that the next one is
// reached. No refusal may close the window or end the busy state.
TEST_F(RegressionWindowTest, InputErrorsKeepTheWindowOpenAndBusy) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);

    dialogs->expect_alert("No Dependent Variable Selected!", "", "");
    go();
    fl_select_browser_line(w.dependent, 2);
    dialogs->expect_alert("No Independent Variables Selected!", "", "");
    go();
    fl_select_browser_line(w.independents, 2);
    dialogs->expect_alert("No Independent Variables Selected!", "", "");
    go();
    fl_select_browser_line(w.independents, 1);
    // With x added the selections are valid, so only the reversed range, 4 to 3, can stop the run.
    fl_set_counter_value(w.from, 4);
    fl_set_counter_value(w.to, 3);
    dialogs->expect_alert("From Value Greater than to Value!", "", "");
    go();
    EXPECT_EQ(0, lines());
    // Observations 2 to 4 are three, too few here for an intercept and one slope. Unlike the
    // earlier refusals, this one comes after the equation has been printed.
    fl_set_counter_value(w.from, 2);
    fl_set_counter_value(w.to, 4);
    dialogs->expect_alert("Not Enough Observations for Number of Variables", "", "");
    go();
    EXPECT_EQ(1, lines());  // the equation only
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ("@M@C3Waiting for Variable Selection", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
}

TEST_F(RegressionWindowTest, FittedValuesFromThirdObservationAndOverwrite) {
    add("x", {1, 2, 3, 4, 5, 6});
    // These values are exactly y = 2x + 1, so each fitted value equals the observed one whatever
    // range is used.
    add("y", {3, 5, 7, 9, 11, 13});
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    // The fit covers observations 3 to 6. The stored variable still has all six places, with the
    // missing value in the first two, so that its rows line up with the data.
    fl_set_counter_value(w.from, 3);
    fl_set_input(w.fitted_name, "yhat");
    go();
    ASSERT_EQ(3, a.wb.data.variable_count);
    // The reference stays in use over the next runs; overwriting must fill this same variable,
    // which the unchanged count of 3 confirms.
    const Variable& fit = a.wb.data.variables[2];
    EXPECT_STREQ("yhat", fit.name);
    EXPECT_EQ(6, fit.count);
    EXPECT_EQ(a.wb.prefs.missing_value, fit.values[0]);
    EXPECT_EQ(a.wb.prefs.missing_value, fit.values[1]);
    EXPECT_FLOAT_EQ(7, fit.values[2]);
    EXPECT_FLOAT_EQ(13, fit.values[5]);
    // The message counts the whole length of the variable, including the two missing values at its
    // start.
    EXPECT_EQ("reg>\t6 fitted observations stored in yhat", line(lines()));

    // Again with Overwrite off: refused; on: replaced, no new variable.
    fl_set_counter_value(w.from, 1);
    dialogs->expect_alert("Variable Name for Fitted Values Already Exists", "", "");
    go();
    // The value is still missing, so the refused run wrote nothing, although From = 1 would have
    // given a fitted value here.
    EXPECT_EQ(a.wb.prefs.missing_value, fit.values[0]);
    fl_set_button(w.overwrite, 1);
    go();
    EXPECT_EQ(3, a.wb.data.variable_count);
    // Observation 1 is now in the range and gets 2 * 1 + 1 = 3.
    EXPECT_FLOAT_EQ(3, fit.values[0]);

    // The name and the Overwrite setting survive closing and opening.
    fl_trigger_object(w.done);
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    EXPECT_STREQ("yhat", fl_get_input(w.fitted_name));
    EXPECT_EQ(1, fl_get_button(w.overwrite));
}

TEST_F(RegressionWindowTest, FullDatasetRefusesANewFittedVariable) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    a.wb.data.variable_limit = 5;
    // Fills the places after x and y with v2, v3 and v4. Each name uses the current count, so no
    // two are alike, and the dataset then stands exactly at its limit.
    while (a.wb.data.variable_count < 5)
        add(("v" + std::to_string(a.wb.data.variable_count)).c_str(), {1});
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    fl_set_input(w.fitted_name, "fit");
    dialogs->expect_alert("No Room to Add Fitted Variable", "", "");
    go();
    EXPECT_EQ(5, a.wb.data.variable_count);
}

}  // namespace

#include "gnuplot_fixture.h"
#include "graph/graph_window.h"

namespace {

// Residual Plots on, no graph window open: the fit starts a gnuplot of its own and
// draws both plots on screen, the Q-Q plot in a second window; the graph window
// later replaces that gnuplot with its own.
TEST_F(RegressionWindowTest, ResidualPlotsOnScreen) {
    std::string dir = make_temp_dir();
    FakeGnuplotOnPath fake{dir};
    setenv("TMPDIR", dir.c_str(), 1);
    add("x", {1, 2, 3, 4, 5, 6});
    add("y", {2, 4, 5, 4, 6, 7});
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_check_forms();
    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    fl_set_button(w.plots, 1);
    go();
    // SetUp does not switch Residual Plots off, so it is done here, or later fits would start
    // gnuplot as well.
    fl_set_button(w.plots, 0);
    EXPECT_EQ("plot>\tPlotted residuals vs fitted values (not saved)", line(lines() - 1));
    EXPECT_EQ("plot>\tPlotted normal Q-Q of standardised residuals (not saved)", line(lines()));
    // An ASSERT, because without an open pipe there is no gnuplot to question below.
    ASSERT_GE(a.wb.gnuplot.pipe_fd, 0);
    int own = a.wb.gnuplot.child_pid;
    // Waiting for an answer comes before reading the file; otherwise the file might not yet hold
    // the last commands.
    EXPECT_TRUE(ask_gnuplot(a.wb.gnuplot).answered);  // it has read everything sent
    std::string sent = read_file(dir + "/stdin");
    size_t resid = sent.find("set title \"Residuals vs Fitted\"");
    size_t second = sent.find("set term x11 1\n");
    size_t qq = sent.find("set title \"Normal Q-Q\"");
    EXPECT_NE(std::string::npos, resid);
    // A failed find gives npos, the largest size_t, so a missing first title or terminal command
    // breaks one of these comparisons. A missing Q-Q title would pass them, but then the search
    // starting from it below also fails.
    EXPECT_LT(resid, second);
    EXPECT_LT(second, qq);
    // After the Q-Q plot the terminal must return to window 0, or later plots would land in the
    // second window.
    EXPECT_NE(std::string::npos, sent.find("set term x11 0\n", qq));
    fl_trigger_object(w.done);
    fl_check_forms();
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_check_forms();
    EXPECT_NE(own, a.wb.gnuplot.child_pid);
    // The graph window and its gnuplot are closed before the directory they may still use is
    // removed.
    close_graph_window(a);
    unsetenv("TMPDIR");
    remove_tree(dir);
}

}  // namespace
