// Ordinary least squares with an intercept: the Regression window's Go button,
// the fit, its three tables and the stored fitted values.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/data_view.h"
#include "core/host.h"
#include "zorvat.h"

struct Workbench;

struct FittedTarget {
    char name[NAME_SIZE] = "";  // empty: store nothing
    bool overwrite = false;
    bool operator==(const FittedTarget&) const = default;
};

enum StandardErrors { SE_CLASSICAL, SE_HC0, SE_HC1, SE_HC2, SE_HC3, SE_HAC };

// The choices of a run beyond the fit itself: the errors of the Coefficients and
// Tests table, the residual diagnostics and the residual plots.
struct InferenceOptions {
    StandardErrors errors = SE_CLASSICAL;
    int lags = -1;  // HAC: the Bartlett lag; -1 for floor(4 (n/100)^(2/9))
    bool diagnostics = false;
    bool plots = false;
    std::string plot_prefix;  // empty: the plots on screen, else saved as PREFIX-resid.FORMAT ...
    bool operator==(const InferenceOptions&) const = default;
};

// The script's words for the errors: "hc0" ... "hac"; SE_CLASSICAL for any other.
StandardErrors standard_errors_named(const std::string& word);
const char* standard_errors_word(StandardErrors errors);

struct RegressionRequest {
    int dependent = -1;             // -1 when no line is selected
    std::vector<int> independents;  // highlighted, dataset order; may hold the dependent
    int from = 1, to = 0;
    FittedTarget fitted;
    InferenceOptions inference;
    bool operator==(const RegressionRequest&) const = default;
};

// The rows a fit used and its residuals, for the inference that follows it: column
// j at fit row i is columns[j][e] (column 0 null: the intercept) and the dependent
// y[e], where e is row[i], or i when row is empty. They point into the dataset or
// into kept, so they are valid until the dataset changes.
struct OlsRows {
    int n = 0, p = 0;
    std::vector<const float*> columns;
    const float* y = nullptr;
    std::vector<int> row;
    std::vector<std::vector<float>> kept;
    std::vector<double> residual;  // y - X b
    int element(int i) const { return row.empty() ? i : row[i]; }
    double at(int i, int j) const { return columns[j] ? (double)columns[j][element(i)] : 1.0; }
    double y_at(int i) const { return y[element(i)]; }
};

// What the fit found, before the tables are printed. Sums of squares and the
// statistics are held in double, as they are printed: a float has no third
// decimal above 10^5. The coefficients are kept in long double for the fitted
// values.
struct OlsFit {
    int observations = 0;  // N', rows without a missing value
    int d1 = 0, d2 = 0;
    std::vector<long double> coefficient;           // intercept first, then dataset order
    std::vector<double> std_error, t, prob_t, mean;  // per independent variable
    double y_mean = 0;
    double ssr = 0, sse = 0, sst = 0, msr = 0, mse = 0, mst = 0, f = 0, prob_f = 0;
    double r_square = 0, adj_r_square = 0, root_mse = 0;
    int not_converged = 0;  // probabilities whose beta fraction ran out of terms
    // How the fit was reached: the condition estimate of the scaled columns, whether
    // the exact rank test ran and whether the factorisation was redone in long double.
    double condition = 0;
    bool exact_rank_test = false;
    bool long_double = false;
    int blocks = 0;               // the rows factored in this many blocks of rows; 0: all at once
    bool cross_products = false;  // solved from the cross-products rather than by QR
    // Per term, intercept first: the sum of squares of each regressor about its
    // mean, when the fit found it on the way (empty: the inference sums it).
    std::vector<double> centred_squares;
    std::vector<double> xtx_inverse;  // (X'X)^-1, p x p row-major, intercept first
    OlsRows rows;
};

enum OlsOutcome {
    OLS_OK,
    OLS_MORE_VARIABLES,     // N <= p
    OLS_TOO_FEW_POSITIONS,  // N - p - 1 <= 0
    OLS_NO_MEMORY,
    OLS_TOO_FEW_ROWS,   // N' <= p
    OLS_SINGULAR,       // a regressor depends exactly on those before it
    OLS_SINGULAR_LAST,  // the last regressor does
    OLS_NO_SUB_MEMORY,
};

// The steps of the fit, in order, for a caller that shows its progress.
enum OlsStage {
    OLS_BUILDING_MATRIX,
    OLS_ZAPPING_MISSINGS,
    OLS_BUILDING_SYSTEM,
    OLS_ELIMINATING,
    OLS_SUBSTITUTING,
};
using OlsProgress = std::function<void(OlsStage)>;

// The exact rank test runs only when the factorisation finds a column nearly
// dependent on those before it; a test can ask for it always, to compare verdicts.
enum RankTest { RANK_TEST_WHEN_NEARLY_DEPENDENT, RANK_TEST_ALWAYS };

// A tall, well-conditioned fit is solved from the cross-products of its columns,
// which costs half the flops of QR; a test can ask for QR always, to compare.
enum OlsMethod { OLS_CROSS_PRODUCTS_WHEN_SAFE, OLS_QR_ALWAYS };

// The computation alone: no printing and no boxes; the caller turns the outcome and
// fit.not_converged into what the user sees. progress, when given, hears each step
// as it begins. block_rows sets the rows of a block of the factorisation (0: what
// fits a core's cache; more than the rows: the whole matrix at once), for a test
// that compares the two.
OlsOutcome fit_ols(const DataView& data, int dependent, const int* independents, int k, int from,
                   int to, OlsFit& fit, const OlsProgress& progress = {},
                   RankTest rank_test = RANK_TEST_WHEN_NEARLY_DEPENDENT, int block_rows = 0,
                   OlsMethod method = OLS_CROSS_PRODUCTS_WHEN_SAFE);

// The rows of a block of the factorisation of this many columns (y's included).
int ols_block_rows(int columns);

// Fits, prints the tables and stores the fitted values; failures are alerts.
void ols_regression(Workbench& wb, Host& host, int dependent, const int* independents, int k,
                    int from, int to, const FittedTarget& fitted,
                    const InferenceOptions& inference = {});

// The chosen regressors other than the dependent, or none after an alert (and the
// waiting status) when the range is reversed or a variable is missing.
std::vector<int> checked_regressors(Host& host, int dependent, const std::vector<int>& chosen,
                                    int from, int to);
// The Go button: validates the request, prints the equation and runs the fit.
void regression_go(Workbench& wb, Host& host, const RegressionRequest& request);
