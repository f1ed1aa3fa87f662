// The probability functions behind every significance level the statistics print:
// ln Gamma by the six-term Lanczos series and the regularised incomplete beta
// function I_x(a, b) by its continued fraction (modified Lentz).
#pragma once

class Dialogs;

// ln Gamma(x), x > 0.
float log_gamma(float x);
// The continued fraction of I_x(a, b) for a, b > 0 and 0 <= x <= 1. When 99 terms
// do not reach the tolerance it warns the user and returns what it has.
float beta_continued_fraction(Dialogs& dialogs, float a, float b, float x);
// I_x(a, b) for a, b > 0 and 0 <= x <= 1; I_0 = 0 and I_1 = 1. Arguments outside
// those ranges are not checked: the arithmetic gives nan or inf, and a nan
// argument gives nan at once, without a convergence warning.
float incomplete_beta(Dialogs& dialogs, float a, float b, float x);
