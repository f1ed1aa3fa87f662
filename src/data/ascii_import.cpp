#include "data/ascii_import.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "core/numbers.h"
#include "data/data_file.h"
#include "data/dataset.h"
#include "data/file_items.h"
#include "workbench/workbench.h"

#define COUNTED_COLUMNS 10000

namespace {

bool is_separator(int c) { return c == ' ' || c == '\t'; }
bool is_line_end(int c) { return c == '\n' || c == EOF; }
bool starts_number(int c) { return strchr("+,-./", c) != nullptr || (c >= '0' && c <= '9'); }

// Takes back the newest slot of a half-built import without a "drop" line.
void release_last_slot(Dataset& d) {
    Variable& var = d.variables[--d.variable_count];
    var.values.reset();
    var.name[0] = var.label[0] = '\0';
    var.count = 0;
}

// The smallest n >= start for which the name prefix+n is free.
int free_number(const Dataset& d, const char* prefix, int start, char* name) {
    for (int n = start;; n++) {
        snprintf(name, NAME_SIZE, "%s%i", prefix, n);
        if (variable_name_free(d, name)) return n;
    }
}

// An item as atof reads it; one that is not finite is unknown, so it is missing.
float data_value(const Workbench& wb, const char* item, size_t length) {
    return known_or_missing(read_atof_item(item, length), wb.prefs.missing_value);
}

void low_memory(Host& host) {
    host.dialogs.alert("Cannot Load Dataset", "Running low on Memory", "");
}

}  // namespace

int LineScanner::get() {
    if (p_ == end_) return EOF;
    int c = (unsigned char)*p_++;
    if (c == '\r' && (p_ == end_ || *p_ == '\n')) {
        if (p_ != end_) p_++;
        return '\n';
    }
    return c;
}

bool LineScanner::begin_line() {
    if (!line_ended_) rest_is_blank();
    line_ended_ = false;
    int c;
    do c = get();
    while (is_separator(c));
    if (is_line_end(c)) {
        line_ended_ = true;
        return false;
    }
    // Only a data line is read further item by item; the first character of any
    // other line can be dropped. A data line's first character is one plain byte:
    // it is read again as part of the first item.
    if (!starts_number(c)) return false;
    p_--;
    return true;
}

bool LineScanner::next_item_view(const char** item, size_t* length) {
    if (line_ended_) return false;
    int c;
    do c = get();
    while (is_separator(c));
    if (is_line_end(c)) {
        line_ended_ = true;
        return false;
    }
    // An item holds no line end, so its characters are the text's own bytes.
    const char* start = p_ - 1;
    const char* last = p_;
    while (!is_line_end(c = get()) && !is_separator(c)) last = p_;
    *item = start;
    *length = last - start;
    if (is_line_end(c)) line_ended_ = true;
    return true;
}

bool LineScanner::next_item(TextBuffer<TEXT_SIZE> out) {
    out[0] = '\0';
    const char* item;
    size_t length;
    if (!next_item_view(&item, &length)) return false;
    length = std::min(length, out.size() - 1);
    memcpy(out.data(), item, length);
    out[length] = '\0';
    return true;
}

bool LineScanner::rest_is_blank() {
    bool blank = true;
    while (!line_ended_) {
        int c = get();
        if (is_line_end(c))
            line_ended_ = true;
        else if (!is_separator(c))
            blank = false;
    }
    return blank;
}

bool LineScanner::at_end_of_file() { return line_ended_ && p_ == end_; }

void ascii_import_command(Workbench& wb, Host& host, bool& by_columns) {
    BusyScope busy(host.state, "Importing Dataset");
    Recording record(wb);
    auto chosen = host.dialogs.select_file(3, "Import a Dataset", "Import Data", "*");
    if (!chosen || chosen->empty()) return;
    int error = 0;
    FilePtr f = open_data_file(chosen->c_str(), &error);
    if (!f) {
        record.set("import", ImportRequest{by_columns, *chosen});
        alert_cannot_read(host.dialogs, chosen->c_str(), error);
        return;
    }
    int answer =
        host.dialogs.choice("ASCII data is in which format?", "", "", "Columns", "Rows", "Cancel");
    if (answer == 3) return;
    if (answer == 1 || answer == 2) by_columns = answer == 1;
    // The layout is a word of the script's line, not an answer.
    record.forget_answers();
    record.set("import", ImportRequest{by_columns, *chosen});
    if (by_columns)
        ascii_import_columns(wb, host, f.release(), chosen->c_str());
    else
        ascii_import_rows(wb, host, f.release(), chosen->c_str());
    notify_dataset_changed(wb, REFRESH_ALL);
}

