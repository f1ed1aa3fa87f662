// Descriptive statistics of highlighted variables over a range of observations.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "core/host.h"

struct Preferences;
struct Workbench;

struct VariableSummary {
    int variable = 0;
    int first = 0, last = 0;  // 1-based, inclusive
    int apparent = 0, real = 0;
    float sum = 0, mean = 0;
    float smallest = 0, largest = 0;
    float variance = 0, std_dev = 0, mean_abs_dev = 0;
    float median = 0, first_quartile = 0, third_quartile = 0;
    float skewness = 0, kurtosis = 0;
};

// The variance's divisor: n, or n - 1 for a sample (the Assume Sample preference).
enum Divisor { DIVIDE_BY_N, DIVIDE_BY_N_MINUS_1 };
Divisor divisor_of(const Preferences& prefs);

// Statistics of variable v's real values at observations first..last (last no
// greater than its count). With no real value the moments are nan and so are the
// order statistics; smallest and largest stay the missing-value code.
VariableSummary summarize_variable(const DataView& data, int v, int first, int last,
                                   Divisor divisor);
// The same with the caller's scratch for the real values: with room for
// last - first + 1 of them it allocates nothing.
VariableSummary summarize_variable(const DataView& data, int v, int first, int last,
                                   Divisor divisor, std::vector<float>& scratch);

struct SummarizeRequest {
    std::vector<int> variables;  // highlighted, in dataset order
    int from = 1, to = 0;
    int group = -1;          // a table for each variable, a column for each code of this one
    bool normality = false;  // the normality tests after the summary
    bool operator==(const SummarizeRequest&) const = default;
};

// The OK button: prints the summary table (with a group, one table for each
// variable) and always ends idle.
void summarize(Workbench& wb, Host& host, const SummarizeRequest& request);
