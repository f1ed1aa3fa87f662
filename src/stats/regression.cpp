#include "stats/regression.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "core/workbench.h"
#include "stats/probability.h"

namespace {

using u64 = unsigned long long;
using u128 = unsigned __int128;
using Real = long double;

// ---- exact rank test ----------------------------------------------------------
//
// Singularity must mean exact collinearity of the stored values, neither a
// tolerance that would refuse a hard but regular problem (a polynomial of degree
// ten) nor rounding noise that would let two identical columns through. Every
// float is an integer times a power of two, so a column scaled by its smallest
// power is a column of integers, and the rank over the rationals is found by
// elimination modulo a large prime. A column that depends on the ones before it
// does so modulo every prime, so no exact dependence is missed; a false one needs
// the prime to divide a particular nonzero minor, which a second prime rules out.

const u64 PRIMES[2] = {2305843009213693951ULL, 4611686018427387847ULL};  // 2^61-1, 2^62-57

u64 mul_mod(u64 a, u64 b, u64 p) { return (u64)((u128)a * b % p); }

u64 pow_mod(u64 base, u64 e, u64 p) {
    u64 r = 1;
    for (base %= p; e; e >>= 1) {
        if (e & 1) r = mul_mod(r, base, p);
        base = mul_mod(base, base, p);
    }
    return r;
}

// Index of the first column of the n x p column-major matrix x that lies in the
// span of the columns before it, modulo p; -1 when the columns are independent.
int first_dependent_column(const Real* x, int n, int p, u64 prime) {
    std::unique_ptr<u64[]> m(new (std::nothrow) u64[(size_t)n * p]);
    if (!m) return -2;
    for (int c = 0; c < p; c++) {
        const Real* col = x + (size_t)c * n;
        int lowest = 1 << 30;
        for (int i = 0; i < n; i++) {
            if (col[i] == 0 || !std::isfinite(col[i])) continue;
            int e;
            frexpl(col[i], &e);
            if (e < lowest) lowest = e;
        }
        for (int i = 0; i < n; i++) {
            u64 v = 0;
            if (!std::isfinite(col[i])) {
                v = 1;  // no rank to speak of; the fit itself turns to nan
            } else if (col[i] != 0) {
                int e;
                float f = (float)frexpl(col[i], &e);  // the data are floats: 24 bits
                long long mantissa = (long long)ldexpf(f, 24);
                u64 magnitude = (u64)(mantissa < 0 ? -mantissa : mantissa) % prime;
                v = mul_mod(magnitude, pow_mod(2, (u64)(e - lowest), prime), prime);
                if (mantissa < 0 && v) v = prime - v;
            }
            m[(size_t)i * p + c] = v;
        }
    }
    int rank = 0;
    for (int c = 0; c < p; c++) {
        int pivot = -1;
        for (int r = rank; r < n; r++)
            if (m[(size_t)r * p + c]) {
                pivot = r;
                break;
            }
        if (pivot < 0) return c;
        u64* top = &m[(size_t)rank * p];
        if (pivot != rank)
            for (int cc = c; cc < p; cc++) std::swap(top[cc], m[(size_t)pivot * p + cc]);
        u64 inverse = pow_mod(top[c], prime - 2, prime);
        for (int r = rank + 1; r < n; r++) {
            u64* row = &m[(size_t)r * p];
            if (!row[c]) continue;
            u64 factor = mul_mod(row[c], inverse, prime);
            for (int cc = c + 1; cc < p; cc++) {
                u64 sub = mul_mod(factor, top[cc], prime);
                row[cc] = row[cc] >= sub ? row[cc] - sub : row[cc] + prime - sub;
            }
            row[c] = 0;
        }
        rank++;
    }
    return -1;
}

// ---- least squares by Householder QR -----------------------------------------
//
// The cross-products of raw columns square the condition number; a QR
// factorisation of the data matrix itself, in long double with each column scaled
// by a power of two, keeps every digit single precision can show even for a
// polynomial of degree ten.

struct Qr {
    int n, p;
    std::unique_ptr<Real[]> a;  // column-major n x p: R above the diagonal, v below
    std::vector<Real> diag, beta;
};

bool factor(Qr& q) {
    int n = q.n, p = q.p;
    q.diag.assign(p, 0);
    q.beta.assign(p, 0);
    for (int j = 0; j < p; j++) {
        Real* col = &q.a[(size_t)j * n];
        Real norm = 0;
        for (int i = j; i < n; i++) norm += col[i] * col[i];
        norm = std::sqrt(norm);
        if (norm == 0) return false;
        Real alpha = col[j] > 0 ? -norm : norm;
        col[j] -= alpha;  // v = x - alpha e1
        q.beta[j] = 1 / (norm * (norm + std::fabs(col[j] + alpha)));
        q.diag[j] = alpha;
        for (int k = j + 1; k < p; k++) {
            Real* other = &q.a[(size_t)k * n];
            Real s = 0;
            for (int i = j; i < n; i++) s += col[i] * other[i];
            s *= q.beta[j];
            for (int i = j; i < n; i++) other[i] -= s * col[i];
        }
    }
    return true;
}

// Least-squares solution of (scaled) x c = r with the factorisation.
std::vector<Real> solve(const Qr& q, std::vector<Real> r) {
    int n = q.n, p = q.p;
    for (int j = 0; j < p; j++) {
        const Real* v = &q.a[(size_t)j * n];
        Real s = 0;
        for (int i = j; i < n; i++) s += v[i] * r[i];
        s *= q.beta[j];
        for (int i = j; i < n; i++) r[i] -= s * v[i];
    }
    std::vector<Real> c(p);
    for (int j = p - 1; j >= 0; j--) {
        Real s = r[j];
        for (int k = j + 1; k < p; k++) s -= q.a[(size_t)k * n + j] * c[k];
        c[j] = s / q.diag[j];
    }
    return c;
}

Real r_entry(const Qr& q, int row, int col) {
    return row == col ? q.diag[row] : q.a[(size_t)col * q.n + row];
}

float printable(float v) { return std::isnan(v) ? NAN : v; }

// 1 - I_x(a, b); a fraction that ran out of terms is counted for the caller to warn.
float upper_probability(float a, float b, float x, int& not_converged) {
    BetaResult r = incomplete_beta(a, b, x);
    if (!r.converged) not_converged++;
    return 1.0f - r.value;
}

void report(const OlsProgress& progress, OlsStage stage) {
    if (progress) progress(stage);
}

// The rows without a missing value, as column-major columns: 0 the intercept,
// 1 .. k the regressors, p = k + 1 the dependent.
struct Design {
    int n = 0, p = 0;
    std::unique_ptr<Real[]> data;
    const Real* column(int j) const { return &data[(size_t)j * n]; }
};

OlsOutcome design_matrix(const Workbench& wb, int dependent, const int* independents, int k,
                         int from, int to, Design& x, const OlsProgress& progress) {
    int p = k + 1;
    int n = to - from + 1;
    report(progress, OLS_BUILDING_MATRIX);
    x.data.reset(new (std::nothrow) Real[(size_t)(p + 1) * n]);
    if (!x.data) return OLS_NO_MEMORY;
    Real* data = x.data.get();
    auto value = [&](int v, int q) {
        const Variable& var = wb.data.variables[v];
        return q >= 1 && q <= var.count ? var.values[q - 1] : wb.prefs.missing_value;
    };

    report(progress, OLS_ZAPPING_MISSINGS);
    int rows = 0;
    for (int q = from; q <= to; q++) {
        bool missing = is_missing(wb, value(dependent, q));
        for (int j = 0; j < k && !missing; j++) missing = is_missing(wb, value(independents[j], q));
        if (missing) continue;
        data[rows] = 1;
        for (int j = 0; j < k; j++) data[(size_t)(j + 1) * n + rows] = value(independents[j], q);
        data[(size_t)p * n + rows] = value(dependent, q);
        rows++;
    }
    if (rows <= p) return OLS_TOO_FEW_ROWS;
    // Close up the columns to the retained rows.
    for (int c = 1; c <= p; c++)
        memmove(&data[(size_t)c * rows], &data[(size_t)c * n], rows * sizeof(Real));
    x.n = rows;
    x.p = p;
    return OLS_OK;
}

// Exact collinearity of the intercept and the regressors; a dependence found with
// the first prime counts only when the second finds one too.
OlsOutcome rank_check(const Design& x) {
    int dependent_at = first_dependent_column(x.data.get(), x.n, x.p, PRIMES[0]);
    if (dependent_at >= 0) {
        int again = first_dependent_column(x.data.get(), x.n, x.p, PRIMES[1]);
        dependent_at = again < 0 ? -1 : std::max(dependent_at, again);
    }
    if (dependent_at == -2) return OLS_NO_SUB_MEMORY;
    if (dependent_at >= 0) return dependent_at == x.p - 1 ? OLS_SINGULAR_LAST : OLS_SINGULAR;
    return OLS_OK;
}

// Factorises the columns of the intercept and the regressors, each scaled by the
// power of two that brings its largest value into [1/2, 1).
OlsOutcome factor_scaled(const Design& x, Qr& qr, std::vector<Real>& scale) {
    int n = x.n, p = x.p;
    qr.n = n;
    qr.p = p;
    qr.a.reset(new (std::nothrow) Real[(size_t)p * n]);
    if (!qr.a) return OLS_NO_SUB_MEMORY;
    scale.assign(p, 0);
    for (int j = 0; j < p; j++) {
        const Real* col = x.column(j);
        Real largest = 0;
        for (int i = 0; i < n; i++) largest = std::max(largest, std::fabs(col[i]));
        int e;
        frexpl(largest, &e);
        scale[j] = ldexpl(1, -e);  // a power of two: scaling adds no rounding
        for (int i = 0; i < n; i++) qr.a[(size_t)j * n + i] = col[i] * scale[j];
    }
    return factor(qr) ? OLS_OK : OLS_SINGULAR;
}

// The coefficients in the units of the data, intercept first.
std::vector<Real> coefficients(const Design& x, const Qr& qr, const std::vector<Real>& scale) {
    int n = x.n, p = x.p;
    const Real* y = x.column(p);
    std::vector<Real> c = solve(qr, std::vector<Real>(y, y + n));
    // One step of refinement on the residuals recovers what the factorisation lost.
    std::vector<Real> residual(n);
    for (int i = 0; i < n; i++) {
        Real s = 0;
        for (int j = 0; j < p; j++) s += c[j] * scale[j] * x.column(j)[i];
        residual[i] = y[i] - s;
    }
    std::vector<Real> correction = solve(qr, residual);
    for (int j = 0; j < p; j++) c[j] += correction[j];
    std::vector<Real> coefficient(p);
    for (int j = 0; j < p; j++) coefficient[j] = c[j] * scale[j];
    return coefficient;
}

// Sums of squares, F and R-square from the residuals in long double, rounded at the
// end. Returns the mean square error unrounded, for the standard errors.
Real fit_statistics(const Design& x, OlsFit& fit) {
    int n = x.n, p = x.p;
    const Real* y = x.column(p);
    Real y_sum = 0;
    for (int i = 0; i < n; i++) y_sum += y[i];
    Real y_mean = y_sum / n;
    Real sst = 0, ssr = 0, sse = 0;
    for (int i = 0; i < n; i++) {
        Real yhat = 0;
        for (int j = 0; j < p; j++) yhat += fit.coefficient[j] * x.column(j)[i];
        sst += (y[i] - y_mean) * (y[i] - y_mean);
        ssr += (yhat - y_mean) * (yhat - y_mean);
        sse += (y[i] - yhat) * (y[i] - yhat);
    }
    fit.observations = n;
    fit.d1 = p - 1;
    fit.d2 = n - p;
    Real msr = ssr / fit.d1, mse = sse / fit.d2;
    Real f = msr / mse;
    Real r2 = ssr / sst;
    fit.y_mean = (float)y_mean;
    fit.sst = (float)sst;
    fit.ssr = (float)ssr;
    fit.sse = (float)sse;
    fit.msr = (float)msr;
    fit.mse = (float)mse;
    fit.f = (float)f;
    fit.r_square = (float)r2;
    fit.adj_r_square = (float)(1 - (1 - r2) * (n - 1) / (Real)(n - p));
    fit.root_mse = (float)std::sqrt(mse);
    float d1 = (float)fit.d1, d2 = (float)fit.d2;
    fit.not_converged = 0;
    fit.prob_f = upper_probability(d2 / 2, d1 / 2, (float)(d2 / (d2 + d1 * f)), fit.not_converged);
    return mse;
}

// Standard errors, t and Prob(t) of the regressors, with their means.
// [(X'X)^-1]_jj = s_j^2 * (row j of R^-1 squared) in the scaled columns.
void standard_errors(const Design& x, const Qr& qr, const std::vector<Real>& scale, Real mse,
                     OlsFit& fit) {
    int n = x.n, p = x.p, k = p - 1;
    std::vector<Real> inverse((size_t)p * p, 0);  // row-major upper triangle of R^-1
    for (int j = p - 1; j >= 0; j--) {
        inverse[(size_t)j * p + j] = 1 / qr.diag[j];
        for (int col = j + 1; col < p; col++) {
            Real s = 0;
            for (int m = j + 1; m <= col; m++)
                s += r_entry(qr, j, m) * inverse[(size_t)m * p + col];
            inverse[(size_t)j * p + col] = -s / qr.diag[j];
        }
    }
    fit.std_error.assign(k, 0);
    fit.t.assign(k, 0);
    fit.prob_t.assign(k, 0);
    fit.mean.assign(k, 0);
    float d2 = (float)fit.d2;
    for (int j = 1; j <= k; j++) {
        Real diag = 0;
        for (int col = j; col < p; col++)
            diag += inverse[(size_t)j * p + col] * inverse[(size_t)j * p + col];
        diag *= scale[j] * scale[j];
        Real se = std::sqrt(mse * diag);
        Real t = fit.coefficient[j] / se;
        Real mean = 0;
        for (int i = 0; i < n; i++) mean += x.column(j)[i];
        fit.std_error[j - 1] = (float)se;
        fit.t[j - 1] = (float)t;
        fit.mean[j - 1] = (float)(mean / n);
        fit.prob_t[j - 1] =
            upper_probability(d2 / 2, 0.5f, (float)(d2 / (d2 + t * t)), fit.not_converged);
    }
}

}  // namespace

