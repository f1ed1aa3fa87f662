#include "stats/regression.h"

#include <Eigen/Dense>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/parallel.h"
#include "data/fitted_values.h"
#include "workbench/range_command.h"
#include "workbench/workbench.h"
#include "stats/exact_rank.h"
#include "stats/probability.h"
#include "stats/regression_inference.h"
#include "stats/residual_plots.h"

// Least squares by a Householder QR factorisation of the data matrix itself (Eigen's
// blocked one, in double; a tall matrix in blocks of rows on several threads): the
// cross-products of the normal equations would square the condition number. Only
// a tall matrix whose condition is small enough that its square costs no printed
// digit is solved from its cross-products and their Cholesky factor, at half the
// flops and in one pass over the data; any other goes to QR. Each column is scaled
// by a power of two, which adds no rounding and makes the diagonal of R comparable
// across columns. From that diagonal and from R^-1 (which the standard errors need
// anyway) comes the condition estimate that decides the rest:
// - a column nearly dependent on those before it sends the fit to the exact rank
//   test, so that singular means exactly collinear and nothing else;
// - a large condition refines the solution on the least-squares problem itself
//   (residual and solution together, the residuals accumulated in long double),
//   which cures the squared condition that plain refinement leaves;
// - a condition too large for double to give the standard errors, or a refinement
//   that does not settle, repeats the factorisation in long double.

namespace {

using Real = long double;

// A column whose part independent of the columns before it is below float
// resolution, or a condition beyond what a float can resolve, may be an exact
// dependence; only then is the exact test worth its cost.
const double NEARLY_DEPENDENT = 0x1p-24;
// Above this condition the solution in double is refined.
const double REFINE_CONDITION = 1e3;
// Above this one the standard errors from the double R^-1 could lose a float's
// last digits, and the factorisation is repeated in long double.
const double LONG_DOUBLE_CONDITION = 1e6;
// Up to this condition a tall fit is solved from the cross-products. Those
// square the condition: the solution's error is about cond^2 eps relative to the
// largest scaled coefficient, here at most 2^16 2^-53 = 2^-37 (7e-12), times a
// modest factor for the sums of the blocks: more than ten correct digits, beyond
// the float data's seven and the digits the tables print of any regression whose
// numbers are not of wildly different sizes. Above it, QR.
const double CROSS_PRODUCT_CONDITION = 256;
const int MAX_REFINEMENTS = 10;

void report(const OlsProgress& progress, OlsStage stage) {
    if (progress) progress(stage);
}

// The fit rows (observations without a missing value) of each column, n values:
// column 0 is the intercept (null), then the regressors; y the dependent. Fit row
// i is element i of each, or element row[i] when row is given. The columns are
// the dataset's own values when no observation in the range was dropped or when
// row says which were kept, else copies closed up to the rows kept (what QR needs).
struct Design {
    int n = 0, p = 0;
    std::vector<const float*> columns;
    const float* y = nullptr;
    std::vector<int> row;
    std::vector<std::vector<float>> kept;  // the copies, when there are any
    std::vector<double> scale;             // brings each column's largest |value| into [1/2, 1)
    std::vector<double> norm;              // of each scaled column
    std::vector<Real> sum;                 // of each column, in long double

