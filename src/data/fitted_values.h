// Storing a fit's values as a variable: OLS, the GA fit and the NN fit share the
// steps (find the name, refuse or ask, compute before the target is touched, add
// or overwrite, mark the dataset changed); each keeps its own words.
#pragma once

#include <functional>
#include <vector>

#include "core/data_view.h"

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
// A linear fit's value at each observation From .. To: the intercept b[0] plus
// b[j + 1] times regressor j, summed in the coefficients' own type and mapped by
// transform; an observation with a regressor missing keeps the missing code.
template <class Coefficient, class Transform>
void linear_predictions(const DataView& data, const std::vector<Coefficient>& b,
                        const int* independents, int k, int from, int to, Transform transform,
                        std::vector<float>& values) {
    values.assign(to, data.missing);
    for (int q = from; q <= to; q++) {
        Coefficient s = b[0];
        bool available = true;
        for (int j = 0; j < k && available; j++) {
            available = data.available(independents[j], q);
            if (available) s += b[j + 1] * data.at(independents[j], q);
        }
        if (available) values[q - 1] = (float)transform(s);
    }
}

FittedOutcome store_fitted_values(Workbench& wb, Host& host, const FittedStore& store,
                                  const std::function<bool(std::vector<float>&)>& compute,
                                  int* slot);
