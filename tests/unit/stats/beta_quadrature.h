// I_x(a, b) and its complement by numerical integration, for expected values
// worked out without the continued fraction under test. With u = sin^2(phi) the
// beta density becomes 2 sin^(2a-1) cos^(2b-1) / B(a, b) on 0 .. pi/2, smooth for
// a, b >= 1/2; each tail is integrated on its own side of phi_x (Simpson's rule in
// long double), so neither is one minus a number near 1.
#pragma once

#include <cmath>

struct BetaTailsRef {
    long double lower, upper;
};

// x and y = 1 - x given separately, as the caller knows both.
inline BetaTailsRef beta_quadrature(long double a, long double b, long double x, long double y,
                                    int steps = 20000) {
    long double log_beta = lgammal(a) + lgammal(b) - lgammal(a + b);
    auto density = [&](long double phi) {
        long double s = std::sin(phi), c = std::cos(phi);
        if ((s <= 0 && a > 0.5L) || (c <= 0 && b > 0.5L)) return 0.0L;
        long double log_f = std::log(2.0L) - log_beta;
        if (a != 0.5L) log_f += (2 * a - 1) * std::log(s);
        if (b != 0.5L) log_f += (2 * b - 1) * std::log(c);
        return std::exp(log_f);
    };
    auto simpson = [&](long double lo, long double hi) {
        if (hi <= lo) return 0.0L;
        long double h = (hi - lo) / steps, sum = density(lo) + density(hi);
        for (int i = 1; i < steps; i++) sum += density(lo + i * h) * (i % 2 ? 4 : 2);
        return sum * h / 3;
    };
    const long double half_pi = 1.57079632679489661923132169163975144L;
    long double phi = std::atan2(std::sqrt(x), std::sqrt(y));
    return {simpson(0, phi), simpson(phi, half_pi)};
}

// Student's t: P(|T| < t) and P(|T| >= t) with nu degrees of freedom.
inline BetaTailsRef t_quadrature(long double t, long double nu) {
    if (std::isinf(t)) return {1, 0};
    long double x = t * t / (nu + t * t), y = nu / (nu + t * t);
    return beta_quadrature(0.5L, nu / 2, x, y);  // within, beyond
}

// F: P(F < f) and P(F >= f) with d1 and d2 degrees of freedom.
inline BetaTailsRef f_quadrature(long double f, long double d1, long double d2) {
    if (std::isinf(f)) return {1, 0};
    long double x = d1 * f / (d2 + d1 * f), y = d2 / (d2 + d1 * f);
    return beta_quadrature(d1 / 2, d2 / 2, x, y);
}
