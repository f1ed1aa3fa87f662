#include "gui_harness.h"

#include <string>

#include "data/commands_window.h"
#include "testutil.h"

namespace {

using DataCommandsWindows = GuiTest;

void press(FL_OBJECT* obj) {
    fl_trigger_object(obj);
    fl_check_forms();
}

std::string shown(const char* status) { return std::string("@M@C3") + status; }

std::string names(Application& a) {
    std::string s;
    for (int v = 0; v < a.wb.data.variable_count; v++) s += a.wb.data.variables[v].name;
    return s;
}

std::string browser_text(FL_OBJECT* browser) {
    std::string s;
    for (int i = 1; i <= fl_get_browser_maxline(browser); i++) s += fl_get_browser_line(browser, i);
    return s;
}

TEST_F(DataCommandsWindows, DropWholeVariablesThenARange) {
    DropWindow& w = command_windows().drop;
    add("A", {1, 2, 3, 4, 5});
    add("B", {1});
    add("C", {1, 2});
    run_menu_item(a, MenuItem::DATA_DROP);
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ(shown("Drop Variables"), status());
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));
    EXPECT_EQ("ABC", browser_text(w.list));
    EXPECT_EQ(5.0, fl_get_counter_value(w.to));
    EXPECT_TRUE(fl_get_button(w.all_obs));

    fl_select_browser_line(w.list, 2);
    press(w.drop);
    EXPECT_EQ("AC", names(a));
    EXPECT_EQ("AC", browser_text(w.list));
    EXPECT_TRUE(w.form->visible);

    fl_set_button(w.in_range, 1);
    fl_set_button(w.all_obs, 0);
    fl_call_object_callback(w.in_range);
    EXPECT_FALSE(a.windows.drop_all_obs);
    fl_set_counter_value(w.from, 2);
    fl_set_counter_value(w.to, 3);
    fl_select_browser_line(w.list, 1);
    press(w.drop);
    const Variable& A = a.wb.data.variables[0];
    EXPECT_EQ(5, A.count);
    EXPECT_EQ(a.wb.prefs.missing_value, A.values[1]);
    EXPECT_EQ(a.wb.prefs.missing_value, A.values[2]);
    EXPECT_EQ(4.0f, A.values[3]);

    press(w.done);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(shown("Ready"), status());
    EXPECT_TRUE(active(a.main.menu[MENU_DATA]));

    // The mode is kept for the next opening.
    run_menu_item(a, MenuItem::DATA_DROP);
    EXPECT_TRUE(fl_get_button(w.in_range));
    press(w.done);
}

TEST_F(DataCommandsWindows, DropAllEmptiesTheDataset) {
    DropWindow& w = command_windows().drop;
    add("A", {1});
    add("B", {2});
    a.wb.data.saved = 0;
    run_menu_item(a, MenuItem::DATA_DROP);
    press(w.all);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ(0, a.wb.data.variable_count);
    EXPECT_EQ(1, a.wb.data.saved);
    EXPECT_EQ(shown("Ready"), status());
    // With no data left, Drop is greyed again.
    EXPECT_TRUE(greyed_item(MenuItem::DATA_DROP));
}

TEST_F(DataCommandsWindows, RenameStaysOpenForTheNextVariable) {
    RenameWindow& w = command_windows().rename;
    add("x", {1});
    add("y", {2});
    run_menu_item(a, MenuItem::DATA_RENAME);
    EXPECT_EQ(shown("Waiting for Variable Selection"), status());
    fl_select_browser_line(w.list, 2);
    dialogs->expect_input("New Variable Name (May be truncated to Name Length)", "z");
    press(w.ok);
    EXPECT_EQ("xz", names(a));
    EXPECT_EQ("xz", browser_text(w.list));
    EXPECT_TRUE(w.form->visible);
    EXPECT_EQ(shown("Ready"), status());
    fl_deselect_browser(w.list);
    press(w.ok);
    EXPECT_FALSE(w.form->visible);
}

