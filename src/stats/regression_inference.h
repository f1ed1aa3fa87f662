// What a statistician reads after an OLS fit: every coefficient with its standard
// error (classical, heteroskedasticity-consistent or HAC), two-sided p-value,
// 95% interval and variance inflation factor; the likelihood and the information
// criteria; and the tests on the residuals. All computed from the fit's own rows,
// residuals and (X'X)^-1, in double.
#pragma once

#include <string>
#include <vector>

#include "stats/regression.h"

class Output;

// Per term, intercept first. A value that is not defined (an exact fit's t, an
// error whose leverage is 1) is nan, which the table shows as n.a.
struct CoefficientTests {
    StandardErrors errors = SE_CLASSICAL;
    int lags = 0;  // the HAC lag used
    std::vector<double> coefficient, std_error, t, p, lower, upper;
    std::vector<double> vif;  // nan for the intercept
    double f_p = 0, log_likelihood = 0, aic = 0, bic = 0;
    int observations = 0;
};

// The default HAC lag for n observations.
int newey_west_lag(int n);

// The covariance matrix of the coefficients (p x p, row-major) for the chosen
// errors; lags as in InferenceOptions.
std::vector<double> coefficient_covariance(const OlsFit& fit, StandardErrors errors, int lags);

CoefficientTests coefficient_tests(const OlsFit& fit, StandardErrors errors, int lags);

// A test on the residuals: its statistic, its degrees of freedom (df2 > 0 for an F
// test) and its p-value; nan where the residuals give it no meaning.
struct DiagnosticTest {
    double statistic = 0;
    int df = 0, df2 = 0;
    double p = 0;
};

struct ResidualDiagnostics {
    DiagnosticTest breusch_pagan;  // Koenker's studentized form, n R^2 on the regressors
    DiagnosticTest white;          // n R^2 on the regressors, their squares and products
    DiagnosticTest jarque_bera;
    DiagnosticTest reset;  // F for the squared and cubed fitted values
};

ResidualDiagnostics residual_diagnostics(const OlsFit& fit);

// The tables, after the fit's own three; names[j] names coefficient j + 1.
void print_coefficient_tests(Output& out, const CoefficientTests& tests,
                             const std::vector<std::string>& names);
void print_residual_diagnostics(Output& out, const ResidualDiagnostics& d);

