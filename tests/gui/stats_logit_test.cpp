/*
 * Runs the logistic regression window through one session: open from the menu, a refused fit, a
 * good fit that stores its probabilities, and DONE. The fixture hides the form and empties the
 * name field afterwards, since the window is shared between tests. Both Go presses act on the same
 * opening, so the selections must be cleared between them.
 */
#include "gui_harness.h"
#include "stats/logit_window.h"

namespace {

struct LogitWindowTest : GuiTest {
    LogitWindow& w = logit_window();
    void TearDown() override {
        if (w.form->visible) fl_hide_form(w.form);
        // A name left in the field would carry over into the next use of the window.
        fl_set_input(w.fitted_name, "");
        GuiTest::TearDown();
    }
    void press(FL_OBJECT* button) {
        fl_trigger_object(button);
        fl_check_forms();
    }
    std::string line(int n) { return fl_get_browser_line(a.main.output_area, n); }
};

// Opened from Analysis --> Logit, laid out as the Regression window; Go fits and
// stores the probabilities, a dependent that is not 0/1 is an alert, DONE closes.
TEST_F(LogitWindowTest, OpensFromItsMenuFitsAndCloses) {
    add("x", {1, 2, 3, 4, 5, 6, 7, 8});
    // The zeros and ones overlap along x (a 1 at 3, a 0 at 7). Perfectly separated groups would
    // have no finite maximum likelihood estimate.
    add("z", {0, 0, 1, 0, 1, 1, 0, 1});
    run_menu_item(a, MenuItem::ANALYSIS_LOGIT);
    fl_check_forms();
    EXPECT_TRUE(w.form->visible);
    EXPECT_STREQ("Logistic Regression", w.form->label);
    EXPECT_EQ(300, w.form->w);
    EXPECT_EQ(350, w.form->h);
    EXPECT_EQ("@M@C3Waiting for Variable Selection", status());
    EXPECT_EQ(2, fl_get_browser_maxline(w.dependent));

    fl_select_browser_line(w.dependent, 1);
    fl_select_browser_line(w.independents, 2);
    dialogs->expect_alert("The Dependent Variable must hold only 0 and 1",
                          "(observation 2 holds 2)");
    press(w.go);
    EXPECT_TRUE(w.form->visible);

    fl_deselect_browser(w.dependent);
    fl_deselect_browser(w.independents);
    fl_select_browser_line(w.dependent, 2);
    fl_select_browser_line(w.independents, 1);
    fl_set_input(w.fitted_name, "phat");
    press(w.go);
    // An ASSERT, because the next check indexes the third variable, which exists only if the fit
    // stored one.
    ASSERT_EQ(3, a.wb.data.variable_count);
    EXPECT_STREQ("phat", a.wb.data.variables[2].name);
    EXPECT_EQ("logit>\t8 fitted probabilities stored in phat", line(fl_get_browser_maxline(a.main.output_area)));

    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
}

}  // namespace
