/*
 * Tests the family of hypothesis test windows, which share one structure and are told apart by
 * their kind. A test opens a window from its menu item, selects variables, presses Go and looks
 * for the figures in the output, which are worked out by hand in the comments. Go leaves the
 * window open and Done closes it, so one opening can hold a refused run and a good one. Lists that
 * a kind does not have are null pointers, which shared code must check. The windows outlive a
 * test, so the fixture hides them all and puts the null probability back.
 */
#include <algorithm>

#include "gui_harness.h"
#include "layout_check.h"
#include "stats/tests_window.h"

namespace {

struct TestWindowsTest : GuiTest {
    void TearDown() override {
        // Goes through all the kinds, since a failed test may leave any of them open. The cast
        // relies on the kinds being numbered from 0 without gaps up to TEST_KINDS.
        for (int k = 0; k < TEST_KINDS; k++) {
            TestWindow& w = test_window((TestKind)k);
            if (w.form->visible) fl_hide_form(w.form);
        }
        // The sign test window keeps its null probability between openings, and a test here
        // changes it to 0.3 while counting on 0.5 at the start.
        fl_set_counter_value(test_window(TEST_SIGN).null_p, 0.5);
        GuiTest::TearDown();
    }
    void press(FL_OBJECT* button) {
        // Triggering is followed by a pass over the library's pending work, so callbacks and
        // redraws are done before the caller checks anything.
        fl_trigger_object(button);
        fl_check_forms();
    }
    std::string line(int n) {
        const char* text = fl_get_browser_line(a.main.output_area, n);
        // A line that does not exist comes back as null, which std::string cannot take. The empty
        // string turns it into an ordinary failed comparison.
        return text ? text : "";
    }
};

TEST_F(TestWindowsTest, WidgetsStandWhereTheLayoutPutsThem) {
    TestWindow& s = test_window(TEST_SIGN);
    TestWindow& m = test_window(TEST_MEANS);
    TestWindow& d = test_window(TEST_DURBIN_WATSON);
    EXPECT_EQ(300, s.form->w);
    EXPECT_EQ(300, s.form->h);
    EXPECT_EQ(450, m.form->w);  // the By group list makes a third column
    EXPECT_EQ(260, m.form->h);
    EXPECT_EQ(300, d.form->w);
    EXPECT_EQ(260, d.form->h);
    const char* from_tip = "Limit test to observations beginning here.";
    const char* to_tip = "Limit test to observations ending here.";
    const Laid places[] = {
        {s.first, 10, 30, 130, 130, "First Matched Pair", 12, nullptr},
        {s.second, 160, 30, 130, 130, "Second Matched Pair", 10, nullptr},
        {s.from, 100, 180, 140, 20, "From:", 12, from_tip},
        {s.to, 100, 200, 140, 20, "To:", 12, to_tip},
        {s.null_p, 100, 230, 140, 20, "Null: p =", 12, "Set probability for the null hypothesis"},
        {s.go, 10, 260, 130, 30, "Go", 12, "Perform the test."},
        {s.done, 160, 260, 130, 30, "Done", 12, "OK, I'm done doing sign tests."},
        {m.first, 10, 30, 130, 130, "Sample One", 12, nullptr},
        {m.second, 160, 30, 130, 130, "Sample Two", 12, nullptr},
        {m.from, 100, 170, 140, 20, "From:", 12, from_tip},
        {m.to, 100, 190, 140, 20, "To:", 12, to_tip},
        {m.go, 10, 220, 130, 30, "Go", 12, "Perform the test."},
        {m.group, 310, 30, 130, 130, "By group", 12,
         "Compare Sample One in the two groups of this variable's codes."},
        {m.done, 310, 220, 130, 30, "Done", 12, "OK, I'm done doing testing."},
        {d.first, 10, 30, 280, 130, "Residuals Variable", 12, nullptr},
        {d.from, 100, 170, 140, 20, "From:", 12, from_tip},
        {d.to, 100, 190, 140, 20, "To:", 12, to_tip},
        {d.go, 10, 220, 130, 30, "Go", 12, "Perform the test."},
        {d.done, 160, 220, 130, 30, "Done", 12, "OK, I'm done doing testing."},
    };
    for (const Laid& p : places) check_laid(p);
    for (FL_OBJECT* list : {s.first, s.second, m.first, m.second, m.group, d.first}) {
        // The list's label is added to the message, because a failure inside the loop would not
        // otherwise say which list is meant.
        EXPECT_EQ(FL_HOLD_BROWSER, list->type) << list->label;
        EXPECT_TRUE(label_above(list)) << list->label;
    }
    // The Durbin-Watson test works on one residuals variable, so its second list is null and must
    // not be used unchecked.
    EXPECT_EQ(nullptr, d.second);
    for (TestWindow* w : {&s, &m, &d}) {
        check_counter(w->from, 0, 1, 100);
        check_counter(w->to, 0, 1, 100);
        EXPECT_EQ(FL_UP_BOX, w->form->first->boxtype);
    }
    check_counter(s.null_p, 2, 0.01, 0.1);
    double lo, hi;
    fl_get_counter_bounds(s.null_p, &lo, &hi);
    // The bounds keep p away from 0 and 1. The z statistic divides by sqrt(p(1 - p) / n), which
    // would be zero at either end.
    EXPECT_DOUBLE_EQ(0.01, lo);
    EXPECT_DOUBLE_EQ(0.99, hi);
}

// Each menu item opens its window busy; the window manager cannot close it, Done
// does and remembers its place in the window's own slot.
TEST_F(TestWindowsTest, OpenRefuseTheWindowManagerAndDone) {
    add("a", {1, 2, 3, 4, 5});
    // One value longer than a, so that To = 6 below shows the counter following the longest
    // variable.
    add("b", {3, 4, 5, 6, 7, 8});
    struct Case {
        TestKind kind;
        MenuItem item;
        const char* title;
        const char* waiting;
        GeometrySlot slot;
    } cases[] = {
        {TEST_SIGN, MenuItem::TEST_SIGN, "Sign Test", "Waiting for Sign Test Specifications...",
         SLOT_SIGN_TEST},
        {TEST_MEANS, MenuItem::TEST_MEANS, "Test Equality of Means",
         "Waiting for Mean Equality Test Specifications...", SLOT_MEANS_TEST},
        {TEST_DURBIN_WATSON, MenuItem::TEST_DURBIN_WATSON, "Durbin-Watson Test",
         "Waiting for Durbin-Watson Test variable specification...", SLOT_DURBIN_WATSON},
    };
    for (const Case& c : cases) {
        // Adds the window's title to any failure in this round, since the same lines run for each
        // case.
        SCOPED_TRACE(c.title);
        TestWindow& w = test_window(c.kind);
        run_menu_item(a, c.item);
        fl_check_forms();
        EXPECT_TRUE(w.form->visible);
        EXPECT_STREQ(c.title, w.form->label);
        // The Durbin-Watson text fits the status box only a size smaller.
        EXPECT_EQ(std::string(c.kind == TEST_DURBIN_WATSON ? "@C3" : "@M@C3") + c.waiting,
                  status());
        EXPECT_FALSE(active(a.main.menu[MENU_TEST]));
        EXPECT_EQ(2, fl_get_browser_maxline(w.first));
        EXPECT_EQ(6.0, fl_get_counter_value(w.to));
        check_counter(w.from, 0, 1, 100);  // init keeps the created steps

        // FL_IGNORE refuses the close request, so the window must still be visible and the menu
        // still greyed afterwards.
        EXPECT_EQ(FL_IGNORE, w.form->close_callback(w.form, w.form->close_data));
        EXPECT_TRUE(w.form->visible);
        EXPECT_FALSE(active(a.main.menu[MENU_TEST]));

        // Position and height include the kind, so each window gets a different height, and one
        // that saved into another's slot would be found out.
        fl_set_form_geometry(w.form, 50 + c.kind, 60, 300, 270 + c.kind);
        fl_check_forms();
        press(w.done);
        EXPECT_FALSE(w.form->visible);
        EXPECT_EQ("@M@C3Ready", status());
        EXPECT_TRUE(active(a.main.menu[MENU_TEST]));
        EXPECT_EQ(270 + c.kind, a.windows.geometry[c.slot].h);
    }
    // These slots belong to windows that were not opened here; -1 shows that nothing was written
    // to them.
    for (GeometrySlot other : {SLOT_ANOVA, SLOT_FILTER, SLOT_REGRESSION})
        EXPECT_EQ(-1, a.windows.geometry[other].x);
}

// The null probability keeps its value from one opening to the next, and Go runs
// with it without touching the status line.
TEST_F(TestWindowsTest, SignTestKeepsItsNullProbability) {
    add("a", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    // Beyond the first nine pairs, where a is larger by 4, the last one has 14 against 20 and
    // gives the single negative difference.
    add("b", {1, 2, 3, 4, 5, 6, 7, 8, 9, 20});
    TestWindow& w = test_window(TEST_SIGN);
    run_menu_item(a, MenuItem::TEST_SIGN);
    EXPECT_DOUBLE_EQ(0.5, fl_get_counter_value(w.null_p));
    fl_set_counter_value(w.null_p, 0.3);
    press(w.done);
    run_menu_item(a, MenuItem::TEST_SIGN);
    EXPECT_DOUBLE_EQ(0.3, fl_get_counter_value(w.null_p));

    dialogs->expect_alert("You have to choose two variables to perform the test on", "", "");
    press(w.go);
    fl_select_browser_line(w.first, 1);
    fl_select_browser_line(w.second, 2);
    // From is set after the window was opened again. It leaves pairs 3 to 10, few enough to bring
    // the warning, which unlike an alert does not stop the test.
    fl_set_counter_value(w.from, 3);
    dialogs->expect_warn("Warning: You have selected a small number of observations!",
                         "The test is exact, but on so few untied pairs",
                         "it has little power to reject the null hypothesis.");
    press(w.go);
    // Pairs 3 .. 10: G = 7 of 8; z = (0.875 - 0.3) / sqrt(0.21 / 8) = 3.549;
    // P(X >= 7) = 8 (0.3^7)(0.7) + 0.3^8 = 0.00129.
    EXPECT_EQ("@f@Stbl>  Total Observations  8", line(5));
    EXPECT_EQ("@f@Stbl>  Null Hypothesis     p = 0.300", line(10));
    EXPECT_EQ("@f@Stbl>  Test statistic      z = 3.549", line(12));
    EXPECT_EQ("@f@Stbl>  One Sided Reject    0.001", line(13));
    // The two-sided figure is twice the one-sided tail: 2 * 0.00129 = 0.00258, printed as 0.003.
    EXPECT_EQ("@f@Stbl>  Two Sided Reject    0.003", line(14));
    EXPECT_EQ("@M@C3Waiting for Sign Test Specifications...", status());
    EXPECT_TRUE(w.form->visible);
}

TEST_F(TestWindowsTest, MeansAndDurbinWatsonGo) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {3, 4, 5, 6, 7});
    add("e", {1, -1, 1, -1});
    TestWindow& m = test_window(TEST_MEANS);
    run_menu_item(a, MenuItem::TEST_MEANS);
    fl_select_browser_line(m.first, 2);
    fl_select_browser_line(m.second, 2);
    dialogs->expect_alert("I can tell you right now that they're equal",
                          "(You selected the same variable twice)", "");
    press(m.go);
    // The list holds one line at a time, so choosing x releases y, and x is now compared with y.
    fl_select_browser_line(m.first, 1);
    press(m.go);
    // Five values in each sample give 4 and 4, and 8 together. The means differ by -2 with a
    // standard error of sqrt(2.5 / 5 + 2.5 / 5) = 1, so t = -2 and its two-sided p-value is 0.081.
    EXPECT_EQ("@f@Stbl>  Degrees of Freedom  4, 4, 8", line(10));
    EXPECT_EQ("@f@Stbl>  Confidence          Prob(t) = 0.081", line(12));
    press(m.done);

