#include "stats/regression_inference.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/parallel.h"
#include "output/number_format.h"
#include "output/output.h"
#include "stats/probability.h"

// The conventions are those of R's summary(lm), confint, sandwich and lmtest, so
// that a user can check any number against them: robust t, p and intervals use
// the t distribution with the residual degrees of freedom; the log-likelihood
// counts the error variance as a parameter.

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// The auxiliary regressions of the diagnostics hold all their columns in memory;
// beyond this many values White's test is not computed.
const double MAX_AUXILIARY_VALUES = 16e6;

// sqrt(DBL_EPSILON): a leverage within this of 1 counts as 1.
const double LEVERAGE_ONE = 1.4901161193847656e-08;

Matrix inverse_of(const OlsFit& fit) {
    int p = fit.rows.p;
    Matrix b(p, p);
    for (int j = 0; j < p; j++)
        for (int l = 0; l < p; l++) b(j, l) = fit.xtx_inverse[(size_t)j * p + l];
    return b;
}

Vector row(const OlsRows& r, int i) {
    Vector x(r.p);
    for (int j = 0; j < r.p; j++) x(j) = r.at(i, j);
    return x;
}

double sum_of_squares(const std::vector<double>& e) {
    double s = 0;
    for (double v : e) s += v * v;
    return s;
}

// The meat of the sandwich, sum of w_i e_i^2 x_i x_i', with w_i from the leverage
// h_i = x_i' (X'X)^-1 x_i as MacKinnon and White weight it.
Matrix hc_meat(const OlsFit& fit, const Matrix& bread, StandardErrors errors) {
    const OlsRows& r = fit.rows;
    Matrix meat = Matrix::Zero(r.p, r.p);
    for (int i = 0; i < r.n; i++) {
        Vector x = row(r, i);
        double e2 = r.residual[i] * r.residual[i];
        double w = 1;
        if (errors == SE_HC2 || errors == SE_HC3) {
            double h = x.dot(bread * x);
            // A leverage of 1 (to rounding, as sandwich judges it) leaves the weight
            // undefined, and the errors with it.
            w = errors == SE_HC2 ? 1 / (1 - h) : 1 / ((1 - h) * (1 - h));
            if (!(h < 1 - LEVERAGE_ONE)) w = NAN;
        }
        meat.noalias() += (w * e2) * x * x.transpose();
    }
    if (errors == SE_HC1) meat *= (double)r.n / (r.n - r.p);
    return meat;
}

// Newey and West: Gamma_0 plus the Bartlett-weighted autocovariances of x_t e_t
// up to the lag, the rows taken in the order of the observations.
Matrix hac_meat(const OlsFit& fit, int lags) {
    const OlsRows& r = fit.rows;
    Matrix u(r.n, r.p);
    for (int i = 0; i < r.n; i++)
        for (int j = 0; j < r.p; j++) u(i, j) = r.at(i, j) * r.residual[i];
    Matrix meat = u.transpose() * u;
    for (int l = 1; l <= lags && l < r.n; l++) {
        double w = 1 - (double)l / (lags + 1);
        Matrix gamma = u.bottomRows(r.n - l).transpose() * u.topRows(r.n - l);
        meat += w * (gamma + gamma.transpose());
    }
    return meat;
}

double sse_of(const OlsFit& fit) { return sum_of_squares(fit.rows.residual); }

// R^2 of v on the columns of z (the first the intercept), by a rank-revealing QR
// of the columns scaled to unit length; rank receives the number of independent
// columns. Exactly dependent columns (a dummy and its square) count once.
double auxiliary_r_square(Matrix z, const Vector& v, int& rank) {
    for (int j = 0; j < z.cols(); j++) {
        double norm = z.col(j).norm();
        if (norm > 0) z.col(j) /= norm;
    }
    Eigen::ColPivHouseholderQR<Matrix> qr(z);
    qr.setThreshold(1e-10);
    rank = (int)qr.rank();
    Vector fitted = z * qr.solve(v);
    double mean = v.mean();
    double sst = (v.array() - mean).square().sum();
    double sse = (v - fitted).squaredNorm();
    return 1 - sse / sst;
}

