/*
 * Drives the generate window as a user would: keys build an operator and an operand, Go applies
 * them to the working list, and Write or Done stores that list as a variable. The tests follow the
 * state from one press to the next, so the order of the presses matters. Dialog answers are queued
 * before the press that asks for them. The working list is separate from the dataset, which
 * changes only when the list is stored.
 */
#include "gui_harness.h"

#include <string>
#include <vector>

#include "data/generate_window.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the object's callback, then lets the toolkit handle the events this caused before the test
// looks at the result.
void press(FL_OBJECT* obj) {
    fl_trigger_object(obj);
    fl_check_forms();
}

std::string shown(const char* status) { return std::string("@M@C3") + status; }

Strings lines(FL_OBJECT* browser) {
    Strings s;
    for (int i = 1; i <= fl_get_browser_maxline(browser); i++)
        s.push_back(fl_get_browser_line(browser, i));
    return s;
}

// An empty display has no first line and the toolkit returns null for it, which must not reach the
// std::string constructor.
std::string display(FL_OBJECT* browser) {
    const char* line = fl_get_browser_line(browser, 1);
    return line ? line : "";
}

using DataGenerateWindow = GuiTest;

TEST_F(DataGenerateWindow, KeysDisplaysAndWrite) {
    GenerateWindow& w = generate_window();
    add("y", {1, 2, 3, 4, 5});
    refresh_commands(a);
    run_menu_item(a, MenuItem::DATA_GENERATE);
    ASSERT_TRUE(w.form->visible);
    EXPECT_STREQ("Do Some Math", w.form->label);
    EXPECT_EQ(shown("Doing Math"), status());
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));
    // With a dataset present the list starts as zeros, one row for each of the 5 observations of
    // y.
    EXPECT_EQ(Strings(5, "0.000000"), lines(w.list));
    EXPECT_EQ(5.0, fl_get_counter_value(w.to));
    EXPECT_EQ("+", display(w.operator_display));
    EXPECT_EQ(2, fl_get_choice_maxitems(w.operand_choice));
    EXPECT_STREQ("(current)", fl_get_choice_item_text(w.operand_choice, 1));

    press(w.transform[TRANSFORM_OBS]);
    press(w.digit[2]);
    EXPECT_EQ("2", display(w.operand_display));
    press(w.op[2]);
    EXPECT_EQ("x", display(w.operator_display));
    press(w.go);
    // Each row is its observation number times 2, and Go has emptied the operand display for the
    // next entry.
    EXPECT_EQ((Strings{"2.000000", "4.000000", "6.000000", "8.000000", "10.000000"}),
              lines(w.list));
    EXPECT_EQ("", display(w.operand_display));

    fl_set_choice(w.operand_choice, 2);
    // Setting the choice from code does not run its callback, so it is called by hand, as for the
    // counter further down.
    fl_call_object_callback(w.operand_choice);
    press(w.lag);
    EXPECT_EQ("y[-1]", display(w.operand_display));
    press(w.op[0]);
    press(w.go);
    // Each row adds the y of the observation before it: 4 + 1 = 5, 6 + 2 = 8, 8 + 3 = 11, 10 + 4 =
    // 14. The first has no earlier y and becomes missing.
    EXPECT_EQ((Strings{"-999999.000000", "5.000000", "8.000000", "11.000000", "14.000000"}),
              lines(w.list));

    fl_set_counter_value(w.from, 2);
    fl_call_object_callback(w.from);
    EXPECT_EQ(4, fl_get_browser_maxline(w.list));
    EXPECT_EQ(2, a.wb.range.from);

    fl_set_input(w.name, "z");
    fl_set_input(w.desc, "made here");
    press(w.write);
    ASSERT_EQ(2, a.wb.data.variable_count);
    const Variable& z = a.wb.data.variables[1];
    EXPECT_STREQ("z", z.name);
    EXPECT_STREQ("made here", z.label);
    // The variable keeps its full length although the range starts at 2: observation 1 is stored
    // as missing and the values keep their positions.
    ASSERT_EQ(5, z.count);
    EXPECT_EQ(a.wb.prefs.missing_value, z.values[0]);
    EXPECT_EQ(14.0f, z.values[4]);
    // The new variable joins "(current)" and y as an operand at once.
    EXPECT_EQ(3, fl_get_choice_maxitems(w.operand_choice));
    int n = fl_get_browser_maxline(a.main.output_area);
    EXPECT_STREQ("gen>\tRead 5 observation(s) into z between 2 and 5",
                 fl_get_browser_line(a.main.output_area, n));

    // Written: Done closes without writing again.
    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(shown("Ready"), status());
    EXPECT_TRUE(active(a.main.menu[MENU_DATA]));
    EXPECT_EQ(2, a.wb.data.variable_count);
    EXPECT_NE(-1, a.windows.geometry[SLOT_GENERATE].x);
}

