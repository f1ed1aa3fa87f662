// Pearson correlation of highlighted variables, pairwise complete observations.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "core/host.h"
#include "stats/probability.h"

struct Workbench;

// r of n >= 2 pairs; a variable with no spread gives 0.
float correlation_coefficient(const float* x, const float* y, int n);
// The two-sided significance of r (n - 2 degrees of freedom). With n = 2 it is
// undefined and comes back nan.
BetaResult correlation_significance(const float* x, const float* y, int n);

struct CorrelationRequest {
    std::vector<int> variables;  // highlighted, in dataset order
    int from = 1, to = 0;
    bool operator==(const CorrelationRequest&) const = default;
};

// One cell of the lower triangle, over the observations where both variables have a
// value. With fewer than two such pairs, or a variable constant over them, r and its
// significance are undefined (nan).
struct CorrelationCell {
    int pairs = 0;
    float r = 0, significance = 0;
    bool converged = true;
};

// The lower triangle of the correlations of variables (dataset slots) over
// observations from..to: cell (i, j) for j < i, row-major in a k x k block whose
// other cells stay empty.
struct CorrelationTable {
    std::vector<int> variables;
    std::vector<CorrelationCell> cells;
    const CorrelationCell& at(int i, int j) const { return cells[i * variables.size() + j]; }
};

CorrelationTable correlation_table(const DataView& data, const std::vector<int>& variables,
                                   int from, int to);

// The OK button: prints the lower triangle and always ends idle.
void correlate(Workbench& wb, Host& host, const CorrelationRequest& request);
