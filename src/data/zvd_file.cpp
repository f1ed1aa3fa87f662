#include "data/zvd_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "core/numbers.h"
#include "core/recorder.h"
#include "core/workbench.h"
#include "data/dataset.h"

bool TokenReader::next(char* out, size_t size) {
    int c;
    while ((c = getc(f_)) != EOF && isspace(c)) {
    }
    if (c == EOF) return false;
    size_t n = 0;
    while (c != EOF && !isspace(c)) {
        if (n + 1 < size) out[n++] = (char)c;
        c = getc(f_);
    }
    out[n] = '\0';
    return true;
}

bool TokenReader::at_end() {
    int c;
    while ((c = getc(f_)) != EOF && isspace(c)) {
    }
    if (c == EOF) return true;
    ungetc(c, f_);
    return false;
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

void skip_rest(TokenReader& in) {
    char item[TEXT_SIZE];
    while (in.next(item, sizeof item)) {
    }
}

void too_many_variables(Dialogs& dialogs) {
    dialogs.warn("Dataset Contains Too Many Variables",
                 "It was probably built with a bigger version of zorvat",
                 "Please adjust MAX_VARS in zorvat.h and recompile zorvat");
}

void too_many_observations(Dialogs& dialogs, const char* name) {
    dialogs.warn("The Following Variable Contains Too Many Observations", name,
                 "(I'm truncating it)");
}

// Reads n values into var after its present observations, never past MAX_OBS. A
// value that is not a number is unknown, so it reads as missing.
void read_values(TokenReader& in, Workbench& wb, Dialogs& dialogs, Variable& var, int n) {
    if (n > MAX_OBS - var.count) too_many_observations(dialogs, var.name);
    char item[TEXT_SIZE];
    for (int j = 0; j < n && in.next(item, sizeof item); j++)
        if (var.count < MAX_OBS)
            var.values[var.count++] = parse_f_item(item, wb.prefs.missing_value);
}

// Reads the label, count and values of a block whose name is already read into a
// new slot. A block cut short before its count is not a variable.
bool read_new_block(TokenReader& in, Workbench& wb, Dialogs& dialogs, const char* name) {
    Dataset& d = wb.data;
    int v = add_variable(d, name, "");
    if (v < 0) {
        dialogs.warn("Cannot Load all data in Dataset", "Running low on Memory", "");
        skip_rest(in);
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
    return true;
}

void all_to_memory_form(Dataset& d) {
    for (int v = 0; v < d.variable_count; v++) {
        from_file_form(d.variables[v].name);
        from_file_form(d.variables[v].label);
    }
}

// Items 2 to the end of the file, then the names back to memory form.
void read_dataset_body(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    char item[TEXT_SIZE];
    if (in.next(item, sizeof item))
        wb.prefs.missing_value = parse_f_item(item, wb.prefs.missing_value);
    while (!in.at_end())
        if (!read_variable_block(in, wb, dialogs)) break;
    from_file_form(wb.data.label);
    all_to_memory_form(wb.data);
}

// The whole file into the dataset, after the variables already there. False when
// the user declined the underscore question: the label is then empty and the
// command is over.
bool read_dataset_file(FILE* f, Workbench& wb, Host& host) {
    Dataset& d = wb.data;
    TokenReader in(f);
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

// fopen opens a directory for reading too; it is no dataset file.
FilePtr open_for_reading(const char* path) {
    FilePtr f(fopen(path, "r"));
    struct stat st;
    if (f && fstat(fileno(f.get()), &st) == 0 && S_ISDIR(st.st_mode)) return nullptr;
    return f;
}

// Asks for a file and opens it; null when the user cancelled or it failed.
FilePtr choose_and_open(Host& host, int instance, const char* title, const char* prompt,
                        std::string* path) {
    auto chosen = host.dialogs.select_file(instance, title, prompt, "*.zvd");
    if (!chosen || chosen->empty()) return nullptr;
    *path = *chosen;
    FilePtr f = open_for_reading(path->c_str());
    if (!f) host.dialogs.alert("Could not open requested file for reading", "", "");
    return f;
}

// Where a save really goes: through a symbolic link to the file it names.
std::string save_target(const char* path) {
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path, nullptr)) {
            std::string target = real;
            free(real);
            return target;
        }
    }
    return path;
}

