/*
 * Drives the data input window and the edit chooser through their real toolkit objects, then
 * checks the list on screen and the variables stored in the workbench. A test opens a window from
 * the menu, puts text in the fields, fires buttons or calls the window's handlers directly, and
 * presses Done to turn the list lines into a variable. Dialogs are scripted, so an expected alert,
 * choice or prompt has to be registered before the press that raises it. The status line and the
 * Data menu are checked along the way, because they show whether the program is busy with a window
 * or idle again.
 */
#include "gui_harness.h"

#include <string>
#include <vector>

#include "data/input_window.h"

namespace {

using Strings = std::vector<std::string>;

// Triggering puts the object in the toolkit's queue; fl_check_forms then runs its callback, so the
// effects are in place when this returns.
void press(FL_OBJECT* obj) {
    fl_trigger_object(obj);
    fl_check_forms();
}

// The status is compared with its formatting prefix still attached.
std::string shown(const char* status) { return std::string("@M@C3") + status; }

// Browser lines count from 1, so the loop includes the last number; an empty browser gives an
// empty vector.
Strings lines(FL_OBJECT* browser) {
    Strings s;
    for (int i = 1; i <= fl_get_browser_maxline(browser); i++)
        s.push_back(fl_get_browser_line(browser, i));
    return s;
}

// Calls the field's handler directly, with no key events, so this is the path of entering a value
// without the Add button.
void type(const char* text) {
    fl_set_input(input_window().values, text);
    values_entered();
}

using DataInputWindow = GuiTest;

TEST_F(DataInputWindow, TypingAndTheListButtons) {
    InputWindow& w = input_window();
    run_menu_item(a, MenuItem::DATA_INPUT);
    ASSERT_TRUE(w.form->visible);
    EXPECT_STREQ("Input A New Variable", w.form->label);
    EXPECT_EQ(shown("Inputing data from User"), status());
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));

    type("1");
    type("2");
    type("");
    type("3");
    // An empty entry is kept as a line of its own, not dropped; it matters later, when Done has to
    // turn it into a number.
    EXPECT_EQ((Strings{"1", "2", "", "3"}), lines(w.list));
    EXPECT_STREQ("", fl_get_input(w.values));

    fl_set_input(w.values, "8");
    press(w.add);
    press(w.add);  // the text stays, so it is added twice
    EXPECT_EQ((Strings{"1", "2", "", "3", "8", "8"}), lines(w.list));

    fl_select_browser_line(w.list, 2);
    fl_set_input(w.values, "9");
    press(w.insert);
    EXPECT_EQ((Strings{"1", "9", "2", "", "3", "8", "8"}), lines(w.list));
    fl_select_browser_line(w.list, 1);
    press(w.replace);
    fl_select_browser_line(w.list, 7);
    press(w.del);
    EXPECT_EQ((Strings{"9", "9", "2", "", "3", "8"}), lines(w.list));

    fl_select_browser_line(w.list, 5);
    line_double_clicked(w.list, 0);
    EXPECT_STREQ("3", fl_get_input(w.values));

    fl_set_input(w.name, "typed");
    dialogs->expect_choice("Blank Lines Exist in Input", "Handle as:", "", 2);
    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(shown("Ready"), status());
    EXPECT_TRUE(active(a.main.menu[MENU_DATA]));
    ASSERT_EQ(1, a.wb.data.variable_count);
    const Variable& v = a.wb.data.variables[0];
    EXPECT_STREQ("typed", v.name);
    ASSERT_EQ(6, v.count);
    EXPECT_EQ(a.wb.prefs.missing_value, v.values[3]);
    EXPECT_EQ(8.0f, v.values[5]);
}

TEST_F(DataInputWindow, ClosingByTheWindowManagerStoresTheVariable) {
    InputWindow& w = input_window();
    run_menu_item(a, MenuItem::DATA_INPUT);
    fl_set_input(w.name, "v");
    type("4");
    // Called directly, the close handler only reports FL_OK and the window stays up, so the test
    // hides it as the toolkit would.
    EXPECT_EQ(FL_OK, input_window_closed(w.form, nullptr));
    fl_hide_form(w.form);
    ASSERT_EQ(1, a.wb.data.variable_count);
    EXPECT_EQ(4.0f, a.wb.data.variables[0].values[0]);
    EXPECT_NE(-1, a.windows.geometry[SLOT_INPUT].x);
}

