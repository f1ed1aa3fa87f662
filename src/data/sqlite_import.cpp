/*
 * Runs one reading query on an SQLite file and turns its result into an ImportTable, a result
 * column becoming a table column. read_sqlite_table opens the database, compiles the query,
 * refuses what it will not run and only then steps through the rows. import_sqlite_query tests the
 * file first, reports a failure with the reason from *why, and hands a finished table to
 * import_table.
 */
#include "data/sqlite_import.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

#include "core/busy_scope.h"
#include "data/csv_import.h"
#include "data/data_file.h"
#include "workbench/workbench.h"

namespace {

// The statement must be finalized first: sqlite3_close refuses a connection that still has one.
// Both calls accept null, so each early return may leave either member unset.
struct Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ~Database() {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

// Tells whether the text after the first statement holds nothing more: "SELECT 1;" and a line end
// pass, while "SELECT 1; SELECT 2" leaves " SELECT 2" and is refused, as is a trailing comment.
bool blank(const char* text) {
    for (; *text; text++)
        if (!strchr(" \t\r\n;", *text)) return false;
    return true;
}

}  // namespace

bool read_sqlite_table(const char* path, const char* query, ImportTable& table, std::string* why) {
    Database d;
    // A relative name starting "file:" would be read as a URI where URIs are on,
    // and a URI can ask for write access.
    std::string name = path[0] == '/' ? path : std::string("./") + path;
    if (sqlite3_open_v2(name.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *why = d.db ? sqlite3_errmsg(d.db) : "SQLite has no memory for the database";
        return false;
    }
    // Read-only in every way: no other database attached (which could create one)
    // and no statement that writes.
    sqlite3_limit(d.db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_exec(d.db, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(d.db, query, -1, &d.statement, &tail) != SQLITE_OK) {
        *why = sqlite3_errmsg(d.db);
        return false;
    }
    // Text with no statement in it, such as a lone comment, compiles without error to a null
    // statement.
    if (!d.statement) {
        *why = "The query is empty";
        return false;
    }
    if (tail && !blank(tail)) {
        *why = "Only one statement is run: the query holds more";
        return false;
    }
    if (!sqlite3_stmt_readonly(d.statement)) {
        *why = "The statement would change the database: only a query that reads is run";
        return false;
    }
    // BEGIN, for one, counts as read-only yet has no columns, so it stops here before being
    // stepped.
    int columns = sqlite3_column_count(d.statement);
    if (columns == 0) {
        *why = "The statement returns no columns";
        return false;
    }
    table.columns.resize(columns);
    for (int j = 0; j < columns; j++) {
        const char* n = sqlite3_column_name(d.statement, j);
        table.columns[j].name = n ? n : "";
    }
    long row = 0;
    int step;
    while ((step = sqlite3_step(d.statement)) == SQLITE_ROW) {
        row++;
        for (int j = 0; j < columns; j++) {
            ImportColumn& c = table.columns[j];
            // SQLite types the cell, not the column, so the type is asked anew in each row. Every
            // case adds one cell, which keeps the columns equally long.
            switch (sqlite3_column_type(d.statement, j)) {
                case SQLITE_NULL: c.add_missing(); break;
                case SQLITE_INTEGER:
                    // A float holds whole numbers exactly only up to 16777216: 16777217 is stored
                    // as 16777216.
                    c.add_number((float)sqlite3_column_int64(d.statement, j));
                    break;
                case SQLITE_FLOAT: {
                    double x = sqlite3_column_double(d.statement, j);
                    if (std::isfinite(x) && std::fabs(x) <= 3.4028234663852886e38) {
                        c.add_number((float)x);
                    } else {
                        c.add_unreadable();
                        table.problem(
                            row, "a value in " + c.name + " is beyond single precision: missing");
                    }
                    break;
                }
                case SQLITE_TEXT: {
                    // Tables filled from text files often hold their numbers as text.
                    const char* t = (const char*)sqlite3_column_text(d.statement, j);
                    // The byte count is asked after the text, since fetching the text may convert
                    // the cell and change its size.
                    std::string_view text(t ? t : "", (size_t)sqlite3_column_bytes(d.statement, j));
                    float v;
                    switch (read_cell(text, false, {}, &v)) {
                        case CELL_NUMBER: c.add_number(v); break;
                        case CELL_MISSING: c.add_missing(); break;
                        case CELL_TEXT: c.add_text(text); break;
                        case CELL_UNREADABLE:
                            c.add_unreadable();
                            table.problem(row, "\"" + std::string(text) + "\" in " + c.name +
                                                   " is no number single precision holds: missing");
                            break;
                    }
                    break;
                }
                default:
                    c.add_unreadable();
                    table.problem(row, "a blob in " + c.name + " is no value: missing");
                    break;
            }
        }
    }
    // The loop also ends on an error, so the rows read so far are dropped rather than imported as
    // the whole result.
    if (step != SQLITE_DONE) {
        *why = sqlite3_errmsg(d.db);
        table.columns.clear();
        return false;
    }
    table.where = "row";
    return true;
}

bool import_sqlite_query(Workbench& wb, Host& host, const char* path, const char* query) {
    int error = 0;
    // f is not read: it only shows that the file can be opened, as SQLite opens the path itself.
    FilePtr f = open_data_file(path, &error);
    if (!f) {
        alert_cannot_read(host.dialogs, path, error);
        return false;
    }
    ImportTable table;
    std::string why;
    if (!read_sqlite_table(path, query, table, &why)) {
        char line[TEXT_SIZE];
        snprintf(line, sizeof line, "SQLite: %s", why.c_str());
        nothing_to_import(host, path, line);
        return false;
    }
    return import_table(wb, host, table, path) > 0;
}
