/*
 * Drives the program's main window through the toolkit and compares what the widgets show with
 * tables written out here: places, labels, menu items, greying, status texts and drawing. The
 * fixture's context a holds the window, the data and the busy state; a test changes the data,
 * calls refresh_commands and then reads the widgets back. Answers to file choosers, alerts and
 * questions are set on dialogs before the action that opens them. The second group runs whole
 * commands such as load, append, save, quit and abort, and checks that the availability of the
 * others follows.
 */
#include "gui_harness.h"

#include "data/input_window.h"
#include "data/zvd_file.h"
#include "help/tips_window.h"
#include "layout_check.h"
#include "testutil.h"
#include "ui/dialog_protocol.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include <unistd.h>

namespace {

struct Geometry {
    int x, y, w, h;
};

// Casts the toolkit's coordinate type to int, so that the expectations compare plain ints with the
// literals in the tables.
Geometry geometry(FL_OBJECT* obj) {
    FL_Coord x, y, w, h;
    fl_get_object_geometry(obj, &x, &y, &w, &h);
    return {(int)x, (int)y, (int)w, (int)h};
}

// A macro and not a function, so that a failure is reported at the line of the calling test and
// names the object as written there. The object expression is evaluated once for the four
// comparisons.
#define EXPECT_GEOMETRY(obj, X, Y, W, H) \
    do {                                 \
        Geometry g = geometry(obj);      \
        EXPECT_EQ(X, g.x) << #obj;       \
        EXPECT_EQ(Y, g.y) << #obj;       \
        EXPECT_EQ(W, g.w) << #obj;       \
        EXPECT_EQ(H, g.h) << #obj;       \
    } while (0)

using MainWindowTest = GuiTest;

// The tables below are indexed by the Menu and Button values, so their entries must stay in the
// order of those enums. A menu or button added to an enum needs an entry in each table that its
// loop reads.
TEST_F(MainWindowTest, ObjectsStandWhereTheLayoutPutsThem) {
    MainWindow& m = a.main;
    EXPECT_EQ(640, m.form->w);
    EXPECT_EQ(480, m.form->h);
    check_place({m.output_area, 10, 90, 620, 350, "", nullptr});
    check_place({m.status_line, 60, 447, 460, 24, "", nullptr});
    check_place({m.scroll_slider, 530, 447, 100, 25, "", "Scroll the main display area"});
    check_place({m.about, 595, 47, 35, 35, "", "About zorvat"});

    const char* labels[] = {"File", "Data", "Log", "Graph", "Analysis", "Test", "Filter", "Help"};
    // The Help menu stands apart at the right edge: 590 + 40 = 630, which leaves the same 10
    // pixels of margin in the 640 wide form as the File menu has at the left.
    const int xs[] = {10, 60, 110, 160, 220, 280, 330, 590};
    const int ws[] = {40, 40, 40, 45, 55, 55, 55, 40};
    for (int i = 0; i < MENUS; i++) {
        std::string label = m.menu[i]->label;  // the toolkit marks the underlined shortcut
        std::erase(label, '\b');
        EXPECT_EQ(labels[i], label);
        EXPECT_GEOMETRY(m.menu[i], xs[i], 10, ws[i], 20);
    }
    // Each menu's items from the top, as the user reads them.
    const std::vector<std::string> items[MENUS] = {
        {"About", "Load", "Save", "Append", "Import", "Import CSV...", "Import SPSS/Stata/SAS...",
         "Import from SQLite...", "Export CSV...", "Save Last Table as CSV...", "Quit"},
        {"Input", "Edit", "Drop", "Rename", "Describe", "List", "Label", "Generate"},
        {"Standard Log", "TeX Log", "HTML Log", "LaTeX Log", "Markdown Log", "Copy Selected Lines"},
        {"Histogram", "Plot"},
        {"Summarize", "Correlation", "Regress", "Logit", "GA Fit", "NN Fit", "ANOVA",
         "Crosstab"},
        {"Sign", "Equality of Means", "Durbin-Watson", "Paired t", "Signed Rank", "Rank Sum",
         "Kruskal-Wallis"},
        {"Remove Outliers", "De-Trend"},
        {"General Help", "File commands", "Data commands", "Log commands", "Graph commands",
         "Analysis commands", "Test commands", "Filter commands", "See the License",
         "See the Tutorials"},
    };
    // The toolkit counts menu items from 1 and the vector from 0, hence items[i][k - 1]. The size
    // is asserted first, so a menu with an item too many or too few stops the test before the
    // texts are compared out of step.
    for (int i = 0; i < MENUS; i++) {
        ASSERT_EQ((int)items[i].size(), fl_get_menu_maxitems(m.menu[i])) << labels[i];
        for (int k = 1; k <= (int)items[i].size(); k++) {
            EXPECT_EQ(items[i][k - 1], fl_get_menu_item_text(m.menu[i], k)) << labels[i];
            // Choosing it runs the row that holds that label.
            const MenuRow* row = chosen_row(menu_rows(), (Menu)i, k);
            // An assertion that ends the test, because the next line reads through the pointer.
            ASSERT_NE(nullptr, row);
            EXPECT_EQ(items[i][k - 1], row->label);
        }
    }
    const char* tips[MENUS] = {"Move data in and out of zorvat",
                               "Examine and edit current dataset",
                               "Log zorvat output in various formats",
                               "Use gnuplot to graph data",
                               "Perform statistical operations",
                               "Perform statistical tests",
                               "Filter existing data",
                               "Get help on zorvat"};
    for (int i = 0; i < MENUS; i++) EXPECT_STREQ(tips[i], tip_text(m.menu[i])) << labels[i];

    const char* buttons[] = {"Load", "Save", "Describe", "Plot", "Regress", "Preferences", "Clear"};
    const char* button_tips[] = {
        "Load in a .zvd dataset file",         "Save current dataset in a .zvd file",
        "List details of the current dataset", "Open the graphing window",
        "Open the OLS regression window",      "Set preferences (ie. turn off these help balloons)",
        "Clear the main display area"};
    // The toolbar is a row of 70 pixel buttons set 80 apart: button 0 stands at x 10 and button 6,
    // Clear, at 10 + 80 * 6 = 490. Preferences is the one button with the tiny label size.
    for (int i = 0; i < BUTTONS; i++)
        check_laid({m.button[i], 10 + 80 * i, 50, 70, 30, buttons[i],
                    i == BUTTON_PREFERENCES ? FL_TINY_SIZE : 0, button_tips[i]});
    double lo, hi;
    fl_get_slider_bounds(m.scroll_slider, &lo, &hi);
    EXPECT_EQ(0.0, lo);
    EXPECT_EQ(2000.0, hi);
}

TEST_F(MainWindowTest, ResizingGrowsTheOutputAreaOnly) {
    // The form grows by 160 across and 120 down. The output area takes up both: 620 + 160 = 780
    // wide and 350 + 120 = 470 high.
    fl_set_form_size(a.main.form, 800, 600);
    fl_check_forms();
    EXPECT_GEOMETRY(a.main.output_area, 10, 90, 780, 470);
    // The toolbar keeps its place and size. The about button and the slider keep their size and
    // move with their corner: 595 + 160 = 755, and for the slider 530 + 160 = 690 and 447 + 120 =
    // 567.
    EXPECT_GEOMETRY(a.main.button[BUTTON_CLEAR], 490, 50, 70, 30);
    EXPECT_GEOMETRY(a.main.about, 755, 47, 35, 35);
    EXPECT_GEOMETRY(a.main.scroll_slider, 690, 567, 100, 25);
    // The status line gets wider with the form, 460 + 160 = 620, so that it still reaches the
    // slider.
    Geometry status = geometry(a.main.status_line);
    EXPECT_EQ(620, status.w);
    // Going back to the first size must give the first geometry again, with no rounding left over
    // from the trip.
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
    using enum MenuItem;
    // The items that are greyed one by one when there is no dataset. The Graph, Analysis, Test and
    // Filter menus are greyed as whole menus instead, and are checked as such.
    const MenuItem need_data[] = {FILE_SAVE,     DATA_EDIT, DATA_DROP, DATA_RENAME,
                                  DATA_DESCRIBE, DATA_LIST, DATA_LABEL};

    // No data.
    refresh_commands(a);
    for (MenuItem id : need_data) EXPECT_TRUE(greyed_item(id)) << menu_row(id).label;
    // Input and Generate are the two items of the Data menu that stay available without a dataset.
    EXPECT_FALSE(greyed_item(DATA_INPUT));
    EXPECT_FALSE(greyed_item(DATA_GENERATE));
    for (Menu menu : {MENU_GRAPH, MENU_ANALYSIS, MENU_TEST, MENU_FILTER})
        EXPECT_FALSE(active(m.menu[menu])) << menu;
    for (Button b : {BUTTON_SAVE, BUTTON_DESCRIBE, BUTTON_PLOT, BUTTON_REGRESS})
        EXPECT_FALSE(active(m.button[b])) << b;
    for (Button b : {BUTTON_LOAD, BUTTON_PREFERENCES, BUTTON_CLEAR})
        EXPECT_TRUE(active(m.button[b])) << b;
    // A button that is switched off must also look it, so the label colour is checked along with
    // the active flag.
    EXPECT_EQ(FL_INACTIVE, m.button[BUTTON_SAVE]->lcol);
    EXPECT_EQ(FL_BLACK, m.button[BUTTON_LOAD]->lcol);
    EXPECT_TRUE(active(m.menu[MENU_LOG]));
    EXPECT_TRUE(active(m.menu[MENU_HELP]));

    // Data, saved.
    add("x", {1, 2, 3});
    // Adding data or changing its saved flag is followed by refresh_commands before the widgets
    // are read, since that call applies the rules to them.
    refresh_commands(a);
    for (Menu menu : {MENU_GRAPH, MENU_ANALYSIS, MENU_TEST, MENU_FILTER})
        EXPECT_TRUE(active(m.menu[menu])) << menu;
    for (MenuItem id : need_data) EXPECT_FALSE(greyed_item(id)) << menu_row(id).label;
    EXPECT_FALSE(greyed_item(FILE_LOAD));
    EXPECT_FALSE(greyed_item(FILE_QUIT));
    EXPECT_TRUE(active(m.button[BUTTON_LOAD]));

    // Unsaved.
    a.wb.data.saved = 0;
    refresh_commands(a);
    // Load and Quit are held back while there are unsaved changes, in the menu and on the toolbar
    // alike. Save must stay available, as it is the way out of this state.
    EXPECT_TRUE(greyed_item(FILE_LOAD));
    EXPECT_TRUE(greyed_item(FILE_QUIT));
    EXPECT_FALSE(active(m.button[BUTTON_LOAD]));
    EXPECT_FALSE(greyed_item(FILE_SAVE));

    // Busy: the twelve objects greyed, graph and help left alone.
    a.state.enter_busy();
    // These six menus and the six buttons after them make up the twelve. The data is still present
    // and unsaved here, so Load would be greyed in any case; the others are greyed by the busy
    // state alone.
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
    // An open graph window takes away the Graph menu and the Plot button even though data is
    // present. Analysis needs the same data and stays, which shows that the window is the cause.
    EXPECT_FALSE(active(m.menu[MENU_GRAPH]));
    EXPECT_FALSE(active(m.button[BUTTON_PLOT]));
    EXPECT_TRUE(active(m.menu[MENU_ANALYSIS]));
}

// The browser holds one line, so a new status has to replace the old one and not be added below
// it. In the toolkit's line codes @M asks for the medium size and @C3 for colour 3.
TEST_F(MainWindowTest, StatusLineHoldsOneColouredLine) {
    a.state.show_status("Loading Dataset");
    EXPECT_EQ(1, fl_get_browser_maxline(a.main.status_line));
    EXPECT_EQ("@M@C3Loading Dataset", status());
}

// The toolkit item in a menu that shows this label (0: none).
int item_showing(FL_OBJECT* menu, const char* label) {
    // Toolkit items start at 1, which is what leaves 0 free to mean none.
    for (int k = 1; k <= fl_get_menu_maxitems(menu); k++)
        if (std::string(fl_get_menu_item_text(menu, k)) == label) return k;
    return 0;
}

// Gives the inserted rows an action that is not null and differs from those of the real rows. The
// test compares actions by address and does not run them.
void inserted_action(AppContext&) {}

// Items inserted anywhere move nothing else: in menus built from a table with new
// rows, every other item still runs its own action and is greyed by its own rule,
// whatever the state.
TEST_F(MainWindowTest, InsertedItemsLeaveEveryOtherItemItsActionAndGreying) {
    // A copy, so that the insertions leave the program's own table as it was for the comparison.
    std::vector<MenuRow> rows(menu_rows().begin(), menu_rows().end());
    // Looks the row up again for every insertion, because inserting into a vector can invalidate
    // iterators found earlier.
    auto before = [&](MenuItem id) {
        return std::find_if(rows.begin(), rows.end(), [&](const MenuRow& r) { return r.id == id; });
    };
    // Ids no real item has, with rules unlike their neighbours'.
    const MenuItem json = MenuItem(1000), welcome = MenuItem(1001), welch = MenuItem(1002);
    rows.insert(before(MenuItem::FILE_QUIT),
                {json, MENU_FILE, "Import JSON...", inserted_action, {ItemNeeds::DATA}});
    rows.insert(before(MenuItem::HELP_GENERAL),
                {welcome, MENU_HELP, "Welcome", inserted_action, {ItemNeeds::NOTHING}});
    rows.insert(before(MenuItem::TEST_DURBIN_WATSON),
                {welch, MENU_TEST, "Welch", inserted_action, {ItemNeeds::SAVED_DATA}});

    // A form that is never shown carries a second set of menus. Their places and labels don't
    // matter, since the test reads nothing but their items.
    FL_FORM* form = fl_bgn_form(FL_NO_BOX, 100, 100);
    FL_OBJECT* menus[MENUS];
    for (FL_OBJECT*& menu : menus) menu = fl_add_menu(FL_PULLDOWN_MENU, 0, 0, 50, 20, "m");
    fl_end_form();
    add_menu_items(menus, rows);
    // File grows from 11 items to 12 and Help from 10 to 11. The new row goes in just before Quit,
    // so it takes number 11 and Quit moves on to 12.
    EXPECT_EQ(12, fl_get_menu_maxitems(menus[MENU_FILE]));
    EXPECT_EQ(11, fl_get_menu_maxitems(menus[MENU_HELP]));
    EXPECT_EQ(11, item_showing(menus[MENU_FILE], "Import JSON..."));
    EXPECT_EQ(json, chosen_row(rows, MENU_FILE, 11)->id);

    // With 0 the even topics are readable and with 1 the odd ones, so neighbouring topics always
    // differ. Welcome pushes the help topics down by one, and a rule applied by position instead
    // of by row would then grey the wrong item.
    struct State {
        bool present, saved;
        int readable_topics_mod;  // topic k is readable when k % 2 == this
    } states[] = {{false, true, 0}, {true, false, 1}, {true, true, 0}};
    for (const State& st : states) {
        CommandInputs in;
        in.present = st.present;
        in.saved = st.saved;
        for (int k = 1; k <= HELP_TOPICS; k++)
            in.help_topic[k - 1] = k % 2 == st.readable_topics_mod;
        // Both sets of menus get the same inputs, so the real menus serve as the reference for the
        // ones with the extra rows.
        apply_item_rules(menus, rows, in);
        apply_item_rules(a.main.menu, menu_rows(), in);
        for (const MenuRow& real : menu_rows()) {
            SCOPED_TRACE(real.label);
            // The item is found by its label in each set, because its number may differ between
            // them: Quit is 12 in one and 11 in the other.
            int k = item_showing(menus[real.menu], real.label);
            int k_real = item_showing(a.main.menu[real.menu], real.label);
            ASSERT_NE(0, k);
            const MenuRow* chosen = chosen_row(rows, real.menu, k);
            ASSERT_NE(nullptr, chosen);
            EXPECT_EQ(real.id, chosen->id);
            EXPECT_EQ(real.action, chosen->action);
            // Compares the grey bit and leaves the other mode bits out.
            EXPECT_EQ(fl_get_menu_item_mode(a.main.menu[real.menu], k_real) & FL_PUP_GREY,
                      fl_get_menu_item_mode(menus[real.menu], k) & FL_PUP_GREY);
        }
        // The three new rows follow their own needs. With data present but unsaved, the JSON item
        // is available and Welch is greyed; with no data and the saved flag set it is the other
        // way round. Welcome is available in all three states.
        EXPECT_EQ(!st.present, item_greyed(menus, rows, json));
        EXPECT_FALSE(item_greyed(menus, rows, welcome));
        EXPECT_EQ(!st.saved, item_greyed(menus, rows, welch));
    }
    fl_free_form(form);
    // The loop applied made-up inputs to the real menus; this puts them back in line with the
    // context.
    refresh_commands(a);
}

// Every item has one row, and its label goes to the toolkit as one item.
TEST_F(MainWindowTest, EveryItemHasOneRowAndAPlainLabel) {
    std::set<MenuItem> ids;
    for (const MenuRow& row : menu_rows()) {
        // The insertion reports false when the id is already in the set, which would mean two rows
        // for one item.
        EXPECT_TRUE(ids.insert(row.id).second) << row.label;
        // Compares addresses: looking up the id must lead to this very row and not to an equal one
        // elsewhere.
        EXPECT_EQ(&row, &menu_row(row.id));
        // The toolkit reads a bar in a menu text as the break between two items and a percent sign
        // as the start of a code, so a label may hold neither.
        EXPECT_EQ(nullptr, strpbrk(row.label, "|%")) << row.label;
        EXPECT_NE(nullptr, row.action) << row.label;
    }
}

// The status texts of the program: the words given to show_status, begin_dialog
// and BusyScope in the sources, every waiting text wherever it stands, and the
// tables of the logs' and the regression's texts.
std::set<std::string> status_texts() {
    // The first group skips the call and, where there is one, the argument before the text; group
    // 1 is the text itself. From begin_dialog(a.state, "Waiting for Choice") it takes Waiting for
    // Choice. Texts with a backslash are passed over. The re delimiter is needed because the
    // pattern holds a quote right after a closing bracket, which would end a plain raw string.
    static const std::regex call(
        R"re((?:show_status\(|begin_dialog\([^,()]*,\s*|BusyScope\s+\w+\([^,()]*,\s*)"([^"\\]*)")re");
    static const std::regex waiting("\"(Waiting [^\"\\\\]*)\"");
    // The tables of the texts a command shows as it goes.
    static const std::regex table(
        R"re((?:stage_status\(OlsStage stage\) \{|(?:ADJUSTING|LOST|FAILED)\[LOG_KINDS\] = \{)[^}]*)re");
    // Applied to the blocks found by the table pattern. A block ends at the first closing brace,
    // so the texts of a table have to stand before that.
    static const std::regex literal("\"([^\"\\\\]*)\"");
    std::set<std::string> texts;
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(std::string(ZORVAT_SOURCE_DIR) + "/src")) {
        if (e.path().extension() != ".cpp") continue;
        // The iterators below point into this string, so it has to outlive them; block is a named
        // string for the same reason.
        std::string code = read_file(e.path());
        // A waiting text given to begin_dialog matches both patterns, and the set keeps it once.
        for (const std::regex* r : {&call, &waiting})
            for (std::sregex_iterator m(code.begin(), code.end(), *r), end; m != end; ++m)
                texts.insert((*m)[1]);
        for (std::sregex_iterator t(code.begin(), code.end(), table), end; t != end; ++t) {
            std::string block = t->str();
            for (std::sregex_iterator m(block.begin(), block.end(), literal); m != end; ++m)
                texts.insert((*m)[1]);
        }
    }
    return texts;
}

// The size a status line is drawn at, and its words.
std::pair<int, std::string> drawn(const std::string& line) {
    // Searching backwards from position 0 can match nowhere but at the start, so this is a test of
    // the prefix. The line @M@C3Ready gives the medium size and Ready. A line with none of the
    // three prefixes gives size 0, which the caller rejects.
    if (line.rfind("@M@C3", 0) == 0) return {FL_MEDIUM_SIZE, line.substr(5)};
    if (line.rfind("@s@C3", 0) == 0) return {FL_SMALL_SIZE, line.substr(5)};
    if (line.rfind("@C3", 0) == 0) return {FL_NORMAL_SIZE, line.substr(3)};
    return {0, line};
}

// Every status text fits the status box at a size that is still read easily: the
// longest ones at a smaller size, never behind scroll bars.
TEST_F(MainWindowTest, EveryStatusTextFitsTheStatusBox) {
    std::set<std::string> texts = status_texts();
    const std::string dw = "Waiting for Durbin-Watson Test variable specification...";
    // Known texts and a least count guard the scan of the sources. If a pattern stopped matching,
    // the loop below would have fewer texts to check and would still pass.
    ASSERT_TRUE(texts.count(dw));
    ASSERT_TRUE(texts.count("Ready"));
    ASSERT_TRUE(texts.count("Gauss Eliminating ... "));
    ASSERT_TRUE(texts.count("Could not write the TeXLog file: logging is off"));
    ASSERT_GT(texts.size(), 50u);
    FL_Coord x, y, w, h;
    // The room inside the browser where text is drawn, which is what a line has to fit.
    fl_get_browser_dimension(a.main.status_line, &x, &y, &w, &h);
    for (const std::string& text : texts) {
        a.state.show_status(text.c_str());
        auto [size, words] = drawn(status());
        EXPECT_EQ(text, words);
        ASSERT_NE(0, size) << text;
        // Measures the bare text, since the leading codes set size and colour and are not drawn.
        EXPECT_LE(fl_get_string_width(FL_NORMAL_STYLE, size, text.c_str(), (int)text.size()), w)
            << text;
        EXPECT_LE(fl_get_char_height(FL_NORMAL_STYLE, size, nullptr, nullptr), h) << text;
    }
    // At the medium size it would be three pixels too wide.
    a.state.show_status(dw.c_str());
    EXPECT_EQ(FL_NORMAL_SIZE, drawn(status()).first);
    EXPECT_GT(fl_get_string_width(FL_NORMAL_STYLE, FL_MEDIUM_SIZE, dw.c_str(), (int)dw.size()), w);
    // The size is chosen anew for each text: after a long one drawn smaller, a short one is back
    // at the medium size.
    a.state.show_status("Ready");
    EXPECT_EQ("@M@C3Ready", status());
    // A text too long for any size keeps its beginning in view.
    std::string endless(200, 'W');
    a.state.show_status(endless.c_str());
    EXPECT_EQ(FL_SMALL_SIZE, drawn(status()).first);
    EXPECT_EQ(0, fl_get_browser_xoffset(a.main.status_line));
}

TEST_F(MainWindowTest, HelpItemsFollowTheReadableTopicFiles) {
    // Topic slots count from 0: slot 0 is General Help and slot 7 is Filter commands, the eighth
    // item. The remaining slots are expected to be unset, so every other help item must come out
    // greyed, the license and the tutorials among them.
    a.wb.prefs.help_topic[0] = 1;
    a.wb.prefs.help_topic[7] = 1;
    refresh_commands(a);
    for (const MenuRow& row : menu_rows()) {
        if (row.menu != MENU_HELP) continue;
        bool readable = row.id == MenuItem::HELP_GENERAL || row.id == MenuItem::HELP_FILTER;
        EXPECT_EQ(!readable, greyed_item(row.id)) << row.label;
    }
}

TEST_F(MainWindowTest, DataInputRefusesAFullDataset) {
    // A low limit makes three variables a full dataset. The alert quotes the limit, so its text
    // has to follow this number.
    a.wb.data.variable_limit = 3;
    for (int i = 0; i < 3; i++) add(("v" + std::to_string(i)).c_str(), {1});
    dialogs->expect_alert("No Room to Add More Variables!", "A dataset holds at most 3 variables",
                          "");
    run_menu_item(a, MenuItem::DATA_INPUT);
}

// The 100 variables that once filled a dataset leave room for more.
TEST_F(MainWindowTest, DataInputOpensOnAHundredVariables) {
    for (int i = 0; i < 100; i++) add(("v" + std::to_string(i)).c_str(), {1});
    run_menu_item(a, MenuItem::DATA_INPUT);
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
    // While lines are pending the form is kept frozen, which holds back the drawing; once they are
    // drawn it must be released again.
    EXPECT_NE(0, a.main.form->frozen);
    // Waits 20 ms past the interval, so that the next round of the event loop finds it over. The
    // factor turns milliseconds into the microseconds that usleep takes.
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
    // A bare form stands in for a dialog and borrows the filter window's slot, so whatever is
    // stored for it lands in that entry.
    set_dialog_close_handler(form, SLOT_FILTER);

    begin_dialog(a.state, "Waiting for Choice");
    EXPECT_EQ("@M@C3Waiting for Choice", status());
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
    show_dialog_form(a.windows, form, "Test Window", SLOT_FILTER);
    // Moves and resizes the window as a user would, before closing stores where it ended up.
    fl_set_form_geometry(form, 123, 77, 250, 140);
    fl_check_forms();
    close_dialog_form(a.windows, a.state, form, SLOT_FILTER);
    EXPECT_FALSE(form->visible);
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
    EXPECT_EQ("@M@C3Ready", status());
    // The size is compared with the numbers set above. The position is taken as stored and
    // compared with where the window opens the next time.
    WindowGeometry g = a.windows.geometry[SLOT_FILTER];
    EXPECT_EQ(250, g.w);
    EXPECT_EQ(140, g.h);

    fl_set_form_geometry(form, 5, 5, 200, 100);  // where it would otherwise open
    begin_dialog(a.state, "Waiting for Choice");
    show_dialog_form(a.windows, form, "Test Window", SLOT_FILTER);
    fl_check_forms();
    EXPECT_EQ(g.x, form->x);
    EXPECT_EQ(g.y, form->y);
    EXPECT_EQ(250, form->w);
    EXPECT_EQ(140, form->h);

    // The window manager's close stores the place too and ends the busy state.
    EXPECT_EQ(FL_OK, dialog_close_handler(form, (void*)(intptr_t)SLOT_FILTER));
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
    // The close handler was called directly and not by the toolkit, so the form is still to be
    // hidden before it is freed.
    fl_hide_form(form);
    fl_free_form(form);
}

}  // namespace

namespace {

using MainWindowCommands = GuiTest;

TEST_F(MainWindowCommands, LoadButtonLoadsAndTheCommandsFollow) {
    std::string dir = make_temp_dir();
    std::string path = dir + "/d.zvd";
    // One variable, x, with two cases. The counts checked below rest on this.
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
    run_menu_item(a, MenuItem::FILE_APPEND);
    // Appending the same file adds its two cases to the two already in x, and makes no second
    // variable.
    EXPECT_EQ(4, a.wb.data.variables[0].count);
    EXPECT_FALSE(active(a.main.button[BUTTON_LOAD]));
    EXPECT_TRUE(greyed_item(MenuItem::FILE_QUIT));

    dialogs->expect_file("Save a Dataset", dir + "/saved.zvd");
    run_menu_item(a, MenuItem::FILE_SAVE);
    EXPECT_TRUE(active(a.main.button[BUTTON_LOAD]));
    EXPECT_FALSE(greyed_item(MenuItem::FILE_QUIT));
    remove_tree(dir);
}

TEST_F(MainWindowCommands, TheQuitQuestionKeepsUnsavedDataAndNoMeansNo) {
    add("x", {1});
    a.wb.data.saved = 0;
    // Unsaved data brings an alert and no question, and FL_IGNORE tells the toolkit to leave the
    // window open.
    dialogs->expect_alert("There is unsaved data!", "Please Drop or Save before Exiting", "");
    EXPECT_EQ(FL_IGNORE, ask_quit_at_close(a.main.form, nullptr));

    a.wb.data.saved = 1;
    // With the data saved the question is asked, and answer 2 declines. The signal path returns
    // nothing, so the proof is that the program goes on and is not busy.
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 2);
    ask_quit_from_signal(SIGINT, nullptr);
    EXPECT_FALSE(a.main_state.busy());
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));
}

