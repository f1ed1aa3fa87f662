/*
 * Turns columns of the dataset into comma-separated text and puts that text in a file by one
 * replacement. The menu command asks for a path, records the request and passes it to
 * export_csv_file with no slots, which stands for every variable. The text is complete in memory
 * before replace_file is called, and the report line is printed only once the replacement is done.
 */
#include "data/csv_export.h"

#include <charconv>
#include <cstring>

#include "core/busy_scope.h"
#include "core/files.h"
#include "data/dataset.h"
#include "output/table.h"
#include "workbench/workbench.h"

namespace {

std::vector<int> chosen(const Workbench& wb, const std::vector<int>& slots) {
    if (!slots.empty()) return slots;
    std::vector<int> all;
    for (int v = 0; v < wb.data.variable_count; v++) all.push_back(v);
    return all;
}

}  // namespace

std::string csv_text(const Workbench& wb, const std::vector<int>& slots) {
    const Dataset& d = wb.data;
    std::vector<int> vars = chosen(wb, slots);
    std::string out;
    int rows = 0;
    for (size_t i = 0; i < vars.size(); i++) {
        if (i) out += ',';
        append_csv_field(out, d.variables[vars[i]].name);
        rows = std::max(rows, d.variables[vars[i]].count);
    }
    out += "\n";
    // Rows run to the longest column. With a holding 1, 2, 3 and b holding 4, the rows are "1,4",
    // "2," and "3,".
    for (int k = 0; k < rows; k++) {
        for (size_t i = 0; i < vars.size(); i++) {
            // The comma comes before the test that skips a value, so an empty field still keeps
            // its place in the row.
            if (i) out += ',';
            const Variable& var = d.variables[vars[i]];
            if (k >= var.count || is_missing(wb, var.values[k])) continue;
            char number[64];
            // The shortest text that reads back as this float.
            auto end = std::to_chars(number, number + sizeof number, var.values[k]).ptr;
            // to_chars writes no terminating null, so the digits are appended by their two ends.
            out.append(number, end);
        }
        out += "\n";
    }
    return out;
}

void export_csv_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Exporting Dataset");
    Recording record(wb);
    auto chosen = host.dialogs.select_file(5, "Export a CSV File", "CSV File to Write", "*.csv");
    // Leaving here on a cancelled or empty answer keeps the request out of the recording.
    if (!chosen || chosen->empty()) return;
    record.set("export", CsvExportRequest{*chosen, {}});
    export_csv_file(wb, host, chosen->c_str(), {});
}

bool export_csv_file(Workbench& wb, Host& host, const char* path, const std::vector<int>& slots) {
    std::string text = csv_text(wb, slots);
    ReplaceResult r = replace_file(path, text);
    if (!r.done()) {
        char reason[TEXT_SIZE];
        replace_error_line(path, r, reason);
        host.dialogs.alert("Could not open requested file for writing", reason, "");
        return false;
    }
    std::vector<int> vars = chosen(wb, slots);
    int rows = 0;
    for (int v : vars) rows = std::max(rows, wb.data.variables[v].count);
    wb.out.print_linef("exprt", "Exported %d variable(s) of %d observation(s) to %s",
                       (int)vars.size(), rows, path);
    return true;
}
