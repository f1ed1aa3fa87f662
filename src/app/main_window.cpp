/*
 * Builds the main window and ties its menus, toolbar, status line and output area to the commands.
 * One table, menu_rows, serves the menus throughout: the items are filled and greyed from it, and
 * an item number chosen in the toolkit is turned back into a row whose action then runs.
 * MainCommandState greys controls while a command runs, and refresh_commands works out afresh what
 * is available from the dataset, the graph window and the busy flag. The callbacks find the
 * application through app(), so it must be registered before events are handled, and create_forms
 * must come before refresh_commands.
 */
#include "app/main_window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/quit.h"
#include "config/preferences_window.h"
#include "data/ascii_import.h"
#include "data/csv_export.h"
#include "data/import_window.h"
#include "data/stat_import.h"
#include "data/commands.h"
#include "data/commands_window.h"
#include "data/generate_window.h"
#include "data/input_window.h"
#include "data/zvd_file.h"
#include "fit/ga_fit_window.h"
#include "fit/nn_fit_window.h"
#include "graph/graph_window.h"
#include "help/about_window.h"
#include "help/help_window.h"
#include "output/log_window.h"
#include "output/area_copy.h"
#include "output/logs.h"
#include "output/table_export.h"
#include "stats/anova_window.h"
#include "stats/correlation_window.h"
#include "stats/filters_window.h"
#include "stats/logit_window.h"
#include "stats/regression_window.h"
#include "stats/summarize_window.h"
#include "stats/tests_window.h"
#include "ui/abort_window.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

#include "app/about_icon.xpm"

namespace {

// The main window's callbacks know which application is behind app().
Application& main_app() { return static_cast<Application&>(app()); }

// Only the horizontal place differs between menus; add_menu gives them all y 10 and height 20. The
// shortcut is a key for the toolkit, shown underlined in the label.
struct MenuLayout {
    const char* label;
    int x, w;
    const char* shortcut;
    const char* tip;
};

// Indexed by Menu value, so the rows must stand in that enum's order. Filter answers to i, as File
// already has F.
const MenuLayout MENU_LAYOUTS[MENUS] = {
    {"File", 10, 40, "F", "Move data in and out of zorvat"},
    {"Data", 60, 40, "D", "Examine and edit current dataset"},
    {"Log", 110, 40, "L", "Log zorvat output in various formats"},
    {"Graph", 160, 45, "G", "Use gnuplot to graph data"},
    {"Analysis", 220, 55, "A", "Perform statistical operations"},
    {"Test", 280, 55, "T", "Perform statistical tests"},
    {"Filter", 330, 55, "i", "Filter existing data"},
    {"Help", 590, 40, "H", "Get help on zorvat"},
};

// No position is stored: create_main_window derives it from the index.
struct ButtonLayout {
    const char* label;
    const char* tip;
};

// Indexed by Button value. The index is also what button_callback hands to run_button, so a row
// out of order would give a button another one's action.
const ButtonLayout BUTTON_LAYOUTS[BUTTONS] = {
    {"Load", "Load in a .zvd dataset file"},
    {"Save", "Save current dataset in a .zvd file"},
    {"Describe", "List details of the current dataset"},
    {"Plot", "Open the graphing window"},
    {"Regress", "Open the OLS regression window"},
    {"Preferences", "Set preferences (ie. turn off these help balloons)"},
    {"Clear", "Clear the main display area"},
};

// The twelve objects a running command greys.
const Menu BUSY_MENUS[] = {MENU_FILE, MENU_DATA, MENU_LOG, MENU_ANALYSIS, MENU_TEST, MENU_FILTER};
// Graph, Help and Plot are in neither list: entering the busy state leaves them as they were.
// set_graph_commands switches Graph and Plot.
const Button BUSY_BUTTONS[] = {BUTTON_LOAD,    BUTTON_SAVE,        BUTTON_DESCRIBE,
                               BUTTON_REGRESS, BUTTON_PREFERENCES, BUTTON_CLEAR};

// The commands that talk to the core through the seams alone.
template <void (*command)(Workbench&, Host&)>
void with_host(AppContext& a) {
    // The command is a template argument, so each instance is a plain function that fits
    // MenuRow::action, a pointer with no room for a captured value. The Host is a local and is
    // gone when the command returns.
    Host host = a.host();
    command(a.wb, host);
}

// The import asks for the layout; a box closed without a button keeps the last one.
void file_import(AppContext& a) {
    Host host = a.host();
    ascii_import_command(a.wb, host, a.windows.import_by_columns);
}

// The Input row carries no rule in the table, so the check for room is made here, when the item is
// chosen, and the user is told the limit.
void data_input(AppContext& a) {
    if (dataset_full(a.wb.data)) {
        char limit[TEXT_SIZE];
        a.dialogs->alert("No Room to Add More Variables!", variables_limit_line(a.wb.data, limit),
                         "");
        return;
    }
    input_command(a);
}

// The selected lines of the output area onto both X selections; with none selected
// nothing changes, and what other programs would paste stays as it was.
void copy_selected_lines(AppContext&) {
    Application& a = main_app();
    std::vector<AreaLine> lines = a.area.selected_lines();
    if (lines.empty()) return;
    std::string text = area_lines_as_tsv(lines);
    // Tested before the offer, so a text over the limit leaves the current selections alone.
    if ((long)text.size() > Clipboard::largest()) {
        char limit[TEXT_SIZE];
        snprintf(limit, sizeof limit, "(at most %ld characters can be copied at once)",
                 Clipboard::largest());
        a.dialogs->alert("Too Many Lines Selected to Copy", limit, "");
        return;
    }
    // The text is moved into the clipboard, so nothing after this may read it.
    if (!a.clipboard.offer(a.main.output_area, std::move(text)))
        a.dialogs->alert("Could not Copy the Selected Lines",
                         "(the X server gave zorvat no selection)", "");
}

// The topic is a template argument so that each help row gets its own plain function pointer. A
// row must give the same number here and in HELP_FILE_READABLE, or its greying would follow
// another topic's file.
template <int topic>
void help_topic(AppContext& a) {
    show_help(a, topic);
}
template <int topic>
constexpr ItemRule HELP_FILE_READABLE = {ItemNeeds::HELP_FILE, topic};

constexpr ItemRule WITH_DATA = {ItemNeeds::DATA};
// Quit's action ends the program without a question, so the menu item relies on this rule to
// protect unsaved data. Signals and the window manager's close go through ask_quit instead.
constexpr ItemRule NOTHING_UNSAVED = {ItemNeeds::SAVED_DATA};

}  // namespace

