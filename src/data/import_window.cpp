/*
 * Collects the options for importing a CSV file or the result of an SQLite query, each in a small
 * window of its own. create_import_windows must build both before either open function is used.
 * For CSV the file is chosen first and kept in csv_path until OK; for SQLite the window itself
 * asks for file and query. Each OK callback copies the inputs, closes its window, and then runs
 * the import under a busy state and a recording.
 */
#include "data/import_window.h"

#include <string>
#include <vector>

#include "core/busy_scope.h"
#include "data/ascii_import.h"
#include "data/csv_import.h"
#include "data/sqlite_import.h"
#include "ui/dialog_protocol.h"
#include "ui/form_builder.h"
#include "ui/widgets.h"

namespace {

CsvOptionsWindow csv;
SqliteWindow sqlite;
// The file chosen for the CSV import while its options window is open.
std::string csv_path;

// The choices' items, in the order of the window.
const char DELIMITERS[] = {0, ',', ';', '\t', ' '};
// In the order of the items "Find it|Yes|No": item h is HEADERS[h - 1].
const CsvHeader HEADERS[] = {CSV_HEADER_AUTO, CSV_HEADER_YES, CSV_HEADER_NO};

// Splits at blanks and tabs. The terminating null also ends a word, so the last one is kept: "NA
// -9" gives NA and -9, while runs of blanks and an empty text add nothing.
std::vector<std::string> words_of(const char* text) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = text;; p++) {
        if (*p && *p != ' ' && *p != '\t') {
            word += *p;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*p) return words;
    }
}

void csv_ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    CsvOptions options;
    // Choices count their items from 1, so item 3 is DELIMITERS[2], the semicolon. A number
    // outside the table falls back to finding the delimiter or header out.
    int d = fl_get_choice(csv.delimiter), h = fl_get_choice(csv.header);
    options.delimiter = d >= 1 && d <= 5 ? DELIMITERS[d - 1] : 0;
    options.header = h >= 1 && h <= 3 ? HEADERS[h - 1] : CSV_HEADER_AUTO;
    options.decimal_comma = fl_get_button(csv.decimal_comma) != 0;
    options.missing = words_of(fl_get_input(csv.missing));
    // The inputs have all been read by now; the dialog ends before the import enters its own busy
    // state.
    finish_one_shot(a.state, csv.form);
    Host host = a.host();
    // busy and record need names: as objects of this scope they last until the callback returns
    // and so cover the whole import.
    BusyScope busy(a.state, "Importing Dataset");
    Recording record(a.wb, "import", ImportRequest{false, csv_path, IMPORT_CSV, options, ""});
    import_csv_file(a.wb, host, csv_path.c_str(), options);
}

// Taking the form from the button lets both windows share this callback.
void cancel_callback(FL_OBJECT* obj, long) { finish_one_shot(app().state, obj->form); }

void browse_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    auto chosen = a.dialogs->select_file(4, "Import from SQLite", "Database", "*");
    // A cancelled selection or an empty path leaves what was typed in the field.
    if (chosen && !chosen->empty()) fl_set_input(sqlite.file, chosen->c_str());
}

void sqlite_ok_callback(FL_OBJECT*, long) {
    AppContext& a = app();
    std::string path = fl_get_input(sqlite.file), query = fl_get_input(sqlite.query);
    // Checked before the window closes, so the user can still fill in the file and keeps the query
    // already typed.
    if (path.empty()) {
        a.dialogs->alert("Name the database file first", "", "");
        return;
    }
    finish_one_shot(a.state, sqlite.form);
    Host host = a.host();
    BusyScope busy(a.state, "Importing Dataset");
    Recording record(a.wb, "import", ImportRequest{false, path, IMPORT_SQLITE, {}, query});
    import_sqlite_query(a.wb, host, path.c_str(), query.c_str());
}

// For the window manager's close, which means the same as Cancel; FL_OK lets XForms go on closing
// the form.
int close_one_shot(FL_FORM* form, void*) {
    finish_one_shot(app().state, form);
    return FL_OK;
}

