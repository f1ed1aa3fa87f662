// The Filter menu's two filters, which change variables in place over a range of
// observations: outliers become missing values, and a fitted straight line is
// taken out while the series keeps its mean. filter_go is the window's Go button
// and the script's outliers and detrend commands.
#pragma once

#include <vector>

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

struct OutlierResult {
    FilterStatus status = FILTER_OK;
    int changed = 0;
    double mean = 0, sd = 0;  // divisor n
};

struct DetrendResult {
    FilterStatus status = FILTER_OK;
    double intercept = 0, slope = 0;  // against the time index 1 .. n of the values
};

// Each replaces values of variable v at From .. min(To, count), skipping missing
// ones, and clears `saved` when it changes the dataset.
OutlierResult remove_outliers(Workbench& wb, int from, int to, int v);
DetrendResult detrend(Workbench& wb, int from, int to, int v);

// Runs the request's filter on each variable in turn; a variable that cannot be
// filtered is a warning, and the others are still filtered.
void filter_go(Workbench& wb, Host& host, const FilterRequest& request);