// Inside this function the MenuItem names hide global ones of the same spelling, so ::LOG_TEX or
// ::TEST_SIGN, with the leading colons, picks the log kind or test that the action needs. A row
// without a rule gets the default ItemRule.
std::span<const MenuRow> menu_rows() {
    using enum MenuItem;

    // Every menu item, menu by menu, top to bottom. A row's place among its menu's rows
    // is its place in the menu; everything else follows its name.
    static const MenuRow rows[] = {
        {FILE_ABOUT, MENU_FILE, "About", show_about},
        {FILE_LOAD, MENU_FILE, "Load", with_host<load_command>, NOTHING_UNSAVED},
        {FILE_SAVE, MENU_FILE, "Save", with_host<save_command>, WITH_DATA},
        {FILE_APPEND, MENU_FILE, "Append", with_host<append_command>},
        {FILE_IMPORT, MENU_FILE, "Import", file_import},
        {FILE_IMPORT_CSV, MENU_FILE, "Import CSV...", open_csv_import},
        {FILE_IMPORT_STAT, MENU_FILE, "Import SPSS/Stata/SAS...", with_host<stat_import_command>},
        {FILE_IMPORT_SQLITE, MENU_FILE, "Import from SQLite...", open_sqlite_import},
        {FILE_EXPORT_CSV, MENU_FILE, "Export CSV...", with_host<export_csv_command>, WITH_DATA},
        {FILE_SAVE_TABLE_CSV, MENU_FILE, "Save Last Table as CSV...",
         with_host<save_table_csv_command>},
        {FILE_QUIT, MENU_FILE, "Quit", [](AppContext&) { quit_immediately(); }, NOTHING_UNSAVED},

        {DATA_INPUT, MENU_DATA, "Input", data_input},
        {DATA_EDIT, MENU_DATA, "Edit", edit_command, WITH_DATA},
        {DATA_DROP, MENU_DATA, "Drop", drop_command, WITH_DATA},
        {DATA_RENAME, MENU_DATA, "Rename", rename_command, WITH_DATA},
        {DATA_DESCRIBE, MENU_DATA, "Describe", with_host<describe_command>, WITH_DATA},
        {DATA_LIST, MENU_DATA, "List", list_command, WITH_DATA},
        {DATA_LABEL, MENU_DATA, "Label", with_host<label_command>, WITH_DATA},
        {DATA_GENERATE, MENU_DATA, "Generate", generate_command},

        {LOG_STANDARD, MENU_LOG, "Standard Log",
         [](AppContext& a) { show_log_settings(a, ::LOG_STANDARD); }},
        {LOG_TEX, MENU_LOG, "TeX Log", [](AppContext& a) { show_log_settings(a, ::LOG_TEX); }},
        {LOG_HTML, MENU_LOG, "HTML Log", [](AppContext& a) { show_log_settings(a, ::LOG_HTML); }},
        {LOG_LATEX, MENU_LOG, "LaTeX Log", [](AppContext& a) { show_log_settings(a, ::LOG_LATEX); }},
        {LOG_MARKDOWN, MENU_LOG, "Markdown Log",
         [](AppContext& a) { show_log_settings(a, ::LOG_MARKDOWN); }},
        {LOG_COPY, MENU_LOG, "Copy Selected Lines", copy_selected_lines},

        {GRAPH_HISTOGRAM, MENU_GRAPH, "Histogram",
         [](AppContext& a) { show_graph_window(a, ::GRAPH_HISTOGRAM); }},
        {GRAPH_PLOT, MENU_GRAPH, "Plot", [](AppContext& a) { show_graph_window(a, ::GRAPH_PLOT); }},

        {ANALYSIS_SUMMARIZE, MENU_ANALYSIS, "Summarize", open_summarize_window},
        {ANALYSIS_CORRELATION, MENU_ANALYSIS, "Correlation", open_correlation_window},
        {ANALYSIS_REGRESS, MENU_ANALYSIS, "Regress", open_regression_window},
        {ANALYSIS_LOGIT, MENU_ANALYSIS, "Logit", open_logit_window},
        {ANALYSIS_GA_FIT, MENU_ANALYSIS, "GA Fit", open_ga_window},
        {ANALYSIS_NN_FIT, MENU_ANALYSIS, "NN Fit", open_nn_window},
        {ANALYSIS_ANOVA, MENU_ANALYSIS, "ANOVA", open_anova_window},
        {ANALYSIS_CROSSTAB, MENU_ANALYSIS, "Crosstab",
         [](AppContext& a) { open_test_window(a, ::TEST_CROSSTAB); }},

        {TEST_SIGN, MENU_TEST, "Sign", [](AppContext& a) { open_test_window(a, ::TEST_SIGN); }},
        {TEST_MEANS, MENU_TEST, "Equality of Means",
         [](AppContext& a) { open_test_window(a, ::TEST_MEANS); }},
        {TEST_DURBIN_WATSON, MENU_TEST, "Durbin-Watson",
         [](AppContext& a) { open_test_window(a, ::TEST_DURBIN_WATSON); }},
        {TEST_PAIRED_T, MENU_TEST, "Paired t",
         [](AppContext& a) { open_test_window(a, ::TEST_PAIRED_T); }},
        {TEST_SIGNED_RANK, MENU_TEST, "Signed Rank",
         [](AppContext& a) { open_test_window(a, ::TEST_SIGNED_RANK); }},
        {TEST_RANK_SUM, MENU_TEST, "Rank Sum",
         [](AppContext& a) { open_test_window(a, ::TEST_RANK_SUM); }},
        {TEST_KRUSKAL, MENU_TEST, "Kruskal-Wallis",
         [](AppContext& a) { open_test_window(a, ::TEST_KRUSKAL); }},

        {FILTER_OUTLIERS, MENU_FILTER, "Remove Outliers",
         [](AppContext& a) { open_filter_window(a, ::FILTER_OUTLIERS); }},
        {FILTER_DETREND, MENU_FILTER, "De-Trend",
         [](AppContext& a) { open_filter_window(a, ::FILTER_DETREND); }},

        {HELP_GENERAL, MENU_HELP, "General Help", help_topic<1>, HELP_FILE_READABLE<1>},
        {HELP_FILE, MENU_HELP, "File commands", help_topic<2>, HELP_FILE_READABLE<2>},
        {HELP_DATA, MENU_HELP, "Data commands", help_topic<3>, HELP_FILE_READABLE<3>},
        {HELP_LOG, MENU_HELP, "Log commands", help_topic<4>, HELP_FILE_READABLE<4>},
        {HELP_GRAPH, MENU_HELP, "Graph commands", help_topic<5>, HELP_FILE_READABLE<5>},
        {HELP_ANALYSIS, MENU_HELP, "Analysis commands", help_topic<6>, HELP_FILE_READABLE<6>},
        {HELP_TEST, MENU_HELP, "Test commands", help_topic<7>, HELP_FILE_READABLE<7>},
        {HELP_FILTER, MENU_HELP, "Filter commands", help_topic<8>, HELP_FILE_READABLE<8>},
        {HELP_LICENSE, MENU_HELP, "See the License", help_topic<9>, HELP_FILE_READABLE<9>},
        {HELP_TUTORIALS, MENU_HELP, "See the Tutorials", help_topic<10>, HELP_FILE_READABLE<10>},
    };
    // The table is static, so the span, and any row pointer or reference taken from it, stays
    // valid for the whole run.
    return rows;
}

