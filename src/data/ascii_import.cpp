/*
 * Imports a plain text table into the dataset, each data line becoming either a new variable or
 * one observation across a set of new columns. LineWindows hands out runs of whole lines and
 * LineScanner walks each run, so callers loop on more() and then take a line with begin_line() and
 * the item calls. The scanner's line_ended_ flag ties these together: more() fetches another
 * window only after the last line has been read to its end. The rows path goes over the text once,
 * the columns path twice, first to count. A memory or read failure removes the variables the
 * import added.
 */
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

namespace {

// A comma is no separator, so "1,2 3" holds two items, "1,2" and "3".
bool is_separator(int c) { return c == ' ' || c == '\t'; }
bool is_line_end(int c) { return c == '\n' || c == EOF; }
bool starts_number(int c) { return strchr("+,-./", c) != nullptr || (c >= '0' && c <= '9'); }

// The smallest n >= start for which the name prefix+n is free.
int free_number(const Dataset& d, const char* prefix, int start, char* name) {
    // With row0 and row2 taken, prefix "row" and start 0 give 1, and "row1" is left in name, which
    // must have room for NAME_SIZE bytes.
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

// The file was cut short by another program, or a read failed, while it was
// read: the import failed. True after the alert when so.
bool refuse_cut_short(const LineWindows& text, Host& host) {
    if (!text.cut_short()) return false;
    host.dialogs.alert("Cannot Load all data in Dataset",
                       "The file was cut short or could not be read to its end",
                       "(the data in memory is as it was)");
    return true;
}

// A failed import is taken back whole: the variables it added, and the flags.
void take_back_import(Dataset& d, int first, int present, int saved) {
    while (d.variable_count > first) release_last_variable(d);
    d.present = present;
    d.saved = saved;
}

}  // namespace

int LineScanner::get() {
    if (p_ == end_) return EOF;
    // The cast keeps a byte of 0xFF apart from EOF, which is negative.
    int c = (unsigned char)*p_++;
    // "\r\n" comes back as a single '\n'. A carriage return anywhere else is an ordinary character
    // and stays part of its item.
    if (c == '\r' && (p_ == end_ || *p_ == '\n')) {
        if (p_ != end_) p_++;
        return '\n';
    }
    return c;
}

bool LineScanner::begin_line() {
    // A line that was refused or left half read is skipped here, so a caller may go straight on to
    // the next one.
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
    // Stepping back one byte is enough because a "\r\n" pair, the one case where get() takes two
    // bytes, has already been handled as a line end.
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
    // last marks the end of the item and moves only after a character that belongs to it. For
    // "12\r\n" the final get() passes both line end bytes, yet last still stands after the 2, so
    // the length is 2.
    const char* last = p_;
    while (!is_line_end(c = get()) && !is_separator(c)) last = p_;
    *item = start;
    *length = last - start;
    // The line end has been consumed with the item, so it must be remembered here; otherwise the
    // next call would read on into the following line.
    if (is_line_end(c)) line_ended_ = true;
    return true;
}

bool LineScanner::next_item(TextBuffer<TEXT_SIZE> out) {
    out[0] = '\0';
    const char* item;
    size_t length;
    if (!next_item_view(&item, &length)) return false;
    // One byte is kept for the terminator. The scanner has already passed the whole item, so the
    // part cut off does not turn up as another item.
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

// Both conditions are needed: after a last line without a line feed p_ reaches end_ with the line
// still open, and its reader has yet to see the end.
bool LineScanner::at_end_of_file() { return line_ended_ && p_ == end_; }

bool LineWindows::next_lines(std::string_view* lines) {
    for (;;) {
        // Fetched anew on every turn, because a refill changes what the window holds.
        const char* end = file_.end();
        if (at_ == end && !file_.at_eof()) {
            if (!file_.refill(at_) && !file_.at_eof()) return false;
            continue;
        }
        if (at_ == end) return false;
        // Up to the last line feed, or the end of the file.
        const char* cut = end;
        // Before the end of the file, the bytes after the last line feed may be half a line, so
        // they are held back. A window of "1 2\n3 4\n5" gives out the first 8 bytes and leaves at_
        // on the 5, to be completed by the next refill.
        if (!file_.at_eof()) {
            const void* last = memrchr(at_, '\n', end - at_);
            // No line feed at all means the line is longer than the window; the refill starts from
            // at_ so that its beginning is kept.
            if (!last) {
                if (!file_.refill(at_) && !file_.at_eof()) return false;
                continue;
            }
            cut = (const char*)last + 1;
        }
        *lines = std::string_view(at_, (size_t)(cut - at_));
        at_ = cut;
        return true;
    }
}

bool LineWindows::more(LineScanner& line) {
    std::string_view lines;
    // A scanner over an empty range counts as finished at once, which is why the importers start
    // with LineScanner(nullptr, nullptr): the first call then loads the first window.
    while (line.at_end_of_file()) {
        if (!next_lines(&lines)) return false;
        line = LineScanner(lines.data(), lines.data() + lines.size());
    }
    return true;
}

void ascii_import_command(Workbench& wb, Host& host, bool& by_columns) {
    BusyScope busy(host.state, "Importing Dataset");
    Recording record(wb);
    auto chosen = host.dialogs.select_file(3, "Import a Dataset", "Import Data", "*");
    if (!chosen || chosen->empty()) return;
    int error = 0;
    FilePtr f = open_data_file(chosen->c_str(), &error);
    if (!f) {
        // The request is recorded even though the file cannot be opened, with the layout of the
        // last import, as the question about it has not been asked yet.
        record.set("import", ImportRequest{by_columns, *chosen});
        alert_cannot_read(host.dialogs, chosen->c_str(), error);
        return;
    }
    int answer =
        host.dialogs.choice("ASCII data is in which format?", "", "", "Columns", "Rows", "Cancel");
    if (answer == 3) return;
    // 1 is Columns and 2 is Rows; after any other answer by_columns stays as it was.
    if (answer == 1 || answer == 2) by_columns = answer == 1;
    // The layout is a word of the script's line, not an answer.
    record.forget_answers();
    record.set("import", ImportRequest{by_columns, *chosen});
    // release() hands the open file over, and the importer closes it on every path.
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
    // The search starts from 0 for each row, so a number freed earlier is used again.
    free_number(d, "row", 0, name);
    int v = add_variable(d, name, "Row imported data");
    if (v < 0) {
        line.rest_is_blank();
        return -1;
    }
    Variable& var = d.variables[v];
    const char* item;
    size_t length;
    bool cut = false;
    while (line.next_item_view(&item, &length)) {
        // Tested before storage is requested, so a row of exactly observation_limit items is
        // stored whole and is not reported as cut.
        if (var.count == d.observation_limit) {
            cut = true;
            break;
        }
        if (!make_room(d, var, var.count + 1L, true)) {
            // The half-filled variable is removed here, so a result of -1 leaves nothing of this
            // row behind; earlier rows are the caller's to take back.
            line.rest_is_blank();
            release_last_variable(d);
            return -1;
        }
        var.values[var.count++] = data_value(wb, item, length);
    }
    line.rest_is_blank();
    fit_storage(var);
    char limit[TEXT_SIZE];
    if (cut)
        host.dialogs.warn("Data being Row Imported has Too Many Observations", "I'm truncating it",
                          observations_limit_line(d, limit));
    d.present = 1;
    d.saved = 0;
    return 1;
}

void ascii_import_rows(Workbench& wb, Host& host, FILE* f, const char*) {
    // Declared before text, so the file is closed only after the windows that read from it are
    // gone.
    FilePtr owned(f);
    LineWindows text(f);
    LineScanner line(nullptr, nullptr);
    Dataset& d = wb.data;
    // The flags are saved now because ascii_row_line sets both for each row it stores, and a later
    // failure has to restore them.
    int start = d.variable_count, present = d.present, saved = d.saved;
    auto result_line = [&] {
        if (d.variable_count > start)
            wb.out.print_linef("imprt", "Imported %d variable(s)", d.variable_count - start);
        else
            wb.out.print_line("imprt", "No data to import in file");
    };
    while (text.more(line)) {
        if (dataset_full(d)) {
            // Only a row that does not fit is refused: blank lines after the last
            // one are no reason for an alert.
            if (!line.begin_line()) {
                line.rest_is_blank();
                continue;
            }
            char limit[TEXT_SIZE];
            // Unlike a failure, a full dataset keeps the rows imported so far and reports their
            // number.
            host.dialogs.alert("Too Many Rows of Variables", variables_limit_line(d, limit), "");
            d.present = 1;
            d.saved = 0;
            result_line();
            return;
        }
        if (ascii_row_line(wb, host, line) < 0) {
            take_back_import(d, start, present, saved);
            low_memory(host);
            return;
        }
    }
    // This test must come before refuse_cut_short: cut_short() is also true when the file object
    // has failed, so a lack of memory would be reported as a damaged file.
    if (text.no_memory()) {
        take_back_import(d, start, present, saved);
        low_memory(host);
        return;
    }
    if (refuse_cut_short(text, host)) {
        take_back_import(d, start, present, saved);
        return;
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
    // The loop reads to the end of the line even after the count has stopped at VARIABLE_LIMIT, so
    // the scanner is left between lines.
    while (line.next_item_view(&item, &length))
        if (n < VARIABLE_LIMIT) n++;
    return n;
}

bool read_row_values(Workbench& wb, int first, int columns, int row, LineScanner& line) {
    Dataset& d = wb.data;
    const char* item;
    size_t length;
    // Every column must already have room for index row. With three columns, "1 2" stores a
    // missing value in the third and fails, while "1 2 3 4" fills all three and fails because the
    // rest is not blank. The caller raises count only at the end, so a refused row's values never
    // become observations.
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
    LineWindows text(f.get());
    Dataset& d = wb.data;
    // The first data line alone fixes the number of columns; lines before it that do not start
    // like a number are passed over as headings.
    int columns = 0;
    LineScanner counting(nullptr, nullptr);
    while (columns == 0 && text.more(counting)) columns = count_columns(counting);
    if (text.no_memory()) {
        low_memory(host);
        return;
    }
    if (columns == 0) {
        host.dialogs.alert("I can't find anything in the specified file", "", "");
        return;
    }
    if (columns > d.variable_limit - d.variable_count) {
        char limit[TEXT_SIZE];
        host.dialogs.alert("No room to add all these variables", variables_limit_line(d, limit),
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
            while (d.variable_count > first) release_last_variable(d);
            low_memory(host);
            return;
        }
    }

    int rows = 0;
    bool truncated = false, no_memory = false;
    // The second pass goes over the same text from its start.
    text.rewind();
    // A fresh scanner is needed, since the counting one still points into the window that the
    // rewind gave up.
    LineScanner line(nullptr, nullptr);
    while (text.more(line)) {
        if (!line.begin_line()) continue;
        // Only a data line beyond the limit is truncated data.
        if (rows == d.observation_limit) {
            truncated = true;
            break;
        }
        // All columns get room for the new row before any value is written, so read_row_values can
        // store without checking.
        for (int v = first; v < first + columns && !no_memory; v++)
            no_memory = !make_room(d, d.variables[v], rows + 1L, true);
        if (no_memory) break;
        // A line with another number of items ends the import, but the rows before it are kept.
        if (!read_row_values(wb, first, columns, rows, line)) {
            char given_up[TEXT_SIZE];
            snprintf(given_up, sizeof given_up, "I've given up after reading %d observation(s)",
                     rows);
            host.dialogs.alert("Number of Columns in Import File is Varying", given_up, "");
            break;
        }
        rows++;
    }
    // present and saved are written below only after success, so here it is enough to release the
    // new columns.
    if (no_memory || text.no_memory()) {
        while (d.variable_count > first) release_last_variable(d);
        low_memory(host);
        return;
    }
    if (refuse_cut_short(text, host)) {
        while (d.variable_count > first) release_last_variable(d);
        return;
    }
    char limit[TEXT_SIZE];
    if (truncated)
        host.dialogs.warn("There are More Observations than Zorvat can Hold!",
                          observations_limit_line(d, limit), "Data has been Truncated");
    if (rows == 0) {
        while (d.variable_count > first) release_last_variable(d);
        return;
    }
    // Until now the columns had values but no count; all of them get the same number of
    // observations here.
    for (int v = first; v < d.variable_count; v++) {
        d.variables[v].count = rows;
        fit_storage(d.variables[v]);
    }
    d.present = 1;
    d.saved = 0;
    wb.out.print_linef("imprt", "Imported %d variable(s)", columns);
}
