#include "gui_harness.h"

#include "data/input_window.h"
#include "data/zvd_file.h"
#include "help/tips_window.h"
#include "testutil.h"
#include "ui/dialog_protocol.h"

#include <csignal>

#include <unistd.h>

namespace {

struct Geometry {
    int x, y, w, h;
};

Geometry geometry(FL_OBJECT* obj) {
    FL_Coord x, y, w, h;
    fl_get_object_geometry(obj, &x, &y, &w, &h);
    return {(int)x, (int)y, (int)w, (int)h};
}

#define EXPECT_GEOMETRY(obj, X, Y, W, H) \
    do {                                 \
        Geometry g = geometry(obj);      \
        EXPECT_EQ(X, g.x) << #obj;       \
        EXPECT_EQ(Y, g.y) << #obj;       \
        EXPECT_EQ(W, g.w) << #obj;       \
        EXPECT_EQ(H, g.h) << #obj;       \
    } while (0)

using MainWindowTest = GuiTest;

TEST_F(MainWindowTest, ObjectsStandWhereTheLayoutPutsThem) {
    MainWindow& m = a.main;
    EXPECT_EQ(640, m.form->w);
    EXPECT_EQ(480, m.form->h);
    EXPECT_GEOMETRY(m.output_area, 10, 90, 620, 350);
    EXPECT_GEOMETRY(m.status_line, 60, 447, 460, 24);
    EXPECT_GEOMETRY(m.scroll_slider, 530, 447, 100, 25);
    EXPECT_GEOMETRY(m.about, 595, 47, 35, 35);

    const char* labels[] = {"File", "Data", "Log", "Graph", "Analysis", "Test", "Filter", "Help"};
    const int xs[] = {10, 60, 110, 160, 220, 280, 330, 590};
    const int ws[] = {40, 40, 40, 45, 55, 55, 55, 40};
    for (int i = 0; i < MENUS; i++) {
        std::string label = m.menu[i]->label;  // the toolkit marks the underlined shortcut
        std::erase(label, '\b');
        EXPECT_EQ(labels[i], label);
        EXPECT_GEOMETRY(m.menu[i], xs[i], 10, ws[i], 20);
        EXPECT_EQ(MENU_ITEM_COUNT[i], fl_get_menu_maxitems(m.menu[i]));
    }
    EXPECT_STREQ("Equality of Means", fl_get_menu_item_text(m.menu[MENU_TEST], 2));
    EXPECT_STREQ("See the Tutorials", fl_get_menu_item_text(m.menu[MENU_HELP], 10));
    EXPECT_STREQ("Move data in and out of zorvat", tip_text(m.menu[MENU_FILE]));

    const char* buttons[] = {"Load", "Save", "Describe", "Plot", "Regress", "Preferences", "Clear"};
    for (int i = 0; i < BUTTONS; i++) {
        EXPECT_STREQ(buttons[i], m.button[i]->label);
        EXPECT_GEOMETRY(m.button[i], 10 + 80 * i, 50, 70, 30);
    }
    EXPECT_STREQ("Clear the main display area", tip_text(m.button[BUTTON_CLEAR]));
    EXPECT_STREQ("About zorvat", tip_text(m.about));
    double lo, hi;
    fl_get_slider_bounds(m.scroll_slider, &lo, &hi);
    EXPECT_EQ(0.0, lo);
    EXPECT_EQ(2000.0, hi);
}

TEST_F(MainWindowTest, ResizingGrowsTheOutputAreaOnly) {
    fl_set_form_size(a.main.form, 800, 600);
    fl_check_forms();
    EXPECT_GEOMETRY(a.main.output_area, 10, 90, 780, 470);
    EXPECT_GEOMETRY(a.main.button[BUTTON_CLEAR], 490, 50, 70, 30);
    EXPECT_GEOMETRY(a.main.about, 755, 47, 35, 35);
    EXPECT_GEOMETRY(a.main.scroll_slider, 690, 567, 100, 25);
    Geometry status = geometry(a.main.status_line);
    EXPECT_EQ(620, status.w);
    fl_set_form_size(a.main.form, 640, 480);
    fl_check_forms();
    EXPECT_GEOMETRY(a.main.output_area, 10, 90, 620, 350);
}

struct Expect {
    const char* state;
    bool present, saved, graph_open, busy;
};

// Each state of the program and what it leaves available.
TEST_F(MainWindowTest, AvailabilityRulesAreAppliedToTheWidgets) {
    MainWindow& m = a.main;
    auto item = [&](Menu menu, int k) {
        return !(fl_get_menu_item_mode(m.menu[menu], k) & FL_PUP_GREY);
    };

    // No data.
    refresh_commands(a);
    EXPECT_FALSE(item(MENU_FILE, 3));
    for (int k = 2; k <= 7; k++) EXPECT_FALSE(item(MENU_DATA, k)) << k;
    EXPECT_TRUE(item(MENU_DATA, 1));
    EXPECT_TRUE(item(MENU_DATA, 8));
    for (Menu menu : {MENU_GRAPH, MENU_ANALYSIS, MENU_TEST, MENU_FILTER})
        EXPECT_FALSE(active(m.menu[menu])) << menu;
    for (Button b : {BUTTON_SAVE, BUTTON_DESCRIBE, BUTTON_PLOT, BUTTON_REGRESS})
        EXPECT_FALSE(active(m.button[b])) << b;
    for (Button b : {BUTTON_LOAD, BUTTON_PREFERENCES, BUTTON_CLEAR})
        EXPECT_TRUE(active(m.button[b])) << b;
    EXPECT_EQ(FL_INACTIVE, m.button[BUTTON_SAVE]->lcol);
    EXPECT_EQ(FL_BLACK, m.button[BUTTON_LOAD]->lcol);
    EXPECT_TRUE(active(m.menu[MENU_LOG]));
    EXPECT_TRUE(active(m.menu[MENU_HELP]));

    // Data, saved.
    add("x", {1, 2, 3});
    refresh_commands(a);
    for (Menu menu : {MENU_GRAPH, MENU_ANALYSIS, MENU_TEST, MENU_FILTER})
        EXPECT_TRUE(active(m.menu[menu])) << menu;
    EXPECT_TRUE(item(MENU_FILE, 2));
    EXPECT_TRUE(item(MENU_FILE, 6));
    EXPECT_TRUE(active(m.button[BUTTON_LOAD]));

    // Unsaved.
    a.wb.data.saved = 0;
    refresh_commands(a);
    EXPECT_FALSE(item(MENU_FILE, 2));
    EXPECT_FALSE(item(MENU_FILE, 6));
    EXPECT_FALSE(active(m.button[BUTTON_LOAD]));
    EXPECT_TRUE(item(MENU_FILE, 3));

    // Busy: the twelve objects greyed, graph and help left alone.
    a.state.enter_busy();
    for (Menu menu : {MENU_FILE, MENU_DATA, MENU_LOG, MENU_ANALYSIS, MENU_TEST, MENU_FILTER})
        EXPECT_FALSE(active(m.menu[menu])) << menu;
    for (Button b : {BUTTON_LOAD, BUTTON_SAVE, BUTTON_DESCRIBE, BUTTON_REGRESS, BUTTON_PREFERENCES,
                     BUTTON_CLEAR})
        EXPECT_FALSE(active(m.button[b])) << b;
    EXPECT_TRUE(active(m.menu[MENU_GRAPH]));
    EXPECT_TRUE(active(m.button[BUTTON_PLOT]));
    EXPECT_TRUE(active(m.menu[MENU_HELP]));
    EXPECT_TRUE(active(m.about));
    a.state.enter_busy();
    a.state.leave_busy();  // one leave ends it, however often it was entered
    EXPECT_TRUE(active(m.menu[MENU_FILE]));
    EXPECT_TRUE(active(m.button[BUTTON_SAVE]));

    // Graph window open: one at a time.
    a.wb.gnuplot.window_open = true;
    refresh_commands(a);
    EXPECT_FALSE(active(m.menu[MENU_GRAPH]));
    EXPECT_FALSE(active(m.button[BUTTON_PLOT]));
    EXPECT_TRUE(active(m.menu[MENU_ANALYSIS]));
}

TEST_F(MainWindowTest, StatusLineHoldsOneColouredLine) {
    a.state.show_status("Loading Dataset");
    EXPECT_EQ(1, fl_get_browser_maxline(a.main.status_line));
    EXPECT_EQ("@M@C3Loading Dataset", status());
}

TEST_F(MainWindowTest, HelpItemsFollowTheReadableTopicFiles) {
    a.wb.prefs.help_topic[0] = 1;
    a.wb.prefs.help_topic[7] = 1;
    refresh_commands(a);
    for (int k = 1; k <= 10; k++) {
        bool grey = fl_get_menu_item_mode(a.main.menu[MENU_HELP], k) & FL_PUP_GREY;
        EXPECT_EQ(k != 1 && k != 8, grey) << k;
    }
}

TEST_F(MainWindowTest, DataInputRefusesAFullDataset) {
    a.wb.data.variable_limit = 3;
    for (int i = 0; i < 3; i++) add(("v" + std::to_string(i)).c_str(), {1});
    dialogs->expect_alert("No Room to Add More Variables!", "A dataset holds at most 3 variables",
                          "");
    run_menu_item(a, MENU_DATA, 1);
}

// The 100 variables that once filled a dataset leave room for more.
TEST_F(MainWindowTest, DataInputOpensOnAHundredVariables) {
    for (int i = 0; i < 100; i++) add(("v" + std::to_string(i)).c_str(), {1});
    run_menu_item(a, MENU_DATA, 1);
    EXPECT_TRUE(input_window().form->visible);
}

TEST_F(MainWindowTest, ClearEmptiesTheOutputAreaAndScrollSetsTheTopLine) {
    for (int i = 0; i < 50; i++) a.wb.out.print_linef("t", "line %d", i);
    EXPECT_EQ(50, fl_get_browser_maxline(a.main.output_area));
    fl_set_slider_value(a.main.scroll_slider, 20.7);
    fl_call_object_callback(a.main.scroll_slider);
    EXPECT_EQ(20, fl_get_browser_topline(a.main.output_area));
    fl_trigger_object(a.main.button[BUTTON_CLEAR]);
    fl_check_forms();
    EXPECT_EQ(0, fl_get_browser_maxline(a.main.output_area));
}

// Lines printed while a window stays open and busy (no command end to draw them)
// are drawn from the event loop once the redraw interval has passed.
TEST_F(MainWindowTest, LinesPrintedOutsideACommandEndAreDrawnFromTheEventLoop) {
    a.state.enter_busy();
    a.wb.out.print_line("t", "one");
    EXPECT_TRUE(a.area.pending());
    EXPECT_NE(0, a.main.form->frozen);
    usleep((BrowserSink::REDRAW_MS + 20) * 1000);
    fl_check_forms();
    EXPECT_FALSE(a.area.pending());
    EXPECT_EQ(0, a.main.form->frozen);
    // A new status and the end of the busy state draw at once.
    a.wb.out.print_line("t", "two");
    EXPECT_TRUE(a.area.pending());
    a.state.show_status("Describing Dataset");
    EXPECT_FALSE(a.area.pending());
    a.wb.out.print_line("t", "three");
    EXPECT_TRUE(a.area.pending());
    a.state.leave_busy();
    EXPECT_FALSE(a.area.pending());
    EXPECT_STREQ("t>\tthree", fl_get_browser_line(a.main.output_area, 3));
}

TEST_F(MainWindowTest, GeometrySlotIsRestoredAfterDone) {
    FL_FORM* form = fl_bgn_form(FL_UP_BOX, 200, 100);
    fl_end_form();
    set_dialog_close_handler(form, SLOT_FILTER);

    begin_dialog(a.state, "Waiting for Choice");
    EXPECT_EQ("@M@C3Waiting for Choice", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
    show_dialog_form(a.wb, form, "Test Window", SLOT_FILTER);
    fl_set_form_geometry(form, 123, 77, 250, 140);
    fl_check_forms();
    close_dialog_form(a.wb, a.state, form, SLOT_FILTER);
    EXPECT_FALSE(form->visible);
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
    EXPECT_EQ("@M@C3Ready", status());
    WindowGeometry g = a.wb.geometry[SLOT_FILTER];
    EXPECT_EQ(250, g.w);
    EXPECT_EQ(140, g.h);

    fl_set_form_geometry(form, 5, 5, 200, 100);  // where it would otherwise open
    begin_dialog(a.state, "Waiting for Choice");
    show_dialog_form(a.wb, form, "Test Window", SLOT_FILTER);
    fl_check_forms();
    EXPECT_EQ(g.x, form->x);
    EXPECT_EQ(g.y, form->y);
    EXPECT_EQ(250, form->w);
    EXPECT_EQ(140, form->h);

    // The window manager's close stores the place too and ends the busy state.
    EXPECT_EQ(FL_OK, dialog_close_handler(form, (void*)(intptr_t)SLOT_FILTER));
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
    fl_hide_form(form);
    fl_free_form(form);
}

}  // namespace

namespace {

using MainWindowCommands = GuiTest;

TEST_F(MainWindowCommands, LoadButtonLoadsAndTheCommandsFollow) {
    std::string dir = make_temp_dir();
    std::string path = dir + "/d.zvd";
    write_file(path, "some_data\n-999999\nx\n_\n2\n1\n2\n");
    dialogs->expect_file("Load a Dataset", path);
    fl_trigger_object(a.main.button[BUTTON_LOAD]);
    fl_check_forms();
    EXPECT_EQ(1, a.wb.data.variable_count);
    EXPECT_EQ("load>\tLoaded 1 variable(s) into memory from " + path,
              fl_get_browser_line(a.main.output_area, fl_get_browser_maxline(a.main.output_area)));
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(active(a.main.menu[MENU_ANALYSIS]));
    EXPECT_TRUE(active(a.main.button[BUTTON_SAVE]));

    // Appending leaves unsaved data: Load and Quit are greyed until a save.
    dialogs->expect_file("Append a Dataset", path);
    run_menu_item(a, MENU_FILE, 4);
    EXPECT_EQ(4, a.wb.data.variables[0].count);
    EXPECT_FALSE(active(a.main.button[BUTTON_LOAD]));
    EXPECT_TRUE(fl_get_menu_item_mode(a.main.menu[MENU_FILE], 6) & FL_PUP_GREY);

    dialogs->expect_file("Save a Dataset", dir + "/saved.zvd");
    run_menu_item(a, MENU_FILE, 3);
    EXPECT_TRUE(active(a.main.button[BUTTON_LOAD]));
    EXPECT_FALSE(fl_get_menu_item_mode(a.main.menu[MENU_FILE], 6) & FL_PUP_GREY);
    remove_tree(dir);
}

TEST_F(MainWindowCommands, TheQuitQuestionKeepsUnsavedDataAndNoMeansNo) {
    add("x", {1});
    a.wb.data.saved = 0;
    dialogs->expect_alert("There is unsaved data!", "Please Drop or Save before Exiting", "");
    EXPECT_EQ(FL_IGNORE, ask_quit_at_close(a.main.form, nullptr));

    a.wb.data.saved = 1;
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 2);
    ask_quit_from_signal(SIGINT, nullptr);
    EXPECT_FALSE(a.main_state.busy());
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
}

TEST_F(MainWindowCommands, DecliningTheQuitDuringACommandKeepsItBusy) {
    add("x", {1});
    begin_dialog(a.state, "Waiting for Choice");
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 3);
    ask_quit_from_signal(SIGINT, nullptr);
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 2);
    EXPECT_EQ(FL_IGNORE, ask_quit_at_close(a.main.form, nullptr));
    EXPECT_TRUE(a.main_state.busy());
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));
    EXPECT_FALSE(active(a.main.button[BUTTON_REGRESS]));
    EXPECT_TRUE(active(a.main.menu[MENU_GRAPH]));
    a.state.leave_busy();
}

TEST_F(MainWindowCommands, AbortWindowSetsTheFlag) {
    a.state.show_abort("Abort List");
    fl_check_forms();
    EXPECT_TRUE(a.abort_window.form->visible);
    EXPECT_STREQ("Abort!", a.abort_window.button->label);
    EXPECT_EQ(FL_RED, (int)a.abort_window.button->lcol);
    EXPECT_FALSE(a.wb.abort_requested);
    fl_trigger_object(a.abort_window.button);
    a.state.poll();
    EXPECT_TRUE(a.wb.abort_requested);
    a.state.hide_abort();
    EXPECT_FALSE(a.abort_window.form->visible);
}

}  // namespace
