// The probability functions behind every significance level the statistics print:
// the regularised incomplete beta function I_x(a, b) and its complement from
// Boost.Math (ibeta and ibetac, which converge at any size of a and b), with the
// tails of Student's t and of F built on them.
#pragma once

// A value and whether the library reached it. When it did not (it raised an
// error, or gave a value outside [0, 1]), the value is nan; the caller decides
// what the user hears.
struct BetaResult {
    float value = 0;
    bool converged = true;
};

// The words of the warning a caller shows for a result that did not converge.
inline constexpr char BETA_NOT_CONVERGED[] = "Calculation of Beta Function did not Converge";
inline constexpr char BETA_NOT_CONVERGED_HINT[] =
    "Expect very innacurate results in current/forthcoming output";

// ln Gamma(x), x > 0.
float log_gamma(float x);
// I_x(a, b) for a, b > 0 and 0 <= x <= 1; I_0 = 0 and I_1 = 1. Arguments outside
// those ranges, or nan, give nan counted as converged: there was nothing to reach.
BetaResult incomplete_beta(float a, float b, float x);

// I_x(a, b) and its complement 1 - I_x(a, b) = I_y(b, a), given x together with
// y = 1 - x as the caller formed both from its statistic. The library is handed
// the smaller of the two, so that a tail near 0 is computed as itself and never
// as one minus a value near 1; nothing is rounded to float before the end.
BetaResult beta_lower(double a, double b, double x, double y);
BetaResult beta_upper(double a, double b, double x, double y);

// One evaluation of f(a, b, x), a function of the incomplete beta family, as a
// result: an exception (the library's evaluation, overflow or domain errors, or
// any other) or a value that is not a probability is a result that did not
// converge. Nothing escapes.
BetaResult checked_beta(double (*f)(double, double, double), double a, double b, double x);

// Student's t with nu degrees of freedom: P(|T| >= |t|), the two-sided tail, and
// P(|T| < |t|), its complement.
BetaResult t_two_sided(double t, double nu);
BetaResult t_within(double t, double nu);
// F with d1 and d2 degrees of freedom: P(F >= f) and the cumulative P(F < f).
BetaResult f_upper(double f, double d1, double d2);
BetaResult f_cumulative(double f, double d1, double d2);

// The tails and quantiles of the inference tables, in double so that a p-value far
// below a float's range keeps its digits (Boost.Math's incomplete beta and gamma).
// A nan argument gives nan; an infinite statistic gives the limit (p = 0).
// P(|T| >= |t|) with nu degrees of freedom.
double t_two_sided_p(double t, double nu);
// P(F >= f) with d1 and d2 degrees of freedom.
double f_upper_p(double f, double d1, double d2);
// P(|Z| >= |z|) for a standard normal Z.
double normal_two_sided_p(double z);
// P(X >= x) for a chi-square X with df degrees of freedom.
double chi_square_upper_p(double x, double df);
// The quantiles: P(T <= q) = p and P(Z <= q) = p.
double t_quantile(double p, double nu);
double normal_quantile(double p);
