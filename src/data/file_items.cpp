#include "data/file_items.h"

#include <bit>

namespace {

// Inlined into each of the two versions below, so that each counts with its own
// popcount.
[[gnu::always_inline]] inline long count_starts(const char* p, const char* end,
                                                bool before_space) {
    long count = 0;
    uint64_t carry = before_space ? 0 : 1;  // the byte before is part of an item
    for (; end - p >= 64; p += 64) {
        uint64_t item = ~space_bits64(p);
        count += std::popcount(item & ~((item << 1) | carry));
        carry = item >> 63;
    }
    before_space = carry == 0;
    for (; p < end; p++) {
        bool space = *p == ' ' || (unsigned)(unsigned char)*p - 9u < 5u;
        count += !space && before_space;
        before_space = space;
    }
    return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("popcnt"))) long count_starts_popcnt(const char* p, const char* end,
                                                            bool before_space) {
    return count_starts(p, end, before_space);
}
#endif

}  // namespace

// The processor's own popcount where it has one, asked of the processor once: the
// default build targets every x86-64, and the oldest lack the instruction.
long count_item_starts(const char* p, const char* end, bool before_space) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has_popcnt = __builtin_cpu_supports("popcnt");
    if (has_popcnt) return count_starts_popcnt(p, end, before_space);
#endif
    return count_starts(p, end, before_space);
}