// The residual sum of squares of v on the columns of z, likewise.
double auxiliary_sse(Matrix z, const Vector& v, int& rank) {
    for (int j = 0; j < z.cols(); j++) {
        double norm = z.col(j).norm();
        if (norm > 0) z.col(j) /= norm;
    }
    Eigen::ColPivHouseholderQR<Matrix> qr(z);
    qr.setThreshold(1e-10);
    rank = (int)qr.rank();
    return (v - z * qr.solve(v)).squaredNorm();
}

Matrix design_of(const OlsRows& r) {
    Matrix x(r.n, r.p);
    for (int i = 0; i < r.n; i++)
        for (int j = 0; j < r.p; j++) x(i, j) = r.at(i, j);
    return x;
}

// n R^2 of the squared residuals on z, chi-square on the columns beyond the
// intercept.
DiagnosticTest lagrange_multiplier(const Matrix& z, const OlsFit& fit) {
    const OlsRows& r = fit.rows;
    Vector e2(r.n);
    for (int i = 0; i < r.n; i++) e2(i) = r.residual[i] * r.residual[i];
    DiagnosticTest t;
    int rank = 0;
    double r2 = auxiliary_r_square(z, e2, rank);
    t.df = rank - 1;
    t.statistic = t.df > 0 && r.n > rank ? r.n * r2 : NAN;
    t.p = chi_square_upper_p(t.statistic, t.df);
    return t;
}

DiagnosticTest white_test(const OlsFit& fit) {
    const OlsRows& r = fit.rows;
    int k = r.p - 1;
    double columns = 1 + 2.0 * k + k * (k - 1) / 2.0;
    DiagnosticTest t{NAN, 0, 0, NAN};
    if (columns >= r.n || columns * r.n > MAX_AUXILIARY_VALUES) return t;
    Matrix z(r.n, (int)columns);
    int c = 0;
    for (int j = 0; j <= k; j++, c++)
        for (int i = 0; i < r.n; i++) z(i, c) = r.at(i, j);
    for (int j = 1; j <= k; j++)
        for (int l = j; l <= k; l++, c++)
            for (int i = 0; i < r.n; i++) z(i, c) = r.at(i, j) * r.at(i, l);
    return lagrange_multiplier(z, fit);
}

DiagnosticTest jarque_bera(const OlsFit& fit) {
    const std::vector<double>& e = fit.rows.residual;
    int n = (int)e.size();
    double mean = 0;
    for (double v : e) mean += v / n;
    double m2 = 0, m3 = 0, m4 = 0;
    for (double v : e) {
        double d = v - mean;
        m2 += d * d / n;
        m3 += d * d * d / n;
        m4 += d * d * d * d / n;
    }
    double skew = m3 / std::pow(m2, 1.5), kurt = m4 / (m2 * m2);
    DiagnosticTest t;
    t.df = 2;
    t.statistic = m2 > 0 ? n / 6.0 * (skew * skew + (kurt - 3) * (kurt - 3) / 4) : NAN;
    t.p = chi_square_upper_p(t.statistic, 2);
    return t;
}

// Ramsey: F for adding the squared and cubed fitted values to the regressors.
DiagnosticTest reset_test(const OlsFit& fit) {
    const OlsRows& r = fit.rows;
    DiagnosticTest t{NAN, 2, r.n - r.p - 2, NAN};
    if (t.df2 <= 0) return t;
    Matrix z(r.n, r.p + 2);
    z.leftCols(r.p) = design_of(r);
    Vector y(r.n);
    for (int i = 0; i < r.n; i++) {
        y(i) = r.y_at(i);
        double fitted = r.y_at(i) - r.residual[i];
        z(i, r.p) = fitted * fitted;
        z(i, r.p + 1) = fitted * fitted * fitted;
    }
    int rank = 0;
    double sse_u = auxiliary_sse(z, y, rank), sse_r = sse_of(fit);
    if (rank < r.p + 2 || !(sse_u > 0)) return t;
    t.statistic = ((sse_r - sse_u) / 2) / (sse_u / t.df2);
    t.p = f_upper_p(t.statistic, 2, t.df2);
    return t;
}

