// The probability functions behind every significance level the statistics print:
// ln Gamma by the six-term Lanczos series and the regularised incomplete beta
// function I_x(a, b) by its continued fraction (modified Lentz).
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