int ascii_row_line(Workbench& wb, Host& host, LineScanner& line) {
    if (!line.begin_line()) {
        line.rest_is_blank();
        return 0;
    }
    Dataset& d = wb.data;
    char name[NAME_SIZE];
    free_number(d, "row", 0, name);
    int v = add_variable(d, name, "Row imported data");
    if (v < 0) {
        line.rest_is_blank();
        return -1;
    }
    Variable& var = d.variables[v];
    const char* item;
    size_t length;
    while (var.count < MAX_OBS && line.next_item_view(&item, &length))
        var.values[var.count++] = data_value(wb, item, length);
    line.rest_is_blank();
    if (var.count == MAX_OBS)
        host.dialogs.warn("Data being Row Imported has Too Many Observations", "I'm truncating it",
                          "Try changing MAX_OBS in zorvat.h");
    d.present = 1;
    d.saved = 0;
    return 1;
}

void ascii_import_rows(Workbench& wb, Host& host, FILE* f, const char*) {
    FilePtr owned(f);
    FileText text(f);
    if (!text.whole()) {
        low_memory(host);
        return;
    }
    LineScanner line(text.begin(), text.end());
    Dataset& d = wb.data;
    int start = d.variable_count;
    auto result_line = [&] {
        if (d.variable_count > start)
            wb.out.print_linef("imprt", "Imported %d variable(s)", d.variable_count - start);
        else
            wb.out.print_line("imprt", "No data to import in file");
    };
    while (!line.at_end_of_file()) {
        if (d.variable_count >= MAX_VARS) {
            // Only a row that does not fit is refused: blank lines after the last
            // one are no reason for an alert.
            if (!line.begin_line()) {
                line.rest_is_blank();
                continue;
            }
            host.dialogs.alert("Too Many Rows of Variables", "Try increasing MAX_VARS in zorvat.h",
                               "");
            d.present = 1;
            d.saved = 0;
            result_line();
            return;
        }
        if (ascii_row_line(wb, host, line) < 0) {
            low_memory(host);
            result_line();
            return;
        }
    }
    result_line();
}

int count_columns(LineScanner& line) {
    if (!line.begin_line()) {
        line.rest_is_blank();
        return 0;
    }
    int n = 0;
    const char* item;
    size_t length;
    while (line.next_item_view(&item, &length))
        if (n < COUNTED_COLUMNS) n++;
    return n;
}

bool read_row_values(Workbench& wb, int first, int columns, int row, LineScanner& line) {
    Dataset& d = wb.data;
    const char* item;
    size_t length;
    for (int j = 0; j < columns; j++) {
        if (!line.next_item_view(&item, &length)) {
            d.variables[first + j].values[row] = wb.prefs.missing_value;
            return false;
        }
        d.variables[first + j].values[row] = data_value(wb, item, length);
    }
    return line.rest_is_blank();
}

void ascii_import_columns(Workbench& wb, Host& host, FILE* given, const char*) {
    FilePtr f(given);
    // Read once: the second pass goes over the same text from its start.
    FileText text(f.get());
    if (!text.whole()) {
        low_memory(host);
        return;
    }
    Dataset& d = wb.data;
    int columns = 0;
    LineScanner counting(text.begin(), text.end());
    while (columns == 0 && !counting.at_end_of_file()) columns = count_columns(counting);
    if (columns == 0) {
        host.dialogs.alert("I can't find anything in the specified file", "", "");
        return;
    }
    if (columns > MAX_VARS - d.variable_count) {
        host.dialogs.alert("No room to add all these variables",
                           "Try changing #define MAX_VARS in zorvat.h",
                           "I'm not importing anything");
        return;
    }

    int first = d.variable_count;
    char var_name[NAME_SIZE];
    int number = -1;
    for (int j = 0; j < columns; j++) {
        // Later columns skip numbers already in use, so names stay unique.
        number = free_number(d, "col", number + 1, var_name);
        if (add_variable(d, var_name, "Column imported Data") < 0) {
            while (d.variable_count > first) release_last_slot(d);
            low_memory(host);
            return;
        }
    }

    int rows = 0;
    bool truncated = false;
    LineScanner line(text.begin(), text.end());
    while (!line.at_end_of_file()) {
        if (!line.begin_line()) continue;
        if (!read_row_values(wb, first, columns, rows, line)) {
            char given_up[TEXT_SIZE];
            snprintf(given_up, sizeof given_up, "I've given up after reading %d observation(s)",
                     rows);
            host.dialogs.alert("Number of Columns in Import File is Varying", given_up, "");
            break;
        }
        if (++rows == MAX_OBS) {
            truncated = true;
            break;
        }
    }
    if (truncated)
        host.dialogs.warn("There are More Observations than Zorvat can Hold!",
                          "Try changing the #define MAX_OBS in zorvat.h",
                          "Data has been Truncated");
    if (rows == 0) {
        while (d.variable_count > first) release_last_slot(d);
        return;
    }
    for (int v = first; v < d.variable_count; v++) d.variables[v].count = rows;
    d.present = 1;
    d.saved = 0;
    wb.out.print_linef("imprt", "Imported %d variable(s)", columns);
}
