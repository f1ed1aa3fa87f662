// Tail probabilities in closed form, for expected values worked out without the
// incomplete beta under test.
#pragma once

#include <cmath>

// I_x(a, n) for a whole n: x^a sum_{j < n} (a)_j / j! (1 - x)^j.
inline long double beta_whole_b(long double a, int n, long double x) {
    long double term = std::pow(x, a), sum = term;
    for (int j = 1; j < n; j++) {
        term *= (a + j - 1) / j * (1 - x);
        sum += term;
    }
    return sum;
}

// P(F > f) for F(d1, d2), d1 even.
inline long double f_upper_tail(int d1, int d2, long double f) {
    return beta_whole_b(d2 / 2.0L, d1 / 2, d2 / (d2 + d1 * f));
}

// P(|T| > t) for Student's t with nu even: I_x(nu/2, 1/2) = 1 - I_{1-x}(1/2, nu/2).
inline long double t_two_sided_tail(int nu, long double t) {
    return 1 - beta_whole_b(0.5L, nu / 2, t * t / (nu + t * t));
}

// P(X >= g) for X ~ Bin(m, p), summed term by term.
inline long double binomial_at_least(int g, int m, long double p) {
    long double sum = 0, c = 1;  // c = C(m, j)
    for (int j = 0; j <= m; j++) {
        if (j >= g) sum += c * std::pow(p, (long double)j) * std::pow(1 - p, (long double)(m - j));
        c = c * (m - j) / (j + 1);
    }
    return sum;
}