    // The output is emptied so that the line numbers below count from the Durbin-Watson result
    // alone.
    a.area.clear();
    TestWindow& d = test_window(TEST_DURBIN_WATSON);
    run_menu_item(a, MenuItem::TEST_DURBIN_WATSON);
    dialogs->expect_alert("You have to choose a variable to perform the test on", "", "");
    press(d.go);
    fl_select_browser_line(d.first, 3);
    press(d.go);  // To is 5, beyond e's 4 observations
    EXPECT_EQ("@f@Stbl>  Degrees of Freedom  4", line(5));
    // The successive differences of e are -2, 2 and -2, their squares sum to 12 and those of e to
    // 4: 12 / 4 = 3.
    EXPECT_EQ("@f@Stbl>  Test  Statistic     3.000000", line(6));
    // The stored range ends at 4, so To was cut to the length of the variable and not just ignored
    // while computing.
    EXPECT_EQ(4, a.wb.range.to);
}

// A group in place of Sample Two: Sample One split by its two codes, Sample Two
// greyed while a group is chosen.
TEST_F(TestWindowsTest, MeansByGroupSplitsSampleOne) {
    // The first five values and the last five are the samples x and y of the previous test laid
    // end to end, so the split must lead to the same t test.
    add("v", {1, 2, 3, 4, 5, 3, 4, 5, 6, 7});
    add("grp", {1, 1, 1, 1, 1, 2, 2, 2, 2, 2});
    add("three", {1, 1, 1, 2, 2, 2, 3, 3, 3, 3});
    TestWindow& m = test_window(TEST_MEANS);
    run_menu_item(a, MenuItem::TEST_MEANS);
    EXPECT_EQ(1, fl_get_browser(m.group));
    EXPECT_TRUE(active(m.second));
    // Selecting a line from the program does not run the list's callback, which is what greys
    // Sample Two, so the helper calls it as a click would.
    auto choose_group = [&](int line) {
        fl_select_browser_line(m.group, line);
        fl_call_object_callback(m.group);
    };
    choose_group(3);
    EXPECT_FALSE(active(m.second));
    dialogs->expect_alert("Choose one variable to split by the group variable", "", "");
    press(m.go);
    fl_select_browser_line(m.first, 1);
    // Sample Two is greyed but can still be set from the program; a wrong choice there must not
    // change the result.
    fl_select_browser_line(m.second, 3);  // not read while a group is chosen
    press(m.go);
    // t.test(c(1:5), c(3:7)): t -2 on 8 df, p-value 0.0805
    std::vector<std::string> printed;
    for (int n = 1; n <= fl_get_browser_maxline(a.main.output_area); n++)
        printed.push_back(line(n));
    // The lines are searched for as a whole, so the test depends on their exact text but not on
    // their position.
    auto has = [&](const std::string& l) {
        return std::find(printed.begin(), printed.end(), l) != printed.end();
    };
    EXPECT_TRUE(has("test>\tv by grp: 2 groups"));
    EXPECT_TRUE(has("@f@Stbl>  Welch p-value         0.0805"));
    // Equal sizes and equal variances (2.5 in both groups) make Welch's degrees of freedom come to
    // exactly 8, the same as in the pooled test.
    EXPECT_TRUE(has("@f@Stbl>  Welch df              8.0000"));
    choose_group(4);
    dialogs->expect_alert("This test compares exactly two groups",
                          "(three has 3 codes in the range)", "");
    press(m.go);
    choose_group(1);
    EXPECT_TRUE(active(m.second));
    press(m.done);
}