TEST_F(DataInputWindow, ACancelledNamePromptKeepsTheWindowAndItsContents) {
    InputWindow& w = input_window();
    add("x", {1});
    run_menu_item(a, MenuItem::DATA_INPUT);
    // "x" is already taken by the variable added above, so Done has to ask for another name.
    fl_set_input(w.name, "x");
    type("5");
    dialogs->expect_input(
        "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:", std::nullopt);
    press(w.done);
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ((Strings{"5"}), lines(w.list));
    EXPECT_EQ(1, a.wb.data.variable_count);
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));
    EXPECT_EQ(shown("Inputing data from User"), status());

    // Closing runs the same name check as Done and needs its own scripted answer. FL_IGNORE keeps
    // the window open, so the typed value is not lost.
    dialogs->expect_input(
        "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:", std::nullopt);
    EXPECT_EQ(FL_IGNORE, input_window_closed(w.form, nullptr));

    fl_set_input(w.name, "y");
    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(2, a.wb.data.variable_count);
}

TEST_F(DataInputWindow, TheListStopsAtTheObservationLimitWithAnAlert) {
    InputWindow& w = input_window();
    const int LIMIT = 50;
    a.wb.data.observation_limit = LIMIT;
    run_menu_item(a, MenuItem::DATA_INPUT);
    // Freezing holds back redrawing while 50 lines are added straight to the browser, past the
    // window's own limit check.
    fl_freeze_form(w.form);
    for (int i = 0; i < LIMIT; i++) fl_add_browser_line(w.list, "1");
    fl_unfreeze_form(w.form);
    for (FL_OBJECT* b : {w.add, w.insert}) {
        dialogs->expect_alert("The List of Values is Full!",
                              "A variable holds at most 50 observations", "");
        // The list is already full, so both buttons must refuse; an alert is registered for each
        // press.
        fl_select_browser_line(w.list, 1);
        fl_set_input(w.values, "2");
        press(b);
    }
    dialogs->expect_alert("The List of Values is Full!",
                          "A variable holds at most 50 observations", "");
    type("2");
    EXPECT_EQ(LIMIT, fl_get_browser_maxline(w.list));
    EXPECT_STREQ("2", fl_get_input(w.values));  // what was typed is still there
    fl_set_input(w.name, "full");
    press(w.done);
    EXPECT_EQ(LIMIT, a.wb.data.variables[0].count);
}

TEST_F(DataInputWindow, EditMovesTheVariableToTheLastSlot) {
    InputWindow& w = input_window();
    EditChooser& c = edit_chooser();
    add("A", {1.5f, 2});
    add("B", {3});
    add("C", {4});
    refresh_commands(a);
    // Editing takes the variable out of the dataset while its window is open, which is why the
    // count falls from 3 to 2; Done appends it again, after B and C.
    run_menu_item(a, MenuItem::DATA_EDIT);
    ASSERT_TRUE(c.form->visible);
    EXPECT_EQ(shown("Waiting for Variable Selection"), status());
    EXPECT_EQ((Strings{"A", "B", "C"}), lines(c.list));
    fl_select_browser_line(c.list, 1);
    press(c.ok);
    EXPECT_FALSE(c.form->visible);
    ASSERT_TRUE(w.form->visible);
    EXPECT_STREQ("Edit Variable", w.form->label);
    EXPECT_EQ(shown("Editing Variable"), status());
    EXPECT_STREQ("A", fl_get_input(w.name));
    EXPECT_EQ((Strings{"1.500000", "2.000000"}), lines(w.list));
    EXPECT_EQ(2, a.wb.data.variable_count);

    press(w.done);
    ASSERT_EQ(3, a.wb.data.variable_count);
    EXPECT_STREQ("B", a.wb.data.variables[0].name);
    EXPECT_STREQ("A", a.wb.data.variables[2].name);

    // Emptying the list deletes the variable.
    run_menu_item(a, MenuItem::DATA_EDIT);
    fl_select_browser_line(c.list, 3);
    press(c.ok);
    // Answer 1 confirms the clearing. A was taken out when editing began and an empty list stores
    // nothing, so two variables remain.
    dialogs->expect_choice("About to delete all observations!", "Are you sure?", "", 1);
    press(w.clear);
    EXPECT_EQ(0, fl_get_browser_maxline(w.list));
    press(w.done);
    EXPECT_EQ(2, a.wb.data.variable_count);
    EXPECT_EQ(shown("Ready"), status());

    // OK with nothing chosen returns to idle.
    run_menu_item(a, MenuItem::DATA_EDIT);
    fl_deselect_browser(c.list);
    press(c.ok);
    EXPECT_FALSE(w.form->visible);
    EXPECT_TRUE(active(a.main.menu[MENU_DATA]));
}

}  // namespace
