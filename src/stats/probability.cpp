#include "stats/probability.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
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

// Both tails of I_x(a, b). The fraction converges quickly below the switch
// (a + 1) / (a + b + 2) for (a, b, x) and above it for (b, a, y); the tail it gives
// is taken as it is and only the other is formed as one minus it.
struct Tails {
    double lower, upper;
    bool converged;
};

Tails beta_tails(double a, double b, double x, double y) {
    if (std::isnan(a) || std::isnan(b) || std::isnan(x) || std::isnan(y)) return {NAN, NAN, true};
    double bt = 0.0;
    if (x != 0.0 && y != 0.0)
        bt = std::exp(log_gamma_d(a + b) - log_gamma_d(a) - log_gamma_d(b) + a * std::log(x) +
                      b * std::log(y));
    if (x < (a + 1.0) / (a + b + 2.0)) {
        Fraction f = continued_fraction(a, b, x);
        double lower = bt * f.value / a;
        return {lower, 1.0 - lower, f.converged};
    }
    Fraction f = continued_fraction(b, a, y);
    double upper = bt * f.value / b;
    return {1.0 - upper, upper, f.converged};
}

// x = t^2 / (nu + t^2) and y = nu / (nu + t^2), each in one division, so that an
// infinite t (an exact fit) gives x = 1 and y = 0 rather than inf / inf.
void t_shares(double t, double nu, double& x, double& y) {
    double t2 = t * t;
    x = 1.0 / (1.0 + nu / t2);
    y = 1.0 / (1.0 + t2 / nu);
}

// x = d1 f / (d2 + d1 f) and y = d2 / (d2 + d1 f), likewise.
void f_shares(double f, double d1, double d2, double& x, double& y) {
    x = 1.0 / (1.0 + d2 / (d1 * f));
    y = 1.0 / (1.0 + d1 * f / d2);
}

}  // namespace

float log_gamma(float x) { return (float)log_gamma_d(x); }

BetaResult beta_continued_fraction(float a, float b, float x) {
    Fraction f = continued_fraction(a, b, x);
    return {(float)f.value, f.converged};
}

// x is a float, so 1 - x is exact in double.
BetaResult incomplete_beta(float a, float b, float x) { return beta_lower(a, b, x, 1.0 - x); }

BetaResult beta_lower(double a, double b, double x, double y) {
    Tails t = beta_tails(a, b, x, y);
    return {(float)t.lower, t.converged};
}

BetaResult beta_upper(double a, double b, double x, double y) {
    Tails t = beta_tails(a, b, x, y);
    return {(float)t.upper, t.converged};
}

// P(|T| >= |t|) = I_y(nu/2, 1/2), and its complement I_x(1/2, nu/2).
BetaResult t_two_sided(double t, double nu) {
    double x, y;
    t_shares(t, nu, x, y);
    return beta_lower(nu / 2, 0.5, y, x);
}

BetaResult t_within(double t, double nu) {
    double x, y;
    t_shares(t, nu, x, y);
    return beta_upper(nu / 2, 0.5, y, x);
}

// P(F >= f) = I_y(d2/2, d1/2), and its complement I_x(d1/2, d2/2).
BetaResult f_upper(double f, double d1, double d2) {
    double x, y;
    f_shares(f, d1, d2, x, y);
    return beta_lower(d2 / 2, d1 / 2, y, x);
}

BetaResult f_cumulative(double f, double d1, double d2) {
    double x, y;
    f_shares(f, d1, d2, x, y);
    return beta_upper(d2 / 2, d1 / 2, y, x);
}

namespace {

// Boost reports a domain or overflow error as a value, never as an exception: the
// tables show n.a. for what is not finite.
using Quiet = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace

double t_two_sided_p(double t, double nu) {
    if (std::isnan(t) || !(nu > 0)) return NAN;
    if (std::isinf(t)) return 0.0;
    // I_y(nu/2, 1/2) at y = nu / (nu + t^2), in one division as t_shares forms it.
    return boost::math::ibeta(nu / 2, 0.5, 1.0 / (1.0 + t * t / nu), Quiet());
}

double f_upper_p(double f, double d1, double d2) {
    if (std::isnan(f) || !(d1 > 0) || !(d2 > 0) || f < 0) return NAN;
    if (std::isinf(f)) return 0.0;
    return boost::math::ibeta(d2 / 2, d1 / 2, 1.0 / (1.0 + d1 * f / d2), Quiet());
}

double normal_two_sided_p(double z) {
    if (std::isnan(z)) return NAN;
    return std::erfc(std::fabs(z) / std::sqrt(2.0));
}

double chi_square_upper_p(double x, double df) {
    if (std::isnan(x) || !(df > 0) || x < 0) return NAN;
    if (std::isinf(x)) return 0.0;
    return boost::math::gamma_q(df / 2, x / 2, Quiet());
}

double t_quantile(double p, double nu) {
    if (!(p > 0 && p < 1) || !(nu > 0)) return NAN;
    return boost::math::quantile(boost::math::students_t_distribution<double, Quiet>(nu), p);
}

double normal_quantile(double p) {
    if (!(p > 0 && p < 1)) return NAN;
    return boost::math::quantile(boost::math::normal_distribution<double, Quiet>(0, 1), p);
}