namespace {

// The value in which is the menu's index, set by add_menu. Item numbers start at 1, so when the
// toolkit reports no choice with zero or a negative number, no row matches and nothing runs.
void menu_callback(FL_OBJECT* obj, long which) {
    if (const MenuRow* row = chosen_row(menu_rows(), (Menu)which, fl_get_menu(obj)))
        run_menu_item(main_app(), row->id);
}

void button_callback(FL_OBJECT*, long which) { run_button(main_app(), (int)which); }

// The slider's value is used directly as the number of the output line to put at the top. Its step
// of 1 keeps it whole, so the cast drops nothing.
void scroll_output(FL_OBJECT* obj, long) {
    fl_set_browser_topline(main_app().main.output_area, (int)fl_get_slider_value(obj));
}

void about_callback(FL_OBJECT*, long) { show_about(main_app()); }

void create_main_window(Application& a) {
    MainWindow& m = a.main;
    // Objects added up to fl_end_form belong to this form, and their coordinates are for its 640
    // by 480 size. The gravity and resize settings below decide what happens at other sizes.
    m.form = fl_bgn_form(FL_UP_BOX, 640, 480);

    // Lines are selected to be copied; a selection itself does nothing.
    FL_OBJECT* obj = m.output_area = fl_add_browser(FL_MULTI_BROWSER, 10, 90, 620, 350, "");
    // The empty callback is needed: an object without one can make fl_do_forms return, and main
    // ends the program when it does.
    fl_set_object_callback(obj, [](FL_OBJECT*, long) {}, 0);
    fl_set_object_dblbuffer(obj, 1);
    fl_set_object_color(obj, FL_WHITE, FL_YELLOW);
    fl_set_browser_fontsize(obj, 12);
    // The top left corner keeps its distance from the form's top left and the bottom right corner
    // from its bottom right, so the area takes up the space a larger window gives.
    fl_set_object_gravity(obj, FL_NorthWest, FL_SouthEast);

    obj = fl_add_box(FL_UP_BOX, 0, 0, 640, 40, "");
    fl_set_object_gravity(obj, FL_North, FL_North);
    fl_set_object_resize(obj, FL_RESIZE_X);

    // The index picks the layout row and the slot in m.menu, and comes back to menu_callback as
    // its argument. The menu is returned so that Help can be given a gravity of its own.
    auto add_menu = [&](int m_index) {
        const MenuLayout& s = MENU_LAYOUTS[m_index];
        FL_OBJECT* menu = m.menu[m_index] =
            fl_add_menu(FL_PULLDOWN_MENU, s.x, 10, s.w, 20, s.label);
        fl_set_object_boxtype(menu, FL_FLAT_BOX);
        fl_set_object_lsize(menu, 12);
        fl_set_object_shortcut(menu, s.shortcut, 1);
        fl_set_object_callback(menu, menu_callback, m_index);
        with_tip(menu, s.tip);
        return menu;
    };
    // File to Filter form a group, so one gravity and one resize call on the group's object cover
    // them all. The loop needs their enum values to be consecutive, with Help outside them.
    obj = fl_bgn_group();
    for (int i = MENU_FILE; i <= MENU_FILTER; i++) add_menu(i);
    fl_end_group();
    // Titles wider than their menus at size 12.
    fl_set_object_lsize(m.menu[MENU_GRAPH], FL_SMALL_SIZE);
    fl_set_object_lsize(m.menu[MENU_ANALYSIS], FL_SMALL_SIZE);
    fl_set_object_gravity(obj, FL_NorthWest, FL_NorthWest);
    fl_set_object_resize(obj, FL_RESIZE_NONE);

    // Help is anchored to the right edge, so it moves with that edge while the other menus stay at
    // the left.
    obj = add_menu(MENU_HELP);
    fl_set_object_gravity(obj, FL_NorthEast, FL_NorthEast);
    fl_set_object_resize(obj, FL_RESIZE_NONE);
    // Rows index m.menu by their menu, so this has to wait until Help, the last menu, exists.
    add_menu_items(m.menu, menu_rows());

    obj = fl_bgn_group();
    // Buttons are 70 wide at a pitch of 80: the first covers x 10 to 80 and Clear, at i = 6,
    // covers 490 to 560, short of the About button at 595.
    for (int i = 0; i < BUTTONS; i++)
        m.button[i] = button(10 + 80 * i, 50, 70, 30, BUTTON_LAYOUTS[i].label, button_callback, i,
                             BUTTON_LAYOUTS[i].tip);
    fl_end_group();
    // The one label wider than its button at the toolkit's size.
    fl_set_object_lsize(m.button[BUTTON_PREFERENCES], FL_TINY_SIZE);
    fl_set_object_gravity(obj, FL_NorthWest, FL_NorthWest);
    fl_set_object_resize(obj, FL_RESIZE_NONE);

    obj = m.about = fl_add_pixmapbutton(FL_NORMAL_BUTTON, 595, 47, 35, 35, "");
    fl_set_object_boxtype(obj, FL_UP_BOX);
    // The cast is there because the toolkit's parameter is a plain char**.
    fl_set_pixmapbutton_data(obj, const_cast<char**>(about_icon_xpm));
    fl_set_object_gravity(obj, FL_NorthEast, FL_NorthEast);
    fl_set_object_resize(obj, FL_RESIZE_NONE);
    fl_set_object_callback(obj, about_callback, 0);
    with_tip(obj, "About zorvat");

    // At x = 10 the caption's colon clears the status line.
    obj = caption(10, 443, 620, 30, "Status:");
    fl_set_object_gravity(obj, FL_SouthWest, FL_SouthWest);
    fl_set_object_resize(obj, FL_RESIZE_NONE);

    obj = m.status_line = fl_add_browser(FL_NORMAL_BROWSER, 60, 447, 460, 24, "");
    fl_set_browser_hscrollbar(obj, FL_OFF);
    fl_set_browser_vscrollbar(obj, FL_OFF);
    // A browser line may begin with the toolkit's format codes: @M is medium size and @C3 is
    // colour 3. This text stays until the first show_status clears it.
    fl_add_browser_line(obj, "@M@C3initializing zorvat");
    fl_set_object_resize(obj, FL_RESIZE_X);
    // The left end follows the window's left edge and the right end its right edge, so the box
    // widens with the window and leaves the slider its fixed 100 pixels.
    fl_set_object_gravity(obj, FL_SouthWest, FL_SouthEast);

    obj = m.scroll_slider = fl_add_slider(FL_HOR_SLIDER, 530, 447, 100, 25, "");
    fl_set_slider_value(obj, 0);
    fl_set_slider_bounds(obj, 0, 2000);
    fl_set_slider_step(obj, 1);
    fl_set_slider_precision(obj, 0);
    fl_set_object_resize(obj, FL_RESIZE_NONE);
    fl_set_object_gravity(obj, FL_SouthEast, FL_SouthEast);
    fl_set_object_callback(obj, scroll_output, 0);
    with_tip(obj, "Scroll the main display area");

    // Having no size, the button cannot be clicked; its shortcut sets it off. It runs the same
    // function as Copy Selected Lines in the Log menu.
    obj = m.copy_key = fl_add_button(FL_HIDDEN_BUTTON, 0, 0, 0, 0, "");
    fl_set_object_shortcut(obj, "^C", 1);
    fl_set_object_callback(obj, [](FL_OBJECT*, long) { copy_selected_lines(main_app()); }, 0);

    fl_end_form();
    // Below the design width the left-anchored buttons and the right-anchored About button close
    // up: the gap between Clear and About is 35 pixels, and a window narrower than 605 would make
    // them overlap.
    fl_set_form_minsize(m.form, 640, 100);
}

}  // namespace