TEST_F(DataCommandsWindows, DescribeButtonPrintsTheTable) {
    add("x", {1});
    refresh_commands(a);
    run_button(a, BUTTON_DESCRIBE);
    int n = fl_get_browser_maxline(a.main.output_area);
    ASSERT_GE(n, 5);
    EXPECT_STREQ("@f@Stbl>  Data Description", fl_get_browser_line(a.main.output_area, n - 4));
    EXPECT_EQ(shown("Ready"), status());
}

// Long enough a listing to press Abort! in, short enough to need no confirmation.
const int LISTED = 10000;

// The Abort! button, pressed while the listing runs, stops it after the current row.
void press_abort(int, void*) { fl_trigger_object(gui_app().abort_window.button); }

TEST_F(DataCommandsWindows, ListRunsUntilAbortIsPressed) {
    ListWindow& w = command_windows().list;
    add("x", {});
    for (int k = 0; k < LISTED; k++) append_value(a.wb.data.variables[0], 1);
    run_menu_item(a, MenuItem::DATA_LIST);
    EXPECT_EQ(shown("Waiting for Variable(s) Selection"), status());
    EXPECT_EQ((double)LISTED, fl_get_counter_value(w.to));
    fl_select_browser_line(w.list, 1);
    fl_add_timeout(0, press_abort, nullptr);
    press(w.ok);

    EXPECT_FALSE(w.form->visible);
    EXPECT_FALSE(a.abort_window.form->visible);
    EXPECT_EQ(shown("Ready"), status());
    int n = fl_get_browser_maxline(a.main.output_area);
    EXPECT_STREQ(" ", fl_get_browser_line(a.main.output_area, n));
    int listed = 0;
    ASSERT_EQ(1, sscanf(fl_get_browser_line(a.main.output_area, n - 1),
                        "abort>\tList was aborted at observation %d", &listed));
    EXPECT_LT(listed, LISTED);
    // The header, the rule and one row per observation listed stand before it.
    EXPECT_STREQ("@f@Stbl>  Data List", fl_get_browser_line(a.main.output_area, n - 4 - listed));
}

// A variable of rows observations 0, 1, 2, ... listed from the List window.
void list_all(Application& a, int rows = LISTED) {
    ListWindow& w = command_windows().list;
    Variable& v = a.wb.data.variables[0];
    for (int k = 0; k < rows; k++) append_value(v, (float)k);
    run_menu_item(a, MenuItem::DATA_LIST);
    fl_select_browser_line(w.list, 1);
    press(w.ok);
}

// The output area is drawn once the listing ends: nothing is left frozen and the
// last row is on screen.
void expect_shown_to_the_end(Application& a) {
    FL_OBJECT* area = a.main.output_area;
    EXPECT_FALSE(a.area.pending());
    EXPECT_EQ(0, a.main.form->frozen);
    int n = fl_get_browser_maxline(area);
    EXPECT_GE(fl_get_browser_topline(area) + fl_get_browser_screenlines(area), n + 1);
}

TEST_F(DataCommandsWindows, ListOfTenThousandShowsEveryRowAndEndsAtTheLast) {
    add("x", {});
    list_all(a);
    FL_OBJECT* area = a.main.output_area;
    // "Variables:  x", the blank and title lines, the header and the rule, a row per
    // observation, the closing blank.
    ASSERT_EQ(5 + LISTED + 1, fl_get_browser_maxline(area));
    char row[64];
    for (int k : {1, 2, LISTED / 2, LISTED - 1, LISTED}) {
        snprintf(row, sizeof row, "@f@Stbl>  %20.4f", (double)(k - 1));
        EXPECT_STREQ(row, fl_get_browser_line(area, 5 + k)) << k;
    }
    EXPECT_STREQ(" ", fl_get_browser_line(area, 5 + LISTED + 1));
    expect_shown_to_the_end(a);
    EXPECT_EQ(shown("Ready"), status());
}

