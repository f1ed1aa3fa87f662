#include "stats/probability.h"

#include <cmath>

// Everything is evaluated in double and rounded to float once at the end: the
// front factor of I_x differences log-gammas near 1e5 for large parameters, which
// single precision would leave with no correct digit.

namespace {

const double LANCZOS[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                           -1.231739572450155, 0.001208650973866179, -5.395239384953e-06};
const int MAX_TERMS = 99;
const double TOLERANCE = 3e-7;
// Lentz's guard against a zero denominator.
const double TINY = 1e-30;

double log_gamma_d(double x) {
    double t = x + 5.5;
    t -= (x + 0.5) * std::log(t);
    double s = 1.000000000190015;
    double y = x;
    for (double c : LANCZOS) s += c / ++y;
    return -t + std::log(2.5066282746310007 * s / x);
}

double guard(double v) { return std::fabs(v) < TINY ? TINY : v; }

struct Fraction {
    double value;
    bool converged;
};

Fraction continued_fraction(double a, double b, double x) {
    double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 / guard(1.0 - qab * x / qap);
    double h = d;
    for (int m = 1; m <= MAX_TERMS; m++) {
        int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 / guard(1.0 + aa * d);
        c = guard(1.0 + aa / c);
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 / guard(1.0 + aa * d);
        c = guard(1.0 + aa / c);
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < TOLERANCE) return {h, true};
    }
    return {h, false};
}

}  // namespace

float log_gamma(float x) { return (float)log_gamma_d(x); }

BetaResult beta_continued_fraction(float a, float b, float x) {
    Fraction f = continued_fraction(a, b, x);
    return {(float)f.value, f.converged};
}

BetaResult incomplete_beta(float a, float b, float x) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x)) return {NAN, true};
    double bt = 0.0;
    if (x != 0.0f && x != 1.0f)
        bt = std::exp(log_gamma_d((double)a + b) - log_gamma_d(a) - log_gamma_d(b) +
                      a * std::log((double)x) + b * std::log(1.0 - x));
    if (x < (a + 1.0) / (a + b + 2.0)) {
        Fraction f = continued_fraction(a, b, x);
        return {(float)(bt * f.value / a), f.converged};
    }
    Fraction f = continued_fraction(b, a, 1.0 - x);
    return {(float)(1.0 - bt * f.value / b), f.converged};
}