    FitColumns fit_columns() const {
        return {n, p, columns.data(), row.empty() ? nullptr : row.data()};
    }
    float y_at(int i) const { return y[row.empty() ? i : row[i]]; }
};

// The fit's variables in the dataset: the regressors, then the dependent.
std::vector<std::span<const float>> fit_variables(const DataView& data, int dependent,
                                                  const int* independents, int k) {
    std::vector<std::span<const float>> vars(k + 1);
    for (int j = 0; j < k; j++) vars[j] = data.values(independents[j]);
    vars[k] = data.values(dependent);
    return vars;
}

// Clears keep[q - from] for each observation q from q0 to q1 that is missing in a
// variable, a variable at a time so that each is read in order; an observation
// beyond a variable's count is missing.
void mark_missing(const std::vector<std::span<const float>>& vars, float missing, int from, int q0,
                  int q1, char* keep) {
    for (std::span<const float> v : vars) {
        int last = std::min(q1, (int)v.size());
        for (int q = std::max(q0, last + 1); q <= q1; q++) keep[q - from] = 0;
        const float* values = v.data();
        for (int q = q0; q <= last; q++) keep[q - from] &= values[q - 1] != missing;
    }
}

// keep: which observations of the range have no missing value, when already known
// (then the steps were reported with it); else found here.
OlsOutcome design_matrix(const DataView& data, int dependent, const int* independents, int k,
                         int from, int to, Design& x, const OlsProgress& progress,
                         std::vector<char> keep = {}) {
    int p = k + 1;
    if (keep.empty()) report(progress, OLS_BUILDING_MATRIX);
    std::vector<std::span<const float>> vars = fit_variables(data, dependent, independents, k);
    if (keep.empty()) {
        report(progress, OLS_ZAPPING_MISSINGS);
        // blocks of observations on several threads
        keep.assign(to - from + 1, 1);
        const int span = 1 << 16;
        parallel_for((to - from) / span + 1, [&](int block) {
            int q0 = from + block * span, q1 = std::min(to, q0 + span - 1);
            mark_missing(vars, data.missing, from, q0, q1, keep.data());
        });
    }
    std::vector<int> rows;
    for (int q = from; q <= to; q++)
        if (keep[q - from]) rows.push_back(q - 1);
    x.n = (int)rows.size();
    x.p = p;
    if (x.n <= p) return OLS_TOO_FEW_ROWS;
    bool all_kept = x.n == to - from + 1;
    auto column = [&](std::span<const float> v) -> const float* {
        const float* values = v.data();
        if (all_kept) return values + (from - 1);
        x.kept.emplace_back(x.n);
        for (int i = 0; i < x.n; i++) x.kept.back()[i] = values[rows[i]];
        return x.kept.back().data();
    };
    x.kept.reserve(p);
    x.columns.push_back(nullptr);
    for (int j = 0; j < k; j++) x.columns.push_back(column(vars[j]));
    x.y = column(vars[k]);
    x.scale.assign(p, 1);
    x.norm.assign(p, std::sqrt(0.25 * x.n));  // the intercept, scaled to 1/2
    x.scale[0] = 0.5;
    x.sum.assign(p, 0);
    return OLS_OK;
}

// The power of two that brings a column's largest |value| into [1/2, 1).
double scale_for(float largest) {
    int e = 0;
    if (!(largest > 0 && std::isfinite(largest))) return 1;
    std::frexp(largest, &e);
    return std::ldexp(1.0, -e);
}

// Each column's scale, norm and sum, for the factorisation by QR: a column on each
// thread, each summed in order.
void column_statistics(Design& x) {
    parallel_for(x.p - 1, [&](int c) {
        int j = c + 1;
        const float* col = x.columns[j];
        float largest = 0;
        double squares = 0;
        Real sum = 0;
        for (int i = 0; i < x.n; i++) {
            largest = std::max(largest, std::fabs(col[i]));
            squares += (double)col[i] * col[i];
            sum += col[i];
        }
        x.sum[j] = sum;
        x.scale[j] = scale_for(largest);
        x.norm[j] = std::sqrt(squares) * x.scale[j];
    });
}

// y - X b on fit rows i0 .. i1 - 1, fit row i being element(i) of each column.
template <class Element>
void residual_rows(const Design& x, const std::vector<Real>& b, std::vector<Real>& r, int i0,
                   int i1, Element element) {
    Real b0 = b[0];  // the intercept's column is the first and holds no values
    for (int i = i0; i < i1; i++) r[i] = (Real)x.y[element(i)] - b0;
    // four columns in a sweep, subtracted one after the other as one at a time
    // would, so that a row is read and written once for four
    int j = 1;
    for (; j + 4 <= x.p; j += 4) {
        Real b1 = b[j], b2 = b[j + 1], b3 = b[j + 2], b4 = b[j + 3];
        const float *c1 = x.columns[j], *c2 = x.columns[j + 1], *c3 = x.columns[j + 2],
                    *c4 = x.columns[j + 3];
        for (int i = i0; i < i1; i++) {
            int e = element(i);
            Real v = r[i];
            v -= b1 * c1[e];
            v -= b2 * c2[e];
            v -= b3 * c3[e];
            v -= b4 * c4[e];
            r[i] = v;
        }
    }
    for (; j < x.p; j++) {
        Real bj = b[j];
        const float* col = x.columns[j];
        for (int i = i0; i < i1; i++) r[i] -= bj * col[element(i)];
    }
}

// y - X b in long double for coefficients b in the units of the data; rows in
// blocks on several threads, each row summed the same way on any number of them.
void residuals(const Design& x, const std::vector<Real>& b, std::vector<Real>& r) {
    r.resize(x.n);
    const int rows = 4096;
    parallel_for((x.n + rows - 1) / rows, [&](int block) {
        int i0 = block * rows, i1 = std::min(x.n, i0 + rows);
        if (x.row.empty()) {
            residual_rows(x, b, r, i0, i1, [](int i) { return i; });
        } else {
            const int* row = x.row.data();
            residual_rows(x, b, r, i0, i1, [row](int i) { return row[i]; });
        }
    });
}

// What a factorisation found and gave.
struct Solution {
    std::vector<Real> b;             // coefficients in the units of the data
    std::vector<Real> inverse_diag;  // [(X'X)^-1]_jj in the units of the data
    std::vector<double> inverse;     // the whole (X'X)^-1, row-major, for the inference
    double condition = 0;
    bool nearly_dependent = false;
    bool settled = true;          // the refinement reached its limit of accuracy
    bool regular = true;          // no zero on R's diagonal
    int blocks = 0;               // the rows factored in this many blocks; 0: all at once
    bool cross_products = false;  // solved from the cross-products
    std::vector<double> centred;  // each column's squares about its mean, when known
};

// What the p x p triangle R of the scaled columns says: near dependence, the
// condition estimate and, when it is regular, R^-1.
template <class Matrix>
void examine(const Design& x, const Matrix& r, Solution& s, Matrix& inverse) {
    int p = x.p;
    double largest = 0, smallest = INFINITY, r_norm = 0;
    for (int j = 0; j < p; j++) {
        double d = std::fabs((double)r(j, j));
        largest = std::max(largest, d);
        smallest = std::min(smallest, d);
        if (!(d > NEARLY_DEPENDENT * x.norm[j])) s.nearly_dependent = true;
        for (int i = 0; i <= j; i++) r_norm += (double)r(i, j) * (double)r(i, j);
    }
    s.regular = smallest > 0;
    s.condition = INFINITY;
    if (!s.regular) {
        s.nearly_dependent = true;
        return;
    }
    // The diagonal's ratio can miss a dependence spread over several columns;
    // |R| |R^-1| cannot, and R^-1 is needed for the standard errors anyway.
    inverse = r.template triangularView<Eigen::Upper>().solve(Matrix::Identity(p, p));
    s.condition = std::max(largest / smallest, std::sqrt(r_norm) * (double)inverse.norm());
    if (!(s.condition <= 1 / NEARLY_DEPENDENT)) s.nearly_dependent = true;
}

// (X'X)^-1 = R^-1 R^-T in the units of the data: rows j and l of R^-1 multiplied,
// unscaled; its diagonal also in long double for the classical standard errors.
template <class Matrix>
void keep_inverse_diagonal(const Design& x, const Matrix& inverse, Solution& s) {
    int p = x.p;
    s.inverse_diag.assign(p, 0);
    s.inverse.assign((size_t)p * p, 0);
    for (int j = 0; j < p; j++)
        for (int l = j; l < p; l++) {
            Real sum = 0;
            for (int m = l; m < p; m++) sum += (Real)inverse(j, m) * (Real)inverse(l, m);
            sum *= x.scale[j] * x.scale[l];
            if (l == j) s.inverse_diag[j] = sum;
            s.inverse[(size_t)j * p + l] = s.inverse[(size_t)l * p + j] = (double)sum;
        }
}

// Rows i0 .. i1 - 1 of the scaled columns, then y when the destination has room
// for it, into the rows of out.
template <class Destination>
void copy_rows(const Design& x, int i0, int i1, Destination&& out) {
    using S = typename std::decay_t<Destination>::Scalar;
    int m = i1 - i0;
    out.col(0).setConstant((S)x.scale[0]);
    for (int j = 1; j < x.p; j++) {
        const float* col = x.columns[j] + i0;
        S scale = (S)x.scale[j];
        for (int i = 0; i < m; i++) out(i, j) = (S)col[i] * scale;
    }
    if (out.cols() > x.p)
        for (int i = 0; i < m; i++) out(i, x.p) = (S)x.y[i0 + i];
}

template <class Matrix>
void fill_rows(const Design& x, int i0, int i1, bool with_y, Matrix& a) {
    a.resize(i1 - i0, x.p + (with_y ? 1 : 0));
    copy_rows(x, i0, i1, a);
}

// The values of one block of rows, with the triangle stacked above them: about a
// core's own cache, so that each block is converted and factored where it is.
const int BLOCK_VALUES = 1 << 17;
// The blocks are shared out in this many runs of consecutive blocks, each folded
// on a thread of its own: enough to keep every core busy to the end.
const int MAX_RUNS = 60;

}  // namespace