// The group tests' windows and the crosstab's, each opened through its menu item;
// Go runs the test on the chosen variables and the window stays open.
TEST_F(TestWindowsTest, GroupTestWindowsGo) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 3, 6, 8});
    add("g", {1, 1, 2, 2, 1});
    add("h", {1, 2, 2, 2, 1});
    // Label and value must stand on the same line. An empty value is found in any text, so passing
    // one only asks whether the label was printed.
    auto shows = [&](const std::string& label, const std::string& value) {
        for (int n = 1; n <= fl_get_browser_maxline(a.main.output_area); n++) {
            std::string text = line(n);
            if (text.find(label) != std::string::npos && text.find(value) != std::string::npos)
                return true;
        }
        return false;
    };
    // x - y = -1 -2 0 -2 -3: mean -1.6, sd sqrt(1.3), t = -1.6 / sqrt(1.3 / 5) = -3.1379.
    // Signed rank: the zero dropped, no positive difference, V = 0.
    // Rank sum: pairs with x above y 6, ties 3, W = 7.5.
    // Kruskal-Wallis: rank sums 22.5 and 32.5 of N = 10, H = 1.0909 before the
    // correction 1 - 18 / 990 for three tied pairs, 1.1111 after it.
    struct Case {
        TestKind kind;
        MenuItem item;
        const char* title;
        const char* label;
        const char* value;
    } cases[] = {
        {TEST_PAIRED_T, MenuItem::TEST_PAIRED_T, "Paired t Test", "t Stat", "-3.1379"},
        {TEST_SIGNED_RANK, MenuItem::TEST_SIGNED_RANK, "Signed Rank Test", "V Stat", "0.000"},
        {TEST_RANK_SUM, MenuItem::TEST_RANK_SUM, "Rank Sum Test", "W Stat", "7.500"},
        {TEST_KRUSKAL, MenuItem::TEST_KRUSKAL, "Kruskal-Wallis Test", "H Stat", "1.1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Old output has to go before each case, because shows() searches the whole browser and
        // could find a line from the previous test.
        a.area.clear();
        TestWindow& w = test_window(c.kind);
        run_menu_item(a, c.item);
        fl_check_forms();
        EXPECT_TRUE(w.form->visible);
        EXPECT_STREQ(c.title, w.form->label);
        EXPECT_EQ(4, fl_get_browser_maxline(w.first));
        fl_select_browser_line(w.first, 1);
        // A window without a second list takes both variables in its first one. That works only
        // where the list is a multi browser, as checked for Kruskal-Wallis after the loop; a hold
        // browser would keep only the last line.
        if (w.second)
            fl_select_browser_line(w.second, 2);
        else
            fl_select_browser_line(w.first, 2);
        press(w.go);
        EXPECT_TRUE(shows(c.label, c.value));
        EXPECT_TRUE(w.form->visible);
        press(w.done);
        EXPECT_FALSE(w.form->visible);
    }
    EXPECT_EQ(FL_MULTI_BROWSER, test_window(TEST_KRUSKAL).first->type);

    // g by h: counts 2 1 / 0 2 of 5, expected 1.2 1.8 / 0.8 1.2, chi-square 2.2222.
    a.area.clear();
    // The crosstab uses the same window structure but is opened from the Analysis menu, so it has
    // its own steps here instead of a row in the table.
    TestWindow& x = test_window(TEST_CROSSTAB);
    run_menu_item(a, MenuItem::ANALYSIS_CROSSTAB);
    fl_check_forms();
    EXPECT_STREQ("Crosstab", x.form->label);
    EXPECT_EQ(1, fl_get_choice(x.percent));
    fl_select_browser_line(x.first, 3);
    fl_select_browser_line(x.second, 4);
    fl_set_choice(x.percent, 2);
    // All four expected counts are below 5, the smallest being 0.8, so the warning is certain to
    // come; the test goes on and prints its figures after it.
    dialogs->expect_warn("Warning: an expected count is below 5",
                         "The chi-square p-values may be inaccurate;",
                         "Fisher's exact test (crosstab ... exact) does not rely on them.");
    press(x.go);
    EXPECT_TRUE(shows("Pearson chi-square", "2.2222"));
    // Only the presence of the Fisher line is checked, since the value passed is empty.
    EXPECT_TRUE(shows("Fisher exact p-value", ""));
    EXPECT_TRUE(x.form->visible);
    press(x.done);
    EXPECT_FALSE(x.form->visible);
}

}  // namespace
