/*
 * Tests the summary window with plain variables and with a grouping variable plus normality tests.
 * A test adds data, opens the window from the Analysis menu, selects lines and triggers OK, which
 * hides the window, prints the tables and makes the menus active again. Unlike the regression
 * window, it forgets its choices: each opening clears the selections, the group and the normality
 * button. For that reason the selections are made after the menu item has run.
 */
#include "gui_harness.h"
#include "layout_check.h"
#include "stats/summarize_window.h"

namespace {

using SummarizeWindowTest = GuiTest;

TEST_F(SummarizeWindowTest, OkHidesTheWindowPrintsAndGoesIdle) {
    // The three lengths, 8, 3 and 2, differ so that To and its upper bound show that they follow
    // the longest variable.
    add("x", {2, 4, 4, 4, 5, 5, 7, 9});
    add("y", {1, 2, 3});
    add("w", {5, 6});
    SummarizeWindow& w = summarize_window();
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Choose Variable(s)", w.form->label);
    EXPECT_EQ("@M@C3Waiting for Choice", status());
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(3, fl_get_browser_maxline(w.variables));
    EXPECT_EQ(1.0, fl_get_counter_value(w.from));
    EXPECT_EQ(8.0, fl_get_counter_value(w.to));
    double lo, hi;
    fl_get_counter_bounds(w.to, &lo, &hi);
    EXPECT_EQ(8.0, hi);

    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.variables, 3);
    fl_set_counter_value(w.from, 2);
    fl_trigger_object(w.ok);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    // OK also stores the chosen range in the workbench, where it can be read after the window is
    // hidden.
    EXPECT_EQ(2, a.wb.range.from);
    EXPECT_EQ(8, a.wb.range.to);
    EXPECT_STREQ("summ>\tVariable Summary", fl_get_browser_line(a.main.output_area, 1));
    EXPECT_STREQ("@f@Stbl>  Summary of data between observations 2 and 8",
                 fl_get_browser_line(a.main.output_area, 3));
    // Row labels take 26 places and each variable's column 14, with the name at the right edge: 13
    // spaces and one letter.
    std::string header = std::string("@f@Stbl>  ") + std::string(26, ' ') + std::string(13, ' ') +
                         "x" + std::string(13, ' ') + "w";
    EXPECT_EQ(header, fl_get_browser_line(a.main.output_area, 4));
    // x from observation 2: seven values; w: one
    EXPECT_EQ(std::string("@f@Stbl>      Apparent Observations ") + std::string(13, ' ') + "7" +
                  std::string(13, ' ') + "1",
              fl_get_browser_line(a.main.output_area, 6));

    // The next opening starts afresh.
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    // All three lines must be free again, although 1 and 3 were highlighted when OK was pressed.
    for (int line = 1; line <= 3; line++)
        EXPECT_FALSE(fl_isselected_browser_line(w.variables, line));
    EXPECT_EQ(1.0, fl_get_counter_value(w.from));
    // The window manager's close is accepted and ends the busy state.
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    // Calling the callback by hand does not hide the form; on FL_OK that is the library's part, so
    // the test does it here.
    fl_hide_form(w.form);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

// The summary's column as it always was, the group and the normality tests beside it.
TEST_F(SummarizeWindowTest, ByGroupAndNormalityStandBesideTheList) {
    SummarizeWindow& w = summarize_window();
    EXPECT_EQ(390, w.form->w);
    EXPECT_EQ(260, w.form->h);
    const Laid places[] = {
        {w.variables, 10, 10, 180, 150, "", 0, nullptr},
        {w.ok, 10, 165, 180, 25, "OK", 0,
         "I'm ready, go ahead and summarize the highlighted variables."},
        {w.group, 200, 30, 180, 130, "By group", 12,
         "Summarize each variable in the groups of this variable's codes."},
        {w.normality, 200, 165, 180, 25, "Normality", 12,
         "Add the Shapiro-Wilk and Jarque-Bera tests of normality."},
    };
    for (const Laid& p : places) check_laid(p);
    // A hold browser keeps one line selected, which suits a single group; a push button stays down
    // until pressed again, so its state can be read at OK.
    EXPECT_EQ(FL_HOLD_BROWSER, w.group->type);
    EXPECT_EQ(FL_PUSH_BUTTON, w.normality->type);
}

TEST_F(SummarizeWindowTest, OkWithAGroupSummarizesEachCodeThenTestsNormality) {
    add("y", {2, 4, 4, 4, 5, 5, 7, 9, 1, 2, 3, 4});
    add("g", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2});
    // The label gives names to the codes of g, so the table heads its columns with low and high in
    // place of 1 and 2.
    snprintf(a.wb.data.variables[1].label, LABEL_SIZE, "1=low 2=high");
    SummarizeWindow& w = summarize_window();
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    fl_check_forms();
    // "(none)" and then every variable, "(none)" chosen; no normality tests.
    EXPECT_EQ(3, fl_get_browser_maxline(w.group));
    EXPECT_STREQ("(none)", fl_get_browser_line(w.group, 1));
    EXPECT_EQ(1, fl_get_browser(w.group));
    EXPECT_EQ(0, fl_get_button(w.normality));
    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.group, 3);
    fl_set_button(w.normality, 1);
    fl_trigger_object(w.ok);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_STREQ("summ>\tVariable Summary by Group", fl_get_browser_line(a.main.output_area, 1));
    EXPECT_STREQ("summ>\ty by g", fl_get_browser_line(a.main.output_area, 2));
    EXPECT_STREQ("@f@Stbl>  Summary of y by g between observations 1 and 12",
                 fl_get_browser_line(a.main.output_area, 4));
    // The columns are again 14 wide: 11 spaces and the three letters of low, 10 spaces and the
    // four of high. The 26 belongs to the row labels.
    std::string header = std::string("@f@Stbl>  ") + std::string(26 + 11, ' ') + "low" +
                         std::string(10, ' ') + "high";
    EXPECT_EQ(header, fl_get_browser_line(a.main.output_area, 5));
    // The normality tests of each group after the summary.
    bool low = false, high = false;
    // The titles are looked for on every line, because their place depends on the length of the
    // summary printed before them.
    for (int n = 1; n <= fl_get_browser_maxline(a.main.output_area); n++) {
        std::string line = fl_get_browser_line(a.main.output_area, n);
        low |= line == "@f@Stbl>  Normality Tests: y, low";
        high |= line == "@f@Stbl>  Normality Tests: y, high";
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);

    // The next opening starts afresh: no group, no tests.
    fl_set_button(w.normality, 1);
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    EXPECT_EQ(1, fl_get_browser(w.group));
    EXPECT_EQ(0, fl_get_button(w.normality));
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    fl_hide_form(w.form);
}

}  // namespace
