// The Filter menu's two filters, which change variables in place over a range of
// observations: outliers become missing values, and a fitted straight line is
// taken out while the series keeps its mean. filter_go is the window's Go button
// and the script's outliers and detrend commands.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "core/host.h"

struct Workbench;

enum FilterKind { FILTER_OUTLIERS = 1, FILTER_DETREND = 2 };

struct FilterRequest {
    FilterKind kind = FILTER_OUTLIERS;
    std::vector<int> variables;  // highlighted, in dataset order
    int from = 1, to = 0;
    bool operator==(const FilterRequest&) const = default;
};

enum FilterStatus {
    FILTER_OK,
    FILTER_TOO_FEW,    // fewer than two values in the range
    FILTER_SINGULAR,   // the trend's normal equations have no solution
    FILTER_NO_MEMORY,  // no room for the working values
};

// A filter's new values for observations first + 1 .. first + values.size() of
// its variable (first 0-based), computed apart from the dataset and stored after.
struct FilteredValues {
    int first = 0;
    std::vector<float> values;
};

struct OutlierResult {
    FilterStatus status = FILTER_OK;
    int changed = 0;
    double mean = 0, sd = 0;  // divisor n
    FilteredValues filtered;  // the outliers as the missing code
};

struct DetrendResult {
    FilterStatus status = FILTER_OK;
    double intercept = 0, slope = 0;  // against the time index 1 .. n of the values
    bool changed = false;
    FilteredValues filtered;
};

// Each filters variable v at From .. min(To, count), skipping missing values,
// into a copy; store_filtered writes the copy back and clears `saved`.
OutlierResult find_outliers(const DataView& data, int from, int to, int v);
DetrendResult detrend(const DataView& data, int from, int to, int v);
void store_filtered(Workbench& wb, int v, const FilteredValues& filtered);

// Runs the request's filter on each variable in turn; a variable that cannot be
// filtered is a warning, and the others are still filtered.
void filter_go(Workbench& wb, Host& host, const FilterRequest& request);