const MenuRow& menu_row(MenuItem id) {
    for (const MenuRow& row : menu_rows())
        if (row.id == id) return row;
    abort();  // every item has its row: the menu tests check it
}

// A row's item number: one more than the rows of its menu before it.
static int toolkit_item(std::span<const MenuRow> rows, size_t index) {
    // The comparison adds 1 for each earlier row of the same menu and 0 for the others. Edit in
    // the Data menu comes after eleven File rows and Input, so its number is 1 + 1 = 2. Rows of
    // different menus could therefore be interleaved without changing any number.
    int item = 1;
    for (size_t i = 0; i < index; i++) item += rows[i].menu == rows[index].menu;
    return item;
}

// Items are appended, so this is for empty menus and runs once: a second call would double the
// items and the counted numbers would no longer cover them.
void add_menu_items(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows) {
    for (size_t i = 0; i < rows.size(); i++) {
        FL_OBJECT* menu = menus[rows[i].menu];
        // A label must stand for a single item. The toolkit splits the string at '|', and an extra
        // item would shift the numbers after it away from those toolkit_item counts.
        fl_addto_menu(menu, rows[i].label);
        if (rows[i].shortcut)
            fl_set_menu_item_shortcut(menu, toolkit_item(rows, i), rows[i].shortcut);
    }
}