void number_cell(Output& out, double value) {
    char text[TEXT_SIZE];
    format_statistic(text, sizeof text, value);
    out.next_cell(text, ALIGN_RIGHT);
}

void p_cell(Output& out, double value) {
    char text[TEXT_SIZE];
    format_p_value(text, sizeof text, value);
    out.next_cell(text, ALIGN_RIGHT);
}

const char BLANK14[] = "              ";

}  // namespace

int newey_west_lag(int n) { return (int)std::floor(4 * std::pow(n / 100.0, 2.0 / 9.0)); }

std::vector<double> coefficient_covariance(const OlsFit& fit, StandardErrors errors, int lags) {
    int p = fit.rows.p, n = fit.rows.n;
    Matrix bread = inverse_of(fit);
    Matrix v;
    if (errors == SE_CLASSICAL)
        v = bread * (sse_of(fit) / (n - p));
    else if (errors == SE_HAC)
        v = bread * hac_meat(fit, lags < 0 ? newey_west_lag(n) : lags) * bread;
    else
        v = bread * hc_meat(fit, bread, errors) * bread;
    std::vector<double> out((size_t)p * p);
    for (int j = 0; j < p; j++)
        for (int l = 0; l < p; l++) out[(size_t)j * p + l] = v(j, l);
    return out;
}

CoefficientTests coefficient_tests(const OlsFit& fit, StandardErrors errors, int lags) {
    const OlsRows& r = fit.rows;
    int n = r.n, p = r.p, df = n - p;
    CoefficientTests c;
    c.errors = errors;
    c.lags = errors == SE_HAC ? (lags < 0 ? newey_west_lag(n) : lags) : 0;
    c.observations = n;
    std::vector<double> v = coefficient_covariance(fit, errors, c.lags);
    double sse = sse_of(fit);
    double y_mean = 0, sst = 0;
    for (int i = 0; i < n; i++) y_mean += r.y_at(i) / (double)n;
    for (int i = 0; i < n; i++) sst += (r.y_at(i) - y_mean) * (r.y_at(i) - y_mean);
    // Nothing to explain, or nothing left unexplained: the tests have no meaning.
    bool flat = !(sst > 0), exact = !(sse > 0);
    // 1 / (1 - R_j^2) = [(X'X)^-1]_jj times the centred sum of squares of x_j: the
    // fit's own when it found them, else summed here, a column on each thread.
    std::vector<double> vif(p, NAN);
    if (!fit.centred_squares.empty()) {
        for (int j = 1; j < p; j++)
            vif[j] = fit.xtx_inverse[(size_t)j * p + j] * fit.centred_squares[j];
    } else {
        parallel_for(p - 1, [&](int c) {
            int j = c + 1;
            double mean = 0, sxx = 0;
            for (int i = 0; i < n; i++) mean += r.at(i, j) / n;
            for (int i = 0; i < n; i++) sxx += (r.at(i, j) - mean) * (r.at(i, j) - mean);
            vif[j] = fit.xtx_inverse[(size_t)j * p + j] * sxx;
        });
    }
    double q = t_quantile(0.975, df);
    for (int j = 0; j < p; j++) {
        double b = (double)fit.coefficient[j];
        double se = std::sqrt(v[(size_t)j * p + j]);
        double t = flat || exact ? NAN : b / se;
        c.coefficient.push_back(b);
        c.std_error.push_back(se);
        c.t.push_back(t);
        c.p.push_back(t_two_sided_p(t, df));
        c.lower.push_back(b - q * se);
        c.upper.push_back(b + q * se);
        c.vif.push_back(vif[j]);
    }
    double k = p - 1;
    double f = ((sst - sse) / k) / (sse / df);
    c.f_p = flat || exact ? NAN : f_upper_p(f, k, df);
    c.log_likelihood = exact ? NAN : -0.5 * n * (std::log(2 * M_PI * sse / n) + 1);
    c.aic = -2 * c.log_likelihood + 2.0 * (p + 1);
    c.bic = -2 * c.log_likelihood + std::log((double)n) * (p + 1);
    return c;
}

