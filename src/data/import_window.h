// The windows of File -> Import CSV... (its options) and Import from SQLite...
// (the database and the query).
#pragma once

#include <forms.h>

#include "ui/app_context.h"

struct CsvOptionsWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* delimiter = nullptr;  // a choice: Find it, Comma, Semicolon, Tab, Blanks
    FL_OBJECT* header = nullptr;     // a choice: Find it, Yes, No
    FL_OBJECT* decimal_comma = nullptr;
    FL_OBJECT* missing = nullptr;  // extra missing words, separated by blanks
    FL_OBJECT* ok = nullptr;
    FL_OBJECT* cancel = nullptr;
};

struct SqliteWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* file = nullptr;
    FL_OBJECT* browse = nullptr;
    FL_OBJECT* query = nullptr;
    FL_OBJECT* ok = nullptr;
    FL_OBJECT* cancel = nullptr;
};

void create_import_windows();
// Asks for the file, then shows the options window.
void open_csv_import(AppContext& a);
void open_sqlite_import(AppContext& a);
CsvOptionsWindow& csv_options_window();
SqliteWindow& sqlite_window();
