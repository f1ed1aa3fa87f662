#include "stats/probability.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <cmath>

namespace {

double lower_of(double a, double b, double x) { return boost::math::ibeta(a, b, x); }
double upper_of(double a, double b, double x) { return boost::math::ibetac(a, b, x); }

bool outside_domain(double a, double b, double x, double y) {
    return !(a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b) && x >= 0 && y >= 0 &&
             x <= 1 && y <= 1);
}

// The tail I_x(a, b) (lower) or 1 - I_x(a, b) (upper). The library takes the
// smaller of x and y = 1 - x, using I_x(a, b) = 1 - I_y(b, a), because the
// caller's y carries digits that 1 - x, formed from a rounded x, has lost.
BetaResult tail(bool lower, double a, double b, double x, double y) {
    if (outside_domain(a, b, x, y)) return {NAN, true};
    if (x <= y) return checked_beta(lower ? lower_of : upper_of, a, b, x);
    return checked_beta(lower ? upper_of : lower_of, b, a, y);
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

BetaResult checked_beta(double (*f)(double, double, double), double a, double b, double x) {
    double v;
    try {
        v = f(a, b, x);
    } catch (...) {
        return {NAN, false};
    }
    if (!(v >= 0 && v <= 1)) return {NAN, false};
    return {(float)v, true};
}

float log_gamma(float x) {
    try {
        return (float)boost::math::lgamma((double)x);
    } catch (...) {
        return NAN;
    }
}

// x is a float, so 1 - x is exact in double.
BetaResult incomplete_beta(float a, float b, float x) { return beta_lower(a, b, x, 1.0 - x); }

BetaResult beta_lower(double a, double b, double x, double y) { return tail(true, a, b, x, y); }

BetaResult beta_upper(double a, double b, double x, double y) { return tail(false, a, b, x, y); }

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
