// The exact least-squares fit of y on an intercept and regressors, every value
// taken as the rational number its float holds (GMP), for expected values worked
// out without the code under test.
#pragma once

#include <gmpxx.h>

#include <utility>
#include <vector>

using ExactMatrix = std::vector<std::vector<mpq_class>>;

// The inverse of a regular square matrix, by Gauss-Jordan elimination.
inline ExactMatrix exact_inverse(ExactMatrix a) {
    size_t n = a.size();
    ExactMatrix inv(n, std::vector<mpq_class>(n));
    for (size_t i = 0; i < n; i++) inv[i][i] = 1;
    for (size_t c = 0; c < n; c++) {
        // Exact arithmetic has no rounding, so the first nonzero entry serves as pivot whatever
        // its size. A regular matrix has one at or below the diagonal, which is what ends this
        // search.
        size_t r = c;
        while (a[r][c] == 0) r++;
        std::swap(a[r], a[c]);
        std::swap(inv[r], inv[c]);
        // A copy, because a[c][c] itself turns into 1 at j == c and the columns after it still
        // need the old value.
        mpq_class pivot = a[c][c];
        for (size_t j = 0; j < n; j++) {
            a[c][j] /= pivot;
            inv[c][j] /= pivot;
        }
        for (size_t i = 0; i < n; i++) {
            if (i == c || a[i][c] == 0) continue;
            mpq_class f = a[i][c];
            for (size_t j = 0; j < n; j++) {
                a[i][j] -= f * a[c][j];
                inv[i][j] -= f * inv[c][j];
            }
        }
    }
    return inv;
}

// Index 0 of b and inverse_diag belongs to the intercept, but x_mean[0] to the first regressor,
// whose coefficient is b[1].
struct ExactFit {
    std::vector<mpq_class> b, fitted;  // intercept first
    mpq_class sse, ssr, sst, y_mean;
    std::vector<mpq_class> inverse_diag;  // [(X'X)^-1]_jj
    std::vector<mpq_class> x_mean;        // per regressor
};

// Solves the normal equations, b = (X'X)^-1 X'y. Each x[j] is one regressor's column with at least
// y.size() values; the columns and the intercept must be linearly independent, or X'X has no
// inverse.
inline ExactFit exact_fit(const std::vector<std::vector<float>>& x, const std::vector<float>& y) {
    size_t n = y.size(), p = x.size() + 1;
    // Column 0 keeps these ones as the intercept.
    std::vector<std::vector<mpq_class>> col(p, std::vector<mpq_class>(n, 1));
    for (size_t j = 1; j < p; j++)
        for (size_t i = 0; i < n; i++) col[j][i] = x[j - 1][i];
    std::vector<mpq_class> yq(y.begin(), y.end());
    ExactMatrix xtx(p, std::vector<mpq_class>(p));
    std::vector<mpq_class> xty(p);
    for (size_t j = 0; j < p; j++) {
        for (size_t i = 0; i < n; i++) xty[j] += col[j][i] * yq[i];
        // X'X is symmetric, so only k >= j is summed and then mirrored.
        for (size_t k = j; k < p; k++) {
            for (size_t i = 0; i < n; i++) xtx[j][k] += col[j][i] * col[k][i];
            xtx[k][j] = xtx[j][k];
        }
    }
    ExactMatrix inv = exact_inverse(xtx);
    ExactFit e;
    e.b.assign(p, 0);
    for (size_t j = 0; j < p; j++)
        for (size_t k = 0; k < p; k++) e.b[j] += inv[j][k] * xty[k];
    for (size_t j = 0; j < p; j++) e.inverse_diag.push_back(inv[j][j]);
    for (const mpq_class& v : yq) e.y_mean += v;
    e.y_mean /= (long)n;
    for (size_t j = 1; j < p; j++) {
        mpq_class m = 0;
        for (const mpq_class& v : col[j]) m += v;
        e.x_mean.push_back(m / (long)n);
    }
    for (size_t i = 0; i < n; i++) {
        mpq_class f = 0;
        for (size_t j = 0; j < p; j++) f += e.b[j] * col[j][i];
        e.fitted.push_back(f);
        // With an intercept sst = sse + ssr holds exactly: x = 1 2 3, y = 1 2 2 fits 7/6 5/3 13/6,
        // giving 2/3 = 1/6 + 1/2.
        mpq_class r = yq[i] - f, d = f - e.y_mean, t = yq[i] - e.y_mean;
        e.sse += r * r;
        e.ssr += d * d;
        e.sst += t * t;
    }
    return e;
}
