#include "core/recorder.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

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
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

RecordLine& RecordLine::real(double x) { return key(exact_number(x).c_str()); }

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
