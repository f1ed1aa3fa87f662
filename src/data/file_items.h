// Reading the dataset file and ASCII imports fast: the file in pieces of a few
// megabytes, read on several threads, and its numbers exactly as the rules of
// core/numbers.h read them, without the C library's per-call cost where a number
// is plain.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/large_block.h"
#include "core/numbers.h"
#include "core/parallel.h"
#include "zorvat.h"

// An open file read a window at a time from where it stood when this was made.
// Only the window is in memory, never the whole file: a file cut short by another
// process while it is read simply ends sooner (shrunk() tells), where a mapping
// would have faulted.
class ChunkedFile {
public:
    // Big enough that a window is read and parsed on every core; no bigger, for
    // each of its pages is a fault the first time it is filled.
    static constexpr size_t DEFAULT_CHUNK = 16u << 20;
    static constexpr size_t PIECE_ALIGN = 64u << 10;
    using PieceRead = std::function<void(size_t from, size_t to)>;

    explicit ChunkedFile(FILE* f, size_t chunk = DEFAULT_CHUNK) : fd_(fileno(f)) {
        long at = ftell(f);
        start_ = offset_ = at > 0 ? (off_t)at : 0;
        struct stat st;
        if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
        // A small file needs no more than itself (and a byte to see its end).
        if (size_ > offset_ && (size_t)(size_ - offset_) < chunk)
            chunk = (size_t)(size_ - offset_) + 1;
        if (!grow(std::max<size_t>(chunk, 64))) failed_ = true;
    }
    ChunkedFile(const ChunkedFile&) = delete;
    ChunkedFile& operator=(const ChunkedFile&) = delete;

    const char* begin() const { return bytes(); }
    const char* end() const { return bytes() + filled_; }
    // True once the file's end is in the window.
    bool at_eof() const { return eof_; }
    // No memory for the window, or a read failed: the text ends early.
    bool failed() const { return failed_; }
    // The file ended before the size it had when it was opened.
    bool shrunk() const { return eof_ && size_ > offset_; }
    size_t capacity() const { return capacity_; }

    // Drops the window's bytes before keep, moves the rest to its front and reads
    // after them. A window that keep fills whole grows to take more. Returns false
    // when nothing more could be read; keep then points where its bytes now are.
    // on_read, when given, is called for each piece just read, on the thread that
    // read it, with the piece's place in the window [from, to) (offsets from
    // begin()). The pieces after the first begin at multiples of PIECE_ALIGN, so
    // that blocks of that size, counted from begin(), are each read by one thread.
    bool refill(const char*& keep, const PieceRead* on_read = nullptr) {
        if (eof_ || failed_) return false;
        size_t kept = filled_ - (size_t)(keep - begin());
        memmove(bytes(), keep, kept);
        filled_ = kept;
        keep = begin();
        if (filled_ == capacity_ && !grow(capacity_ * 2)) {
            failed_ = true;
            return false;
        }
        size_t before = filled_;
        read_window(on_read);
        keep = begin();
        return filled_ > before;
    }
    // Back to where the file stood when this was made, the window empty.
    void rewind() {
        offset_ = start_;
        filled_ = 0;
        eof_ = false;
    }

private:
    int fd_;
    off_t start_ = 0, offset_ = 0, size_ = 0;
    Block buffer_;  // heap memory when small, a mapping when megabytes
    size_t capacity_ = 0, filled_ = 0;
    bool eof_ = false, failed_ = false;

    char* bytes() const { return (char*)buffer_.get(); }

    bool grow(size_t capacity) {
        if (!buffer_.resize(capacity, filled_)) return false;
        capacity_ = capacity;
        return true;
    }

