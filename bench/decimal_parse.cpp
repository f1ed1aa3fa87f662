// The load's number reading alone, at 10^6 observations of 100 variables as
// bench/make_data.c writes them ("%f" of normal deviates): the hand-written plain
// decimal path in front of std::from_chars against std::from_chars for every item,
// then the load's own loop over a window's piece (read_float_items), one thread,
// best of five. Build and run:
//   g++ -O2 -std=c++20 -Isrc -o /tmp/decimal_parse bench/decimal_parse.cpp && /tmp/decimal_parse
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "data/file_items.h"

int main(int argc, char** argv) {
    long n = argc > 1 ? atol(argv[1]) : 100000000L;  // items: 10^6 x 100
    std::string text;
    text.reserve((size_t)n * 11);
    uint64_t s = 88172645463325252ULL;
    auto uniform = [&] {
        s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
        return ((s * 2685821657736338717ULL) >> 11) * 0x1p-53 + 0x1p-54;
    };
    char line[64];
    for (long i = 0; i < n; i++) {
        float v = (float)(std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307 * uniform()));
        text.append(line, (size_t)snprintf(line, sizeof line, "%f\n", v));
    }
    std::vector<float> out((size_t)n);
    auto time = [&](auto read) {
        double best = 1e9;
        for (int r = 0; r < 5; r++) {
            auto t0 = std::chrono::steady_clock::now();
            const char* p = text.data();
            const char* end = p + text.size();
            for (long i = 0; i < n; i++) {
                p = read(p, end, out[i]);
                while (p < end && *p == '\n') p++;
            }
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return best;
    };
    double fast = time([](const char* p, const char* end, float& v) {
        PlainDecimal d;
        const char* stop = scan_plain_decimal(p, end, d);
        if (stop && plain_to_float(d, v)) return stop;
        return std::from_chars(p, end, v).ptr;
    });
    std::vector<float> first = out;
    double plain = time([](const char* p, const char* end, float& v) {
        return std::from_chars(p, end, v).ptr;
    });
    long differ = 0;
    for (long i = 0; i < n; i++) differ += first[i] != out[i];
    printf("%ld items (%.0f MB): plain-decimal path %.3f s, from_chars %.3f s, ratio %.2f, %ld differ\n",
           n, text.size() / 1e6, fast, plain, plain / fast, differ);

    // The load's own loop over a piece of its window: the item starts found 64
    // bytes at a time, the short decimals read inline, anything else by from_chars.
    text.append(32, '\n');  // the window's bytes after the last item
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto other = [&](const char* item) __attribute__((noinline)) {
        float v = 0;
        std::from_chars(item, end, v);
        return v;
    };
    double loop = 1e9;
    for (int r = 0; r < 5; r++) {
        auto t0 = std::chrono::steady_clock::now();
        if (read_float_items(begin, end, true, end, out.data(), n, other) != n) return 1;
        loop = std::min(loop, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    differ = 0;
    for (long i = 0; i < n; i++) differ += first[i] != out[i];
    printf("the load's loop: %.3f s, %.2f ns per item, %ld differ\n", loop, loop / n * 1e9, differ);
}
