// Logistic regression of a 0/1 variable on an intercept and regressors, by
// iteratively reweighted least squares: the Logit window's Go button, the fit,
// its table and the stored fitted probabilities.
#pragma once

#include <vector>

#include "core/data_view.h"
#include "stats/regression.h"

struct Workbench;

struct LogitRequest {
    int dependent = -1;
    std::vector<int> independents;  // dataset order; may hold the dependent
    int from = 1, to = 0;
    FittedTarget fitted;
    bool operator==(const LogitRequest&) const = default;
};

enum LogitOutcome {
    LOGIT_OK,
    LOGIT_TOO_FEW_ROWS,  // no more rows without a missing value than coefficients
    LOGIT_NOT_BINARY,    // the dependent holds a value other than 0 and 1
    LOGIT_ONE_OUTCOME,   // every row holds the same outcome
    LOGIT_SINGULAR,      // a regressor depends exactly on the others
    LOGIT_SEPARATION,    // the regressors predict the outcome perfectly
    LOGIT_NO_MEMORY,
};

struct LogitFit {
    int observations = 0;
    int iterations = 0;
    bool converged = true;  // the log-likelihood settled within the iteration limit
    std::vector<double> coefficient, std_error, z, p, lower, upper, odds_ratio;
    double log_likelihood = 0, null_log_likelihood = 0;
    double null_deviance = 0, residual_deviance = 0, aic = 0, mcfadden = 0;
    double lr_chi_square = 0, lr_p = 0;
    int lr_df = 0;
    // LOGIT_NOT_BINARY: the first observation whose value is neither 0 nor 1.
    int offending_observation = 0;
    float offending_value = 0;
};

// At most this many iterations; converged when the log-likelihood changes by less
// than LOGIT_TOLERANCE of itself.
const int LOGIT_MAX_ITERATIONS = 50;
const double LOGIT_TOLERANCE = 1e-10;

LogitOutcome fit_logit(const DataView& data, int dependent, const int* independents, int k,
                       int from, int to, LogitFit& fit);

// The Go button: validates, prints the equation and the table, stores the fitted
// probabilities; failures are alerts.
void logit_go(Workbench& wb, Host& host, const LogitRequest& request);