// Each item is set to one mode or the other, so the result depends on the inputs alone and not on
// earlier calls. The rows must be the ones the menus were filled from, or the numbers would point
// at other items.
void apply_item_rules(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows,
                      const CommandInputs& in) {
    for (size_t i = 0; i < rows.size(); i++)
        fl_set_menu_item_mode(menus[rows[i].menu], toolkit_item(rows, i),
                              item_available(rows[i].rule, in) ? FL_PUP_NONE : FL_PUP_GREY);
}

// The reverse of toolkit_item: the Data menu with item 2 gives the Edit row. The pointer leads
// into the caller's rows, so it lasts as long as they do.
const MenuRow* chosen_row(std::span<const MenuRow> rows, Menu menu, int item) {
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].menu == menu && toolkit_item(rows, i) == item) return &rows[i];
    return nullptr;
}

// Reads the mode the toolkit holds rather than testing the rule again, so it reflects the last
// apply_item_rules. The mode is a set of flags, hence the mask. An id with no row counts as not
// greyed.
bool item_greyed(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows, MenuItem id) {
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].id == id)
            return fl_get_menu_item_mode(menus[rows[i].menu], toolkit_item(rows, i)) & FL_PUP_GREY;
    return false;
}

// The row's rule is not tested here. The toolkit does not let a greyed item be chosen, but any
// other caller has to check for itself.
void run_menu_item(Application& a, MenuItem id) { menu_row(id).action(a); }

