#include "data/input.h"

#include <cerrno>
#include <cstdlib>

#include "core/busy_scope.h"
#include "core/numbers.h"
#include "data/commands.h"
#include "workbench/workbench.h"
#include "data/dataset.h"

namespace {

enum BlankAnswer { BLANK_UNASKED, BLANK_ZERO, BLANK_MISSING, BLANK_IGNORE };

// The values go to a file beside the record, which holds no data.
void record_input(Recording& record, const InputRequest& request, const char* name,
                  const char* desc) {
    if (!record.on()) return;
    // Without its file the line cannot run, and the recorder says so.
    record.set("input", InputFileRequest{name, record.values_file(request.lines), desc});
}

}  // namespace

InputResult read_input_window(Workbench& wb, Host& host, const InputRequest& request) {
    Dataset& d = wb.data;
    BusyScope busy(host.state, ADOPT_BUSY);
    // Given up: the window stays open and busy, and its next close reads it again.
    auto keep = [&busy] {
        busy.release();
        return INPUT_KEPT;
    };
    host.state.show_status("Reading Inputed Data...");
    Recording record(wb);
    char name[NAME_SIZE], desc[LABEL_SIZE];
    snprintf(name, sizeof name, "%s", request.name.c_str());
    snprintf(desc, sizeof desc, "%s", request.desc.c_str());

    std::vector<float> values;
    int blank = BLANK_UNASKED;
    for (const std::string& line : request.lines) {
        if ((int)values.size() >= d.observation_limit) break;  // the window never holds more
        if (!line.empty()) {
            // As the readers take them: nan, inf and what a float cannot hold are missing.
            values.push_back(known_or_missing(parse_atof(line.c_str()), wb.prefs.missing_value));
            continue;
        }
        if (blank == BLANK_UNASKED) {
            int answer = host.dialogs.choice("Blank Lines Exist in Input", "Handle as:", "", "Zero",
                                             "Missing", "Ignore");
            blank = answer == 1 ? BLANK_ZERO : answer == 2 ? BLANK_MISSING : BLANK_IGNORE;
        }
        if (blank == BLANK_ZERO) values.push_back(0.0f);
        if (blank == BLANK_MISSING) values.push_back(wb.prefs.missing_value);
    }

    InputResult result = INPUT_EMPTY;
    if (values.empty()) record_input(record, request, name, desc);
    if (!values.empty()) {
        if (dataset_full(d)) {
            record.set("input", InputFileRequest{name, "", ""});
            char limit[TEXT_SIZE];
            host.dialogs.alert("No Room to Add More Variables!", variables_limit_line(d, limit),
                               "");
            return keep();
        }
        // Given up: the window's next close reads it again, and records it then.
        if (!ask_free_name(d, host.dialogs, name)) return keep();
        int v = add_variable(d, name, desc);
        if (v < 0) {
            record.set("input", InputFileRequest{name, "", ""});
            host.dialogs.alert("Cannot Store the Variable", "Running low on Memory", "");
            return keep();
        }
        Variable& var = d.variables[v];
        if (!make_room(d, var, (long)values.size())) {
            release_last_variable(d);
            record.set("input", InputFileRequest{name, "", ""});
            host.dialogs.alert("Cannot Store the Variable", "Running low on Memory", "");
            return keep();
        }
        for (float x : values) var.values[var.count++] = x;
        d.saved = 0;
        d.present = 1;
        wb.out.print_linef("input", "%d observation(s) read into %s", var.count, var.name);
        record_input(record, request, name, desc);
        notify_dataset_changed(wb, REFRESH_ALL);
        result = INPUT_CREATED;
    }
    rip_missing_tails(wb);
    return result;
}

InputRequest take_for_edit(Workbench& wb, int slot) {
    InputRequest request;
    if (slot < 0 || slot >= wb.data.variable_count) return request;
    const Variable& var = wb.data.variables[slot];
    // The window reads the variable back as new: a script drops it, then inputs it.
    Recording record(wb, "drop", DropVariablesRequest{{slot}});
    request.name = var.name;
    request.desc = var.label;
    char text[TEXT_SIZE];
    for (int k = 0; k < var.count; k++) {
        snprintf(text, sizeof text, "%f", var.values[k]);
        request.lines.push_back(text);
    }
    drop_variable(wb, slot);
    return request;
}

bool read_values_lines(FILE* f, std::vector<std::string>& lines, int* error) {
    std::string line;
    bool in_line = false;
    for (int c; (c = getc(f)) != EOF;) {
        if (c != '\n') {
            if (line.size() < TEXT_SIZE - 1) line += (char)c;
            in_line = true;
            continue;
        }
        if ((int)lines.size() < OBSERVATION_LIMIT) lines.push_back(line);
        line.clear();
        in_line = false;
    }
    if (ferror(f)) {
        *error = errno ? errno : EIO;
        return false;
    }
    if (in_line && (int)lines.size() < OBSERVATION_LIMIT) lines.push_back(line);
    return true;
}