    // The free part of the window in pieces of at least a megabyte, each read by
    // its own thread; what is read ends at the first piece that came back short.
    // Pieces after the first begin at multiples of PIECE_ALIGN in the window.
    void read_window(const PieceRead* on_read) {
        const size_t PIECE = 1u << 20;
        const size_t base = filled_, room = capacity_ - filled_;
        int pieces = (int)std::min<size_t>((room + PIECE - 1) / PIECE, 64);
        if (pieces < 1) pieces = 1;
        const size_t each = (room + pieces - 1) / pieces;
        auto bound = [&](int i) {  // where piece i begins in the window
            if (i == 0) return base;
            if (i == pieces) return capacity_;
            size_t at = base + (size_t)i * each;
            return std::min(capacity_, (at + PIECE_ALIGN - 1) / PIECE_ALIGN * PIECE_ALIGN);
        };
        std::vector<size_t> got(pieces, 0);
        std::vector<int> errors(pieces, 0);
        auto read_piece = [&](int i) {
            const size_t from = bound(i), to = bound(i + 1);
            while (from + got[i] < to) {
                ssize_t n = pread(fd_, bytes() + from + got[i], to - from - got[i],
                                  offset_ + (off_t)(from - base + got[i]));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    errors[i] = n < 0;
                    break;
                }
                got[i] += (size_t)n;
            }
            if (on_read && got[i] > 0) (*on_read)(from, from + got[i]);
        };
        if (pieces == 1)
            read_piece(0);
        else
            parallel_for(pieces, read_piece);
        size_t total = 0;
        for (int i = 0; i < pieces; i++) {
            total += got[i];
            if (bound(i) + got[i] < bound(i + 1)) {
                eof_ = true;
                failed_ = failed_ || errors[i];
                break;
            }
        }
        filled_ += total;
        offset_ += (off_t)total;
    }
};

// The rest of an open file in one piece, for a reader that needs all of it at
// once: read, never mapped, so that a file cut short while it is read ends the
// text (cut_short() tells) instead of faulting. whole() is false when memory ran
// out, and the text is then empty.
class FileText {
public:
    explicit FileText(FILE* f) : file_(f) {
        try {
            const char* at = file_.begin();
            for (;;) {
                read_.append(at, file_.end());
                at = file_.end();
                if (!file_.refill(at)) break;
            }
        } catch (const std::bad_alloc&) {
            std::string().swap(read_);
            whole_ = false;
        }
        if (file_.failed() && !file_.at_eof()) {
            std::string().swap(read_);
            whole_ = false;
        }
    }
    bool whole() const { return whole_; }
    bool cut_short() const { return file_.shrunk() || file_.failed(); }
    const char* begin() const { return read_.data(); }
    const char* end() const { return read_.data() + read_.size(); }

private:
    ChunkedFile file_;
    std::string read_;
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

// Bit k set when p[k] is white space in the C locale, for the 64 bytes at p: a
// blank, or a byte from 9 to 13 (b - 9 below 5 as an unsigned byte).
inline uint64_t space_bits64(const char* p) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), nine = _mm_set1_epi8(9), four = _mm_set1_epi8(4);
    uint64_t bits = 0;
    for (int i = 0; i < 4; i++) {
        __m128i b = _mm_loadu_si128((const __m128i*)(p + 16 * i));
        __m128i t = _mm_sub_epi8(b, nine);
        __m128i space =
            _mm_or_si128(_mm_cmpeq_epi8(b, blank), _mm_cmpeq_epi8(_mm_min_epu8(t, four), t));
        bits |= (uint64_t)(uint32_t)_mm_movemask_epi8(space) << (16 * i);
    }
    return bits;
#else
    uint64_t bits = 0;
    for (int k = 0; k < 64; k++) {
        unsigned char c = (unsigned char)p[k];
        bits |= (uint64_t)(c == ' ' || (unsigned)c - 9u < 5u) << k;
    }
    return bits;
#endif
}

// Where the item after the first k that start in [p, end) starts, or end when no
// more than k do; before_space as for count_item_starts. Whole blocks of 64 bytes
// are passed over by their count.
inline const char* item_start_after(const char* p, const char* end, bool before_space, long k) {
    uint64_t carry = before_space ? 0 : 1;
    for (; end - p >= 64; p += 64) {
        uint64_t in_item = ~space_bits64(p);
        uint64_t starts = in_item & ~((in_item << 1) | carry);
        carry = in_item >> 63;
        long here = std::popcount(starts);
        if (here > k) {
            for (; k > 0; k--) starts &= starts - 1;
            return p + std::countr_zero(starts);
        }
        k -= here;
    }
    before_space = carry == 0;
    for (; p < end; p++) {
        bool space = *p == ' ' || (unsigned)(unsigned char)*p - 9u < 5u;
        if (!space && before_space && k-- == 0) return p;
        before_space = space;
    }
    return end;
}

// The number of items that start in [p, end), items separated by C-locale white
// space; before_space tells whether the byte before p is space (or p begins the
// text). Sixty-four bytes at a time.
long count_item_starts(const char* p, const char* end, bool before_space);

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

