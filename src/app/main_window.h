// The main window and the application: the one AppContext, which every XForms
// callback reaches through app().
#pragma once

#include <forms.h>

#include <chrono>
#include <span>

#include "core/availability.h"
#include "ui/abort_window.h"
#include "ui/app_context.h"
#include "ui/clipboard.h"
#include "ui/xforms_host.h"

// Every item of the main window's menus, by name. The toolkit numbers items by
// their place in a menu; those numbers exist only where the menus are filled and
// read (main_window.cpp), so inserting an item moves nothing else.
enum class MenuItem {
    FILE_ABOUT,
    FILE_LOAD,
    FILE_SAVE,
    FILE_APPEND,
    FILE_IMPORT,
    FILE_IMPORT_CSV,
    FILE_IMPORT_STAT,
    FILE_IMPORT_SQLITE,
    FILE_EXPORT_CSV,
    FILE_SAVE_TABLE_CSV,
    FILE_QUIT,
    DATA_INPUT,
    DATA_EDIT,
    DATA_DROP,
    DATA_RENAME,
    DATA_DESCRIBE,
    DATA_LIST,
    DATA_LABEL,
    DATA_GENERATE,
    LOG_STANDARD,
    LOG_TEX,
    LOG_HTML,
    LOG_LATEX,
    LOG_MARKDOWN,
    LOG_COPY,
    GRAPH_HISTOGRAM,
    GRAPH_PLOT,
    ANALYSIS_SUMMARIZE,
    ANALYSIS_CORRELATION,
    ANALYSIS_REGRESS,
    ANALYSIS_LOGIT,
    ANALYSIS_GA_FIT,
    ANALYSIS_NN_FIT,
    ANALYSIS_ANOVA,
    ANALYSIS_CROSSTAB,
    TEST_SIGN,
    TEST_MEANS,
    TEST_DURBIN_WATSON,
    TEST_PAIRED_T,
    TEST_SIGNED_RANK,
    TEST_RANK_SUM,
    TEST_KRUSKAL,
    FILTER_OUTLIERS,
    FILTER_DETREND,
    HELP_GENERAL,
    HELP_FILE,
    HELP_DATA,
    HELP_LOG,
    HELP_GRAPH,
    HELP_ANALYSIS,
    HELP_TEST,
    HELP_FILTER,
    HELP_LICENSE,
    HELP_TUTORIALS,
};

// One menu item: the rows of a menu, in table order, are its items from the top.
struct MenuRow {
    MenuItem id;
    Menu menu;
    const char* label;
    void (*action)(AppContext& a);
    ItemRule rule = {};
    const char* shortcut = nullptr;  // the item's own key (fl_set_menu_item_shortcut)
};

// The main window's items.
std::span<const MenuRow> menu_rows();
const MenuRow& menu_row(MenuItem id);

// Fills the menus with the rows' items; greys each item whose rule fails; the row
// an item number chosen in a menu stands for (null for none).
void add_menu_items(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows);
void apply_item_rules(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows,
                      const CommandInputs& in);
const MenuRow* chosen_row(std::span<const MenuRow> rows, Menu menu, int item);
// Whether an item is greyed in the menus built from these rows.
bool item_greyed(FL_OBJECT* const menus[MENUS], std::span<const MenuRow> rows, MenuItem id);

struct MainWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* output_area = nullptr;
    FL_OBJECT* menu[MENUS] = {};
    FL_OBJECT* button[BUTTONS] = {};
    FL_OBJECT* about = nullptr;
    FL_OBJECT* status_line = nullptr;
    FL_OBJECT* scroll_slider = nullptr;
    FL_OBJECT* copy_key = nullptr;  // Ctrl-C: a hidden button, as the menus have no keys of their own
};

struct Application;

class MainCommandState : public CommandState {
public:
    static constexpr long POLL_MS = 20;

    explicit MainCommandState(Application& app) : app_(app) {}
    void show_status(const char* text) override;
    void enter_busy() override;
    void leave_busy() override;
    void show_abort(const char* title) override;
    void poll() override;
    void hide_abort() override;
    void dataset_changed(int mode) override;
    bool busy() const { return busy_; }

private:
    Application& app_;
    bool busy_ = false;
    std::chrono::steady_clock::time_point checked_;
};

struct Application : AppContext {
    Application() : AppContext(&xforms_dialogs, main_state) {}
    void set_graph_commands(bool available) override;
    void set_output_font_size(int points) override;

    XformsDialogs xforms_dialogs;
    MainCommandState main_state{*this};
    BrowserSink area;
    Clipboard clipboard;
    MainWindow main;
    AbortWindow abort_window;
};

// Creates every form, hidden, and wires the output area to the output channel.
void create_forms(Application& a);
// The flags a status text is drawn with in the status box: the largest size at which
// it fits.
const char* status_prefix(FL_OBJECT* status_line, const char* text);
void refresh_commands(Application& a);
// What a menu item or a toolbar button does.
void run_menu_item(Application& a, MenuItem id);
void run_button(Application& a, int button);

void quit_immediately();
// The quit question after SIGINT/SIGQUIT and the window manager's close.
void ask_quit_from_signal(int signal, void* data);
int ask_quit_at_close(FL_FORM* form, void* data);
