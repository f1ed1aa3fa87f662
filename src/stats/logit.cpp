/*
 * Fits a binary logit by maximum likelihood, prints the table and stores the fitted probabilities.
 * logit_go clamps the request and has the regressors checked, then calls fit_logit, which wraps
 * the numerical work and turns a failed allocation into an outcome. The fit either fills LogitFit
 * or names a reason for refusal, which logit_go shows as an alert before printing anything from
 * it. A fit that merely failed to converge is still printed and stored, after a warning.
 * Coefficient 0 is the intercept throughout, and coefficient j belongs to independents[j - 1].
 */
#include "stats/logit.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "data/fitted_values.h"
#include "output/number_format.h"
#include "workbench/workbench.h"
#include "stats/probability.h"
#include "stats/regression_inference.h"

// Newton-Raphson on the log-likelihood, each step a weighted least-squares
// problem solved by Householder QR of sqrt(W) X (never the cross-products, which
// square the condition). The conventions are R's glm(family = binomial): Wald
// z tests and intervals, deviances and AIC = -2 log L + 2 p.

namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

// log(1 + e^eta) without overflow.
double softplus(double eta) { return std::max(eta, 0.0) + std::log1p(std::exp(-std::fabs(eta))); }

// Working from eta avoids the logarithm of a probability that has rounded to 0 or 1. A row with
// eta = 0 contributes -ln 2, about -0.693, for either outcome.
double log_likelihood(const Vector& eta, const Vector& y) {
    double ll = 0;
    for (int i = 0; i < y.size(); i++) ll += y(i) * eta(i) - softplus(eta(i));
    return ll;
}

// For a very negative eta the exponential overflows to infinity and the quotient is 0, as it
// should be.
double probability(double eta) { return 1 / (1 + std::exp(-eta)); }

// A fitted probability this close to 0 or 1 suggests that a coefficient is on its
// way to infinity.
const double NEAR_CERTAIN = 1e-6;

// Separation means a direction d with (2 y_i - 1) x_i'd >= 0 for every row and > 0
// for some: along it the likelihood rises for ever and no estimate exists. Where
// the data admit no such direction, every d breaks one of the inequalities, so a
// direction that keeps them all (to rounding) proves the separation.
bool separates(const Matrix& x, const Vector& y, const Vector& d) {
    Vector s = x * d;
    double largest = 0;
    for (int i = 0; i < s.size(); i++) {
        // After the flip a positive entry means that d moves the row towards its own outcome,
        // whichever that is.
        if (y(i) == 0) s(i) = -s(i);
        largest = std::max(largest, std::fabs(s(i)));
    }
    // A direction that moves no row proves nothing, and would otherwise pass the comparison below.
    if (!(largest > 0)) return false;
    // The tolerance is relative to the largest entry, so the length of d does not matter.
    return s.minCoeff() >= -1e-4 * largest;
}

