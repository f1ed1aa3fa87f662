/*
 * Builds a command's line word by word and hands it to the workbench's recorder. RecordLine
 * methods append to one list and return the line, so chained calls set the word order. A Recording
 * brackets the command with begin and end, and does nothing without a recorder.
 */
#include "core/recorder.h"

#include <cstdio>
#include <cstdlib>

#include "workbench/workbench.h"
#include "data/dataset.h"

RecordLine& RecordLine::key(const char* word) {
    words_.push_back({word, false});
    return *this;
}

RecordLine& RecordLine::text(const std::string& word) {
    words_.push_back({word, true});
    return *this;
}

RecordLine& RecordLine::number(int n) { return key(std::to_string(n).c_str()); }

std::string exact_number(double x) {
    char text[64];
    // 0.1234567 fails at 6 digits (0.123457) and stops at 7; 17 suffice for every finite double. A
    // nan never compares equal, so the loop runs out.
    for (int digits = 6; digits <= 17; digits++) {
        snprintf(text, sizeof text, "%.*g", digits, x);
        if (strtod(text, nullptr) == x) break;
    }
    return text;
}

RecordLine& RecordLine::real(double x) { return key(exact_number(x).c_str()); }

RecordLine& RecordLine::names(const Dataset& d, const std::vector<int>& slots) {
    // Slots outside the dataset are skipped silently.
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

// Once the delegated constructor has finished, the destructor calls end even if set throws.
Recording::Recording(Workbench& wb, const RecordLine& line) : Recording(wb) { set(line); }

Recording::~Recording() {
    if (recorder_) recorder_->end(wb_);
}

void Recording::set(const RecordLine& line) {
    if (recorder_) recorder_->line(line);
}

void Recording::seed(unsigned n) {
    if (recorder_) recorder_->seed(n);
}

void Recording::forget_answers() {
    if (recorder_) recorder_->forget_answers();
}

std::string Recording::values_file(const std::vector<std::string>& lines) {
    return recorder_ ? recorder_->values_file(lines) : std::string();
}

std::optional<unsigned> record_seed(Workbench& wb) {
    if (!wb.recorder) return std::nullopt;
    // Drawn from the generator as start-up seeded it, so sessions still differ.
    unsigned seed = (unsigned)rand();
    // Reseeding makes the draws that follow repeatable from the returned seed.
    srand(seed);
    return seed;
}