void write_dataset(FILE* f, const Workbench& wb) {
    const Dataset& d = wb.data;
    char text[LABEL_SIZE];
    snprintf(text, sizeof text, "%s", d.label[0] ? d.label : "_");
    to_file_form(text);
    fprintf(f, "%-s\n", text);
    fprintf(f, "%-f\n", (double)wb.prefs.missing_value);
    for (int v = 0; v < d.variable_count; v++) {
        const Variable& var = d.variables[v];
        snprintf(text, sizeof text, "%s", var.name);
        to_file_form(text);
        fprintf(f, "%s\n", text);
        snprintf(text, sizeof text, "%s", var.label[0] ? var.label : "_");
        to_file_form(text);
        fprintf(f, "%s\n", text);
        fprintf(f, "%i\n", var.count);
        for (int k = 0; k < var.count; k++) fprintf(f, "%-f\n", (double)var.values[k]);
    }
}

}  // namespace

bool read_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    if (wb.data.variable_count >= MAX_VARS) {
        too_many_variables(dialogs);
        skip_rest(in);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    return read_new_block(in, wb, dialogs, name);
}

bool merge_variable_block(TokenReader& in, Workbench& wb, Dialogs& dialogs) {
    Dataset& d = wb.data;
    if (d.variable_count >= MAX_VARS) {
        too_many_variables(dialogs);
        skip_rest(in);
        return false;
    }
    char name[NAME_SIZE];
    if (!in.next(name, sizeof name)) return false;
    from_file_form(name);
    int found = -1;
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) found = v;
    if (found < 0) return read_new_block(in, wb, dialogs, name);

    char item[TEXT_SIZE];
    if (!in.next(item, sizeof item) || !in.next(item, sizeof item)) return false;
    read_values(in, wb, dialogs, d.variables[found], parse_i_count(item));
    return true;
}

void load_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Loading Dataset");
    Recording record(wb);
    std::string path;
    FilePtr f = choose_and_open(host, 0, "Load a Dataset", "Dataset to Load", &path);
    if (!path.empty()) record.set(RecordLine("load").text(path));
    if (!f) return;
    Dataset& d = wb.data;
    while (d.variable_count > 0) drop_variable(wb, d.variable_count - 1);
    if (!read_dataset_file(f.get(), wb, host)) return;
    d.present = 1;
    d.saved = 1;
    wb.out.print_linef("load", "Loaded %d variable(s) into memory from %s", d.variable_count,
                       path.c_str());
    refresh_graph_variables(wb, REFRESH_ALL);
}

int write_dataset_file(const Workbench& wb, const char* path, TextBuffer<TEXT_SIZE> line1,
                       TextBuffer<TEXT_SIZE> line2) {
    snprintf(line1.data(), line1.size(), "Could not open requested file for writing");
    line2[0] = '\0';
    std::string target = save_target(path);
    // Renaming would replace a file the user may not write; opening it for writing
    // would have failed.
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && access(target.c_str(), W_OK) != 0)
        return -1;
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temp = dir + "/.zorvat-save-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return -1;

    // The new file gets the old one's permissions, or what a plain create would give.
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);

    FilePtr f(fdopen(fd, "w"));
    if (!f) {
        close(fd);
        unlink(temp.c_str());
        return -1;
    }
    write_dataset(f.get(), wb);
    bool ok = fflush(f.get()) == 0 && !ferror(f.get()) && fsync(fd) == 0;
    int err = errno;
    if (fclose(f.release()) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        snprintf(line2.data(), line2.size(), "(writing the file failed: %s)", strerror(err));
        return -1;
    }
    return 0;
}

void save_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Saving Dataset");
    Recording record(wb);
    auto chosen = host.dialogs.select_file(1, "Save a Dataset", "Dataset to Save", "*.zvd");
    if (!chosen || chosen->empty()) return;
    record.set(RecordLine("save").text(*chosen));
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
    Recording record(wb);
    std::string path;
    FilePtr f = choose_and_open(host, 2, "Append a Dataset", "Dataset to Append", &path);
    if (!path.empty()) record.set(RecordLine("append").text(path));
    if (!f) return;
    TokenReader in(f.get());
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
    Dataset& d = wb.data;
    all_to_memory_form(d);
    d.present = 1;
    d.saved = 0;
    wb.out.print_linef("apnd", "Read/Appended %d variable(s) into memory from %s", blocks,
                       path.c_str());
    refresh_graph_variables(wb, REFRESH_ALL);
}

bool load_from_argument(Workbench& wb, Host& host, const char* path) {
    FilePtr f = open_for_reading(path);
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
    refresh_graph_variables(wb, REFRESH_ALL);
    return true;
}