// Expects a fresh fit, because the coefficient lists are appended to. The checks run from the
// cheapest to the dearest, and each later step relies on the earlier ones: binary values, enough
// rows, both outcomes, full rank. May throw bad_alloc, which fit_logit catches.
LogitOutcome fit_unguarded(const DataView& data, int dependent, const int* independents, int k,
                           int from, int to, LogitFit& fit) {
    int p = k + 1;
    std::vector<int> rows;
    // Keeps an observation only when the dependent and all the regressors are available there;
    // rows maps matrix rows back to observations.
    for (int q = from; q <= to; q++) {
        bool keep = data.available(dependent, q);
        for (int j = 0; j < k && keep; j++) keep = data.available(independents[j], q);
        if (keep) rows.push_back(q);
    }
    int n = (int)rows.size();
    for (int q : rows) {
        float v = data.at(dependent, q);
        // Only kept rows are judged, so a stray value in an observation dropped for a missing
        // regressor does no harm.
        if (v != 0 && v != 1) {
            fit.offending_observation = q;
            fit.offending_value = v;
            return LOGIT_NOT_BINARY;
        }
    }
    // Requires at least one row more than there are coefficients.
    if (n <= p) return LOGIT_TOO_FEW_ROWS;
    Matrix x(n, p);
    Vector y(n);
    for (int i = 0; i < n; i++) {
        x(i, 0) = 1;
        for (int j = 0; j < k; j++) x(i, j + 1) = data.at(independents[j], rows[i]);
        y(i) = data.at(dependent, rows[i]);
    }
    double ones = y.sum();
    // Besides having no finite estimate, a single outcome would make the starting intercept below
    // infinite.
    if (ones == 0 || ones == n) return LOGIT_ONE_OUTCOME;
    // Exact dependence among the columns, judged on their scaled copies.
    Matrix scaled = x;
    // Unit length for each column makes the rank threshold independent of the variables' units. A
    // column of zeros is left as it is, which avoids dividing by 0 and still lowers the rank.
    for (int j = 0; j < p; j++)
        if (scaled.col(j).norm() > 0) scaled.col(j) /= scaled.col(j).norm();
    Eigen::ColPivHouseholderQR<Matrix> rank_qr(scaled);
    rank_qr.setThreshold(1e-10);
    if (rank_qr.rank() < p) return LOGIT_SINGULAR;

    double y_mean = ones / n;
    fit.null_log_likelihood = n * (y_mean * std::log(y_mean) + (1 - y_mean) * std::log1p(-y_mean));
    Vector b = Vector::Zero(p);
    // Starts at the model with an intercept only, whose estimate is the log odds: three ones in
    // four rows give ln 3, about 1.099. The first ll therefore equals the null log-likelihood up
    // to rounding.
    b(0) = std::log(y_mean / (1 - y_mean));
    Vector eta = x * b;
    double ll = log_likelihood(eta, y);
    // Keeps the start and every iterate, since the separation test looks at how the estimate
    // moved.
    std::vector<Vector> history{b};
    fit.converged = false;
    Matrix rw(n, p);
    Vector zw(n);
    for (fit.iterations = 1; fit.iterations <= LOGIT_MAX_ITERATIONS; fit.iterations++) {
        for (int i = 0; i < n; i++) {
            double mu = probability(eta(i));
            double w = mu * (1 - mu);
            // Example: eta = 0 and y = 1 give mu = 0.5, w = 0.25 and sw = 0.5. The working
            // response is 0.5 / 0.25 = 2, and the row stores sw * 2 = 1. When mu rounds to exactly
            // 1, w is 0 and the quotient is skipped.
            double sw = std::sqrt(w);
            rw.row(i) = sw * x.row(i);
            // sqrt(w) times the working response eta + (y - mu) / w.
            zw(i) = sw * eta(i) + (w > 0 ? (y(i) - mu) / sw : 0);
        }
        Eigen::HouseholderQR<Matrix> qr(rw);
        // The solution is the whole new coefficient vector, not a step to add to the old one.
        b = qr.solve(zw);
        eta = x * b;
        history.push_back(b);
        double next = log_likelihood(eta, y);
        bool settled = std::fabs(next - ll) < LOGIT_TOLERANCE * std::fabs(next);
        ll = next;
        // Also stops when the log-likelihood has reached 0, a perfect fit, or has become nan.
        // Unless the change was small as well, the fit then counts as not converged and goes
        // through the separation test.
        if (settled || !(ll < 0)) {
            fit.converged = settled;
            break;
        }
    }
    // A loop that runs out leaves the counter one past the maximum.
    fit.iterations = std::min(fit.iterations, LOGIT_MAX_ITERATIONS);

    bool near_certain = false;
    for (int i = 0; i < n; i++) {
        double mu = probability(eta(i));
        near_certain |= std::min(mu, 1 - mu) < NEAR_CERTAIN;
    }
    // An ordinary converged fit skips the test. A suspicious one is refused only if a direction
    // proves separation; otherwise it goes on, possibly with converged still false.
    if (near_certain || !fit.converged) {
        size_t last = history.size() - 1;
        // Under separation the iterates drift along the separating direction, so the last step,
        // the estimate itself and the movement over the last three steps are the candidates.
        std::vector<Vector> directions{history[last] - history[last - 1], history[last]};
        if (last >= 3) directions.push_back(history[last] - history[last - 3]);
        for (const Vector& d : directions)
            if (separates(x, y, d)) return LOGIT_SEPARATION;
    }

    // The covariance (X'WX)^-1 at the estimate, from the triangle of sqrt(W) X.
    for (int i = 0; i < n; i++) {
        // rw still holds the weights from before the last solve, so it is rebuilt at the final
        // eta.
        double mu = probability(eta(i));
        rw.row(i) = std::sqrt(mu * (1 - mu)) * x.row(i);
    }
    Eigen::HouseholderQR<Matrix> qr(rw);
    // With sqrt(W) X = QR, X'WX is R'R and its inverse is R^-1 times its transpose. This QR does
    // not pivot, so row j of the covariance belongs to coefficient j.
    Matrix r = qr.matrixQR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
    Matrix r_inverse = r.triangularView<Eigen::Upper>().solve(Matrix::Identity(p, p));
    Matrix cov = r_inverse * r_inverse.transpose();

    fit.observations = n;
    fit.log_likelihood = ll;
    fit.residual_deviance = -2 * ll;
    fit.null_deviance = -2 * fit.null_log_likelihood;
    fit.aic = -2 * ll + 2.0 * p;
    fit.mcfadden = 1 - ll / fit.null_log_likelihood;
    // Twice the gain over the intercept-only model, which has k fewer coefficients; hence k
    // degrees of freedom.
    fit.lr_chi_square = 2 * (ll - fit.null_log_likelihood);
    fit.lr_df = k;
    fit.lr_p = chi_square_upper_p(fit.lr_chi_square, k);
    // About 1.96, which makes the intervals 95% Wald intervals.
    double q = normal_quantile(0.975);
    for (int j = 0; j < p; j++) {
        double se = std::sqrt(cov(j, j));
        fit.coefficient.push_back(b(j));
        fit.std_error.push_back(se);
        fit.z.push_back(b(j) / se);
        fit.p.push_back(normal_two_sided_p(b(j) / se));
        fit.lower.push_back(b(j) - q * se);
        fit.upper.push_back(b(j) + q * se);
        // The factor on the odds for one unit more of the regressor: a coefficient of 0.693
        // doubles them. For the intercept it is the odds with all regressors at 0.
        fit.odds_ratio.push_back(std::exp(b(j)));
    }
    return LOGIT_OK;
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

// Needs a fit that ended in LOGIT_OK: the coefficient lists are filled only on that path, and the
// loop reads k + 1 entries from each.
void print_logit(Workbench& wb, const int* independents, int k, const LogitFit& fit) {
    Output& out = wb.out;
    out.open_table(8, "Logit Regression Results: Coefficients and Tests");
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Variable");
    for (const char* h : {"Coefficient", "Std Error", "z Stat", "p-value", "Lower 95%", "Upper 95%",
                          "Odds Ratio"})
        table_cell(out, false, ALIGN_CENTRE, "%14s", h);
    out.end_row();
    out.print_rule(8);
    for (int j = 0; j <= k; j++) {
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20,
                   j == 0 ? "(intcpt)" : wb.data.variables[independents[j - 1]].name);
        number_cell(out, fit.coefficient[j]);
        number_cell(out, fit.std_error[j]);
        number_cell(out, fit.z[j]);
        p_cell(out, fit.p[j]);
        number_cell(out, fit.lower[j]);
        number_cell(out, fit.upper[j]);
        number_cell(out, fit.odds_ratio[j]);
        out.end_row();
    }
    out.print_rule(8);
    // Holds just the figures that share the statistic format; the p-value and the two integer
    // counts follow separately because each needs its own.
    const struct {
        const char* label;
        double value;
    } rows[] = {{"Log-likelihood", fit.log_likelihood},
                {"Null deviance", fit.null_deviance},
                {"Residual deviance", fit.residual_deviance},
                {"AIC", fit.aic},
                {"McFadden R-square", fit.mcfadden},
                {"LR chi-square", fit.lr_chi_square}};
    for (const auto& r : rows) {
        table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, r.label);
        number_cell(out, r.value);
        out.end_row();
    }
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "LR p-value");
    p_cell(out, fit.lr_p);
    out.end_row();
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Iterations");
    table_cell(out, false, ALIGN_RIGHT, "%14d", fit.iterations);
    out.end_row();
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, "Observations");
    table_cell(out, false, ALIGN_RIGHT, "%14d", fit.observations);
    out.end_row();
    out.close_table(8);
}

