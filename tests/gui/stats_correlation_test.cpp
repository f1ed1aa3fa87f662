/*
 * Drives the correlation window from its menu item to its OK button and reads back the form, the
 * status line, the menus and the output browser. Both tests add their variables before opening the
 * window, because the selections and the To counter depend on the data present by then.
 */
#include "gui_harness.h"
#include "stats/correlation_window.h"

namespace {

using CorrelationWindowTest = GuiTest;

TEST_F(CorrelationWindowTest, OkHidesTheWindowPrintsAndGoesIdle) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    CorrelationWindow& w = correlation_window();
    run_menu_item(a, MenuItem::ANALYSIS_CORRELATION);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Select Variable(s) for Corr", w.form->label);
    EXPECT_EQ("@M@C3Waiting for Variable(s) Selection", status());
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(5.0, fl_get_counter_value(w.to));

    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.variables, 2);
    fl_trigger_object(w.ok);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_STREQ("corr>\tVariables:  x y", fl_get_browser_line(a.main.output_area, 1));
    // By hand: Sxy = 6, Sxx = 10 and Syy = 6, so r = 6 / sqrt(60) = 0.774597; t = 2.121 on 3
    // degrees of freedom gives the 0.124 in brackets.
    EXPECT_EQ(std::string("@f@Stbl>  y") + std::string(19, ' ') + "  0.774597 (0.124027)",
              fl_get_browser_line(a.main.output_area, 6));
}

TEST_F(CorrelationWindowTest, FromAboveToIsRefusedAndTheWindowCloses) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    CorrelationWindow& w = correlation_window();
    run_menu_item(a, MenuItem::ANALYSIS_CORRELATION);
    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.variables, 2);
    fl_set_counter_value(w.from, 4);
    fl_set_counter_value(w.to, 2);
    // The alert is announced before OK is triggered, and the empty browser below shows that the
    // refusal comes before any printing.
    dialogs->expect_alert("From Value Greater than to Value!", "", "");
    fl_trigger_object(w.ok);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(0, fl_get_browser_maxline(a.main.output_area));
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
}

}  // namespace
