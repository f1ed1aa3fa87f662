// The probability functions behind every significance level the statistics print:
// ln Gamma by the six-term Lanczos series and the regularised incomplete beta
// function I_x(a, b) by its continued fraction (modified Lentz), with the tails of
// Student's t and of F built on it.
#pragma once

// A value and whether the continued fraction reached its tolerance. When it did
// not, the value is what 99 terms gave; the caller decides what the user hears.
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
// The continued fraction of I_x(a, b) for a, b > 0 and 0 <= x <= 1.
BetaResult beta_continued_fraction(float a, float b, float x);
// I_x(a, b) for a, b > 0 and 0 <= x <= 1; I_0 = 0 and I_1 = 1. Arguments outside
// those ranges are not checked: the arithmetic gives nan or inf, and a nan
// argument gives nan at once, counted as converged.
BetaResult incomplete_beta(float a, float b, float x);

// I_x(a, b) and its complement 1 - I_x(a, b) = I_y(b, a), given x together with
// y = 1 - x as the caller formed both from its statistic. Whichever of the two is
// small is summed directly; the other is one minus it. Near 1 a float (or 1 - x
// taken from a rounded x) would hold no digit of the complement, so nothing here
// is rounded before the end.
BetaResult beta_lower(double a, double b, double x, double y);
BetaResult beta_upper(double a, double b, double x, double y);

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
