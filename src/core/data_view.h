// What the numerics see of the dataset: its columns, read-only, and the code that
// marks a missing value. It holds no storage of its own and knows nothing of how
// the dataset keeps its values, so a statistic can be computed (and tested) from
// any columns of floats. A view stays valid until the dataset it was taken from
// changes: take it, compute, and let it go before the command alters the data.
#pragma once

#include <span>
#include <vector>

// The range chosen in the last dialog that ran (1-based, inclusive).
struct ObservationRange {
    int from = 1;
    int to = 0;
};

struct DataColumn {
    const char* name = "";
    std::span<const float> values;  // exactly the variable's observations
};

struct DataView {
    std::vector<DataColumn> columns;  // in dataset order: column v is variable v
    float missing = 0;

    int variable_count() const { return (int)columns.size(); }
    const char* name(int v) const { return columns[v].name; }
    int count(int v) const { return (int)columns[v].values.size(); }
    std::span<const float> values(int v) const { return columns[v].values; }
    // Observation i of variable v, 1-based as the user numbers them.
    float at(int v, int i) const { return columns[v].values[i - 1]; }
    // An exact comparison: the code is stored as typed, so equality is the rule.
    bool is_missing(float value) const { return value == missing; }
    // Observation i exists for v and is not the missing code.
    bool available(int v, int i) const {
        return i >= 1 && i <= count(v) && !is_missing(at(v, i));
    }
    int largest_count() const {
        int largest = 0;
        for (const DataColumn& c : columns)
            if ((int)c.values.size() > largest) largest = (int)c.values.size();
        return largest;
    }
};