OlsOutcome fit_ols(const Workbench& wb, int dependent, const int* independents, int k, int from,
                   int to, OlsFit& fit, const OlsProgress& progress) {
    int p = k + 1;
    int n = to - from + 1;
    if (n <= p) return OLS_MORE_VARIABLES;
    if (n - p - 1 <= 0) return OLS_TOO_FEW_POSITIONS;
    Design x;
    OlsOutcome outcome = design_matrix(wb, dependent, independents, k, from, to, x, progress);
    if (outcome != OLS_OK) return outcome;
    report(progress, OLS_BUILDING_SYSTEM);
    if ((outcome = rank_check(x)) != OLS_OK) return outcome;
    report(progress, OLS_ELIMINATING);
    Qr qr;
    std::vector<Real> scale;
    if ((outcome = factor_scaled(x, qr, scale)) != OLS_OK) return outcome;
    report(progress, OLS_SUBSTITUTING);
    fit.coefficient = coefficients(x, qr, scale);
    Real mse = fit_statistics(x, fit);
    standard_errors(x, qr, scale, mse, fit);
    return OLS_OK;
}

namespace {

void cell(Output& out, bool first, int align, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void cell(Output& out, bool first, int align, const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (first)
        out.first_cell(text, align);
    else
        out.next_cell(text, align);
}

// A right-aligned number cell; room as format_number takes it.
void number(Output& out, float value, int width, int decimals, int room = 0) {
    char text[TEXT_SIZE];
    format_number(text, printable(value), width, decimals, room);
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
    cell(out, true, ALIGN_CENTRE, "   Number of obs   ");
    cell(out, false, ALIGN_CENTRE, "%i", fit.observations);
    out.end_row();
    cell(out, true, ALIGN_CENTRE, "    F(%4d,%4d)   ", fit.d1, fit.d2);
    number(out, flat ? NAN : fit.f, 6, 4, SUMMARY_ROOM);
    out.end_row();
    const struct {
        const char* label;
        float value;
    } rows[] = {{"         Prob(F)   ", flat ? NAN : fit.prob_f},
                {"        R-square   ", flat ? NAN : fit.r_square},
                {"    Adj R-square   ", flat ? NAN : fit.adj_r_square},
                {"        Root MSE   ", fit.root_mse}};
    for (const auto& row : rows) {
        cell(out, true, ALIGN_CENTRE, "%s", row.label);
        number(out, row.value, 6, 4, SUMMARY_ROOM);
        out.end_row();
    }
    out.close_table(2);

    out.open_table(4, "OLS Regression Results: Model SS vs. Residual SS");
    const char* header[] = {"Source   ", "            SS", "            df", "            MS"};
    for (int i = 0; i < 4; i++) cell(out, i == 0, ALIGN_CENTRE, "%s", header[i]);
    out.end_row();
    out.print_rule(4);
    auto ss_row = [&](const char* label, float ss, int df, float ms) {
        cell(out, true, ALIGN_CENTRE, "%s", label);
        number(out, ss, 14, 3);
        cell(out, false, ALIGN_RIGHT, "%14i", df);
        number(out, ms, 14, 3);
        out.end_row();
    };
    ss_row("Model    ", fit.ssr, fit.d1, fit.msr);
    ss_row("Residual ", fit.sse, fit.d2, fit.mse);
    out.print_rule(4);
    ss_row("Total    ", fit.sst, fit.observations - 1, fit.sst / (fit.observations - 1));
    out.close_table(4);

    out.open_table(6, "OLS Regression Results: Estimates of Coefficients");
    cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Variable");
    const char* heads[] = {"   Coefficient", "    Std. Error", "             t", "       Prob(t)",
                           "          Mean"};
    for (const char* h : heads) cell(out, false, ALIGN_CENTRE, "%s", h);
    out.end_row();
    out.print_rule(6);
    cell(out, true, ALIGN_CENTRE, "%-*s", 20, wb.data.variables[dependent].name);
    for (int i = 0; i < 4; i++) cell(out, false, ALIGN_RIGHT, "%s", BLANK14);
    number(out, fit.y_mean, 14, 3);
    out.end_row();
    out.print_rule(6);
    cell(out, true, ALIGN_CENTRE, "%-*s", 20, "(intcpt)");
    number(out, (float)fit.coefficient[0], 14, 3);
    for (int i = 0; i < 4; i++) cell(out, false, ALIGN_RIGHT, "%s", BLANK14);
    out.end_row();
    out.print_rule(6);
    for (int j = 0; j < k; j++) {
        cell(out, true, ALIGN_CENTRE, "%-*s", 20, wb.data.variables[independents[j]].name);
        float values[] = {(float)fit.coefficient[j + 1], fit.std_error[j], flat ? NAN : fit.t[j],
                          flat ? NAN : fit.prob_t[j], fit.mean[j]};
        for (float v : values) number(out, v, 14, 3);
        out.end_row();
    }
    out.close_table(6);
}

int find_variable(const Dataset& d, const char* name) {
    for (int v = 0; v < d.variable_count; v++)
        if (strcmp(d.variables[v].name, name) == 0) return v;
    return -1;
}

void store_fitted(Workbench& wb, Host& host, const int* independents, int k, int from, int to,
                  const OlsFit& fit, const FittedTarget& target) {
    Dataset& d = wb.data;
    if (target.name[0] == '\0') return;
    if (d.variable_count >= MAX_VARS) {
        if (variable_name_free(d, target.name))
            host.dialogs.alert("No Room to Add Fitted Variable", "", "");
        return;
    }
    int v = find_variable(d, target.name);
    if (v >= 0 && !target.overwrite) {
        host.dialogs.alert("Variable Name for Fitted Values Already Exists", "", "");
        return;
    }
    // Computed before the target is touched: it may be one of the regressors. The
    // sum is taken in long double, as the coefficients of an ill-conditioned fit
    // are large and of both signs.
    std::vector<float> values(to, wb.prefs.missing_value);
    for (int q = from; q <= to; q++) {
        Real s = fit.coefficient[0];
        bool available = true;
        for (int j = 0; j < k && available; j++) {
            available = observation_available(wb, independents[j], q);
            if (available) s += fit.coefficient[j + 1] * d.variables[independents[j]].values[q - 1];
        }
        if (available) values[q - 1] = (float)s;
    }
    bool added = v < 0;
    if (added) {
        v = add_variable(d, target.name, "Fitted Values from OLS Regression");
        if (v < 0) {
            host.dialogs.alert("No Room to Add Fitted Variable", "", "");
            return;
        }
    }
    Variable& var = d.variables[v];
    std::copy(values.begin(), values.end(), var.values.get());
    var.count = to;
    wb.out.print_linef("reg", "%d fitted observations stored in %s", to, var.name);
    d.saved = 0;
    refresh_graph_variables(wb, added ? REFRESH_ADDED : REFRESH_COUNTS);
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
                    int from, int to, const FittedTarget& fitted) {
    OlsFit fit;
    auto progress = [&host](OlsStage stage) { host.state.show_status(stage_status(stage)); };
    OlsOutcome outcome = fit_ols(wb, dependent, independents, k, from, to, fit, progress);
    if (const char* alert = outcome_alert(outcome)) {
        host.dialogs.alert(alert, "", "");
        return;
    }
    for (int i = 0; i < fit.not_converged; i++)
        host.dialogs.warn(BETA_NOT_CONVERGED, BETA_NOT_CONVERGED_HINT, "");
    host.state.show_status("Displaying Regression Results");
    print_tables(wb, dependent, independents, k, fit);
    store_fitted(wb, host, independents, k, from, to, fit, fitted);
}

void regression_go(Workbench& wb, Host& host, const RegressionRequest& given) {
    host.state.show_status("Starting Regression ...");
    RecordLine line("regress");
    line.names(wb.data, {given.dependent}).names(wb.data, given.independents);
    line.range(wb.data, given.from, given.to);
    if (given.fitted.name[0]) line.key("fitted").text(given.fitted.name);
    if (given.fitted.name[0] && given.fitted.overwrite) line.key("overwrite");
    Recording record(wb, line);
    RegressionRequest request = given;
    request.from = within_counters(wb.data, given.from);
    request.to = within_counters(wb.data, given.to);
    wb.range.from = request.from;
    wb.range.to = request.to;
    std::vector<int> independents;
    for (int v : request.independents)
        if (v != request.dependent) independents.push_back(v);
    const char* refusal = nullptr;
    if (request.from > request.to)
        refusal = "From Value Greater than to Value!";
    else if (request.dependent < 0)
        refusal = "No Dependent Variable Selected!";
    else if (independents.empty())
        refusal = "No Independent Variables Selected!";
    if (refusal) {
        host.dialogs.alert(refusal, "", "");
        host.state.show_status("Waiting for Variable Selection");
        return;
    }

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
                   request.from, request.to, request.fitted);
    host.state.show_status("Waiting for Variable Selection");
}
