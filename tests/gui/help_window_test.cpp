/*
 * Drives the help window, the about box and the fitting of windows onto the screen through menu
 * commands and button presses, then reads back widgets, status text and remembered geometry. The
 * tests work on the application object a from GuiTest and on windows fetched through accessor
 * functions. Help topics are numbered from 1, while the arrays that describe them start at 0, so k
 * - 1 runs through the code. What can be opened depends on a probe of the help directory followed
 * by a refresh of the commands, in that order.
 */
#include "gui_harness.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "help/about.h"
#include "help/about_window.h"
#include "help/help_window.h"
#include "help/tips_window.h"
#include "layout_check.h"
#include "stats/summarize_window.h"
#include "testutil.h"
#include "ui/widgets.h"

namespace {

HelpWindow& hw() { return help_window(); }

// The Help menu's item for topic k (1-based).
MenuItem help_item(int k) {
    // Listed in topic order, so k = 8 picks items[7], HELP_FILTER. There is no range check: k must
    // lie in 1 to HELP_TOPICS.
    const MenuItem items[HELP_TOPICS] = {
        MenuItem::HELP_GENERAL, MenuItem::HELP_FILE,     MenuItem::HELP_DATA, MenuItem::HELP_LOG,
        MenuItem::HELP_GRAPH,   MenuItem::HELP_ANALYSIS, MenuItem::HELP_TEST, MenuItem::HELP_FILTER,
        MenuItem::HELP_LICENSE, MenuItem::HELP_TUTORIALS};
    return items[k - 1];
}

// Indexed by k - 1 like the menu items. The order differs from the one on screen, where Test
// stands between Data and Log.
const char* const BUTTONS_IN_TOPIC_ORDER[HELP_TOPICS] = {"General", "File",     "Data", "Log",
                                                         "Graph",   "Analysis", "Test", "Filter",
                                                         "License", "Tutorials"};

// A help directory of ten small files, each naming its topic.
struct HelpWindowTest : GuiTest {
    std::string dir = make_temp_dir();
    void SetUp() override {
        GuiTest::SetUp();
        // The first line identifies the topic. The fixed length of two lines lets a test tell that
        // a new topic replaced the old text instead of being added to it.
        for (int k = 0; k < HELP_TOPICS; k++)
            write_file(dir + "/" + HELP_TOPIC_FILES[k],
                       "topic " + std::to_string(k + 1) + "\n" + "second line\n");
        use_help_dir(dir);
    }
    // The variable goes first, so that the new probe no longer looks in the temporary directory,
    // which is then removed. The base class comes last because the steps before it still use a.
    void TearDown() override {
        unsetenv("ZORVAT_HELPDIR");
        probe_help_dir(a.wb.prefs);
        refresh_commands(a);
        remove_tree(dir);
        GuiTest::TearDown();
    }
    // Must be called again after files in the directory change: the probe records in the
    // preferences which topics exist, and the refresh greys or enables items and buttons to match.
    // The member dir is left alone, so TearDown removes the temporary tree even when a test has
    // pointed the program elsewhere.
    void use_help_dir(const std::string& d) {
        setenv("ZORVAT_HELPDIR", d.c_str(), 1);
        probe_help_dir(a.wb.prefs);
        refresh_commands(a);
    }
    // Browser lines count from 1. An absent line comes back as null, which is turned into an empty
    // string here because a std::string can't be built from null.
    std::string first_line() {
        const char* line = fl_get_browser_line(hw().browser, 1);
        return line ? line : "";
    }
    void press(FL_OBJECT* obj) {
        fl_trigger_object(obj);
        fl_check_forms();
    }
    // A pushed button reads as 1 and a released one as 0, so the sum is the number of topics shown
    // as chosen.
    int pressed_count() {
        int n = 0;
        for (FL_OBJECT* b : hw().topic) n += fl_get_button(b);
        return n;
    }
};

TEST_F(HelpWindowTest, TheWindowAsLaidOut) {
    HelpWindow& w = hw();
    EXPECT_EQ(740, w.form->w);
    EXPECT_EQ(210, w.form->h);
    check_laid({w.browser, 10, 10, 510, 190, "", 0, nullptr});
    EXPECT_EQ((unsigned)FL_NorthWest, w.browser->nwgravity);
    EXPECT_EQ((unsigned)FL_SouthEast, w.browser->segravity);
    struct Place {
        const char* label;
        int x, y;
        int size = 12;
    } places[] = {{"General", 540, 10, 10},   {"File", 540, 40},    {"Data", 540, 70},
                  {"Test", 540, 100},         {"Log", 540, 130},    {"Graph", 630, 10},
                  {"Analysis", 630, 40, 10},  {"License", 630, 70}, {"Filter", 630, 100},
                  {"Tutorials", 630, 130, 10}};
    for (const Place& p : places) {
        // Places are listed by screen position, so the topic index is found by label: "Test" stops
        // at k = 6. The search has no end check, so a label missing from the array would run past
        // it.
        int k = 0;
        while (strcmp(BUTTONS_IN_TOPIC_ORDER[k], p.label) != 0) k++;
        check_laid({w.topic[k], p.x, p.y, 80, 25, p.label, p.size, nullptr});
        EXPECT_EQ(FL_RADIO_BUTTON, w.topic[k]->type);
        EXPECT_EQ((unsigned)FL_NorthEast, w.topic[k]->nwgravity) << p.label;
    }
    check_laid({w.dismiss, 540, 170, 170, 30, "Dismiss", 12, nullptr});
    EXPECT_EQ((unsigned)FL_SouthEast, w.dismiss->nwgravity);
}

TEST_F(HelpWindowTest, EachHelpItemShowsItsTopicWithItsButtonPressed) {
    // The window isn't dismissed between rounds, so this also covers switching topics in an open
    // window.
    for (int k = 1; k <= HELP_TOPICS; k++) {
        run_menu_item(a, help_item(k));
        EXPECT_EQ(FL_VISIBLE, hw().form->visible);
        EXPECT_STREQ("Help", hw().form->label);
        EXPECT_EQ("@M@C3Displaying Help", status());
        EXPECT_EQ("topic " + std::to_string(k), first_line());
        EXPECT_EQ(2, fl_get_browser_maxline(hw().browser));
        EXPECT_TRUE(fl_get_button(hw().topic[k - 1])) << BUTTONS_IN_TOPIC_ORDER[k - 1];
        EXPECT_EQ(1, pressed_count());
    }
    // "See the License", then the Data button replaces the text.
    run_menu_item(a, MenuItem::HELP_LICENSE);
    EXPECT_EQ("topic 9", first_line());
    press(hw().topic[2]);
    EXPECT_EQ("topic 3", first_line());
}

TEST_F(HelpWindowTest, ItStaysOutsideTheBusyState) {
    add("x", {1, 2, 3});
    refresh_commands(a);
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);  // Summarize: busy
    // An assertion that ends the test, since the later check that the menu is still inactive would
    // prove nothing if Summarize had not made it so.
    ASSERT_FALSE(active(a.main.menu[MENU_FILE]));
    run_menu_item(a, MenuItem::HELP_GENERAL);
    EXPECT_EQ(FL_VISIBLE, hw().form->visible);
    press(hw().dismiss);
    // Closing Help must not release the busy state that belongs to the Summarize window.
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
    EXPECT_EQ(FL_VISIBLE, summarize_window().form->visible);
}

