/*
 * Drives the ANOVA window through its widgets and checks its layout, its two modes and the tables
 * it prints. Each test that runs an analysis adds small variables, opens the window from the
 * Analysis menu, selects list lines and presses Go; the results are then read back from the main
 * window's output area. The window object is shared by the tests, so the fixture hides it and
 * returns it to one-way mode afterwards. Alerts have to be announced to the dialogs object before
 * the press that raises them.
 */
#include "gui_harness.h"
#include "layout_check.h"
#include "stats/anova_window.h"

namespace {

struct AnovaWindowTest : GuiTest {
    AnovaWindow& w = anova_window();
    void TearDown() override {
        // A test that stops early may leave the window open or in two-way mode. Both would carry
        // over to the next test, which counts on starting closed and one-way.
        if (w.form->visible) fl_hide_form(w.form);
        w.mode = ANOVA_ONE_WAY;
        GuiTest::TearDown();
    }
    void press_mode(FL_OBJECT* button) {
        // Setting a button does not run its callback, so a click is played in two steps: flip the
        // state, then call. Pressing a lit button therefore reaches the callback with the button
        // already off.
        fl_set_button(button, !fl_get_button(button));  // a toggle's click
        fl_call_object_callback(button);
        fl_check_forms();
    }
    void go() {
        fl_trigger_object(w.go);
        fl_check_forms();
    }
    int lines() { return fl_get_browser_maxline(a.main.output_area); }
    // Browser lines are numbered from 1, so line(1) is the first line printed since the area was
    // last cleared.
    std::string line(int n) { return fl_get_browser_line(a.main.output_area, n); }
};

TEST_F(AnovaWindowTest, WidgetsStandWhereTheLayoutPutsThem) {
    // Three columns 130 wide start at 10, 160 and 310; the last one ends at 440, which leaves a
    // margin of 10.
    EXPECT_EQ(450, w.form->w);  // the By group list makes a third column
    EXPECT_EQ(350, w.form->h);
    const Laid places[] = {
        {w.block, 10, 30, 130, 160, "", 0, nullptr},
        {w.variables, 160, 30, 130, 160, "", 0, nullptr},
        {w.go, 10, 310, 130, 30, "Go", 12, nullptr},
        {w.done, 310, 310, 130, 30, "Done", 12, "OK, I'm done doing ANOVA"},
        {w.group, 310, 30, 130, 160, "", 0,
         "One Way: compare one variable across the groups of this one's codes."},
        {w.one_way, 160, 200, 130, 30, "One Way", 0, "Select One-Way ANOVA"},
        {w.two_way, 10, 200, 130, 30, "Two Way", 0, "Select Two-Way ANOVA"},
        {w.from, 100, 240, 190, 20, "From:", 0, nullptr},
        {w.to, 100, 260, 190, 20, "To:", 0, nullptr},
        {w.categories, 100, 280, 190, 20, "Block Categories:", 8, nullptr},
    };
    for (const Laid& p : places) check_laid(p);
    EXPECT_EQ(FL_HOLD_BROWSER, w.block->type);
    EXPECT_EQ(FL_MULTI_BROWSER, w.variables->type);
    EXPECT_EQ(FL_HOLD_BROWSER, w.group->type);
    for (FL_OBJECT* b : {w.one_way, w.two_way}) {
        EXPECT_EQ(FL_LIGHTBUTTON, b->objclass);
        EXPECT_EQ(FL_PUSH_BUTTON, b->type);
    }
    for (FL_OBJECT* c : {w.from, w.to, w.categories}) check_counter(c, 0, 1, 10);
    // The captions over the lists, centred.
    int captions = 0;
    for (FL_OBJECT* obj = w.form->first; obj; obj = obj->next) {
        if (obj->objclass != FL_TEXT) continue;
        std::string text = obj->label;
        EXPECT_TRUE(text == "Block Variable" || text == "ANOVA Variables" || text == "By group")
            << text;
        // The inside flag is masked out, so only the centring itself is compared.
        EXPECT_EQ(FL_ALIGN_CENTER, obj->align & ~FL_ALIGN_INSIDE) << text;
        EXPECT_EQ(20, obj->h);
        captions++;
    }
    // The loop checks just the captions it meets; the count makes a missing one fail.
    EXPECT_EQ(3, captions);
    EXPECT_EQ(FL_UP_BOX, w.form->first->boxtype);  // the background
}

// The mode buttons grey the block list and the categories counter; the mode
// survives closing, the counters are refilled at every opening.
TEST_F(AnovaWindowTest, ModeButtonsAndReopening) {
    // Three variables of three observations: the lists below must have 3 lines and To must start
    // at 3.
    add("a", {1, 2, 3});
    add("b", {2, 4, 6});
    add("blk", {1, 2, 3});
    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Analysis of Variance", w.form->label);
    EXPECT_EQ("@M@C3Waiting for Variable/Type selection to do ANOVA", status());
    // The menu is greyed while the window is open and must come back by either way of closing it.
    EXPECT_FALSE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(3, fl_get_browser_maxline(w.block));
    EXPECT_EQ(3, fl_get_browser_maxline(w.variables));
    EXPECT_EQ(3.0, fl_get_counter_value(w.to));
    EXPECT_EQ(5.0, fl_get_counter_value(w.categories));
    double lo, hi;
    fl_get_counter_bounds(w.categories, &lo, &hi);
    EXPECT_EQ(1.0, lo);
    EXPECT_EQ(100.0, hi);

    // One-way at first: block list and categories greyed.
    EXPECT_EQ(1, fl_get_button(w.one_way));
    EXPECT_EQ(0, fl_get_button(w.two_way));
    for (FL_OBJECT* obj : {w.block, w.categories}) {
        EXPECT_FALSE(active(obj));
        EXPECT_EQ(FL_INACTIVE, obj->lcol);
    }
    press_mode(w.two_way);
    EXPECT_EQ(ANOVA_TWO_WAY, w.mode);
    EXPECT_EQ(0, fl_get_button(w.one_way));
    EXPECT_EQ(1, fl_get_button(w.two_way));
    for (FL_OBJECT* obj : {w.block, w.categories}) {
        EXPECT_TRUE(active(obj));
        EXPECT_EQ(FL_BLACK, obj->lcol);
    }
    // The click turns the button off before the callback runs, so the callback has to light it
    // again for one mode to stay selected.
    press_mode(w.two_way);  // pressing the lit one keeps it lit
    EXPECT_EQ(1, fl_get_button(w.two_way));
    EXPECT_EQ(ANOVA_TWO_WAY, w.mode);

    // Differs from the opening value of 5, so that the reopening below can show the counter being
    // refilled.
    fl_set_counter_value(w.categories, 7);
    // Done must store the size the window has at that moment; the second opening then has to use
    // it.
    fl_set_form_geometry(w.form, 130, 90, 310, 360);
    fl_check_forms();
    fl_trigger_object(w.done);
    fl_check_forms();
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(310, a.windows.geometry[SLOT_ANOVA].w);
    EXPECT_EQ(360, a.windows.geometry[SLOT_ANOVA].h);

    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    fl_check_forms();
    EXPECT_EQ(310, w.form->w);
    EXPECT_EQ(1, fl_get_button(w.two_way));
    EXPECT_EQ(0, fl_get_button(w.one_way));
    EXPECT_TRUE(active(w.block));
    EXPECT_EQ(5.0, fl_get_counter_value(w.categories));
    press_mode(w.one_way);
    EXPECT_FALSE(active(w.categories));

    // The window manager's close is accepted and ends the busy state.
    w.form->w = 305;
    // Called directly, as the library would on a close request. FL_OK tells the library to hide
    // the form; with the library bypassed, the test hides it itself.
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    fl_hide_form(w.form);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_EQ(305, a.windows.geometry[SLOT_ANOVA].w);
}

TEST_F(AnovaWindowTest, GoRunsTheModeOnTheChosenVariables) {
    add("a", {1, 2, 3});
    add("b", {2, 4, 6});
    add("blk", {1, 2, 3});
    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    dialogs->expect_alert("No variables Selected", "", "");
    go();
    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.variables, 2);
    go();
    // SSB 6, SSW 2 + 8 on 4 df; F(1, 4) = 2.4, whose cumulative probability is
    // sqrt(0.375) (1 + 0.5 * 0.625) = 0.804.
    EXPECT_EQ("anova>\tOne Way Analysis of Variance", line(1));
    EXPECT_EQ("@f@Stbl>  One Way ANOVA on: a  b  ", line(3));
    EXPECT_EQ(
        "@f@Stbl>   Between Groups          6.000             1         6.000         2.400"
        "         0.804",
        line(7));
    EXPECT_EQ("@M@C3Waiting for Variable/Type selection to do ANOVA", status());
    EXPECT_TRUE(w.form->visible);