// The value of the first n (at most 8) digits at p, read as one word: the digits
// moved to the word's top (the low bytes, the leading places, become zeros), then
// pairs, fours and the eight folded by multiplication.
inline uint64_t eight_digits_value(const char* p, int n) {
    uint64_t w;
    memcpy(&w, p, 8);
    w &= 0x0F0F0F0F0F0F0F0FULL;
    w = n == 0 ? 0 : w << (8 * (8 - n));
    w = w * 10 + (w >> 8);
    return (((w & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
            (((w >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
           32;
}

inline constexpr uint64_t POW10_WHOLE[9] = {1,      10,      100,      1000,     10000,
                                            100000, 1000000, 10000000, 100000000};

// scan_plain_decimal for the common item, [-]digits[.digits] with at most eight
// digits on each side of the point, followed by C-locale white space: the 16 bytes
// at s classified at once, the digits read as words. Returns where the item ends
// (its space), or null when it is no such item and scan_plain_decimal must read
// it. Needs 32 bytes readable from s.
[[gnu::always_inline]] inline const char* scan_short_decimal(const char* s, const char* limit,
                                                             PlainDecimal& d) {
#if defined(__SSE2__)
    if (limit - s < 32) return nullptr;
    __m128i b = _mm_loadu_si128((const __m128i*)s);
    __m128i t = _mm_sub_epi8(b, _mm_set1_epi8('0'));
    unsigned digit =
        (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(9)), t));
    __m128i u = _mm_sub_epi8(b, _mm_set1_epi8(9));
    unsigned space = (unsigned)_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                     _mm_cmpeq_epi8(_mm_min_epu8(u, _mm_set1_epi8(4)), u)));
    int at = s[0] == '-';
    int whole = std::countr_one(digit >> at);
    int stop = at + whole, decimals = 0;
    uint64_t digits = 0;
    if (s[stop] == '.') {
        decimals = std::countr_one(digit >> (stop + 1));
        if (whole > 8 || decimals > 8 || whole + decimals == 0) return nullptr;
        digits = eight_digits_value(s + at, whole) * POW10_WHOLE[decimals] +
                 eight_digits_value(s + stop + 1, decimals);
        stop += 1 + decimals;
    } else {
        if (whole > 8 || whole == 0) return nullptr;
        digits = eight_digits_value(s + at, whole);
    }
    if (!((space >> stop) & 1)) return nullptr;
    d.digits = digits;
    d.decimals = decimals;
    d.negative = at == 1;
    return s + stop;
#else
    (void)s;
    (void)limit;
    (void)d;
    return nullptr;
#endif
}

inline bool plain_decimal(const char* s, size_t n, PlainDecimal& d) {
    return scan_plain_decimal(s, s + n, d) == s + n;
}

// Exact powers of ten: up to 10^22 in double, 10^10 in float.
inline constexpr double POW10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline constexpr float POW10_FLOAT[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                          1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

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
        // The sign as a bit, not a branch: half the values of a column are negative,
        // in no order a predictor could learn.
        float v = (float)d.digits / POW10_FLOAT[d.decimals];
        uint32_t bits;
        memcpy(&bits, &v, sizeof bits);
        bits |= (uint32_t)d.negative << 31;
        memcpy(&out, &bits, sizeof out);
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

// Reads the values of the items that start in [p, end), at most count of them,
// into dest, and returns how many it read; before_space as for count_item_starts,
// readable_end the end of the bytes that may be read ahead of an item. A short
// plain decimal is read here, any other item by other(item), which the caller
// keeps out of line. The starts come from the bits of 64 bytes at a time, and
// each value is read in one straight pass, so that reading one item waits for no
// other.
template <class Other>
long read_float_items(const char* p, const char* end, bool before_space, const char* readable_end,
                      float* dest, long count, Other other) {
    long k = 0;
    // scan_short_decimal reads 32 bytes from the item on.
    const char* short_end = readable_end - std::min<ptrdiff_t>(readable_end - p, 32);
    uint64_t carry = before_space ? 0 : 1;
    for (; end - p >= 64; p += 64) {
        uint64_t in_item = ~space_bits64(p);
        uint64_t starts = in_item & ~((in_item << 1) | carry);
        carry = in_item >> 63;
        for (; starts; starts &= starts - 1) {
            if (k >= count) return k;
            const char* item = p + std::countr_zero(starts);
            PlainDecimal decimal;
            float v;
            if (item < short_end && scan_short_decimal(item, readable_end, decimal) &&
                plain_to_float(decimal, v)) [[likely]]
                dest[k++] = v;
            else
                dest[k++] = other(item);
        }
    }
    before_space = carry == 0;
    for (; p < end && k < count; p++) {
        bool space = *p == ' ' || (unsigned)(unsigned char)*p - 9u < 5u;
        if (!space && before_space) dest[k++] = other(p);
        before_space = space;
    }
    return k;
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
