// Reading the dataset file and ASCII imports fast: the file in one piece, and its
// numbers exactly as the rules of core/numbers.h read them, without the C
// library's per-call cost where a number is plain.
#pragma once

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/numbers.h"
#include "zorvat.h"

// The rest of an open file in one piece. False when memory ran out (text is then
// empty). A read error ends the text where it happened, as getc's EOF did.
inline bool read_whole_file(FILE* f, std::string& text) {
    text.clear();
    try {
        struct stat st;
        long at = ftell(f);
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
            text.resize((size_t)(st.st_size - at));
            text.resize(fread(text.data(), 1, text.size(), f));
        }
        char chunk[65536];  // whatever a pipe, or a file that grew, still holds
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, got);
    } catch (const std::bad_alloc&) {
        std::string().swap(text);
        return false;
    }
    return true;
}

// A plain decimal, [-]digits[.digits] with at most 19 digits in all: its digits as
// one integer and the number of them after the point.
struct PlainDecimal {
    uint64_t digits = 0;
    int decimals = 0;
    bool negative = false;
};

// Reads a plain decimal from s up to end and returns where it stopped: at the
// first character that cannot continue one. Null when s starts none, or it has
// more than 19 digits.
inline const char* scan_plain_decimal(const char* s, const char* end, PlainDecimal& d) {
    // Locals, not d's fields: a char read may alias d, which would keep every
    // digit's step in memory.
    bool negative = s < end && *s == '-';  // half the values of a column: no branch
    s += negative;
    const char* start = s;
    uint64_t digits = 0;
    while (s < end && (unsigned)(*s - '0') < 10) digits = digits * 10 + (uint64_t)(*s++ - '0');
    int count = (int)(s - start), decimals = 0;
    if (s < end && *s == '.') {
        const char* after = ++s;
        while (s < end && (unsigned)(*s - '0') < 10) digits = digits * 10 + (uint64_t)(*s++ - '0');
        decimals = (int)(s - after);
        count += decimals;
    }
    d.digits = digits;
    d.decimals = decimals;
    d.negative = negative;
    return count == 0 || count > 19 ? nullptr : s;
}

inline bool plain_decimal(const char* s, size_t n, PlainDecimal& d) {
    return scan_plain_decimal(s, s + n, d) == s + n;
}

// Exact powers of ten: up to 10^22 in double, 10^10 in float.
inline constexpr double POW10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The decimal as the correctly rounded double, when the quotient of two exact
// doubles gives it (Clinger's fast path: one IEEE division rounds once).
inline bool plain_to_double(const PlainDecimal& d, double& v) {
    if (d.digits > (1ULL << 53) || d.decimals > 22) return false;
    v = (double)d.digits / POW10[d.decimals];
    if (d.negative) v = -v;
    return true;
}

// A plain decimal rounded once to float, as strtof rounds it: within float's exact
// range one float division; else the double quotient, whose rounding to float is
// the decimal's own unless the double sits on a float rounding midpoint. False
// when neither applies.
inline bool plain_to_float(const PlainDecimal& d, float& out) {
    if (d.digits <= (1u << 24) && d.decimals <= 10) {
        float v = (float)d.digits / (float)POW10[d.decimals];
        out = std::copysign(v, d.negative ? -1.0f : 1.0f);
        return true;
    }
    double v;
    if (!plain_to_double(d, v) || !(std::fabs(v) >= 0x1p-126 && std::fabs(v) <= 0x1p127))
        return false;
    // The decimal lies within half a double unit of v, and a float midpoint is a
    // double: only v on the midpoint itself could round either way.
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    if ((bits & ((1ULL << 29) - 1)) == 1ULL << 28) return false;
    out = (float)v;
    return true;
}

// parse_f_item on an item as the field of TEXT_SIZE would hold it. A plain decimal
// takes plain_to_float; from_chars reads any other decimal as strtof does; what it
// does not read whole to a finite value (a leading +, hex, trailing characters,
// inf, nan, out of range) goes to parse_f_item itself.
inline float read_f_item(const char* item, size_t length, float unreadable) {
    if (length > TEXT_SIZE - 1) length = TEXT_SIZE - 1;
    PlainDecimal d;
    float v;
    if (plain_decimal(item, length, d) && plain_to_float(d, v)) return v;
    auto [end, error] = std::from_chars(item, item + length, v);
    if (error == std::errc() && end == item + length && std::isfinite(v)) return v;
    char copy[TEXT_SIZE];
    memcpy(copy, item, length);
    copy[length] = '\0';
    return parse_f_item(copy, unreadable);
}

// parse_atof on an item as the field of TEXT_SIZE would hold it: the decimal
// rounded to double, then to float. The double of a plain decimal is exact by
// Clinger's path; from_chars reads a decimal to double as strtod does; anything
// else goes to parse_atof itself.
inline float read_atof_item(const char* item, size_t length) {
    if (length > TEXT_SIZE - 1) length = TEXT_SIZE - 1;
    PlainDecimal d;
    double v;
    if (plain_decimal(item, length, d) && plain_to_double(d, v)) return (float)v;
    auto [end, error] = std::from_chars(item, item + length, v);
    if (error == std::errc() && end == item + length && std::isfinite(v)) return (float)v;
    char copy[TEXT_SIZE];
    memcpy(copy, item, length);
    copy[length] = '\0';
    return parse_atof(copy);
}