int ols_block_rows(int columns) { return std::max(columns, BLOCK_VALUES / columns); }

namespace {

// A tall fit in blocks of rows (TSQR): a run of consecutive blocks is folded into
// a triangle of its own, each block of [A y] stacked under the triangle so far and
// the stack factorised again, so that only a block is ever converted to double;
// the runs go to the threads, and their triangles stacked in order are factorised
// once more. That gives the R of the whole, with Q'y in the column of y, and no Q:
// enough when the solution needs no refinement. Blocks and runs are cut by n and p
// alone, so the result is the same on any number of threads. False when the fit
// needs the whole factorisation after all (one block, refinement, or no memory).
bool blocked_solve(const Design& x, double refine, int rows, Solution& s) {
    using Matrix = Eigen::MatrixXd;
    int n = x.n, p = x.p, q = p + 1;
    if (rows <= 0) rows = ols_block_rows(q);
    int blocks = (int)(((long)n + rows - 1) / rows);
    if (blocks < 2) return false;
    int runs = std::min(blocks, MAX_RUNS);
    std::vector<Matrix> tops(runs);
    std::atomic<bool> failed{false};
    parallel_for(runs, [&](int run) {
        try {
            Matrix a(q + rows, q);
            a.topRows(q).setZero();
            int b0 = (int)((long)blocks * run / runs), b1 = (int)((long)blocks * (run + 1) / runs);
            for (int b = b0; b < b1; b++) {
                int i0 = (int)std::min((long)n, (long)b * rows);
                int i1 = (int)std::min((long)n, (long)(b + 1) * rows);
                copy_rows(x, i0, i1, a.middleRows(q, i1 - i0));
                Eigen::Ref<Matrix> stack = a.topRows(q + i1 - i0);
                // Below the triangle's diagonal the reflectors are zero, as the
                // triangle's own zeros are, so the stack is the next block's top.
                Eigen::HouseholderQR<Eigen::Ref<Matrix>> qr(stack);
            }
            tops[run] = a.topRows(q);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) return false;
    Matrix stacked(runs * q, q);
    for (int b = 0; b < runs; b++) stacked.middleRows(b * q, q) = tops[b];
    tops.clear();
    Eigen::HouseholderQR<Eigen::Ref<Matrix>> qr(stacked);
    Matrix r = stacked.topLeftCorner(p, p).triangularView<Eigen::Upper>();
    Matrix inverse;
    examine(x, r, s, inverse);
    if (!s.regular) return true;
    if (s.condition > refine) return false;
    Eigen::VectorXd c = r.triangularView<Eigen::Upper>().solve(stacked.col(p).head(p));
    s.b.resize(p);
    for (int j = 0; j < p; j++) s.b[j] = (Real)c(j) * x.scale[j];
    keep_inverse_diagonal(x, inverse, s);
    s.blocks = blocks;
    return true;
}

// Converts m values to double into to, raising top to the largest |value| (a
// value that is not a number aside); true when one of them is the missing value.
bool convert_values(const float* values, int m, double* to, float missing, float& top) {
    int i = 0;
    bool any_missing = false;
#if defined(__SSE2__)
    // four at a time: the compiler keeps this loop scalar for its maximum
    const __m128 sign = _mm_set1_ps(-0.0f), marker = _mm_set1_ps(missing);
    __m128 largest = _mm_set1_ps(top), found = _mm_setzero_ps();
    for (; i + 4 <= m; i += 4) {
        __m128 v = _mm_loadu_ps(values + i);
        largest = _mm_max_ps(largest, _mm_andnot_ps(sign, v));
        found = _mm_or_ps(found, _mm_cmpeq_ps(v, marker));
        _mm_storeu_pd(to + i, _mm_cvtps_pd(v));
        _mm_storeu_pd(to + i + 2, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
    }
    float lanes[4];
    _mm_storeu_ps(lanes, largest);
    for (float l : lanes) top = std::max(top, l);
    any_missing = _mm_movemask_ps(found) != 0;
#endif
    for (; i < m; i++) {
        top = std::max(top, std::fabs(values[i]));
        any_missing |= values[i] == missing;
        to[i] = values[i];
    }
    return any_missing;
}

// A tall fit from the cross-products of [1 X y], read straight from the dataset:
// each block of the range's observations is marked for its missing values, and
// its other rows converted to double and their products added to its run's. The
// blocks are cut by the range and p alone, in runs of consecutive blocks as in
// blocked_solve, and the runs' sums added in order, so the sums are the same on any
// number of threads. Then the Cholesky factor of the scaled X'X, which is the R of
// QR up to rounding. A product of two floats is exact in double, so the columns
// are scaled afterwards, exactly, by their powers of two. The triangle gives,
// besides, each regressor's sum of squares about its mean: the intercept comes
// first, so the rows below it are the factor of the centred X'X.
// The fit is left to QR (s not solved from the cross-products) when the kept rows
// are a block or less, when there is no memory for the sums, or when the condition
// is above what the squared condition leaves correct; keep then tells which
// observations the pass kept, when it ran.
OlsOutcome cross_product_fit(const DataView& data, int dependent, const int* independents, int k,
                             int from, int to, int rows, const OlsProgress& progress, Design& x,
                             Solution& s, std::vector<char>& keep) {
    using Matrix = Eigen::MatrixXd;
    int p = k + 1, q = p + 1;
    if (rows <= 0) rows = ols_block_rows(q);
    int range = to - from + 1;
    int blocks = (int)(((long)range + rows - 1) / rows);
    // |R| |R^-1| in the Frobenius norm is at least p for any R, so a fit of more
    // columns than the bound could never pass it.
    if (blocks < 2 || p > CROSS_PRODUCT_CONDITION) return OLS_OK;
    report(progress, OLS_BUILDING_MATRIX);
    std::vector<std::span<const float>> vars = fit_variables(data, dependent, independents, k);
    report(progress, OLS_ZAPPING_MISSINGS);
    keep.assign(range, 1);
    int runs = std::min(blocks, MAX_RUNS);
    std::vector<Matrix> sums(runs);
    std::vector<std::vector<float>> largest(runs);  // of each column's |values|
    std::atomic<bool> failed{false};
    parallel_for(runs, [&](int run) {
        try {
            Matrix a(rows, q), g = Matrix::Zero(q, q);
            std::vector<float> top(q, 0), trial;
            std::vector<int> kept(rows);
            int b0 = (int)((long)blocks * run / runs), b1 = (int)((long)blocks * (run + 1) / runs);
            for (int b = b0; b < b1; b++) {
                int q0 = from + b * rows, q1 = std::min(to, q0 + rows - 1);
                // The next block's values are fetched while this one is multiplied,
                // as its hundred short runs of memory are more than the processor
                // foresees by itself.
                if (b + 1 < b1)
                    for (std::span<const float> v : vars) {
                        int e0 = std::min(q1, (int)v.size()),
                            e1 = std::min(q1 + rows, (int)v.size());
                        for (int e = e0; e < e1; e += 16) __builtin_prefetch(v.data() + e, 0, 2);
                    }
                // Most blocks have no missing value: converted as they stand, and
                // only a block that has one marked and its kept rows converted.
                int m = q1 - q0 + 1;
                bool whole = true;
                for (std::span<const float> v : vars) whole &= (int)v.size() >= q1;
                trial = top;  // the largest values count only the rows kept
                for (int j = 1; j < q && whole; j++)
                    whole = !convert_values(vars[j - 1].data() + (q0 - 1), m, &a(0, j),
                                            data.missing, trial[j]);
                if (whole) {
                    std::swap(top, trial);
                } else {
                    mark_missing(vars, data.missing, from, q0, q1, keep.data());
                    m = 0;
                    for (int o = q0; o <= q1; o++)
                        if (keep[o - from]) kept[m++] = o - 1;
                    for (int j = 1; j < q; j++) {
                        const float* values = vars[j - 1].data();
                        double* column = &a(0, j);
                        float t = top[j];
                        for (int i = 0; i < m; i++) {
                            float v = values[kept[i]];
                            t = std::max(t, std::fabs(v));
                            column[i] = v;
                        }
                        top[j] = t;
                    }
                }
                if (m == 0) continue;
                a.col(0).head(m).setOnes();
                g.selfadjointView<Eigen::Lower>().rankUpdate(a.topRows(m).transpose());
            }
            sums[run] = std::move(g);
            largest[run] = std::move(top);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    });
    if (failed) {
        keep.clear();  // not every block was marked
        return OLS_OK;
    }
    Matrix& g = sums[0];
    for (int run = 1; run < runs; run++) g += sums[run];
    int n = (int)std::llround(g(0, 0));  // the kept rows, counted exactly
    if (n <= p) return OLS_TOO_FEW_ROWS;
    if (n <= rows) return OLS_OK;
    x.n = n;
    x.p = p;
    if (n < range) {
        x.row.reserve(n);
        for (int o = from; o <= to; o++)
            if (keep[o - from]) x.row.push_back(o - 1);
    }
    int first = n < range ? 0 : from - 1;  // the element of fit row 0, when none was dropped
    x.columns.push_back(nullptr);
    for (int j = 0; j < k; j++) x.columns.push_back(vars[j].data() + first);
    x.y = vars[k].data() + first;
    x.scale.assign(p, 1);
    x.norm.assign(p, std::sqrt(0.25 * n));  // the intercept, scaled to 1/2
    x.scale[0] = 0.5;
    x.sum.assign(p, 0);
    for (int j = 1; j < p; j++) {
        float top = 0;
        for (int run = 0; run < runs; run++) top = std::max(top, largest[run][j]);
        x.scale[j] = scale_for(top);
        x.norm[j] = std::sqrt(g(j, j)) * x.scale[j];
        x.sum[j] = g(j, 0);
    }
    Matrix xx(p, p);
    Eigen::VectorXd xy(p);
    for (int j = 0; j < p; j++) {
        for (int i = j; i < p; i++) xx(i, j) = g(i, j) * x.scale[i] * x.scale[j];
        xy(j) = g(p, j) * x.scale[j];
    }
    Eigen::LLT<Matrix, Eigen::Lower> llt(xx);
    if (llt.info() != Eigen::Success) return OLS_OK;
    Matrix r = llt.matrixU();
    Matrix inverse;
    examine(x, r, s, inverse);
    if (!s.regular || s.nearly_dependent || !(s.condition <= CROSS_PRODUCT_CONDITION)) {
        s = Solution();
        return OLS_OK;
    }
    Eigen::VectorXd c = llt.solve(xy);
    s.b.resize(p);
    for (int j = 0; j < p; j++) s.b[j] = (Real)c(j) * x.scale[j];
    keep_inverse_diagonal(x, inverse, s);
    s.centred.assign(p, 0);  // the intercept's, about its own mean
    for (int j = 1; j < p; j++) {
        double sum = 0;
        for (int i = 1; i <= j; i++) sum += r(i, j) * r(i, j);
        s.centred[j] = sum / (x.scale[j] * x.scale[j]);
    }
    s.blocks = blocks;
    s.cross_products = true;
    return OLS_OK;
}

// The factorisation in precision S and the solution from it. A condition above
// give_up leaves the solution empty for a longer precision to find; above refine
// the solution is refined. block_rows: the rows of a block, 0 for the cache's.
template <class S>
Solution factor_and_solve(const Design& x, double refine, double give_up, int block_rows) {
    using Matrix = Eigen::Matrix<S, Eigen::Dynamic, Eigen::Dynamic>;
    using Vector = Eigen::Matrix<S, Eigen::Dynamic, 1>;
    Solution s;
    if constexpr (std::is_same_v<S, double>)
        if (blocked_solve(x, refine, block_rows, s)) return s;
    s = Solution();
    int n = x.n, p = x.p;
    Matrix a;
    fill_rows(x, 0, n, false, a);
    Eigen::HouseholderQR<Eigen::Ref<Matrix>> qr(a);  // in place: a holds R and the reflectors
    auto r = a.topLeftCorner(p, p).template triangularView<Eigen::Upper>();
    Matrix inverse;
    examine(x, Matrix(r), s, inverse);
    if (!s.regular || !(s.condition <= give_up)) return s;

    Vector y(n);
    for (int i = 0; i < n; i++) y(i) = (S)x.y[i];
    Vector qty = qr.householderQ().transpose() * y;
    Vector c0 = r.solve(qty.head(p));
    std::vector<Real> c(p);  // coefficients of the scaled columns
    for (int j = 0; j < p; j++) c[j] = (Real)c0(j);
    auto unscaled = [&](const std::vector<Real>& scaled) {
        std::vector<Real> b(p);
        for (int j = 0; j < p; j++) b[j] = scaled[j] * x.scale[j];
        return b;
    };

    if (s.condition > refine) {
        // Refinement of the augmented system [I A; A' 0] [r; c] = [y; 0] with the
        // factorisation (Bjorck): each step corrects the residual and the solution
        // together from f = y - r - A c and g = -A' r, both taken in long double.
        std::vector<Real> res, fitted;
        Real last_change = INFINITY, change = 0, size = 0;
        for (int step = 0; step < MAX_REFINEMENTS; step++) {
            residuals(x, unscaled(c), fitted);  // y - A c
            if (step == 0) res = fitted;
            Vector f(n), g(p);
            for (int i = 0; i < n; i++) f(i) = (S)(fitted[i] - res[i]);
            for (int j = 0; j < p; j++) {
                Real sum = 0;
                if (!x.columns[j])
                    for (int i = 0; i < n; i++) sum += res[i];
                else
                    for (int i = 0; i < n; i++) sum += x.columns[j][i] * res[i];
                g(j) = (S)(-sum * x.scale[j]);
            }
            Vector u = qr.householderQ().transpose() * f;
            Vector h = r.transpose().solve(g);
            Vector dc = r.solve(u.head(p) - h);
            u.head(p) = h;
            Vector dr = qr.householderQ() * u;
            size = change = 0;
            for (int j = 0; j < p; j++) {
                c[j] += (Real)dc(j);
                size = std::max(size, std::fabs(c[j]));
                change = std::max(change, (Real)std::fabs(dc(j)));
            }
            for (int i = 0; i < n; i++) res[i] += (Real)dr(i);
            // Done where the corrections stop shrinking: the limit the residuals'
            // precision sets, for the smallest coefficient as for the largest.
            if (!(change > 0) || !(change < 0.5L * last_change)) break;
            last_change = change;
        }
        // A refinement that stalls far from that limit has diverged.
        s.settled = change <= 0x1p-30L * size;
    }
    s.b = unscaled(c);
    keep_inverse_diagonal(x, inverse, s);
    return s;
}

// Exact collinearity of the intercept and the regressors.
OlsOutcome rank_verdict(const Design& x) {
    int dependent_at = first_dependent_column(x.fit_columns());
    if (dependent_at == -2) return OLS_NO_SUB_MEMORY;
    if (dependent_at >= 0) return dependent_at == x.p - 1 ? OLS_SINGULAR_LAST : OLS_SINGULAR;
    return OLS_OK;
}

// An exact fit is recognised as one: when the coefficients rounded to double, or
// to float, reproduce every observation, they are the solution and the residuals
// are zero rather than the rounding noise of long double.
void exact_fit_check(const Design& x, std::vector<Real>& b, std::vector<Real>& r) {
    for (int digits : {53, 24}) {
        std::vector<Real> rounded(b.size()), again;
        for (size_t j = 0; j < b.size(); j++)
            rounded[j] = digits == 53 ? (Real)(double)b[j] : (Real)(float)b[j];
        residuals(x, rounded, again);
        if (std::all_of(again.begin(), again.end(), [](Real v) { return v == 0; })) {
            b = rounded;
            r = again;
            return;
        }
    }
}

// Sums of squares, F, R-square and the coefficient statistics, summed in long
// double and held in double.
void fit_statistics(const Design& x, const Solution& s, OlsFit& fit) {
    int n = x.n, p = x.p, k = p - 1;
    fit.coefficient = s.b;
    std::vector<Real> r;
    residuals(x, fit.coefficient, r);
    // Blocks of rows on several threads, their sums added in order.
    const int rows = 1 << 14;
    int blocks = (n + rows - 1) / rows;
    std::vector<Real> part(2 * (size_t)blocks);
    auto in_blocks = [&](auto&& sums) {
        parallel_for(blocks, [&](int block) {
            int i0 = block * rows, i1 = std::min(n, i0 + rows);
            Real a = 0, b = 0;
            sums(i0, i1, a, b);
            part[2 * block] = a;
            part[2 * block + 1] = b;
        });
        Real a = 0, b = 0;
        for (int block = 0; block < blocks; block++) {
            a += part[2 * block];
            b += part[2 * block + 1];
        }
        return std::pair(a, b);
    };
    auto [y_sum, sse] = in_blocks([&](int i0, int i1, Real& y_sum, Real& sse) {
        for (int i = i0; i < i1; i++) {
            y_sum += x.y_at(i);
            sse += r[i] * r[i];
        }
    });
    Real y_mean = y_sum / n;
    auto [sst, ssr] = in_blocks([&](int i0, int i1, Real& sst, Real& ssr) {
        for (int i = i0; i < i1; i++) {
            Real y = x.y_at(i);
            sst += (y - y_mean) * (y - y_mean);
            ssr += (y - r[i] - y_mean) * (y - r[i] - y_mean);
        }
    });
    if (sse <= 1e-24L * sst) {
        exact_fit_check(x, fit.coefficient, r);
        sse = 0;
        for (Real v : r) sse += v * v;
    }
    fit.observations = n;
    fit.d1 = k;
    fit.d2 = n - p;
    fit.xtx_inverse = s.inverse;
    fit.rows.residual.assign(r.begin(), r.end());
    Real msr = ssr / fit.d1, mse = sse / fit.d2;
    Real f = msr / mse;
    Real r2 = ssr / sst;
    fit.y_mean = (double)y_mean;
    fit.sst = (double)sst;
    fit.ssr = (double)ssr;
    fit.sse = (double)sse;
    fit.msr = (double)msr;
    fit.mse = (double)mse;
    fit.mst = (double)(sst / (n - 1));
    fit.f = (double)f;
    fit.r_square = (double)r2;
    fit.adj_r_square = (double)(1 - (1 - r2) * (n - 1) / (Real)(n - p));
    fit.root_mse = (double)std::sqrt(mse);
    fit.not_converged = 0;
    auto note = [&fit](BetaResult b) {
        if (!b.converged) fit.not_converged++;
        return b.value;
    };
    fit.prob_f = note(f_cumulative((double)f, fit.d1, fit.d2));

    fit.std_error.assign(k, 0);
    fit.t.assign(k, 0);
    fit.prob_t.assign(k, 0);
    fit.mean.assign(k, 0);
    for (int j = 1; j <= k; j++) fit.mean[j - 1] = (double)(x.sum[j] / n);
    for (int j = 1; j <= k; j++) {
        Real se = std::sqrt(mse * s.inverse_diag[j]);
        Real t = fit.coefficient[j] / se;
        fit.std_error[j - 1] = (double)se;
        fit.t[j - 1] = (double)t;
        fit.prob_t[j - 1] = note(t_within((double)t, fit.d2));
    }
}

OlsOutcome fit_ols_unguarded(const DataView& data, int dependent, const int* independents, int k,
                             int from, int to, OlsFit& fit, const OlsProgress& progress,
                             RankTest rank_test, int block_rows, OlsMethod method) {
    int p = k + 1;
    int n = to - from + 1;
    if (n <= p) return OLS_MORE_VARIABLES;
    if (n - p - 1 <= 0) return OLS_TOO_FEW_POSITIONS;
    Design x;
    Solution s;
    std::vector<char> keep;
    OlsOutcome outcome = OLS_OK;
    if (method == OLS_CROSS_PRODUCTS_WHEN_SAFE)
        outcome = cross_product_fit(data, dependent, independents, k, from, to, block_rows,
                                    progress, x, s, keep);
    if (outcome != OLS_OK) return outcome;
    if (!s.cross_products) {
        x = Design();
        outcome =
            design_matrix(data, dependent, independents, k, from, to, x, progress, std::move(keep));
        if (outcome != OLS_OK) return outcome;
        column_statistics(x);
    }
    report(progress, OLS_BUILDING_SYSTEM);
    if (!s.cross_products)
        s = factor_and_solve<double>(x, REFINE_CONDITION, LONG_DOUBLE_CONDITION, block_rows);
    report(progress, OLS_ELIMINATING);
    fit.exact_rank_test = s.nearly_dependent || rank_test == RANK_TEST_ALWAYS;
    if (fit.exact_rank_test && (outcome = rank_verdict(x)) != OLS_OK) return outcome;
    report(progress, OLS_SUBSTITUTING);
    fit.long_double = s.b.empty() || !s.settled;
    if (fit.long_double) {
        s = factor_and_solve<long double>(x, 0, INFINITY, block_rows);
        if (!s.regular) return OLS_SINGULAR;
    }
    fit.condition = s.condition;
    fit.blocks = s.blocks;
    fit.cross_products = s.cross_products;
    fit.centred_squares = s.centred;
    fit_statistics(x, s, fit);
    fit.rows.n = x.n;
    fit.rows.p = x.p;
    fit.rows.columns = std::move(x.columns);
    fit.rows.y = x.y;
    fit.rows.row = std::move(x.row);
    fit.rows.kept = std::move(x.kept);  // the columns' copies move with their pointers
    return OLS_OK;
}

}  // namespace

OlsOutcome fit_ols(const DataView& data, int dependent, const int* independents, int k, int from,
                   int to, OlsFit& fit, const OlsProgress& progress, RankTest rank_test,
                   int block_rows, OlsMethod method) {
    ParallelShare share((double)(k + 1) * std::max(0, to - from + 1) * sizeof(float));
    try {
        return fit_ols_unguarded(data, dependent, independents, k, from, to, fit, progress,
                                 rank_test, block_rows, method);
    } catch (const std::bad_alloc&) {
        return OLS_NO_MEMORY;
    }
}

namespace {

// A right-aligned number cell; room as format_number takes it.
void number(Output& out, double value, int width, int decimals, int room = 0) {
    char text[TEXT_SIZE];
    format_number(text, value, width, decimals, room);
    out.next_cell(text, ALIGN_RIGHT);
}

const char BLANK14[] = "              ";
// The summary statistics are the last cell of their rows, so only a number wider
// than the other tables' cells takes the exponent form.
const int SUMMARY_ROOM = 14;

void print_tables(Workbench& wb, int dependent, const int* independents, int k, const OlsFit& fit) {
    Output& out = wb.out;
    // A dependent without variation leaves nothing to explain: F, the R-squares
    // and the t statistics are undefined, whatever the rounding left in them.
    bool flat = !(fit.sst > 0);
    out.open_table(2, "OLS Regression Results: Summary Statistics");
    table_cell(out, true, ALIGN_CENTRE, "   Number of obs   ");
    table_cell(out, false, ALIGN_CENTRE, "%i", fit.observations);
    out.end_row();
    table_cell(out, true, ALIGN_CENTRE, "    F(%4d,%4d)   ", fit.d1, fit.d2);
    number(out, flat ? NAN : fit.f, 6, 4, SUMMARY_ROOM);
    out.end_row();
    const struct {
        const char* label;
        double value;
    } rows[] = {{"         Prob(F)   ", flat ? NAN : fit.prob_f},
                {"        R-square   ", flat ? NAN : fit.r_square},
                {"    Adj R-square   ", flat ? NAN : fit.adj_r_square},
                {"        Root MSE   ", fit.root_mse}};
    for (const auto& row : rows) {
        table_cell(out, true, ALIGN_CENTRE, "%s", row.label);
        number(out, row.value, 6, 4, SUMMARY_ROOM);
        out.end_row();
    }
    out.close_table(2);

    out.open_table(4, "OLS Regression Results: Model SS vs. Residual SS");
    const char* header[] = {"Source   ", "            SS", "            df", "            MS"};
    for (int i = 0; i < 4; i++) table_cell(out, i == 0, ALIGN_CENTRE, "%s", header[i]);
    out.end_row();
    out.print_rule(4);
    auto ss_row = [&](const char* label, double ss, int df, double ms) {
        table_cell(out, true, ALIGN_CENTRE, "%s", label);
        number(out, ss, 14, 3);
        table_cell(out, false, ALIGN_RIGHT, "%14i", df);
        number(out, ms, 14, 3);
        out.end_row();
    };
    ss_row("Model    ", fit.ssr, fit.d1, fit.msr);
    ss_row("Residual ", fit.sse, fit.d2, fit.mse);
    out.print_rule(4);
    ss_row("Total    ", fit.sst, fit.observations - 1, fit.mst);
    out.close_table(4);

    out.open_table(6, "OLS Regression Results: Estimates of Coefficients");
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Variable");
    const char* heads[] = {"   Coefficient", "    Std. Error", "             t", "       Prob(t)",
                           "          Mean"};
    for (const char* h : heads) table_cell(out, false, ALIGN_CENTRE, "%s", h);
    out.end_row();
    out.print_rule(6);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, wb.data.variables[dependent].name);
    for (int i = 0; i < 4; i++) table_cell(out, false, ALIGN_RIGHT, "%s", BLANK14);
    number(out, fit.y_mean, 14, 3);
    out.end_row();
    out.print_rule(6);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "(intcpt)");
    number(out, (double)fit.coefficient[0], 14, 3);
    for (int i = 0; i < 4; i++) table_cell(out, false, ALIGN_RIGHT, "%s", BLANK14);
    out.end_row();
    out.print_rule(6);
    for (int j = 0; j < k; j++) {
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, wb.data.variables[independents[j]].name);
        double values[] = {(double)fit.coefficient[j + 1], fit.std_error[j], flat ? NAN : fit.t[j],
                          flat ? NAN : fit.prob_t[j], fit.mean[j]};
        for (double v : values) number(out, v, 14, 3);
        out.end_row();
    }
    out.close_table(6);
}

void store_fitted(Workbench& wb, Host& host, const int* independents, int k, int from, int to,
                  const OlsFit& fit, const FittedTarget& target) {
    FittedStore store;
    store.name = target.name;
    store.overwrite = target.overwrite;
    store.label = "Fitted Values from OLS Regression";
    store.full_stores_nothing = true;
    store.exists = "Variable Name for Fitted Values Already Exists";
    store.no_room = store.no_memory = "No Room to Add Fitted Variable";
    // The sum is taken in long double, as the coefficients of an ill-conditioned
    // fit are large and of both signs.
    auto compute = [&](std::vector<float>& values) {
        linear_predictions(wb.view(), fit.coefficient, independents, k, from, to,
                           [](Real s) { return s; }, values);
        return true;
    };
    int v;
    if (store_fitted_values(wb, host, store, compute, &v) == FITTED_STORED)
        wb.out.print_linef("reg", "%d fitted observations stored in %s", to,
                           wb.data.variables[v].name);
}

// The tables that follow the three classical ones, and the residual plots; all
// read the fit's rows, so they come before the fitted values change the dataset.
void print_inference(Workbench& wb, Host& host, const int* independents, int k, const OlsFit& fit,
                     const InferenceOptions& inference) {
    std::vector<std::string> names;
    for (int j = 0; j < k; j++) names.push_back(wb.data.variables[independents[j]].name);
    print_coefficient_tests(wb.out, coefficient_tests(fit, inference.errors, inference.lags),
                            names);
    if (inference.diagnostics) print_residual_diagnostics(wb.out, residual_diagnostics(fit));
    if (inference.plots) residual_plots(wb, host, fit, inference.plot_prefix);
}

const char* stage_status(OlsStage stage) {
    switch (stage) {
        case OLS_BUILDING_MATRIX: return "Building Matrix... ";
        case OLS_ZAPPING_MISSINGS: return "Zapping Missings...";
        case OLS_BUILDING_SYSTEM: return "Building System of Equations";
        case OLS_ELIMINATING: return "Gauss Eliminating ... ";
        case OLS_SUBSTITUTING: return "Doing Substitions...";
    }
    return "";
}

const char* outcome_alert(OlsOutcome outcome) {
    switch (outcome) {
        case OLS_OK: return nullptr;
        case OLS_MORE_VARIABLES: return "More Variables than Observations";
        case OLS_TOO_FEW_POSITIONS: return "Not Enough Observations for Number of Variables";
        case OLS_NO_MEMORY: return "Not Enough Memory to Build Regression Matrix";
        case OLS_TOO_FEW_ROWS: return "Not Enough Actual Observations in Data";
        case OLS_SINGULAR: return "The Regression Matrix is Singular!";
        case OLS_SINGULAR_LAST: return "The Reduced Regression Matrix is Singular!";
        case OLS_NO_SUB_MEMORY: return "Not Enough Memory to Build Regression Sub-Matrix";
    }
    return nullptr;
}

}  // namespace

void ols_regression(Workbench& wb, Host& host, int dependent, const int* independents, int k,
                    int from, int to, const FittedTarget& fitted,
                    const InferenceOptions& inference) {
    OlsFit fit;
    auto progress = [&host](OlsStage stage) { host.state.show_status(stage_status(stage)); };
    OlsOutcome outcome = fit_ols(wb.view(), dependent, independents, k, from, to, fit, progress);
    if (const char* alert = outcome_alert(outcome)) {
        host.dialogs.alert(alert, "", "");
        return;
    }
    for (int i = 0; i < fit.not_converged; i++)
        host.dialogs.warn(BETA_NOT_CONVERGED, BETA_NOT_CONVERGED_HINT, "");
    host.state.show_status("Displaying Regression Results");
    print_tables(wb, dependent, independents, k, fit);
    // The robust errors and the tests hold copies of the design: on a large fit
    // they may find no memory, which refuses them alone.
    try {
        print_inference(wb, host, independents, k, fit, inference);
    } catch (const std::bad_alloc&) {
        host.dialogs.warn("Not Enough Memory for the Coefficients and Tests", "", "");
    }
    store_fitted(wb, host, independents, k, from, to, fit, fitted);
}

namespace {
const char* const ERROR_WORDS[] = {"classical", "hc0", "hc1", "hc2", "hc3", "hac"};
}

StandardErrors standard_errors_named(const std::string& word) {
    for (int e = SE_HC0; e <= SE_HAC; e++)
        if (word == ERROR_WORDS[e]) return (StandardErrors)e;
    return SE_CLASSICAL;
}

const char* standard_errors_word(StandardErrors errors) { return ERROR_WORDS[errors]; }

std::vector<int> checked_regressors(Host& host, int dependent, const std::vector<int>& chosen,
                                    int from, int to) {
    std::vector<int> independents;
    for (int v : chosen)
        if (v != dependent) independents.push_back(v);
    const char* refusal = nullptr;
    if (from > to)
        refusal = "From Value Greater than to Value!";
    else if (dependent < 0)
        refusal = "No Dependent Variable Selected!";
    else if (independents.empty())
        refusal = "No Independent Variables Selected!";
    if (refusal) {
        host.dialogs.alert(refusal, "", "");
        host.state.show_status("Waiting for Variable Selection");
        return {};
    }
    return independents;
}

void regression_go(Workbench& wb, Host& host, const RegressionRequest& given) {
    host.state.show_status("Starting Regression ...");
    RangeCommand command(wb, host, "regress", given, RANGE_NOT_BUSY);
    RegressionRequest request = given;
    request.from = command.from;
    request.to = command.to;
    std::vector<int> independents =
        checked_regressors(host, request.dependent, request.independents, request.from, request.to);
    if (independents.empty()) return;

    char equation[TEXT_SIZE];
    snprintf(equation, sizeof equation, "OLS Regression Equation: %s = a ",
             wb.data.variables[request.dependent].name);
    for (size_t j = 0; j < independents.size(); j++) {
        size_t used = strlen(equation);
        snprintf(equation + used, sizeof equation - used, "+ b%d * %s ", (int)j + 1,
                 wb.data.variables[independents[j]].name);
    }
    wb.out.print_line("reg", equation);
    ols_regression(wb, host, request.dependent, independents.data(), (int)independents.size(),
                   request.from, request.to, request.fitted, request.inference);
    host.state.show_status("Waiting for Variable Selection");
}
