/*
 * Carries out the Data menu's commands on the dataset in memory: dropping, renaming, describing,
 * listing and labelling. Each command takes a request or a slot, checks it against the current
 * variables and, through a Recording, sets down what a script would need to repeat it. The
 * versions that ask the user first, rename_variable and label_command, pass the answer to
 * rename_to and set_label, which do the work. Drop and list also store their from and to in
 * wb.range, even when the range is then refused.
 */
#include "data/commands.h"

#include <cstring>

#include "core/busy_scope.h"
#include "workbench/workbench.h"
#include "data/dataset.h"

namespace {

void range_alert(Host& host) { host.dialogs.alert("From Value Greater than to Value!", "", ""); }

// Appends text to a buffer of TEXT_SIZE bytes, cutting at its end.
void append(char* buffer, const char* text) {
    size_t used = strlen(buffer);
    // The test leaves room for at least one character and the terminator; a full buffer is left
    // unchanged.
    if (used + 1 < TEXT_SIZE) snprintf(buffer + used, TEXT_SIZE - used, "%s", text);
}

}  // namespace

void drop_selected(Workbench& wb, Host& host, const DropRequest& request) {
    int v = request.slot;
    if (v < 0 || v >= wb.data.variable_count) return;
    Recording record(wb, "drop",
                     DropVariablesRequest{{v}, request.all_obs != 0, request.from, request.to});
    // Whole removal ignores from and to, so a reversed range matters only when observations are
    // blanked.
    if (request.all_obs) {
        drop_variable(wb, v);
        return;
    }
    wb.range.from = request.from;
    wb.range.to = request.to;
    // Both ends belong to the range, so equal values mean one observation.
    if (request.to < request.from) {
        range_alert(host);
        return;
    }
    drop_range(wb, v, request.from, request.to);
}

void drop_all(Workbench& wb, Host& host, const DropRequest& request) {
    BusyScope busy(host.state, ADOPT_BUSY);
    std::vector<int> last_first;
    // The slots are listed before anything is dropped, while they are still valid; three variables
    // give 2, 1, 0.
    for (int v = wb.data.variable_count - 1; v >= 0; v--) last_first.push_back(v);
    Recording record(wb);
    if (!last_first.empty())
        record.set("drop", DropVariablesRequest{last_first, request.all_obs != 0, request.from,
                                                request.to});
    // Going downwards keeps the slots still to be visited unchanged, because removing slot v moves
    // only the variables above it.
    for (int v = wb.data.variable_count - 1; v >= 0; v--) {
        // Blanking a range may rip whole variables and move the later ones up.
        if (v >= wb.data.variable_count) continue;
        // The slot in the request is ignored; each turn works on a copy with its own.
        DropRequest one = request;
        one.slot = v;
        drop_selected(wb, host, one);
    }
}

bool rename_variable(Workbench& wb, Host& host, int slot) {
    Dataset& d = wb.data;
    if (slot < 0 || slot >= d.variable_count) return false;
    BusyScope busy(host.state, ADOPT_BUSY);
    host.state.show_status("Waiting for new name");
    char old_name[NAME_SIZE];
    // The box is offered a copy of the present name as its starting text.
    memcpy(old_name, d.variables[slot].name, sizeof old_name);
    auto answer =
        host.dialogs.input("New Variable Name (May be truncated to Name Length)", old_name);
    // A cancelled box keeps the old name.
    return answer && rename_to(wb, host, RenameRequest{slot, *answer});
}

bool rename_to(Workbench& wb, Host& host, const RenameRequest& request) {
    Dataset& d = wb.data;
    if (request.slot < 0 || request.slot >= d.variable_count) return false;
    Recording record(wb);
    Variable& var = d.variables[request.slot];
    char old_name[NAME_SIZE];
    // This and the copies below move whole arrays, so var.name and the local buffers must have the
    // same size.
    memcpy(old_name, var.name, sizeof old_name);
    // The variable's own name must count as free while the new one is tested.
    snprintf(var.name, sizeof var.name, "%s", "kitschchewing");
    char name[NAME_SIZE];
    // A longer name is cut to NAME_SIZE - 1 characters before it is tested, so the test sees the
    // name that would be stored.
    snprintf(name, sizeof name, "%s", request.name.c_str());
    bool renamed = ask_free_name(d, host.dialogs, name);
    // The old name goes back before the result is looked at, so a refused rename does not leave
    // the placeholder in the dataset.
    memcpy(var.name, old_name, sizeof var.name);
    if (!renamed) return false;
    // The name the variable got, however many boxes it took.
    record.set("rename", RenameRequest{request.slot, name});
    memcpy(var.name, name, sizeof var.name);
    d.saved = 0;
    return true;
}

