/*
 * Turns a statistic or p-value into padded text in the caller's buffer, cut at size, testing for
 * non-finite values before choosing fixed or exponent form.
 */
#include "output/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void format_statistic(char out[], int size, double value, int width) {
    if (!std::isfinite(value)) {
        snprintf(out, size, "%*s", width, "n.a.");
        return;
    }
    double magnitude = std::fabs(value);
    // Zero is exempt, or it would count as tiny; it prints as 0.000.
    if (value != 0 && (magnitude < 1e-4 || magnitude >= 1e10)) {
        snprintf(out, size, "%*.4e", width, value);
        return;
    }
    // The exponent after rounding to five digits, so that 0.999999 counts as 1.
    int decimals = 3;
    if (value != 0) {
        char e[32];
        snprintf(e, sizeof e, "%.4e", magnitude);
        // 0.0123456 gives 1.2346e-02, so 4 + 2 = 6 decimals: 0.012346; 123.4 keeps the minimum,
        // 123.400.
        decimals = std::max(3, 4 - atoi(strchr(e, 'e') + 1));
    }
    snprintf(out, size, "%*.*f", width, decimals, value);
}

// Exactly 0.001 stays fixed, as 0.0010; zero takes the exponent form, 0.000e+00.
void format_p_value(char out[], int size, double value, int width) {
    if (!std::isfinite(value))
        snprintf(out, size, "%*s", width, "n.a.");
    else if (value < 1e-3)
        snprintf(out, size, "%*.3e", width, value);
    else
        snprintf(out, size, "%*.4f", width, value);
}
