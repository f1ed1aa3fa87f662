#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

namespace {

// "00" to "99": two digits at a time.
constexpr auto DIGIT_PAIRS = [] {
    struct {
        char text[200];
    } pairs{};
    for (int i = 0; i < 100; i++) {
        pairs.text[2 * i] = (char)('0' + i / 10);
        pairs.text[2 * i + 1] = (char)('0' + i % 10);
    }
    return pairs;
}();

// The decimal digits of n, most significant first; returns where they end.
char* whole_digits(uint64_t n, char* out) {
    if (n < 100) {
        // Without a branch on the length, which the values of a column do not keep.
        size_t one = n < 10;
        memcpy(out, DIGIT_PAIRS.text + 2 * n + one, 2);
        return out + 2 - one;
    }
    char reversed[20];
    int k = 0;
    do {
        reversed[k++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    while (k) *out++ = reversed[--k];
    return out;
}

}  // namespace

char* format_f_value(float value, char* out) {
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    int biased = (int)(bits >> 23) & 0xff;
    uint64_t m = bits & 0x7fffff;
    int e = biased == 0 ? -149 : biased - 150;  // value = m 2^e
    if (biased) m |= 0x800000;
    // Beyond 2^44 the millionths no longer fit 64 bits, and inf and nan have their
    // own spelling: those few go the C library's way.
    if (biased == 255 || e > 20) {
        int n = snprintf(out, F_VALUE_SIZE, "%-f", (double)value);
        return out + (n < 0 ? 0 : std::min(n, F_VALUE_SIZE - 1));
    }
    uint64_t millionths;
    if (e >= 0) {
        millionths = (m << e) * 1000000;
    } else if (-e >= 64) {
        millionths = 0;  // m 10^6 is below 2^44: less than a half
    } else {
        uint64_t scaled = m * 1000000;
        int shift = -e;
        millionths = scaled >> shift;
        uint64_t rest = scaled & ((1ULL << shift) - 1), half = 1ULL << (shift - 1);
        millionths += (rest > half) | ((rest == half) & millionths);
    }
    // The sign as a store that stays or is overwritten: half the values are negative.
    *out = '-';
    out += bits >> 31;
    uint64_t whole = millionths / 1000000;
    uint32_t decimals = (uint32_t)(millionths - whole * 1000000);
    out = whole_digits(whole, out);
    *out++ = '.';
    uint32_t high = decimals / 10000, low = decimals % 10000;
    memcpy(out, DIGIT_PAIRS.text + 2 * high, 2);
    memcpy(out + 2, DIGIT_PAIRS.text + 2 * (low / 100), 2);
    memcpy(out + 4, DIGIT_PAIRS.text + 2 * (low % 100), 2);
    return out + 6;
}
