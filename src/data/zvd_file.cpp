#include "data/zvd_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "core/files.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "core/recorder.h"
#include "workbench/workbench.h"
#include "data/data_file.h"
#include "data/dataset.h"

TokenReader::TokenReader(FILE* f) : text_(f), at_(text_.begin()) {
    // isspace once per byte value, so that the scan is a table lookup.
    c_space_ = true;
    for (int c = 0; c < 256; c++) {
        space_[c] = isspace(c) != 0;
        c_space_ = c_space_ && space_[c] == (c == ' ' || (c >= 9 && c <= 13));
    }
}

void TokenReader::skip_space() {
    while (at_ < text_.end() && space_[(unsigned char)*at_]) at_++;
}

bool TokenReader::next(char* out, size_t size) {
    skip_space();
    if (at_ == text_.end()) return false;
    const char* start = at_;
    while (at_ < text_.end() && !space_[(unsigned char)*at_]) at_++;
    size_t length = std::min((size_t)(at_ - start), size - 1);
    memcpy(out, start, length);
    out[length] = '\0';
    return true;
}

bool TokenReader::at_end() {
    skip_space();
    return at_ == text_.end();
}

int TokenReader::values(int n, float* dest, int store, float missing) {
    const char* first = nullptr;
    long items = 0;
    if (c_space_) {
        at_ = skip_items(at_, text_.end(), n, &items, &first);
    } else {
        for (; items < n; items++) {
            skip_space();
            if (at_ == text_.end()) break;
            if (!first) first = at_;
            while (at_ < text_.end() && !space_[(unsigned char)*at_]) at_++;
        }
    }
    store = (int)std::min((long)store, items);
    if (store > 0) runs_.push_back({first, dest, store, missing});
    return store;
}

// Most items are plain decimals, read while the item is scanned; those are finite.
void TokenReader::read_run(const Run& run) const {
    const char* p = run.begin;
    const char* end = text_.end();
    for (int i = 0; i < run.count; i++) {
        while (p < end && space_[(unsigned char)*p]) p++;
        PlainDecimal d;
        const char* stop = scan_plain_decimal(p, end, d);
        if (stop && (stop == end || space_[(unsigned char)*stop]) &&
            plain_to_float(d, run.dest[i])) {
            p = stop;
            continue;
        }
        const char* item = p;
        while (p < end && !space_[(unsigned char)*p]) p++;
        run.dest[i] = known_or_missing(read_f_item(item, p - item, run.missing), run.missing);
    }
}

void TokenReader::finish() {
    parallel_for((int)runs_.size(), [this](int r) { read_run(runs_[r]); });
    runs_.clear();
}