// Load, Save, Describe, Plot and Regress repeat the actions of their menu rows instead of going
// through the table, so a change to one of those rows has to be made here too. Preferences and
// Clear have no menu item.
void run_button(Application& a, int button) {
    Host host = a.host();
    switch (button) {
        case BUTTON_LOAD: load_command(a.wb, host); break;
        case BUTTON_SAVE: save_command(a.wb, host); break;
        case BUTTON_PLOT: show_graph_window(a, GRAPH_PLOT); break;
        case BUTTON_DESCRIBE: describe_command(a.wb, host); break;
        case BUTTON_CLEAR: a.area.clear(); break;
        case BUTTON_REGRESS: open_regression_window(a); break;
        case BUTTON_PREFERENCES: show_preferences(a); break;
        default: break;
    }
}
void Application::set_output_font_size(int points) {
    fl_set_browser_fontsize(main.output_area, points);
}

// The menu and the button lead to the same graph window, so they are switched together.
void Application::set_graph_commands(bool available) {
    set_available(main.menu[MENU_GRAPH], available);
    set_available(main.button[BUTTON_PLOT], available);
}

void MainCommandState::show_status(const char* text) {
    // The state object exists as soon as the Application does, but the status line is null until
    // create_main_window has run; a status shown before then is dropped.
    FL_OBJECT* line = app_.main.status_line;
    if (!line) return;
    // A new status is a step of a command or its end ("Ready", also for the commands
    // that never enter the busy state): what it printed is shown with it.
    app_.area.flush();
    char status[TEXT_SIZE];
    // The cut at 250 bytes matches the length status_prefix measures, so the width tested is that
    // of the text drawn. status_prefix may also change the browser's font size, which happens
    // here, before the line is added.
    snprintf(status, sizeof status, "%s%.250s", status_prefix(line, text), text);
    fl_clear_browser(line);
    fl_add_browser_line(line, status);
}

