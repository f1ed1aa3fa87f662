/*
 * Saves the last printed table as comma-separated text, either from the menu or from a script
 * line. The menu command asks for a path, records the request and then passes that same request to
 * the procedure a script runs, so both write the file in one place. Each of them asks have_table
 * first, which shows the alert when there is nothing to save.
 */
#include "output/table_export.h"

#include "core/busy_scope.h"
#include "core/files.h"
#include "workbench/workbench.h"

namespace {

bool have_table(const Workbench& wb, Host& host) {
    const Table* t = wb.out.last_table();
    if (t && t->whole) return true;
    if (t)
        host.dialogs.alert("The last table was too large to keep for saving",
                           "(File --> Export CSV... saves the data itself)", "");
    else
        host.dialogs.alert("There is no table to save yet",
                           "The most recent table a command printed is saved", "");
    return false;
}

}  // namespace

void save_table_csv_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Saving Table as CSV");
    Recording record(wb);
    if (!have_table(wb, host)) return;
    // The toolkit has six selectors: this one is Export CSV's, whose directory is
    // where CSV files are being written.
    auto chosen =
        host.dialogs.select_file(5, "Save the Last Table as CSV", "CSV File to Write", "*.csv");
    if (!chosen || chosen->empty()) return;
    // A cancelled selector or an empty path has returned by now, so only a request with a path is
    // recorded.
    record.set("table", TableCsvRequest{*chosen});
    save_table_csv(wb, host, TableCsvRequest{*chosen});
}

bool save_table_csv(Workbench& wb, Host& host, const TableCsvRequest& request) {
    if (!have_table(wb, host)) return false;
    const Table& table = *wb.out.last_table();
    const char* path = request.path.c_str();
    ReplaceResult r = replace_file(path, table_csv(table));
    if (!r.done()) {
        char reason[TEXT_SIZE];
        replace_error_line(path, r, reason);
        host.dialogs.alert("Could not open requested file for writing", reason, "");
        return false;
    }
    size_t rows = 0;
    // Each comparison adds 0 or 1, so only rows of kind TABLE_CELLS count: five rows, two of them
    // of another kind, are reported as 3.
    for (size_t k = 0; k < table.rows(); k++) rows += table.kind(k) == TABLE_CELLS;
    wb.out.print_linef("table", "Saved the table \"%s\" (%zu row(s), %d column(s)) to %s",
                       table.title.c_str(), rows, table.widest(), path);
    return true;
}
