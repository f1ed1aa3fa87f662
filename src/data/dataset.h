// The one dataset in memory: up to MAX_VARS ragged columns of float observations.
#pragma once

#include <memory>

#include "core/data_view.h"
#include "core/text_buffer.h"
#include "zorvat.h"

struct Variable {
    char name[NAME_SIZE] = "";
    char label[LABEL_SIZE] = "";
    int count = 0;
    // A fixed block of MAX_OBS values from creation to drop, so adding observations
    // never reallocates; moving a variable moves the block.
    std::unique_ptr<float[]> values;
};

struct Dataset {
    Variable variables[MAX_VARS];
    int variable_count = 0;
    char label[LABEL_SIZE] = "";
    int present = 0;
    int saved = 1;
};

// The numerics' read-only view of d's columns, with missing as its missing code.
DataView view_of(const Dataset& d, float missing);

enum RefreshMode { REFRESH_ADDED = 0, REFRESH_COUNTS = 1, REFRESH_ALL = 2 };

struct Workbench;
class Dialogs;

bool variable_name_free(const Dataset& d, const char* name);
// Asks until name is non-empty and free. Returns false when the user cancels the
// input box; name is then left as it was.
bool ask_free_name(const Dataset& d, Dialogs& dialogs, TextBuffer<NAME_SIZE> name);
// A name read from a file that reads as empty (a NUL byte, say) would be saved as
// a blank line that no longer loads: it becomes var<slot>, or the next var<n> not
// in use.
void name_if_empty(const Dataset& d, int slot, TextBuffer<NAME_SIZE> name);
// Returns the new slot, or -1 when no storage could be had. The caller checks the
// variable count and the name first.
int add_variable(Dataset& d, const char* name, const char* label);
void drop_variable(Workbench& wb, int v);
void drop_range(Workbench& wb, int v, int from, int to);
void rip_missing_tails(Workbench& wb);
// Tells the workbench's listener (CommandState::dataset_changed) what changed.
void notify_dataset_changed(Workbench& wb, int mode);
void to_file_form(char* text);
void from_file_form(char* text);
int largest_count(const Dataset& d);
bool is_missing(const Workbench& wb, float value);
bool observation_available(const Workbench& wb, int v, int observation);

// What init_range_counters puts into a dialog's From:/To: counters.
struct RangeCounters {
    int from_value, to_value, lower, upper;
};
RangeCounters range_counters_for(const Dataset& d);
// An observation number held within 1 .. the largest count, as the counters hold
// From and To: procedures called without them (by a script) get the same bounds.
int within_counters(const Dataset& d, int value);