// fl_addto_choice splits items at '|', so one string fills the whole choice. The caption spans x =
// 10 to 130, where the choice begins.
FL_OBJECT* labelled_choice(int y, const char* label, const char* items, const char* tip) {
    caption(10, y, 120, 25, label, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_NORMAL_SIZE);
    FL_OBJECT* obj = fl_add_choice(FL_NORMAL_CHOICE2, 130, y, 160, 25, "");
    fl_addto_choice(obj, items);
    fl_set_object_lsize(obj, FL_NORMAL_SIZE);
    fl_set_choice_fontsize(obj, FL_NORMAL_SIZE);
    return with_tip(obj, tip);
}

void create_csv_window() {
    csv.form = fl_bgn_form(FL_UP_BOX, 300, 210);
    // The item order must match DELIMITERS, because the callback looks the character up by item
    // number.
    csv.delimiter = labelled_choice(10, "Delimiter:", "Find it|Comma|Semicolon|Tab|Blanks",
                                    "What separates the fields of a line");
    csv.header = labelled_choice(45, "Line of names:", "Find it|Yes|No",
                                 "Whether the first line holds the variables' names");
    csv.decimal_comma = check_button(10, 80, 280, 25, "Decimal comma (1,5 is one and a half)",
                                     do_nothing, 0, "Numbers are written with a decimal comma");
    csv.missing = input(130, 115, 160, 25, "Missing words:", 0,
                        "Words that mean missing besides NA, NaN, . and an empty field");
    fl_set_object_lsize(csv.missing, FL_NORMAL_SIZE);
    csv.ok = button(10, 165, 130, 30, "OK", csv_ok_callback, 0, "Import the file", FL_NORMAL_SIZE);
    csv.cancel =
        button(160, 165, 130, 30, "Cancel", cancel_callback, 0, "Import nothing", FL_NORMAL_SIZE);
    fl_end_form();
    fl_set_form_atclose(csv.form, close_one_shot, nullptr);
}

// Built like the CSV window, but with the file as an input, so a path can be typed as well as
// browsed for.
void create_sqlite_window() {
    sqlite.form = fl_bgn_form(FL_UP_BOX, 420, 170);
    sqlite.file = input(90, 10, 230, 25, "Database:", 0, "The SQLite database file");
    fl_set_object_lsize(sqlite.file, FL_NORMAL_SIZE);
    sqlite.browse = button(330, 10, 80, 25, "Browse...", browse_callback, 0,
                           "Choose the database file", FL_NORMAL_SIZE);
    sqlite.query = input(90, 45, 320, 25, "Query:", 0,
                         "One SELECT statement: each column of its result becomes a variable");
    fl_set_object_lsize(sqlite.query, FL_NORMAL_SIZE);
    caption(90, 75, 320, 35, "Only read: NULL is missing, text coded",
            FL_ALIGN_LEFT | FL_ALIGN_INSIDE, FL_SMALL_SIZE);
    sqlite.ok = button(90, 125, 145, 30, "OK", sqlite_ok_callback, 0, "Run the query and import",
                       FL_NORMAL_SIZE);
    sqlite.cancel =
        button(260, 125, 150, 30, "Cancel", cancel_callback, 0, "Import nothing", FL_NORMAL_SIZE);
    fl_end_form();
    fl_set_form_atclose(sqlite.form, close_one_shot, nullptr);
}

}  // namespace

CsvOptionsWindow& csv_options_window() { return csv; }
SqliteWindow& sqlite_window() { return sqlite; }

void create_import_windows() {
    create_csv_window();
    create_sqlite_window();
}

void open_csv_import(AppContext& a) {
    auto chosen = a.dialogs->select_file(4, "Import a CSV File", "CSV File to Import", "*");
    // No dialog has begun yet, so giving up here leaves nothing to undo.
    if (!chosen || chosen->empty()) return;
    // Kept outside the function because the import runs later, from the OK callback.
    csv_path = *chosen;
    begin_dialog(a.state, "Waiting for the Import's Options");
    show_dialog_form(a.windows, csv.form, "Import CSV", NO_SLOT);
}

void open_sqlite_import(AppContext& a) {
    begin_dialog(a.state, "Waiting for a Database and a Query");
    // The opening words are supplied only for an empty field, so a query typed earlier is still
    // there when the window opens again.
    if (!*fl_get_input(sqlite.query)) fl_set_input(sqlite.query, "SELECT * FROM ");
    show_dialog_form(a.windows, sqlite.form, "Import from SQLite", NO_SLOT);
}