namespace {

bool looks_like_dataset(const char* first_item, Dialogs& dialogs, bool appending) {
    if (strchr(first_item, '_')) return true;
    int answer = dialogs.choice(appending ? "Hmmm. The File being Appended Seems Strange"
                                          : "Hmmm. The File being loaded Seems Strange",
                                "I doubt it's in .zvd format", "Should I try to Continue?", "Yes",
                                "No", "Cancel");
    return answer == 1;
}

void too_many_variables(Dialogs& dialogs) {
    dialogs.warn("Dataset Contains Too Many Variables",
                 "It was probably built with a bigger version of zorvat",
                 "Please adjust MAX_VARS in zorvat.h and recompile zorvat");
}

// Memory ran out. Nothing of the file read is a refusal; a file read in part
// is kept as far as it went, with the warning.
void no_memory_for_file(Dialogs& dialogs, bool nothing_read) {
    if (nothing_read)
        dialogs.alert("Cannot Load all data in Dataset", "Running low on Memory", "");
    else
        dialogs.warn("Cannot Load all data in Dataset", "Running low on Memory", "");
}

void too_many_observations(Dialogs& dialogs, const char* name) {
    dialogs.warn("The Following Variable Contains Too Many Observations", name,
                 "(I'm truncating it)");
}

// Reads n values into var after its present observations, never past MAX_OBS. A
// value that is not a number, or not a finite one, is unknown: it reads as missing.
void read_values(TokenReader& in, Workbench& wb, Dialogs& dialogs, Variable& var, int n) {
    if (n > MAX_OBS - var.count) too_many_observations(dialogs, var.name);
    var.count +=
        in.values(n, var.values.get() + var.count, MAX_OBS - var.count, wb.prefs.missing_value);
}

// Reads the label, count and values of a block whose name is already read into a
// new slot. A block cut short before its count is not a variable.
bool read_new_block(TokenReader& in, Workbench& wb, Dialogs& dialogs, const char* name) {
    Dataset& d = wb.data;
    int v = add_variable(d, name, "");
    if (v < 0) {
        no_memory_for_file(dialogs, in.blocks_read == 0);
        return false;
    }
    Variable& var = d.variables[v];
    char count[TEXT_SIZE];
    if (!in.next(var.label, sizeof var.label) || !in.next(count, sizeof count)) {
        var.values.reset();
        var.name[0] = var.label[0] = '\0';
        d.variable_count--;
        return false;
    }
    read_values(in, wb, dialogs, var, parse_i_count(count));
    in.blocks_read++;
    return true;
}

void all_to_memory_form(Dataset& d) {
    for (int v = 0; v < d.variable_count; v++) {
        from_file_form(d.variables[v].name);
        from_file_form(d.variables[v].label);
    }
}

// Items 2 to the end of the file, then the names back to memory form. A missing
// code that is no finite number could never equal a value: ours stays.
void read_dataset_body(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    char item[TEXT_SIZE];
    float ours = wb.prefs.missing_value;
    if (in.next(item, sizeof item))
        wb.prefs.missing_value = known_or_missing(parse_f_item(item, ours), ours);
    while (!in.at_end())
        if (!read_variable_block(in, wb, dialogs)) break;
    in.finish();
    from_file_form(wb.data.label);
    all_to_memory_form(wb.data);
}

// The whole file into the dataset, after the variables already there. False when
// the user declined the underscore question: the label is then empty and the
// command is over.
bool read_dataset_file(FILE* f, Workbench& wb, Host& host) {
    Dataset& d = wb.data;
    TokenReader in(f);
    if (!in.whole()) {
        no_memory_for_file(host.dialogs, true);
        return false;
    }
    char first[TEXT_SIZE] = "";
    in.next(first, sizeof first);
    snprintf(d.label, sizeof d.label, "%s", first);
    if (!looks_like_dataset(first, host.dialogs, false)) {
        d.label[0] = '\0';
        return false;
    }
    read_dataset_body(in, wb, host.dialogs);
    return true;
}

// Opens the file chosen for reading; null (after the alert) when it cannot be.
FilePtr open_chosen(Host& host, const std::string& path) {
    int error = 0;
    FilePtr f = open_data_file(path.c_str(), &error);
    if (!f) alert_cannot_read(host.dialogs, path.c_str(), error);
    return f;
}

// A name or label as one line of the file, in file form; an empty label is
// written as an underscore.
void add_text_item(std::string& text, const char* item, bool empty_as_underscore) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%s\n", item[0] || !empty_as_underscore ? item : "_");
    to_file_form(line);
    text += line;
}

void add_value(std::string& text, float value) {
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "%-f\n", (double)value);
    text += line;
}

// Each value as add_value writes it. to_chars with six fixed decimals gives the
// same digits as printf (both exact), a few times faster; inf and nan, whose sign
// printf spells its own way, go through add_value itself.
void add_values(std::string& text, const float* values, int count) {
    char line[400];  // the longest, 3.4e38 with its decimals, fits
    for (int k = 0; k < count; k++) {
        double v = values[k];
        if (!std::isfinite(v)) {
            add_value(text, values[k]);
            continue;
        }
        char* end = std::to_chars(line, line + sizeof line - 1, v, std::chars_format::fixed, 6).ptr;
        *end++ = '\n';
        text.append(line, end - line);
    }
}

// The whole file's text, made before anything is written, so that a save that
// has to try a second way, or to put the old file back, has nothing to redo.
std::string dataset_text(const Workbench& wb) {
    const Dataset& d = wb.data;
    std::string text;
    char line[TEXT_SIZE];
    add_text_item(text, d.label, true);
    add_value(text, wb.prefs.missing_value);
    for (int v = 0; v < d.variable_count; v++) {
        const Variable& var = d.variables[v];
        add_text_item(text, var.name, false);
        add_text_item(text, var.label, true);
        snprintf(line, sizeof line, "%i\n", var.count);
        text += line;
        add_values(text, var.values.get(), var.count);
    }
    return text;
}

}  // namespace

// A full dataset ends the reading: nothing after it could be stored.
bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    if (wb.data.variable_count >= MAX_VARS) {
        too_many_variables(dialogs);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    name_if_empty(wb.data, wb.data.variable_count, name);
    return read_new_block(in, wb, dialogs, name);
}

bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    Dataset& d = wb.data;
    if (d.variable_count >= MAX_VARS) {
        too_many_variables(dialogs);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    from_file_form(name);
    // An empty name matches nothing: it is a new variable.
    name_if_empty(d, d.variable_count, name);
    int found = -1;
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) found = v;
    if (found < 0) return read_new_block(in, wb, dialogs, name);

    char item[TEXT_SIZE];
    if (!in.next(item, sizeof item) || !in.next(item, sizeof item)) return false;
    read_values(in, wb, dialogs, d.variables[found], parse_i_count(item));
    in.blocks_read++;
    return true;
}

void load_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Loading Dataset");
    auto chosen = host.dialogs.select_file(0, "Load a Dataset", "Dataset to Load", "*.zvd");
    if (chosen && !chosen->empty()) load_dataset(wb, host, DatasetFileRequest{*chosen});
}

void load_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "load", request);
    FilePtr f = open_chosen(host, request.path);
    if (!f) return;
    Dataset& d = wb.data;
    while (d.variable_count > 0) drop_variable(wb, d.variable_count - 1);
    if (!read_dataset_file(f.get(), wb, host)) return;
    d.present = 1;
    d.saved = 1;
    wb.out.print_linef("load", "Loaded %d variable(s) into memory from %s", d.variable_count,
                       request.path.c_str());
    notify_dataset_changed(wb, REFRESH_ALL);
}

int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2) {
    snprintf(line1.data(), line1.size(), "Could not open requested file for writing");
    ReplaceResult r = replace_file(path, dataset_text(wb));
    replace_error_line(path, r, line2);
    return r.done() ? 0 : -1;
}

void save_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Saving Dataset");
    auto chosen = host.dialogs.select_file(1, "Save a Dataset", "Dataset to Save", "*.zvd");
    if (chosen && !chosen->empty()) save_dataset(wb, host, DatasetFileRequest{*chosen});
}

void save_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "save", request);
    const std::string* chosen = &request.path;
    char line1[TEXT_SIZE], line2[TEXT_SIZE];
    if (write_dataset_file(wb, chosen->c_str(), line1, line2) != 0) {
        host.dialogs.alert(line1, line2, "");
        return;
    }
    // What the file now says is what memory holds: underscores read back as
    // spaces and an empty label as one blank.
    Dataset& d = wb.data;
    if (!d.label[0]) snprintf(d.label, sizeof d.label, " ");
    from_file_form(d.label);
    for (int v = 0; v < d.variable_count; v++) {
        Variable& var = d.variables[v];
        if (!var.label[0]) snprintf(var.label, sizeof var.label, " ");
        from_file_form(var.name);
        from_file_form(var.label);
    }
    d.saved = 1;
    wb.out.print_linef("save", "Saved %d variable(s) in %s", d.variable_count, chosen->c_str());
}

void append_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Loading Dataset");
    auto chosen = host.dialogs.select_file(2, "Append a Dataset", "Dataset to Append", "*.zvd");
    if (chosen && !chosen->empty()) append_dataset(wb, host, DatasetFileRequest{*chosen});
}

void append_dataset(Workbench& wb, Host& host, const DatasetFileRequest& request) {
    Recording record(wb, "append", request);
    const std::string& path = request.path;
    FilePtr f = open_chosen(host, path);
    if (!f) return;
    TokenReader in(f.get());
    if (!in.whole()) {
        no_memory_for_file(host.dialogs, true);
        return;
    }
    char first[TEXT_SIZE] = "";
    in.next(first, sizeof first);
    if (!looks_like_dataset(first, host.dialogs, true)) return;
    char item[TEXT_SIZE];
    in.next(item, sizeof item);  // the file's missing code; ours stays in force
    int blocks = 0;
    while (!in.at_end()) {
        blocks++;
        if (!merge_variable_block(in, wb, host.dialogs)) break;
    }
    in.finish();
    Dataset& d = wb.data;
    all_to_memory_form(d);
    d.present = 1;
    d.saved = 0;
    wb.out.print_linef("apnd", "Read/Appended %d variable(s) into memory from %s", blocks,
                       path.c_str());
    notify_dataset_changed(wb, REFRESH_ALL);
}

bool load_from_argument(Workbench& wb, Host& host, const char* path, int* error) {
    FilePtr f = open_data_file(path, error);
    if (!f) {
        wb.out.print_linef("start", "ERROR: Could not open requested file (%s) for reading", path);
        return true;
    }
    BusyScope busy(host.state);
    Dataset& d = wb.data;
    if (!read_dataset_file(f.get(), wb, host)) return false;
    // Data imported earlier on the command line is in no file yet: it stays unsaved.
    d.present = 1;
    wb.out.print_linef("start", "Loaded %d variable(s) into memory from %s", d.variable_count,
                       path);
    notify_dataset_changed(wb, REFRESH_ALL);
    return true;
}
