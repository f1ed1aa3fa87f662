// Pearson correlation of highlighted variables, pairwise complete observations.
#pragma once

#include <vector>

#include "core/host.h"

struct Workbench;

// r of n >= 2 pairs; a variable with no spread gives 0.
float correlation_coefficient(const float* x, const float* y, int n);
// The two-sided significance of r (n - 2 degrees of freedom). With n = 2 it is
// undefined and comes back nan.
float correlation_significance(Dialogs& dialogs, const float* x, const float* y, int n);

struct CorrelationRequest {
    std::vector<int> variables;  // highlighted, in dataset order
    int from = 1, to = 0;
};

// The OK button: prints the lower triangle and always ends idle.
void correlate(Workbench& wb, Host& host, const CorrelationRequest& request);