// The status is drawn at the medium size; a text too wide for the box at that size
// is drawn at the normal size or the small one, the largest at which it fits. The box
// has no scroll bars: one that would cover a line 24 pixels high is never wanted,
// and a text too long even at the small size shows its beginning.
const char* status_prefix(FL_OBJECT* line, const char* text) {
    FL_Coord x, y, w, h;
    fl_get_browser_dimension(line, &x, &y, &w, &h);
    int n = (int)std::min<size_t>(strlen(text), 250);
    // Tried from the largest size down. In a box 450 pixels wide, a text that takes 500 at medium
    // and 440 at normal size fails the first test, passes the second and gets "@C3".
    auto fits = [&](int size) { return fl_get_string_width(FL_NORMAL_STYLE, size, text, n) <= w; };
    // The @M flag sets the size for this line, so the browser's own font size can stay as it is.
    if (fits(FL_MEDIUM_SIZE)) return "@M@C3";
    fl_set_browser_fontsize(line, FL_NORMAL_SIZE);  // what a line without a size flag takes
    if (fits(FL_NORMAL_SIZE)) return "@C3";
    return "@s@C3";
}

// Busy is a flag, not a count: entering twice is the same as entering once, and a single
// leave_busy ends it. ask_quit has to allow for this.
void MainCommandState::enter_busy() {
    busy_ = true;
    for (Menu m : BUSY_MENUS) set_available(app_.main.menu[m], false);
    for (Button b : BUSY_BUTTONS) set_available(app_.main.button[b], false);
}

void MainCommandState::leave_busy() {
    app_.area.flush();  // a command ends here: show all it printed
    busy_ = false;
    // All listed controls are switched on first, and refresh_commands then greys those the current
    // state does not allow. The other way round, Save could end up available without data. The
    // flag is cleared before both because refresh_commands reads it.
    for (Menu m : BUSY_MENUS) set_available(app_.main.menu[m], true);
    for (Button b : BUSY_BUTTONS) set_available(app_.main.button[b], true);
    refresh_commands(app_);
}

void MainCommandState::show_abort(const char* title) {
    // Cleared before the window appears, so a request left from an earlier command cannot stop
    // this one.
    app_.wb.abort_requested = false;
    show_abort_window(app_.abort_window, title);
}

// The toolkit's check waits a millisecond when nothing is pending, longer than a
// step of a long loop takes: events go to it as soon as any are queued, and its
// timeouts and signal callbacks get their turn every POLL_MS.
void MainCommandState::poll() {
    // Done on each call, whether or not events are handled, so output that is due appears during a
    // long computation.
    app_.area.flush_if_due();
    auto now = std::chrono::steady_clock::now();
    // With no events queued, polls 5 and 15 ms after the last check skip the toolkit, and one at
    // 20 ms goes in. fl_check_forms can run callbacks in the middle of the running command, the
    // quit question among them, so a caller of poll must be ready for state to change across it.
    if (XPending(fl_get_display()) || now - checked_ >= std::chrono::milliseconds(POLL_MS)) {
        fl_check_forms();
        // This is the time from before the check, so time spent in callbacks counts towards the
        // next interval.
        checked_ = now;
    }
}

