// The Recording scope of core/recorder.h: it finds the recorder in the workbench.
#include "core/recorder.h"

#include <cstdlib>

#include "workbench/workbench.h"

Recording::Recording(Workbench& wb) : wb_(wb), recorder_(wb.recorder) {
    if (recorder_) recorder_->begin(wb);
}

Recording::~Recording() {
    if (recorder_) recorder_->end(wb_);
}

void Recording::seed(unsigned n) {
    if (recorder_) recorder_->seed(n);
}

void Recording::aborted(const std::string& why) {
    if (recorder_) recorder_->aborted(why);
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
    srand(seed);
    return seed;
}
