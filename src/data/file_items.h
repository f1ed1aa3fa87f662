// Reading the dataset file and ASCII imports fast: the file in one piece, and its
// numbers exactly as the rules of core/numbers.h read them, without the C
// library's per-call cost where a number is plain.
#pragma once

#include <sys/mman.h>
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

// The rest of an open file in one piece: a regular file is mapped (no copy), any
// other read to its end. whole() is false when memory ran out, and the text is
// then empty; a read error ends the text where it happened, as getc's EOF did.
class FileText {
public:
    explicit FileText(FILE* f) {
        struct stat st;
        long at = ftell(f);
        if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && st.st_size > at) {
            void* map = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                             fileno(f), 0);
            if (map != MAP_FAILED) {
                map_ = map;
                map_size_ = (size_t)st.st_size;
                begin_ = (const char*)map + at;
                end_ = (const char*)map + map_size_;
                return;
            }
        }
        try {
            char chunk[65536];
            for (size_t got; (got = fread(chunk, 1, sizeof chunk, f)) > 0;)
                read_.append(chunk, got);
        } catch (const std::bad_alloc&) {
            std::string().swap(read_);
            whole_ = false;
        }
        begin_ = read_.data();
        end_ = begin_ + read_.size();
    }
    ~FileText() {
        if (map_) munmap(map_, map_size_);
    }
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;

    bool whole() const { return whole_; }
    const char* begin() const { return begin_; }
    const char* end() const { return end_; }

private:
    void* map_ = nullptr;
    size_t map_size_ = 0;
    std::string read_;
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
    bool whole_ = true;
};

// The high bit of each byte of w that is white space in the C locale: a blank, or
// \t \n \v \f \r (9 to 13). Exact for every byte value, with no carry between
// bytes: only the low seven bits take part in the sums.
inline uint64_t space_bytes(uint64_t w) {
    const uint64_t ones = 0x0101010101010101ULL, high = 0x8080808080808080ULL;
    uint64_t low7 = w & ~high;
    uint64_t blank = low7 ^ (0x20 * ones);
    blank = ~(((blank & ~high) + ~high) | blank) & high;  // low seven bits all zero
    uint64_t from9 = (low7 + (0x80 - 9) * ones) & high;
    uint64_t from14 = (low7 + (0x80 - 14) * ones) & high;
    return ((from9 & ~from14) | blank) & ~(w & high);
}

// Passes over up to n items separated by C-locale white space, eight bytes at a
// time: an item starts where a byte that is not space follows one that is (or
// begins the text). Sets *items to the number passed over and *first to the start
// of the first (null for none), and returns where the next item starts, or end.
inline const char* skip_items(const char* p, const char* end, long n, long* items,
                              const char** first) {
    const uint64_t high = 0x8080808080808080ULL;
    *items = 0;
    *first = nullptr;
    bool after_space = true;  // the byte before p
    // Whole words while the items that start in them stay within n.
    while (end - p >= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        uint64_t item = ~space_bytes(w) & high;
        uint64_t starts = item & ~((item << 8) | (after_space ? 0 : 0x80));
        long count = __builtin_popcountll(starts);
        if (*items + count > n) break;
        if (count && !*first) *first = p + __builtin_ctzll(starts) / 8;
        *items += count;
        after_space = !(item >> 63);
        p += 8;
    }
    // Then byte by byte, to the start of the item after the n-th.
    for (; p < end; p++) {
        bool space = *p == ' ' || (unsigned)(unsigned char)*p - 9u < 5u;
        if (!space && after_space) {
            if (*items == n) return p;
            if (!*first) *first = p;
            ++*items;
        }
        after_space = space;
    }
    return end;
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
