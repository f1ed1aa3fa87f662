#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdlib>

float parse_f_item(const char* item, float unreadable) {
    char* end;
    float v = strtof(item, &end);
    return end == item ? unreadable : v;
}

float parse_atof(const char* text) { return (float)strtod(text, nullptr); }

float known_or_missing(float value, float missing) {
    return std::isfinite(value) ? value : missing;
}

int parse_i_count(const char* item) {
    char* end;
    long n = strtol(item, &end, 0);
    if (end == item || n < 0) return 0;
    return n > INT_MAX ? INT_MAX : (int)n;
}

bool parse_d_value(const char* word, int* out) {
    char* end;
    long v = strtol(word, &end, 10);
    if (end == word) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *out = (int)v;
    return true;
}

bool parse_whole_number(const std::string& word, int* out) {
    char* end;
    long v = strtol(word.c_str(), &end, 10);
    if (word.empty() || *end || v < -1000000000 || v > 1000000000) return false;
    *out = (int)v;
    return true;
}

int counter_value(int value, int lower, int upper) {
    return std::clamp(value, lower, std::max(lower, upper));  // bounds the wrong way: lower
}

std::string exact_number(double x) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}
