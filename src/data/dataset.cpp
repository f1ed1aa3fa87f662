/*
 * Keeps the dataset's columns in a deque of slots, where the first variable_count are in use and
 * later ones may remain for reuse. A column enters through add_variable without storage, gets it
 * from make_room or append_value, and leaves through drop_variable or a release function. Capacity
 * and count are separate: making room changes only the capacity, and the count tells how many
 * floats are observations. drop_variable and drop_range end by telling the listener, while adding,
 * releasing and replacing send no notice.
 */
#include "data/dataset.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "core/host.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "workbench/workbench.h"

bool variable_name_free(const Dataset& d, const char* name) {
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) return false;
    return true;
}

bool ask_free_name(const Dataset& d, Dialogs& dialogs, TextBuffer<NAME_SIZE> name) {
    while (name[0] == '\0' || !variable_name_free(d, name.data())) {
        auto answer = dialogs.input(
            "Supplied Variable Name is Invalid or Already in Use. Please Enter Another:", "");
        if (!answer) return false;
        // The answer is cut to the buffer's size before the loop tests it again, so the test sees
        // the name as it would be stored.
        snprintf(name.data(), name.size(), "%s", answer->c_str());
    }
    return true;
}

void name_if_empty(const Dataset& d, int slot, TextBuffer<NAME_SIZE> name) {
    if (name[0] != '\0') return;
    // With slot 3, and var3 and var4 in use, the name becomes var5.
    for (int n = slot;; n++) {
        snprintf(name.data(), name.size(), "var%d", n);
        if (variable_name_free(d, name.data())) return;
    }
}

bool Values::set_capacity(size_t n) {
    if (n == capacity_) return true;
    if (n == 0) {
        reset();
        return true;
    }
    // This bound keeps the byte count below from overflowing size_t.
    if (n > SIZE_MAX / 2 / sizeof(float)) return false;
    if (!block_.resize(n * sizeof(float), std::min(capacity_, n) * sizeof(float))) return false;
    capacity_ = n;
    return true;
}

bool dataset_full(const Dataset& d) { return d.variable_count >= d.variable_limit; }

bool make_room(const Dataset& d, Variable& var, long n, bool grow) {
    if (n < 0 || n > d.observation_limit) return false;
    size_t have = var.values.capacity();
    if ((size_t)n <= have) return true;
    size_t want = (size_t)n;
    // With room for 100 and n = 101, growing asks for 100 + 50 + 16 = 166, so that the next
    // additions need no new block. If that much cannot be had, the return line tries again with
    // exactly n.
    if (grow) want = std::max(want, std::min(have + have / 2 + 16, (size_t)d.observation_limit));
    return var.values.set_capacity(want) || (want > (size_t)n && var.values.set_capacity(n));
}

bool append_value(Variable& var, float x) {
    size_t have = var.values.capacity();
    if ((size_t)var.count >= have) {
        if (var.count >= OBSERVATION_LIMIT) return false;
        // From no storage the capacity goes 16, 40, 76, so a long run of appends copies the block
        // only now and then.
        size_t want = std::min(have + have / 2 + 16, (size_t)OBSERVATION_LIMIT);
        if (!var.values.set_capacity(want)) return false;
    }
    var.values[var.count++] = x;
    return true;
}

void fit_storage(Variable& var) {
    // A failed shrink can be ignored, because the larger block still holds every observation.
    if (var.values.capacity() > (size_t)var.count) (void)var.values.set_capacity(var.count);
}

const char* variables_limit_line(const Dataset& d, TextBuffer<TEXT_SIZE> line) {
    snprintf(line.data(), line.size(), "A dataset holds at most %d variables", d.variable_limit);
    return line.data();
}

const char* observations_limit_line(const Dataset& d, TextBuffer<TEXT_SIZE> line) {
    snprintf(line.data(), line.size(), "A variable holds at most %d observations",
             d.observation_limit);
    return line.data();
}

int add_variable(Dataset& d, const char* name, const char* label) {
    if (dataset_full(d)) return -1;
    try {
        while ((int)d.variables.size() <= d.variable_count) d.variables.emplace_back();
    } catch (const std::bad_alloc&) {
        // The count has not been raised yet, so slots added before the failure are only spares.
        return -1;
    }
    Variable& var = d.variables[d.variable_count];
    var.values.reset();
    snprintf(var.name, sizeof var.name, "%s", name);
    snprintf(var.label, sizeof var.label, "%s", label);
    var.count = 0;
    return d.variable_count++;
}

static void empty_slot(Variable& var) {
    var.values.reset();
    var.name[0] = '\0';
    var.label[0] = '\0';
    var.count = 0;
}

// The count must be above zero. The slot itself stays in the deque, where add_variable takes it up
// again.
void release_last_variable(Dataset& d) { empty_slot(d.variables[--d.variable_count]); }

void release_variables(Dataset& d) {
    // The kernel frees a mapping's pages one thread at a time while it holds the
    // whole address space; dropped first, they are freed by several threads at
    // once (400 MB in about 30 ms rather than 65). Beyond eight threads they
    // mostly wait on each other's locks.
    size_t mapped = 0;
    for (int v = 0; v < d.variable_count; v++)
        if (d.variables[v].values.mapped()) mapped += d.variables[v].values.capacity();
    // The threads are used from 64 MiB of mapped storage, which is 16,777,216 floats; heap blocks
    // are not counted.
    if (mapped * sizeof(float) >= (64u << 20))
        parallel_for(
            d.variable_count, [&](int v) { d.variables[v].values.drop_pages(); },
            std::min(parallel_threads_here(), 8));
    while (d.variable_count > 0) release_last_variable(d);
}