ResidualDiagnostics residual_diagnostics(const OlsFit& fit) {
    ResidualDiagnostics d;
    bool exact = !(sse_of(fit) > 0);
    d.breusch_pagan = lagrange_multiplier(design_of(fit.rows), fit);
    d.white = white_test(fit);
    d.jarque_bera = jarque_bera(fit);
    d.reset = reset_test(fit);
    if (exact)
        for (DiagnosticTest* t : {&d.breusch_pagan, &d.white, &d.jarque_bera, &d.reset})
            t->statistic = t->p = NAN;
    return d;
}

void print_coefficient_tests(Output& out, const CoefficientTests& c,
                             const std::vector<std::string>& names) {
    char title[TEXT_SIZE];
    const char* kinds[] = {"", "HC0", "HC1", "HC2", "HC3", "HAC"};
    if (c.errors == SE_CLASSICAL)
        snprintf(title, sizeof title, "OLS Regression Results: Coefficients and Tests");
    else if (c.errors == SE_HAC)
        snprintf(title, sizeof title,
                 "OLS Regression Results: Coefficients and Tests (HAC Standard Errors, "
                 "Newey-West, %d Lags)",
                 c.lags);
    else
        snprintf(title, sizeof title,
                 "OLS Regression Results: Coefficients and Tests (%s Standard Errors)",
                 kinds[c.errors]);
    out.open_table(8, title);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Variable");
    const char* heads[] = {"Coefficient", "Std Error", "t Stat", "p-value",
                           "Lower 95%",   "Upper 95%", "VIF"};
    for (const char* h : heads) table_cell(out, false, ALIGN_CENTRE, "%14s", h);
    out.end_row();
    out.print_rule(8);
    for (size_t j = 0; j < c.coefficient.size(); j++) {
        const char* name = j == 0 ? "(intcpt)" : names[j - 1].c_str();
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, name);
        number_cell(out, c.coefficient[j]);
        number_cell(out, c.std_error[j]);
        number_cell(out, c.t[j]);
        p_cell(out, c.p[j]);
        number_cell(out, c.lower[j]);
        number_cell(out, c.upper[j]);
        if (j == 0)
            table_cell(out, false, ALIGN_RIGHT, "%s", BLANK14);
        else
            number_cell(out, c.vif[j]);
        out.end_row();
    }
    out.print_rule(8);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "F p-value");
    p_cell(out, c.f_p);
    out.end_row();
    const struct {
        const char* label;
        double value;
    } rows[] = {{"Log-likelihood", c.log_likelihood}, {"AIC", c.aic}, {"BIC", c.bic}};
    for (const auto& r : rows) {
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, r.label);
        number_cell(out, r.value);
        out.end_row();
    }
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Observations");
    table_cell(out, false, ALIGN_RIGHT, "%14d", c.observations);
    out.end_row();
    out.close_table(8);
}

void print_residual_diagnostics(Output& out, const ResidualDiagnostics& d) {
    out.open_table(4, "OLS Regression Results: Residual Diagnostics");
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Test");
    for (const char* h : {"Statistic", "df", "p-value"})
        table_cell(out, false, ALIGN_CENTRE, "%14s", h);
    out.end_row();
    out.print_rule(4);
    const struct {
        const char* label;
        const DiagnosticTest& t;
    } rows[] = {{"Breusch-Pagan", d.breusch_pagan},
                {"White", d.white},
                {"Jarque-Bera", d.jarque_bera},
                {"RESET (2, 3)", d.reset}};
    for (const auto& r : rows) {
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, r.label);
        number_cell(out, r.t.statistic);
        if (r.t.df <= 0 && !std::isfinite(r.t.statistic))
            table_cell(out, false, ALIGN_RIGHT, "%14s", "n.a.");
        else if (r.t.df2 > 0)
            table_cell(out, false, ALIGN_RIGHT, "%14s",
                       (std::to_string(r.t.df) + ", " + std::to_string(r.t.df2)).c_str());
        else
            table_cell(out, false, ALIGN_RIGHT, "%14d", r.t.df);
        p_cell(out, r.t.p);
        out.end_row();
    }
    out.close_table(4);
}