TEST_F(DataGenerateWindow, UnsavedArithmeticIsAskedAboutOnCancelAndClose) {
    GenerateWindow& w = generate_window();
    run_menu_item(a, MenuItem::DATA_GENERATE);
    EXPECT_EQ(Strings{"0.000000"}, lines(w.list));
    press(w.digit[7]);
    press(w.go);
    // The operator starts as "+", so the single zero row becomes 0 + 7.
    EXPECT_EQ(Strings{"7.000000"}, lines(w.list));

    // Answers 2 and 3 both leave the window open; only 1 gives up the list.
    dialogs->expect_choice("Exit generate/replace (Data not saved!)?", "", "", 2);
    press(w.cancel);
    EXPECT_TRUE(w.form->visible);
    dialogs->expect_choice("Exit generate/replace (Data not saved!)?", "", "", 3);
    EXPECT_EQ(FL_IGNORE, generate_window_closed(w.form, nullptr));
    dialogs->expect_choice("Exit generate/replace (Data not saved!)?", "", "", 1);
    EXPECT_EQ(FL_OK, generate_window_closed(w.form, nullptr));
    // The close handler was called directly, so the toolkit does not hide the form after FL_OK and
    // the test does it.
    fl_hide_form(w.form);
    EXPECT_EQ(0, a.wb.data.variable_count);
    EXPECT_TRUE(active(a.main.menu[MENU_DATA]));

    // Done on a changed list stores it.
    run_menu_item(a, MenuItem::DATA_GENERATE);
    press(w.digit[3]);
    press(w.go);
    fl_set_input(w.name, "");
    dialogs->expect_input("Please supply a Variable Name:", "three");
    press(w.done);
    EXPECT_FALSE(w.form->visible);
    ASSERT_EQ(1, a.wb.data.variable_count);
    EXPECT_STREQ("three", a.wb.data.variables[0].name);
    // 3 and not 10: the reopened window started from zero again, not from the abandoned 7.
    EXPECT_EQ(3.0f, a.wb.data.variables[0].values[0]);
}

TEST_F(DataGenerateWindow, EveryNameIsOneOperandWhateverItsCharacters) {
    GenerateWindow& w = generate_window();
    add("a|b", {1, 2});
    add("c%s", {10, 20});
    add("d", {100, 200});
    run_menu_item(a, MenuItem::DATA_GENERATE);
    // In a choice's text "|" normally separates entries. Splitting "a|b" would give 5 items
    // instead of 4 and shift those after it, so that item 4 would no longer be d.
    ASSERT_EQ(4, fl_get_choice_maxitems(w.operand_choice));
    EXPECT_STREQ("a|b", fl_get_choice_item_text(w.operand_choice, 2));
    EXPECT_STREQ("c%s", fl_get_choice_item_text(w.operand_choice, 3));

    fl_set_choice(w.operand_choice, 4);
    fl_call_object_callback(w.operand_choice);
    EXPECT_EQ("d[0]", display(w.operand_display));
    press(w.go);
    EXPECT_EQ((Strings{"100.000000", "200.000000"}), lines(w.list));
    dialogs->expect_choice("Exit generate/replace (Data not saved!)?", "", "", 1);
    press(w.cancel);
}

}  // namespace