void MainCommandState::hide_abort() { hide_abort_window(app_.abort_window); }

void MainCommandState::dataset_changed(int mode) { graph_dataset_changed(app_, mode); }

void create_forms(Application& a) {
    // The toolkit calls these from its event loop and not from inside the signal handler, so the
    // callback may open a dialog.
    fl_add_signal_callback(SIGINT, ask_quit_from_signal, nullptr);
    fl_add_signal_callback(SIGQUIT, ask_quit_from_signal, nullptr);
    // Installed for the application as a whole: it answers the close of forms that have no close
    // handler of their own.
    fl_set_atclose(ask_quit_at_close, nullptr);
    create_main_window(a);
    create_abort_window(a.abort_window);
    create_log_windows(a);
    create_summarize_window();
    create_correlation_window();
    create_regression_window();
    create_logit_window();
    create_graph_window(a);
    create_command_windows();
    create_input_windows();
    create_generate_window();
    create_ga_window();
    create_nn_window();
    create_anova_window();
    create_test_windows();
    create_filter_window();
    create_preferences_window();
    create_help_window();
    create_about_window();
    create_import_windows();
    // Needs the browser that create_main_window made. The output channel keeps a pointer to the
    // area, so the Application must outlive the printing; main holds it in a static.
    a.area.set_browser(a.main.output_area);
    a.wb.out.set_area(&a.area);
}

// To be called after a change to the dataset, the help files or the graph window. The inputs are
// gathered into one snapshot, from which the menus, their items, the toolbar and the help buttons
// are all set, so they agree with each other.
void refresh_commands(Application& a) {
    Workbench& wb = a.wb;
    CommandInputs in;
    in.present = wb.data.present;
    in.saved = wb.data.saved;
    in.graph_open = wb.gnuplot.window_open;
    in.busy = a.main_state.busy();
    // The size is that of the destination, so the preferences' array must be at least as large.
    memcpy(in.help_topic, wb.prefs.help_topic, sizeof in.help_topic);
    Availability av = command_availability(in);
    if (av.close_graph_window) {
        // The graph window's own Done handler stops gnuplot and hides it.
        close_graph_window(a);
        // The snapshot still says the window is open, so it is corrected and the availability
        // computed again; the first answer was for a state that has just ended.
        in.graph_open = false;
        av = command_availability(in);
    }
    for (int m = 0; m < MENUS; m++) set_available(a.main.menu[m], av.menu[m]);
    // Menu titles and items are greyed separately: av covers whole menus, the rows' rules the
    // single items.
    apply_item_rules(a.main.menu, menu_rows(), in);
    for (int b = 0; b < BUTTONS; b++) set_available(a.main.button[b], av.button[b]);
    set_help_topic_buttons(av.help_button);
}

// Asks nothing and does not return, so a caller must have settled what happens to unsaved data.
void quit_immediately() {
    // Closed, not left to exit: the HTML log's document ends when its file does.
    LogSet& logs = main_app().wb.out.logs;
    for (int k = 0; k < LOG_KINDS; k++) close_log_file(logs.log[k], (LogKind)k);
    // The toolkit is shut down while the program's objects still exist; exit then runs the static
    // destructors.
    fl_finish();
    exit(0);
}

// The question leaves the busy state when declined; a command window that was
// open before it must keep the other commands greyed.
static void ask_quit(Application& a) {
    // Read before the question, because a declined one may clear the flag.
    bool was_busy = a.main_state.busy();
    Host host = a.host();
    if (confirm_quit(a.wb.data, host)) quit_immediately();
    // Reached only when the user declined. If the flag was set before and is now clear, entering
    // again greys the controls that leave_busy switched on; if it was clear before, nothing is
    // done.
    if (was_busy && !a.main_state.busy()) a.state.enter_busy();
}

void ask_quit_from_signal(int, void*) { ask_quit(main_app()); }

int ask_quit_at_close(FL_FORM*, void*) {
    ask_quit(main_app());
    // A confirmed quit does not come back from ask_quit, so this return means the user declined,
    // and FL_IGNORE tells the toolkit to keep the window open.
    return FL_IGNORE;
}