    // Cleared so that the line numbers of the next table count from 1 again. The selection of a
    // and b in the variables list stays.
    a.area.clear();
    press_mode(w.two_way);
    dialogs->expect_alert("No Block Variable Selected for Two Way Anova", "", "");
    go();
    fl_select_browser_line(w.block, 3);
    fl_select_browser_line(w.variables, 3);  // the block too: left out
    // The block variable has the codes 1, 2 and 3. With two variables this gives six cells holding
    // one value each.
    fl_set_counter_value(w.categories, 3);
    go();
    EXPECT_EQ("anova>\tTwo Way ANOVA on: a  b   ( Block is blk, 3 categories) ", line(1));
    EXPECT_EQ("@f@Stbl>  Two Way ANOVA (1 observation per cell)", line(11));
    // The total sum of squares is 16, of which 6 lies between the variables and 9 between the
    // blocks (means 1.5, 3 and 4.5). That leaves 1 on 2 degrees of freedom, a mean square of 0.5,
    // so F is 6 / 0.5 = 12.
    EXPECT_EQ(
        "@f@Stbl>   Between Groups          6.000             1         6.000        12.000"
        "         0.926",
        line(15));
    EXPECT_EQ(3, a.wb.range.to);
    EXPECT_EQ("@M@C3Waiting for Variable/Type selection to do ANOVA", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
}

// One-way by group: the group list is one-way's; two-way greys it, and a group
// chosen under two-way is not read.
TEST_F(AnovaWindowTest, ByGroupComparesOneVariableAcrossTheCodes) {
    add("y", {1, 2, 3, 4, 5, 9});
    add("g", {1, 1, 1, 2, 2, 2});
    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    // One Way is lit already, so this is again a press on the lit button, and the group list must
    // remain usable.
    press_mode(w.one_way);
    EXPECT_TRUE(active(w.group));
    EXPECT_STREQ("(none)", fl_get_browser_line(w.group, 1));
    EXPECT_EQ(1, fl_get_browser(w.group));
    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.group, 3);
    go();
    // summary(aov(y ~ factor(g))): Sum Sq 24 and 16, F value 6, Pr(>F) 0.070484;
    // tapply(y, g, sd): 1, 2.64575131106459.
    EXPECT_EQ("@f@Stbl>  One Way ANOVA of y by g", line(3));
    // The group means are 2 and 6 around 4, so the sum between is 3 * 4 + 3 * 4 = 24; within it is
    // 2 + 14 = 16 on 4 degrees of freedom, and F is 24 / 4 = 6. The last column is the upper tail
    // here, whereas the table comparing several variables prints the cumulative probability.
    EXPECT_EQ(
        "@f@Stbl>   Between Groups         24.000             1        24.000        6.0000"
        "        0.0705",
        line(7));
    // Group 2 holds 4, 5 and 9: mean 6, squared deviations 4 + 1 + 9 = 14, and the square root of
    // 14 / 2 is 2.6458.
    EXPECT_EQ("@f@Stbl>  g=2                          3        6.0000        2.6458", line(17));

    a.area.clear();
    press_mode(w.two_way);
    EXPECT_FALSE(active(w.group));
    dialogs->expect_alert("No Block Variable Selected for Two Way Anova", "", "");
    go();
    // The area was cleared before the press, so zero lines shows that the refused run printed
    // nothing.
    EXPECT_EQ(0, lines());
    // Reopened: "(none)" again.
    fl_trigger_object(w.done);
    fl_check_forms();
    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    EXPECT_EQ(1, fl_get_browser(w.group));
}

}  // namespace