TEST_F(MainWindowCommands, DecliningTheQuitDuringACommandKeepsItBusy) {
    add("x", {1});
    begin_dialog(a.state, "Waiting for Choice");
    // Answers 3 and 2 both decline, once by signal and once by closing the window. Neither may end
    // the busy state that begin_dialog started, or the commands would come back while a dialog is
    // still waiting.
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 3);
    ask_quit_from_signal(SIGINT, nullptr);
    dialogs->expect_choice("Are you sure you want to quit?", "", "", 2);
    EXPECT_EQ(FL_IGNORE, ask_quit_at_close(a.main.form, nullptr));
    EXPECT_TRUE(a.main_state.busy());
    EXPECT_FALSE(active(a.main.menu[MENU_DATA]));
    EXPECT_FALSE(active(a.main.button[BUTTON_REGRESS]));
    EXPECT_TRUE(active(a.main.menu[MENU_GRAPH]));
    // Ends the busy state that this test started itself.
    a.state.leave_busy();
}

TEST_F(MainWindowCommands, AbortWindowSetsTheFlag) {
    a.state.show_abort("Abort List");
    fl_check_forms();
    EXPECT_TRUE(a.abort_window.form->visible);
    EXPECT_STREQ("Abort!", a.abort_window.button->label);
    EXPECT_EQ(FL_RED, (int)a.abort_window.button->lcol);
    // The flag has to be clear before the press, so that the check after the poll can be met by
    // the press alone.
    EXPECT_FALSE(a.wb.abort_requested);
    fl_trigger_object(a.abort_window.button);
    a.state.poll();
    EXPECT_TRUE(a.wb.abort_requested);
    a.state.hide_abort();
    EXPECT_FALSE(a.abort_window.form->visible);
}

}  // namespace