void store_probabilities(Workbench& wb, Host& host, const int* independents, int k, int from,
                         int to, const LogitFit& fit, const FittedTarget& target) {
    FittedStore store;
    store.name = target.name;
    store.overwrite = target.overwrite;
    store.label = "Fitted Probabilities from Logit";
    store.full_stores_nothing = true;
    store.exists = "Variable Name for Fitted Values Already Exists";
    store.no_room = store.no_memory = "No Room to Add Fitted Variable";
    // Predictions are made from the stored coefficients, with the same probability function as the
    // fit, so the values agree with the printed table.
    auto compute = [&](std::vector<float>& values) {
        linear_predictions(wb.view(), fit.coefficient, independents, k, from, to,
                           [](double eta) { return probability(eta); }, values);
        return true;
    };
    // Set through the pointer by the store call and read only when that call reports success.
    int v;
    if (store_fitted_values(wb, host, store, compute, &v) == FITTED_STORED)
        wb.out.print_linef("logit", "%d fitted probabilities stored in %s", to,
                           wb.data.variables[v].name);
}

}  // namespace

// Large matrices are allocated inside, so running out of memory becomes an ordinary outcome. fit
// may then be partly filled and its estimates should not be read.
LogitOutcome fit_logit(const DataView& data, int dependent, const int* independents, int k,
                       int from, int to, LogitFit& fit) {
    try {
        return fit_unguarded(data, dependent, independents, k, from, to, fit);
    } catch (const std::bad_alloc&) {
        return LOGIT_NO_MEMORY;
    }
}