// The most rows a List shows without asking first: long enough that the toolkit
// sees its events many times before the listing could end, however loaded the
// machine.
const int LONG_LISTED = 100000;

// Pressed while the listing runs (the toolkit is handed its events during the loop),
// once half the rows are out.
void press_abort_half_way(int, void*) {
    Application& a = gui_app();
    if (fl_get_browser_maxline(a.main.output_area) >= LONG_LISTED / 2)
        fl_trigger_object(a.abort_window.button);
    else
        fl_add_timeout(1, press_abort_half_way, nullptr);
}

TEST_F(DataCommandsWindows, AbortStopsALongListingHalfWay) {
    add("x", {});
    fl_add_timeout(1, press_abort_half_way, nullptr);
    list_all(a, LONG_LISTED);
    FL_OBJECT* area = a.main.output_area;
    int n = fl_get_browser_maxline(area);
    int listed = 0;
    ASSERT_EQ(1, sscanf(fl_get_browser_line(area, n - 1),
                        "abort>\tList was aborted at observation %d", &listed));
    EXPECT_GE(listed, LONG_LISTED / 2 - 5);
    EXPECT_LT(listed, LONG_LISTED);
    // Every row up to the one it stopped at, and no other.
    EXPECT_EQ(5 + listed + 2, n);
    char row[64];
    snprintf(row, sizeof row, "@f@Stbl>  %20.4f", (double)(listed - 1));
    EXPECT_STREQ(row, fl_get_browser_line(area, 5 + listed));
    EXPECT_FALSE(a.abort_window.form->visible);
    expect_shown_to_the_end(a);
}

TEST_F(DataCommandsWindows, FileImportReadsColumnsAndRefreshesTheCommands) {
    std::string dir = make_temp_dir();
    write_file(dir + "/t.txt", "a b\n1 2\n3 4\n");
    dialogs->expect_file("Import a Dataset", dir + "/t.txt");
    dialogs->expect_choice("ASCII data is in which format?", "", "", 1);
    run_menu_item(a, MenuItem::FILE_IMPORT);
    EXPECT_EQ("col0col1", names(a));
    EXPECT_EQ(2, a.wb.data.variables[1].count);
    EXPECT_EQ(shown("Ready"), status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_TRUE(active(a.main.button[BUTTON_SAVE]));
    remove_tree(dir);
}

}  // namespace

namespace {

// A listing past 100000 rows asks first: Change Range leaves the window open on
// its counters, Cancel closes it, and neither lists anything.
TEST_F(DataCommandsWindows, AListOfMoreThanAHundredThousandRowsAsksFirst) {
    ListWindow& w = command_windows().list;
    add("x", {});
    for (int k = 0; k < 100001; k++) append_value(a.wb.data.variables[0], 1);
    int before = fl_get_browser_maxline(a.main.output_area);
    for (int button : {2, 3}) {
        run_menu_item(a, MenuItem::DATA_LIST);
        fl_select_browser_line(w.list, 1);
        dialogs->expect_choice("That is a Long List",
                               "100001 observations of 1 variable(s) will be listed",
                               "List them all, or change the range first?", button);
        press(w.ok);
        EXPECT_EQ(button == 2, (bool)w.form->visible) << button;
        EXPECT_EQ(before, fl_get_browser_maxline(a.main.output_area));
    }
    EXPECT_EQ(shown("Ready"), status());
    // 100000 rows are listed without a question.
    run_menu_item(a, MenuItem::DATA_LIST);
    fl_select_browser_line(w.list, 1);
    fl_set_counter_value(w.to, 100000);
    press(w.ok);
    EXPECT_EQ(before + 5 + 100000 + 1, fl_get_browser_maxline(a.main.output_area));
}

}  // namespace