void describe_command(Workbench& wb, Host& host) {
    Recording record(wb, "describe", DescribeRequest{});
    Output& out = wb.out;
    const Dataset& d = wb.data;
    if (d.label[0] != '\0') {
        host.state.show_status("Describing Dataset");
        out.print_linef("desc", "Dataset label: %-*s", 256, d.label);
    }
    out.open_table(3, "Data Description");
    out.first_cell("Name                    ", ALIGN_CENTRE);
    out.next_cell("Obs  ", ALIGN_CENTRE);
    out.next_cell("Description", ALIGN_CENTRE);
    out.end_row();
    out.print_rule(3);
    char cell[TEXT_SIZE];
    for (int v = 0; v < d.variable_count; v++) {
        const Variable& var = d.variables[v];
        // The widths are minimums: shorter names are padded to 20 characters, longer ones are
        // printed in full as far as cell allows.
        snprintf(cell, sizeof cell, "%-*s", 20, var.name);
        out.first_cell(cell, ALIGN_CENTRE);
        snprintf(cell, sizeof cell, "  %5d", var.count);
        out.next_cell(cell, ALIGN_RIGHT);
        snprintf(cell, sizeof cell, "  %-*s", 256, var.label);
        out.next_cell(cell, ALIGN_LEFT);
        out.end_row();
    }
    out.close_table(3);
    host.state.show_status("Ready");
}

void list_variables(Workbench& wb, Host& host, const ListRequest& request) {
    BusyScope busy(host.state, ADOPT_BUSY);
    Recording record(wb);
    // A listing without any chosen variable is not recorded.
    if (!request.slots.empty())
        record.set("list", request);
    Output& out = wb.out;
    const Dataset& d = wb.data;
    wb.range.from = request.from;
    wb.range.to = request.to;
    if (request.to < request.from) {
        range_alert(host);
        return;
    }
    std::vector<int> slots;
    // Slots that no longer exist are left out, and the table's width is taken from those that
    // remain.
    for (int v : request.slots)
        if (v >= 0 && v < d.variable_count) slots.push_back(v);
    int n = (int)slots.size();
    // Returning here keeps a table without columns from being opened.
    if (n == 0) return;
    host.state.show_status("Listing Variable(s)");
    char line[TEXT_SIZE] = "Variables: ";
    char cell[TEXT_SIZE];
    for (int v : slots) {
        snprintf(cell, sizeof cell, " %s", d.variables[v].name);
        append(line, cell);
    }
    out.print_line("list", line);

    out.open_table(n, "Data List");
    for (int i = 0; i < n; i++) {
        snprintf(cell, sizeof cell, "%*s", 20, d.variables[slots[i]].name);
        if (i == 0)
            out.first_cell(cell, ALIGN_CENTRE);
        else
            out.next_cell(cell, ALIGN_CENTRE);
    }
    out.end_row();
    out.print_rule(n);

    {  // the Abort window for the rows alone
        // The scope ends before the table is closed, so an aborted listing still gets its
        // close_table.
        AbortScope abort(host.state, wb.abort_requested, "Abort List");
        for (int k = request.from; k <= request.to; k++) {
            if (abort.aborted()) {
                // The test comes before row k is printed, so k - 1 is the last observation shown.
                out.print_linef("abort", "List was aborted at observation %d", k - 1);
                break;
            }
            for (int i = 0; i < n; i++) {
                const Variable& var = d.variables[slots[i]];
                // Observations count from 1 and values from 0, so this test must come before
                // values[k - 1] is read. With 3 observations, row 4 prints "n.a." while longer
                // variables go on. Sixteen blanks and four letters match the 20 characters of a
                // number.
                if (k < 1 || k > var.count)
                    snprintf(cell, sizeof cell, "%16s%s", "", "n.a.");
                else if (is_missing(wb, var.values[k - 1]))
                    snprintf(cell, sizeof cell, "%16s%s", "", "miss");
                else
                    snprintf(cell, sizeof cell, "%*.4f", 20, var.values[k - 1]);
                if (i == 0)
                    out.first_cell(cell, ALIGN_RIGHT);
                else
                    out.next_cell(cell, ALIGN_RIGHT);
            }
            out.end_row();
        }
    }
    out.close_table(n);
}

void label_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Labeling Dataset");
    auto answer =
        host.dialogs.input("Please enter a description of the dataset in memory:", wb.data.label);
    // A cancelled box keeps the label as it was.
    if (answer) set_label(wb, host, LabelRequest{*answer});
}

void set_label(Workbench& wb, Host&, const LabelRequest& request) {
    Recording record(wb, "label", request);
    // The label is cut to its array here, and the line printed next shows the text as stored; the
    // record holds the request as given.
    snprintf(wb.data.label, sizeof wb.data.label, "%s", request.text.c_str());
    wb.out.print_linef("label", "Data description changed to: %s", wb.data.label);
}
