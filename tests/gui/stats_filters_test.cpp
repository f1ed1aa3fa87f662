/*
 * Tests the filter window: its layout, which filter is preselected, how it closes, and what Go
 * does to the data. The tests open it through the Filter menu items, act on its widgets through
 * press() and read the results from the output browser through line(). The window outlives a
 * single test, so the fixture's teardown hides it if it is still open. Go leaves it open and the
 * menus greyed, so a test may run several filters in one opening.
 */
#include "gui_harness.h"
#include "layout_check.h"
#include "stats/filters_window.h"

namespace {

struct FilterWindowTest : GuiTest {
    FilterWindow& w = filter_window();
    void TearDown() override {
        // The Go test ends with the window still open; without this the form would stay visible
        // into the next test.
        if (w.form->visible) fl_hide_form(w.form);
        GuiTest::TearDown();
    }
    // Triggers the button and then lets the library process what is pending, so that the checks
    // after it see the finished state.
    void press(FL_OBJECT* button) {
        fl_trigger_object(button);
        fl_check_forms();
    }
    std::string line(int n) {
        const char* text = fl_get_browser_line(a.main.output_area, n);
        // The library returns null for a line that does not exist, and a std::string must not be
        // built from null; the empty string makes the comparison fail instead of crashing.
        return text ? text : "";
    }
};

TEST_F(FilterWindowTest, WidgetsStandWhereTheLayoutPutsThem) {
    EXPECT_EQ(300, w.form->w);
    EXPECT_EQ(280, w.form->h);
    const Laid places[] = {
        {w.variables, 20, 30, 170, 140, "Variable to Overwrite", 12, nullptr},
        {w.outliers, 200, 60, 90, 30, "X Outliers", 10,
         "Remove observation more than 3 SD from Mean"},
        {w.detrend, 200, 110, 90, 30, "Detrend", 12, "Remove linear trend."},
        {w.from, 90, 180, 140, 20, "From:", 12, "Limit filter to observations starting here."},
        {w.to, 90, 200, 140, 20, "To:", 12, "Limit filter to observations ending here."},
        {w.go, 30, 230, 100, 30, "Go", 12, "Perform the selected filtration."},
        {w.done, 170, 230, 100, 30, "Done", 12, "OK, I'm done filtering."},
    };
    for (const Laid& p : places) check_laid(p);
    EXPECT_EQ(FL_MULTI_BROWSER, w.variables->type);
    EXPECT_TRUE(label_above(w.variables));
    for (FL_OBJECT* b : {w.outliers, w.detrend}) {
        EXPECT_EQ(FL_LIGHTBUTTON, b->objclass);
        EXPECT_EQ(FL_RADIO_BUTTON, b->type);
    }
    // Radio buttons release one another only within one group, so the two filters must share a
    // group that Go is not in.
    EXPECT_EQ(w.outliers->group_id, w.detrend->group_id);
    EXPECT_NE(w.outliers->group_id, w.go->group_id);
    EXPECT_EQ(FL_RED, w.go->lcol);
    check_counter(w.from, 0, 1, 100);
    check_counter(w.to, 0, 1, 100);
    bool caption = false;
    // The caption is found by walking the form's object list and looking for its class. The flag
    // is needed because a form without any text object would run no check in the loop.
    for (FL_OBJECT* obj = w.form->first; obj; obj = obj->next)
        if (obj->objclass == FL_TEXT) {
            check_laid({obj, 210, 10, 80, 20, "Filter to Use", 10, nullptr});
            EXPECT_EQ(FL_ALIGN_CENTER, obj->align);
            caption = true;
        }
    EXPECT_TRUE(caption);
}

// The preselected filter follows the menu item at every opening; only Done
// closes the window, and remembers its place.
TEST_F(FilterWindowTest, PreselectionIgnoreCloseAndDone) {
    add("y", {1, 3, 2, 4, 3, 5});
    run_menu_item(a, MenuItem::FILTER_DETREND);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Do Some Filtering", w.form->label);
    EXPECT_EQ("@M@C3Waiting for filtering specs...", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILTER]));
    EXPECT_EQ(0, fl_get_button(w.outliers));
    EXPECT_EQ(1, fl_get_button(w.detrend));
    check_counter(w.from, 0, 1, 100);
    // The callback is called directly, as the library would do on a close request; FL_IGNORE tells
    // it to leave the form on screen.
    EXPECT_EQ(FL_IGNORE, w.form->close_callback(w.form, w.form->close_data));
    EXPECT_TRUE(w.form->visible);

    // The height of 290 differs from the 280 the form is built with, so the checks below can tell
    // a remembered size from the default one.
    fl_set_form_geometry(w.form, 70, 80, 320, 290);
    fl_check_forms();
    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_FILTER]));
    EXPECT_EQ(290, a.windows.geometry[SLOT_FILTER].h);

    run_menu_item(a, MenuItem::FILTER_OUTLIERS);
    fl_check_forms();
    EXPECT_EQ(290, w.form->h);
    EXPECT_EQ(1, fl_get_button(w.outliers));
    EXPECT_EQ(0, fl_get_button(w.detrend));
    press(w.done);
    run_menu_item(a, MenuItem::FILTER_DETREND);
    EXPECT_EQ(1, fl_get_button(w.detrend));
}

TEST_F(FilterWindowTest, GoFiltersTheHighlightedVariables) {
    add("y", {1, 3, 2, 4, 3, 5});
    // Twelve zeros and a 9 have mean 0.69 and SD 2.50, so the 9 lies 8.31 from the mean, beyond 3
    // SD = 7.49. The length matters: with ten values or fewer, a single point cannot lie more than
    // 3 sample SDs from the mean.
    add("z", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9});
    // Marked as saved beforehand, so that the 0 checked below must come from Go.
    a.wb.data.saved = 1;
    run_menu_item(a, MenuItem::FILTER_OUTLIERS);
    dialogs->expect_alert("No Variable(s) Selected", "", "");
    press(w.go);
    fl_select_browser_line(w.variables, 1);
    fl_select_browser_line(w.variables, 2);
    press(w.go);
    EXPECT_EQ("filter>\tOutliers removed from y (0 value(s) changed)", line(1));
    EXPECT_EQ("filter>\tOutliers removed from z (1 value(s) changed)", line(2));
    EXPECT_EQ(a.wb.prefs.missing_value, a.wb.data.variables[1].values[12]);
    EXPECT_EQ(0, a.wb.data.saved);
    // Go leaves a text with "filter specs", while opening the window showed "filtering specs";
    // both are compared exactly.
    EXPECT_EQ("@M@C3Waiting for filter specs...", status());

    fl_deselect_browser(w.variables);
    fl_select_browser_line(w.variables, 1);
    fl_set_button(w.outliers, 0);
    fl_set_button(w.detrend, 1);
    // The outlier pass changed nothing in y, so the fit sees its original first four values, 1 3 2
    // 4.
    fl_set_counter_value(w.to, 4);
    press(w.go);
    // 1 3 2 4 against t = 1 .. 4: b = Sty / Stt = 4 / 5, a = 2.5 - 0.8 * 2.5.
    EXPECT_EQ("filter>\ty detrended (intercept = 0.500000, slope 0.800000)", line(3));
    // The sixth observation lies beyond To = 4, so detrending must leave its 5 as it was.
    EXPECT_FLOAT_EQ(5, a.wb.data.variables[0].values[5]);
    EXPECT_TRUE(w.form->visible);
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
}

}  // namespace