void logit_go(Workbench& wb, Host& host, const LogitRequest& given) {
    host.state.show_status("Starting Logit ...");
    // Takes the request as given, before the range is clamped.
    Recording record(wb, "logit", given);
    LogitRequest request = given;
    request.from = within_counters(wb.data, given.from);
    request.to = within_counters(wb.data, given.to);
    // The clamped range is written to the workbench before the regressors are checked, so it stays
    // there even if the command stops.
    wb.range.from = request.from;
    wb.range.to = request.to;
    std::vector<int> independents =
        checked_regressors(host, request.dependent, request.independents, request.from, request.to);
    // No regressors left means nothing to fit, so the command ends before the equation is printed.
    if (independents.empty()) return;
    int k = (int)independents.size();
    char equation[TEXT_SIZE];
    snprintf(equation, sizeof equation, "Logit Regression Equation: P(%s = 1) = F(a ",
             wb.data.variables[request.dependent].name);
    for (int j = 0; j < k; j++) {
        // Each term is appended at the current end, and snprintf gets only the space left, so a
        // long list is cut off rather than overrunning. One regressor x gives "F(a + b1 * x )".
        size_t used = strlen(equation);
        snprintf(equation + used, sizeof equation - used, "+ b%d * %s ", j + 1,
                 wb.data.variables[independents[j]].name);
    }
    size_t used = strlen(equation);
    snprintf(equation + used, sizeof equation - used, ")");
    wb.out.print_line("logit", equation);

    host.state.show_status("Fitting Logit ...");
    LogitFit fit;
    LogitOutcome outcome =
        fit_logit(wb.view(), request.dependent, independents.data(), k, request.from, request.to, fit);
    char detail[TEXT_SIZE] = "";
    // Stays null only for LOGIT_OK, so it also serves as the test for whether there are results to
    // show.
    const char* alert = nullptr;
    switch (outcome) {
        case LOGIT_OK: break;
        case LOGIT_TOO_FEW_ROWS: alert = "Not Enough Actual Observations in Data"; break;
        case LOGIT_NOT_BINARY:
            alert = "The Dependent Variable must hold only 0 and 1";
            snprintf(detail, sizeof detail, "(observation %d holds %g)", fit.offending_observation,
                     (double)fit.offending_value);
            break;
        case LOGIT_ONE_OUTCOME:
            alert = "The Dependent Variable holds only one outcome";
            snprintf(detail, sizeof detail, "(no estimate exists)");
            break;
        case LOGIT_SINGULAR: alert = "The Regression Matrix is Singular!"; break;
        case LOGIT_SEPARATION:
            alert = "Complete or Quasi-Complete Separation";
            snprintf(detail, sizeof detail,
                     "(the regressors predict the outcome exactly: no estimate exists)");
            break;
        case LOGIT_NO_MEMORY: alert = "Not Enough Memory to Build Regression Matrix"; break;
    }
    if (alert) {
        host.dialogs.alert(alert, detail, "");
        host.state.show_status("Waiting for Variable Selection");
        return;
    }
    // Only a warning: the last iterate is still printed and stored.
    if (!fit.converged) {
        char iterations[TEXT_SIZE];
        snprintf(iterations, sizeof iterations, "(after %d iterations; expect inaccurate results)",
                 LOGIT_MAX_ITERATIONS);
        host.dialogs.warn("The Logit Fit did not Converge", iterations, "");
    }
    host.state.show_status("Displaying Logit Results");
    print_logit(wb, independents.data(), k, fit);
    store_probabilities(wb, host, independents.data(), k, request.from, request.to, fit,
                        request.fitted);
    host.state.show_status("Waiting for Variable Selection");
}
