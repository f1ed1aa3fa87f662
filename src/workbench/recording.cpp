// The parts of the recorder's interface (core/recorder.h) that read the workbench:
// the variables' names, the counters' range and the workbench's recorder. They live
// here so that src/core includes nothing of the dataset.
#include <cstdlib>

#include "core/recorder.h"
#include "data/dataset.h"
#include "workbench/workbench.h"

RecordLine& RecordLine::names(const Dataset& d, const std::vector<int>& slots) {
    for (int v : slots)
        if (v >= 0 && v < d.variable_count) text(d.variables[v].name);
    return *this;
}

RecordLine& RecordLine::range(const Dataset& d, int from, int to) {
    RangeCounters r = range_counters_for(d);
    if (from != r.from_value) key("from").number(from);
    if (to != r.to_value) key("to").number(to);
    return *this;
}

Recording::Recording(Workbench& wb) : wb_(wb), recorder_(wb.recorder) {
    if (recorder_) recorder_->begin(wb);
}

Recording::Recording(Workbench& wb, const RecordLine& line) : Recording(wb) { set(line); }

std::optional<unsigned> record_seed(Workbench& wb) {
    if (!wb.recorder) return std::nullopt;
    // Drawn from the generator as start-up seeded it, so sessions still differ.
    unsigned seed = (unsigned)rand();
    srand(seed);
    return seed;
}