// The source keeps its name and count but loses its values, so the caller must overwrite or empty
// it afterwards.
static void move_slot(Variable& to, Variable& from) {
    memcpy(to.name, from.name, sizeof to.name);
    memcpy(to.label, from.label, sizeof to.label);
    to.count = from.count;
    to.values = std::move(from.values);
}

static void print_drop_line(Workbench& wb, const Variable& var) {
    wb.out.print_linef("drop", "%d observation(s) (all) dropped from %s", var.count, var.name);
}

void replace_dataset(Workbench& wb, Dataset& read) {
    Dataset& d = wb.data;
    for (int v = d.variable_count - 1; v >= 0; v--) print_drop_line(wb, d.variables[v]);
    // The swaps hand over the columns without copying their floats. The present and saved flags
    // and the limits of d stay as they were.
    std::swap(d.variables, read.variables);
    std::swap(d.variable_count, read.variable_count);
    std::swap(d.label, read.label);
}

void drop_variable(Workbench& wb, int v) {
    Dataset& d = wb.data;
    Variable& var = d.variables[v];
    print_drop_line(wb, var);
    int last = d.variable_count - 1;
    if (v != last) {
        var.values.reset();
        // Dropping b from a, b, c, d gives a, d, c in the quick way, with one move, and a, c, d
        // otherwise, with the order kept. Either way slot numbers held from before may now mean
        // another variable.
        if (wb.prefs.quick_dropping == 1) {
            move_slot(var, d.variables[last]);
        } else {
            for (int i = v; i < last; i++) move_slot(d.variables[i], d.variables[i + 1]);
        }
    }
    empty_slot(d.variables[last]);
    d.variable_count--;
    if (d.variable_count == 0) {
        d.present = 0;
        d.saved = 1;
    }
    notify_dataset_changed(wb, REFRESH_ALL);
}

// Observation numbers start at 1 and are clipped to the column. With 5 observations, from 4 to 9
// marks the fourth and fifth as missing, and the trimming then cuts the count to 3. Values dropped
// from the middle stay as missing, so later observations keep their numbers.
void drop_range(Workbench& wb, int v, int from, int to) {
    Variable& var = wb.data.variables[v];
    for (int k = from < 1 ? 1 : from; k <= to && k <= var.count; k++)
        var.values[k - 1] = wb.prefs.missing_value;
    // This trims every variable, not only v, and may drop whole ones, so var must not be used
    // after it.
    rip_missing_tails(wb);
    notify_dataset_changed(wb, REFRESH_ALL);
}

void rip_missing_tails(Workbench& wb) {
    Dataset& d = wb.data;
    for (int v = 0; v < d.variable_count; v++) {
        int stripped = 0;
        bool dropped = false;
        Variable* var = &d.variables[v];
        while (var->count > 0 && is_missing(wb, var->values[var->count - 1])) {
            // A column with nothing but missing values is dropped whole. Of three such values, two
            // are reported as ripped and the last is told by drop_variable's own line. The ripped
            // line has to come first, while the slot still holds this name.
            if (var->count == 1) {
                wb.out.print_linef("rip", "%d missing observation(s) ripped from the end of %s",
                                   stripped, var->name);
                stripped = 0;
                drop_variable(wb, v);
                dropped = true;
                break;
            }
            var->count--;
            stripped++;
        }
        if (stripped > 0)
            wb.out.print_linef("rip", "%d missing observation(s) ripped from the end of %s",
                               stripped, var->name);
        if (dropped) v--;  // look again at whatever now stands in this slot
    }
}

void notify_dataset_changed(Workbench& wb, int mode) {
    if (wb.listener) wb.listener->dataset_changed(mode);
}

void to_file_form(char* text) {
    for (char* p = text; *p; p++)
        if (*p == ' ') *p = '_';
}

void from_file_form(char* text) {
    for (char* p = text; *p; p++)
        if (*p == '_') *p = ' ';
}

int largest_count(const Dataset& d) {
    int largest = 0;
    for (int v = 0; v < d.variable_count; v++)
        if (d.variables[v].count > largest) largest = d.variables[v].count;
    return largest;
}

// The spans point into the variables' own storage, so a view must not be used after a column it
// shows is resized or released.
DataView view_of(const Dataset& d, float missing) {
    DataView view;
    view.missing = missing;
    view.columns.reserve(d.variable_count);
    for (int v = 0; v < d.variable_count; v++) {
        const Variable& var = d.variables[v];
        view.columns.push_back({var.name, std::span<const float>(var.values.get(), var.count)});
    }
    return view;
}

bool is_missing(const Workbench& wb, float value) { return value == wb.prefs.missing_value; }

bool observation_available(const Workbench& wb, int v, int observation) {
    const Variable& var = wb.data.variables[v];
    // The range is tested first, so the index below it stays within the observations.
    return observation >= 1 && observation <= var.count &&
           !is_missing(wb, var.values[observation - 1]);
}

int within_counters(const Dataset& d, int value) {
    // An empty dataset gets the upper bound 1 instead of 0, so the range never ends below its
    // start.
    return counter_value(value, 1, largest_count(d) < 1 ? 1 : largest_count(d));
}

RangeCounters range_counters_for(const Dataset& d) {
    int largest = largest_count(d);
    return RangeCounters{1, largest, 1, largest};
}
