// Storing a fit's values as a variable: OLS, the GA fit and the NN fit share the
// steps (find the name, refuse or ask, compute before the target is touched, add
// or overwrite, mark the dataset changed); each keeps its own words.
#pragma once

#include <functional>
#include <vector>

struct Workbench;
struct Host;

// The variable named so, or -1.
int find_variable(const Workbench& wb, const char* name);

struct FittedStore {
    const char* name = "";      // empty: store nothing
    bool overwrite = false;     // an existing variable of that name may be replaced
    const char* label = "";     // of the variable the store adds
    bool relabel = false;       // an overwritten variable takes the label too
    // OLS's rule: a full dataset stores nothing, not even over an existing name
    // (refused without a box then), before any other check.
    bool full_stores_nothing = false;
    const char* exists = "";    // the alert for a taken name; null: ask to overwrite
    const char* no_room = "";   // the alert when the dataset has no free slot
    const char* no_memory = "";  // the alert when the values find no memory
};

enum FittedOutcome { FITTED_NOT_ASKED, FITTED_STORED, FITTED_REFUSED };

// compute fills values (observations 1 .. values.size(), the missing code where
// there is no fit); it runs before the target is written, as the target may be one
// of the fit's inputs, and returns false when it found no memory. On FITTED_STORED
// *slot is the variable written.
FittedOutcome store_fitted_values(Workbench& wb, Host& host, const FittedStore& store,
                                  const std::function<bool(std::vector<float>&)>& compute,
                                  int* slot);
