// The one dataset in memory: ragged columns of float observations, as many and
// as long as memory allows.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <utility>

#include "core/data_view.h"
#include "core/large_block.h"
#include "core/text_buffer.h"
#include "zorvat.h"

// Counts are ints; these bounds keep a count, and a count plus one, in range.
// Memory runs out long before them on any machine of today.
inline constexpr int OBSERVATION_LIMIT = INT_MAX / 2;
inline constexpr int VARIABLE_LIMIT = INT_MAX / 2;

// A variable's values: storage for `capacity()` floats, grown as observations are
// added. Indexed and read as the plain block it is. A block of megabytes is a
// mapping of its own that huge pages may back (core/large_block.h); smaller ones
// come from the heap.
class Values {
public:
    // The size from which a block is mapped.
    static constexpr size_t LARGE_BYTES = Block::LARGE_BYTES;

    Values() = default;
    Values(Values&& other) noexcept : block_(std::move(other.block_)), capacity_(other.capacity_) {
        other.capacity_ = 0;
    }
    Values& operator=(Values&& other) noexcept {
        if (this != &other) {
            block_ = std::move(other.block_);
            capacity_ = other.capacity_;
            other.capacity_ = 0;
        }
        return *this;
    }
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;

    float& operator[](size_t k) { return get()[k]; }
    const float& operator[](size_t k) const { return get()[k]; }
    float* get() { return (float*)block_.get(); }
    const float* get() const { return (const float*)block_.get(); }
    size_t capacity() const { return capacity_; }
    // True when the block is a mapping of its own rather than heap memory.
    bool mapped() const { return block_.mapped(); }
    // Storage for exactly n values, keeping the first min(n, capacity) of them.
    // False when memory ran out: nothing changed.
    bool set_capacity(size_t n);
    void reset() {
        block_.reset();
        capacity_ = 0;
    }
    void drop_pages() { block_.drop_pages(); }

private:
    Block block_;
    size_t capacity_ = 0;
};

struct Variable {
    char name[NAME_SIZE] = "";
    char label[LABEL_SIZE] = "";
    int count = 0;
    // At least count values; the first count are the observations.
    Values values;
};

struct Dataset {
    // Slots 0 .. variable_count - 1 are in use; a deque, so that a reference to a
    // variable stays valid while another is added.
    std::deque<Variable> variables;
    int variable_count = 0;
    char label[LABEL_SIZE] = "";
    int present = 0;
    int saved = 1;
    // What the dataset may hold at most; tests lower them to reach the refusals.
    int variable_limit = VARIABLE_LIMIT;
    int observation_limit = OBSERVATION_LIMIT;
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
// variable count (dataset_full) and the name first. The new variable holds no
// storage yet: its writer makes room for what it stores.
int add_variable(Dataset& d, const char* name, const char* label);
bool dataset_full(const Dataset& d);
// Takes back the newest variable of a command that could not fill it, without a
// "drop" line.
void release_last_variable(Dataset& d);
// Gives back the storage of every variable, leaving d empty.
void release_variables(Dataset& d);
// Room for n observations in var, keeping those it holds. With grow, the storage
// grows by half again at least, for a caller that adds a few at a time. False
// when memory ran out (or n is beyond the limit): nothing changed.
bool make_room(const Dataset& d, Variable& var, long n, bool grow = false);
// One observation after var's last, the storage grown as make_room grows it;
// false when memory ran out.
bool append_value(Variable& var, float x);
// Gives back the storage beyond var's count.
void fit_storage(Variable& var);
// The alert lines of a dataset that holds as many variables as it may, and of a
// variable that holds as many observations as it may.
const char* variables_limit_line(const Dataset& d, TextBuffer<TEXT_SIZE> line);
const char* observations_limit_line(const Dataset& d, TextBuffer<TEXT_SIZE> line);
void drop_variable(Workbench& wb, int v);
// A Load's new variables and label in place of the dataset's; each old variable
// is told as dropped, as drop_variable tells it, from the last. read is left
// holding the old ones.
void replace_dataset(Workbench& wb, Dataset& read);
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
