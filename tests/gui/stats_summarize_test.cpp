#include "gui_harness.h"
#include "stats/summarize_window.h"

namespace {

using SummarizeWindowTest = GuiTest;

TEST_F(SummarizeWindowTest, OkHidesTheWindowPrintsAndGoesIdle) {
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
    EXPECT_EQ(2, a.wb.range.from);
    EXPECT_EQ(8, a.wb.range.to);
    EXPECT_STREQ("summ>\tVariable Summary", fl_get_browser_line(a.main.output_area, 1));
    EXPECT_STREQ("@f@Stbl>  Summary of data between observations 2 and 8",
                 fl_get_browser_line(a.main.output_area, 3));
    std::string header = std::string("@f@Stbl>  ") + std::string(26, ' ') + std::string(13, ' ') +
                         "x" + std::string(13, ' ') + "w";
    EXPECT_EQ(header, fl_get_browser_line(a.main.output_area, 4));
    // x from observation 2: seven values; w: one
    EXPECT_EQ(std::string("@f@Stbl>      Apparent Observations ") + std::string(13, ' ') + "7" +
                  std::string(13, ' ') + "1",
              fl_get_browser_line(a.main.output_area, 6));

    // The next opening starts afresh.
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    for (int line = 1; line <= 3; line++)
        EXPECT_FALSE(fl_isselected_browser_line(w.variables, line));
    EXPECT_EQ(1.0, fl_get_counter_value(w.from));
    // The window manager's close is accepted and ends the busy state.
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    fl_hide_form(w.form);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

}  // namespace