TEST_F(HelpWindowTest, MissingFilesGreyTheirItemsAndButtons) {
    unlink((dir + "/filter.help").c_str());
    unlink((dir + "/license.help").c_str());
    use_help_dir(dir);
    for (int k = 1; k <= HELP_TOPICS; k++) {
        // Topic 8 is Filter and topic 9 is License, the two files removed above.
        bool missing = k == 8 || k == 9;
        EXPECT_EQ(missing, greyed_item(help_item(k))) << k;
        EXPECT_EQ(!missing, active(hw().topic[k - 1])) << BUTTONS_IN_TOPIC_ORDER[k - 1];
    }
    EXPECT_STREQ("Filter", hw().topic[7]->label);
    // A file that goes after start-up leaves the browser empty.
    unlink((dir + "/data.help").c_str());
    // No new probe has run since the file went, so the item can still be chosen and the missing
    // file is met on opening.
    run_menu_item(a, MenuItem::HELP_DATA);
    EXPECT_EQ(0, fl_get_browser_maxline(hw().browser));
}

TEST_F(HelpWindowTest, ItReopensWhereItWasLeftAndNoSmallerThanItsMinimum) {
    run_menu_item(a, MenuItem::HELP_GENERAL);
    XSizeHints hints;
    long supplied;
    // The hints are read from the X window itself, so the form has to be shown first.
    ASSERT_TRUE(XGetWMNormalHints(fl_get_display(), hw().form->window, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(400, hints.min_width);
    EXPECT_EQ(210, hints.min_height);

    fl_set_form_geometry(hw().form, 120, 130, 600, 300);
    fl_check_forms();
    press(hw().dismiss);
    EXPECT_NE(FL_VISIBLE, hw().form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    // A reference to the stored entry, not a copy, so the later check of g.x compares with
    // whatever is remembered at that moment.
    WindowGeometry& g = a.windows.geometry[SLOT_HELP];
    EXPECT_EQ(600, g.w);
    EXPECT_EQ(300, g.h);
    run_menu_item(a, MenuItem::HELP_FILE);
    EXPECT_EQ(600, hw().form->w);
    EXPECT_EQ(300, hw().form->h);
    EXPECT_EQ(g.x, hw().form->x);
    // The browser grew with the window; the buttons kept their size at the right.
    FL_Coord x, y, w, h;
    fl_get_object_geometry(hw().browser, &x, &y, &w, &h);
    // The window is 140 narrower than its 740 default, so the browser's width goes from 510 to
    // 370.
    EXPECT_EQ(510 + 600 - 740, w);
    fl_get_object_geometry(hw().dismiss, &x, &y, &w, &h);
    EXPECT_EQ(170, w);
    // The button moves left by the same 140, from 540 to 400, which keeps it 30 from the right
    // edge.
    EXPECT_EQ(540 + 600 - 740, x);

    // The window manager's close remembers the place too.
    fl_set_form_geometry(hw().form, 150, 160, 500, 250);
    fl_check_forms();
    // The close handler is called directly. FL_OK tells XForms to go on and hide the form, which
    // the test then does itself.
    EXPECT_EQ(FL_OK, hw().form->close_callback(hw().form, hw().form->close_data));
    fl_hide_form(hw().form);
    EXPECT_EQ(500, a.windows.geometry[SLOT_HELP].w);
    EXPECT_EQ("@M@C3Ready", status());
    // Puts back the size that the layout test expects.
    fl_set_form_size(hw().form, 740, 210);
}

TEST_F(HelpWindowTest, TheHelpFilesInTheTreeAreAllThere) {
    use_help_dir(std::string(ZORVAT_SOURCE_DIR) + "/help");
    for (int k = 1; k <= HELP_TOPICS; k++) {
        EXPECT_EQ(1, a.wb.prefs.help_topic[k - 1]) << HELP_TOPIC_FILES[k - 1];
        run_menu_item(a, help_item(k));
        EXPECT_GT(fl_get_browser_maxline(hw().browser), 20) << HELP_TOPIC_FILES[k - 1];
    }
}

using AboutTest = GuiTest;

TEST_F(AboutTest, FileAboutAndTheAboutButtonShowIt) {
    AboutWindow& w = about_window();
    run_menu_item(a, MenuItem::FILE_ABOUT);
    EXPECT_EQ(FL_VISIBLE, w.form->visible);
    EXPECT_STREQ("About zorvat", w.form->label);
    EXPECT_EQ("@M@C3Displaying information about zorvat", status());
    ASSERT_EQ(ABOUT_LINES, fl_get_browser_maxline(w.browser));
    EXPECT_STREQ("zorvat v0.80 -- A Program for Statistics", fl_get_browser_line(w.browser, 1));
    std::vector<std::string> lines = about_lines();
    EXPECT_EQ(lines[43], fl_get_browser_line(w.browser, 44));

    fl_set_form_geometry(w.form, 50, 60, 450, 320);
    fl_check_forms();
    fl_trigger_object(w.dismiss);
    fl_check_forms();
    EXPECT_NE(FL_VISIBLE, w.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_EQ(450, a.windows.geometry[SLOT_ABOUT].w);

    // The second way in, the main window's button, must reopen the box at the size stored on
    // dismissal.
    fl_trigger_object(a.main.about);
    fl_check_forms();
    EXPECT_EQ(FL_VISIBLE, w.form->visible);
    EXPECT_EQ(450, w.form->w);
    EXPECT_EQ(320, w.form->h);
    EXPECT_EQ(FL_OK, w.form->close_callback(w.form, w.form->close_data));
    fl_hide_form(w.form);
    EXPECT_EQ("@M@C3Ready", status());
    fl_set_form_size(w.form, 400, 280);
}

TEST_F(AboutTest, TheBoxAsLaidOut) {
    AboutWindow& w = about_window();
    EXPECT_EQ(400, w.form->w);
    EXPECT_EQ(280, w.form->h);
    check_laid({w.logo, 205, 5, 190, 60, "", 0, nullptr});
    EXPECT_EQ(FL_NO_BOX, w.logo->boxtype);
    EXPECT_EQ((unsigned)FL_NorthEast, w.logo->nwgravity);
    check_laid({w.acknowledgement, 5, 3, 200, 60, ABOUT_ACKNOWLEDGEMENT, 14, nullptr});
    EXPECT_EQ(FL_ALIGN_LEFT | FL_ALIGN_INSIDE, w.acknowledgement->align);
    check_laid({w.browser, 5, 65, 390, 165, "", 0, nullptr});
    check_laid({w.dismiss, 5, 240, 390, 30, "Dismiss", 0, "OK, I'm done reading about zorvat."});
    // Resizing in x alone, with the left and right corners held, makes the button follow the
    // window's width while its height stays 30.
    EXPECT_EQ((unsigned)FL_RESIZE_X, w.dismiss->resize);
    EXPECT_EQ((unsigned)FL_SouthWest, w.dismiss->nwgravity);
    EXPECT_EQ((unsigned)FL_SouthEast, w.dismiss->segravity);
}

}  // namespace

namespace {

// Every window lies wholly on the screen, wherever it was remembered or placed.
TEST(WindowsOnScreen, AWindowIsMovedOrShrunkOntoTheScreen) {
    // A window that sticks out is moved just far enough: 1280 - 740 gives x = 540, and 1024 - 200
    // gives y = 824. One larger than the screen is cut to 1280 by 1024 and put at 0, 0.
    struct Case {
        const char* where;
        int x, y, w, h;
        int want_x, want_y, want_w, want_h;
    } cases[] = {
        {"inside", 100, 50, 400, 300, 100, 50, 400, 300},
        {"the help window's default, past the right edge", 610, 40, 740, 210, 540, 40, 740, 210},
        {"left of the screen and above it", -30, -5, 200, 100, 0, 0, 200, 100},
        {"past the bottom", 10, 1000, 300, 200, 10, 824, 300, 200},
        {"larger than the screen", 300, 300, 1500, 1100, 0, 0, 1280, 1024},
    };
    for (const Case& c : cases) {
        // Copies, because fit_on_screen changes its first four arguments in place.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        fit_on_screen(x, y, w, h, 1280, 1024);
        EXPECT_EQ((std::vector<int>{c.want_x, c.want_y, c.want_w, c.want_h}),
                  (std::vector<int>{x, y, w, h}))
            << c.where;
    }
}

using WindowsOnScreenTest = GuiTest;

TEST_F(WindowsOnScreenTest, TheHelpWindowOpensOnTheScreen) {
    FL_Coord sw, sh;
    fl_get_winsize(fl_root, &sw, &sh);
    // Stored before the window opens, so the menu command finds it. The right edge would be at 610
    // + 740 = 1350, so the checks below need a screen from 740 to 1350 wide.
    a.windows.geometry[SLOT_HELP] = WindowGeometry{610, 40, 740, 210};
    run_menu_item(a, MenuItem::HELP_GENERAL);
    fl_check_forms();
    FL_FORM* f = help_window().form;
    ASSERT_EQ(FL_VISIBLE, f->visible);
    EXPECT_EQ(740, f->w);
    EXPECT_EQ((int)sw, f->x + f->w);
    EXPECT_EQ(40, f->y);
}

}  // namespace
