#include "stats/exact_rank.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

// Every float is an integer times a power of two, so a column scaled by its
// smallest power is a column of integers, and its rank over the rationals is found
// by elimination modulo a prime. An exact dependence holds modulo every prime, so
// none is missed; a false one needs the prime to divide every minor involved, which
// a second prime rules out. Both primes are Mersenne primes 2^k - 1: a product is
// reduced with a shift and an add (2^k = 1), and so is a power of two, 2^e = 2^(e mod k).

namespace {

using u64 = uint64_t;
using u128 = unsigned __int128;

template <int K>
struct Mersenne {
    static constexpr u64 P = (1ULL << K) - 1;

    static u64 fold(u64 v) { return v >= P ? v - P : v; }
    static u64 mul(u64 a, u64 b) {
        if constexpr (K > 32) {
            u128 z = (u128)a * b;
            return fold(((u64)z & P) + (u64)(z >> K));
        } else {
            u64 z = a * b;
            return fold((z & P) + (z >> K));
        }
    }
    static u64 sub(u64 a, u64 b) { return a >= b ? a - b : a + P - b; }
    static u64 inverse(u64 a) {  // a^(P - 2), Fermat
        u64 r = 1;
        for (u64 e = P - 2; e; e >>= 1) {
            if (e & 1) r = mul(r, a);
            a = mul(a, a);
        }
        return r;
    }
    // mantissa * 2^shift for a 24-bit mantissa and shift >= 0.
    static u64 scaled(u64 mantissa, int shift) { return mul(mantissa, 1ULL << (shift % K)); }
};

float value_at(const FitColumns& x, int j, int i) {
    return x.columns[j] ? x.columns[j][x.rows ? x.rows[i] : i] : 1.0f;
}

template <int K>
int first_dependent(const FitColumns& x) {
    using F = Mersenne<K>;
    int n = x.n, p = x.p;
    std::unique_ptr<u64[]> m(new (std::nothrow) u64[(size_t)n * p]);
    if (!m) return -2;
    for (int j = 0; j < p; j++) {
        int lowest = 1 << 30;
        for (int i = 0; i < n; i++) {
            float v = value_at(x, j, i);
            if (v == 0 || !std::isfinite(v)) continue;
            int e;
            std::frexp(v, &e);
            lowest = std::min(lowest, e);
        }
        for (int i = 0; i < n; i++) {
            float v = value_at(x, j, i);
            u64 r = 0;
            if (!std::isfinite(v)) {
                r = 1;  // no rank to speak of; the fit itself turns to nan
            } else if (v != 0) {
                int e;
                float f = std::frexp(v, &e);
                long long mantissa = (long long)std::ldexp(f, 24);
                r = F::scaled((u64)(mantissa < 0 ? -mantissa : mantissa), e - lowest);
                if (mantissa < 0 && r) r = F::P - r;
            }
            m[(size_t)i * p + j] = r;
        }
    }
    int rank = 0;
    for (int c = 0; c < p; c++) {
        int pivot = -1;
        for (int r = rank; r < n && pivot < 0; r++)
            if (m[(size_t)r * p + c]) pivot = r;
        if (pivot < 0) return c;
        u64* top = &m[(size_t)rank * p];
        if (pivot != rank)
            for (int cc = c; cc < p; cc++) std::swap(top[cc], m[(size_t)pivot * p + cc]);
        // Normalised once, so that each row below needs one product per entry.
        u64 inverse = F::inverse(top[c]);
        for (int cc = c + 1; cc < p; cc++) top[cc] = F::mul(top[cc], inverse);
        for (int r = rank + 1; r < n; r++) {
            u64* row = &m[(size_t)r * p];
            u64 factor = row[c];
            if (!factor) continue;
            for (int cc = c + 1; cc < p; cc++) row[cc] = F::sub(row[cc], F::mul(factor, top[cc]));
            row[c] = 0;
        }
        rank++;
    }
    return -1;
}

}  // namespace

int first_dependent_column(const FitColumns& x) {
    int at = first_dependent<61>(x);
    if (at < 0) return at;
    int again = first_dependent<31>(x);
    if (again == -2) return -2;
    return again < 0 ? -1 : std::max(at, again);
}

uint64_t mul_mod_m61(uint64_t a, uint64_t b) { return Mersenne<61>::mul(a, b); }
