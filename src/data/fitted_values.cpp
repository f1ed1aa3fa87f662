/*
 * Puts a computed column of floats into the dataset, in a new variable or over an existing one of
 * that name. The index from find_variable steers the rest: negative means add, otherwise
 * overwrite. Checks on the name and free slots come before compute runs, and its result waits in a
 * local vector until make_room succeeds.
 */
#include "data/fitted_values.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "workbench/workbench.h"

int find_variable(const Workbench& wb, const char* name) {
    const Dataset& d = wb.data;
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) return v;
    return -1;
}

FittedOutcome store_fitted_values(Workbench& wb, Host& host, const FittedStore& store,
                                  const std::function<bool(std::vector<float>&)>& compute,
                                  int* slot) {
    Dataset& d = wb.data;
    if (store.name[0] == '\0') return FITTED_NOT_ASKED;
    int target = find_variable(wb, store.name);
    if (store.full_stores_nothing && dataset_full(d)) {
        if (target < 0) host.dialogs.alert(store.no_room, "", "");
        return FITTED_REFUSED;
    }
    if (target >= 0 && !store.overwrite) {
        if (store.exists) {
            host.dialogs.alert(store.exists, "", "");
            return FITTED_REFUSED;
        }
        if (host.dialogs.choice("Name for Fitted Variable Exists",
                                "Should I overwrite it's current values?", "", "Yes", "No",
                                "Cancel") != 1)
            return FITTED_REFUSED;
    }
    // Only a new name needs a free slot; an overwrite may go on in a full dataset.
    if (target < 0 && dataset_full(d)) {
        host.dialogs.alert(store.no_room, "", "");
        return FITTED_REFUSED;
    }
    std::vector<float> values;
    bool computed;
    try {
        computed = compute(values);
    } catch (const std::bad_alloc&) {
        computed = false;
    }
    if (!computed) {
        host.dialogs.alert(store.no_memory, "", "");
        return FITTED_REFUSED;
    }
    // Kept because target is an index from here on either way; the rollback, the label and the
    // kind of refresh still depend on it.
    bool added = target < 0;
    if (added) {
        target = add_variable(d, store.name, store.label);
        if (target < 0) {
            host.dialogs.alert(store.no_memory, "", "");
            return FITTED_REFUSED;
        }
    }
    Variable& var = d.variables[target];
    if (!make_room(d, var, (long)values.size())) {
        // Without this a failed store would leave a new variable with no values behind.
        if (added) release_last_variable(d);
        host.dialogs.alert(store.no_memory, "", "");
        return FITTED_REFUSED;
    }
    if (!added && store.relabel) snprintf(var.label, sizeof var.label, "%s", store.label);
    std::copy(values.begin(), values.end(), var.values.get());
    // The new length replaces the old: 80 values stored over 100 leave a count of 80.
    var.count = (int)values.size();
    d.saved = 0;
    notify_dataset_changed(wb, added ? REFRESH_ADDED : REFRESH_COUNTS);
    *slot = target;
    return FITTED_STORED;
}
