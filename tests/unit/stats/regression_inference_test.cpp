// The Coefficients and Tests table, the robust errors and the residual tests,
// against R (summary(lm), confint, sandwich, lmtest) on data the test builds, and
// against the formulas themselves where one regressor makes them short.
#include <cmath>

#include "output/number_format.h"
#include "stats/regression_inference.h"
#include "stats/residual_plots.h"
#include "stats_fixture.h"

namespace {

struct InferenceTest : StatsTest {
    OlsFit fit;
    // In R:
    //   i <- 1:24; x1 <- i; x2 <- (i*7) %% 11; e <- ((i*13) %% 17 - 8)*(1+i/8)
    //   y <- 3 + 0.5*x1 - 0.75*x2 + e/4; m <- lm(y ~ x1 + x2)
    // Every value is a multiple of 1/32, which a float holds exactly.
    void fit_sample() {
        std::vector<float> x1, x2, y;
        for (int i = 1; i <= 24; i++) {
            double e = ((i * 13) % 17 - 8) * (1 + i / 8.0);
            x1.push_back(i);
            x2.push_back((i * 7) % 11);
            y.push_back(3 + 0.5 * i - 0.75 * ((i * 7) % 11) + e / 4);
        }
        add("x1", x1);
        add("x2", x2);
        add("y", y);
        int regressors[] = {0, 1};
        ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 2, regressors, 2, 1, 24, fit));
    }
};

void expect_close(const std::vector<double>& want, const std::vector<double>& got, double rel,
                  const char* what) {
    ASSERT_EQ(want.size(), got.size()) << what;
    for (size_t j = 0; j < want.size(); j++)
        EXPECT_NEAR(want[j], got[j], rel * std::fabs(want[j])) << what << " " << j;
}

TEST_F(InferenceTest, ClassicalTermsMatchSummaryAndConfint) {
    fit_sample();
    CoefficientTests c = coefficient_tests(fit, SE_CLASSICAL, -1);
    // summary(m)$coefficients
    expect_close({4.207589285714289, 0.458896103896104, -0.893966450216451}, c.coefficient, 1e-12,
                 "b");
    expect_close({1.947377507910347, 0.100145733918078, 0.224912685058869}, c.std_error, 1e-10,
                 "se");
    expect_close({2.16064387548015, 4.58228309826453, -3.97472668107831}, c.t, 1e-10, "t");
    expect_close({0.042428775751409423, 0.000161572813282766, 0.000690148707898891}, c.p, 1e-8,
                 "p");
    // confint(m)
    expect_close({0.157796059352644, 0.250631649149655, -1.361697983919752}, c.lower, 1e-9, "lo");
    expect_close({8.257382512075935, 0.667160558642552, -0.426234916513150}, c.upper, 1e-9, "up");
    // 1/(1 - summary(lm(x1 ~ x2))$r.squared); with two regressors both VIFs agree
    EXPECT_TRUE(std::isnan(c.vif[0]));
    EXPECT_NEAR(1.0318772136954, c.vif[1], 1e-12);
    EXPECT_NEAR(1.0318772136954, c.vif[2], 1e-12);
    // pf(22.2876233019078, 2, 21, lower.tail = FALSE); logLik(m); AIC(m); BIC(m)
    EXPECT_NEAR(6.41997450835658e-06, c.f_p, 1e-8 * 6.4e-6);
    EXPECT_NEAR(-61.4187070168295, c.log_likelihood, 1e-11);
    EXPECT_NEAR(130.837414033659, c.aic, 1e-11);
    EXPECT_NEAR(135.549629355051, c.bic, 1e-11);
    EXPECT_EQ(24, c.observations);
}

// sqrt(diag(vcovHC(m, type = T))) and sqrt(diag(NeweyWest(m, lag = 2, prewhite =
// FALSE))); coeftest(m, vcov = vcovHC(m, type = "HC3")) and coefci for the tests.
TEST_F(InferenceTest, RobustErrorsMatchSandwich) {
    fit_sample();
    const struct {
        StandardErrors errors;
        int lags;
        std::vector<double> se;
    } cases[] = {
        {SE_HC0, -1, {1.5195963587091401, 0.0859313452016299, 0.2140915788014398}},
        {SE_HC1, -1, {1.6245168401368142, 0.0918644721511716, 0.2288735249338581}},
        {SE_HC2, -1, {1.6371503300473329, 0.0927907910232707, 0.2326688487669460}},
        {SE_HC3, -1, {1.765091380914819, 0.100310280024398, 0.253115660666308}},
        {SE_HAC, 2, {1.2184955942899764, 0.0596173305870529, 0.1915676163627264}},
        // floor(4 * (24/100)^(2/9)) = 2
        {SE_HAC, -1, {1.2184955942899764, 0.0596173305870529, 0.1915676163627264}},
    };
    for (const auto& k : cases) {
        CoefficientTests c = coefficient_tests(fit, k.errors, k.lags);
        expect_close(k.se, c.std_error, 1e-10, standard_errors_word(k.errors));
    }
    CoefficientTests hc3 = coefficient_tests(fit, SE_HC3, -1);
    // (coeftest prints these to five or six digits)
    expect_close({2.38378, 4.57477, -3.53185}, hc3.t, 1e-5, "t");
    expect_close({0.02665186, 0.00016449, 0.00197795}, hc3.p, 1e-4, "p");
    expect_close({0.536880812754332, 0.250289456788855, -1.420349282455498}, hc3.lower, 1e-9,
                 "lo");
    expect_close({7.878297758674247, 0.667502751003353, -0.367583617977404}, hc3.upper, 1e-9,
                 "up");
    EXPECT_EQ(2, coefficient_tests(fit, SE_HAC, -1).lags);
    EXPECT_EQ(4, newey_west_lag(100));  // 4 * 1
    EXPECT_EQ(5, newey_west_lag(500));  // 4 * 5^(2/9) = 5.72
}

// One regressor: Var(b1) = sum w_i (x_i - xbar)^2 e_i^2 / Sxx^2 for HC0, and for
// Newey-West the cross terms of u_t = (x_t - xbar) e_t weighted 1 - l/(L+1).
TEST_F(InferenceTest, OneRegressorErrorsFollowTheirFormulas) {
    std::vector<float> x = {1, 3, 4, 6, 7, 9, 12, 13}, y = {2, 3, 7, 6, 11, 10, 17, 14};
    add("x", x);
    add("y", y);
    int regressor = 0;
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 1, &regressor, 1, 1, 8, fit));
    int n = 8;
    double xbar = 0, ybar = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < n; i++) xbar += x[i] / n, ybar += y[i] / n;
    for (int i = 0; i < n; i++) sxx += (x[i] - xbar) * (x[i] - xbar);
    for (int i = 0; i < n; i++) sxy += (x[i] - xbar) * (y[i] - ybar);
    double b1 = sxy / sxx, b0 = ybar - b1 * xbar;
    std::vector<double> u(n), h(n);
    for (int i = 0; i < n; i++) {
        u[i] = (x[i] - xbar) * (y[i] - b0 - b1 * x[i]);
        h[i] = 1.0 / n + (x[i] - xbar) * (x[i] - xbar) / sxx;
    }
    double hc0 = 0, hc3 = 0, nw = 0;
    for (int i = 0; i < n; i++) {
        hc0 += u[i] * u[i];
        hc3 += u[i] * u[i] / ((1 - h[i]) * (1 - h[i]));
    }
    nw = hc0;
    for (int l = 1; l <= 3; l++)
        for (int t = l; t < n; t++) nw += 2 * (1 - l / 4.0) * u[t] * u[t - l];
    EXPECT_NEAR(std::sqrt(hc0) / sxx, coefficient_tests(fit, SE_HC0, -1).std_error[1], 1e-12);
    EXPECT_NEAR(std::sqrt(hc0 * n / (n - 2)) / sxx, coefficient_tests(fit, SE_HC1, -1).std_error[1],
                1e-12);
    EXPECT_NEAR(std::sqrt(hc3) / sxx, coefficient_tests(fit, SE_HC3, -1).std_error[1], 1e-12);
    EXPECT_NEAR(std::sqrt(nw) / sxx, coefficient_tests(fit, SE_HAC, 3).std_error[1], 1e-12);
    EXPECT_NEAR(1.0, coefficient_tests(fit, SE_CLASSICAL, -1).vif[1], 1e-12);
}

// bptest(m); bptest(m, ~ x1 + x2 + I(x1^2) + I(x2^2) + x1:x2); resettest(m, power =
// 2:3, type = "fitted"); Jarque-Bera by its definition on residuals(m):
// n/6 (S^2 + (K - 3)^2 / 4) with the moments about the mean divided by n.
TEST_F(InferenceTest, DiagnosticsMatchLmtest) {
    fit_sample();
    ResidualDiagnostics d = residual_diagnostics(fit);
    EXPECT_NEAR(4.55813646989, d.breusch_pagan.statistic, 1e-10);
    EXPECT_EQ(2, d.breusch_pagan.df);
    EXPECT_NEAR(0.10237955598, d.breusch_pagan.p, 1e-10);
    EXPECT_NEAR(5.231015840143, d.white.statistic, 1e-10);
    EXPECT_EQ(5, d.white.df);
    EXPECT_NEAR(0.388342263272, d.white.p, 1e-10);
    EXPECT_NEAR(0.673248320809367, d.jarque_bera.statistic, 1e-11);
    EXPECT_EQ(2, d.jarque_bera.df);
    EXPECT_NEAR(0.714177205540259, d.jarque_bera.p, 1e-11);
    EXPECT_NEAR(0.7802234030555, d.reset.statistic, 1e-10);
    EXPECT_EQ(2, d.reset.df);
    EXPECT_EQ(19, d.reset.df2);
    EXPECT_NEAR(0.47244363343, d.reset.p, 1e-10);
}

// White's auxiliary regression of a 0/1 regressor: its square is itself, so it
// counts once (x and d, x^2, x d: four columns beyond the intercept, not five).
TEST_F(InferenceTest, WhiteCountsADummysSquareOnce) {
    add("x", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    add("d", {0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0});
    add("y", {3, 6, 4, 7, 9, 12, 8, 14, 9, 15, 13, 11});
    int regressors[] = {0, 1};
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 2, regressors, 2, 1, 12, fit));
    EXPECT_EQ(4, residual_diagnostics(fit).white.df);
}

// rstandard(m) and qnorm(ppoints(24)), the first and last of each.
TEST_F(InferenceTest, QqPointsAreRstandardAgainstPpoints) {
    fit_sample();
    ResidualPoints pts = residual_points(fit);
    ASSERT_EQ(24u, pts.standardised.size());
    EXPECT_NEAR(-1.932525305201794, pts.standardised.front(), 1e-12);  // observation 21
    EXPECT_NEAR(1.782051150935837, pts.standardised.back(), 1e-12);    // observation 22
    EXPECT_NEAR(-2.0368341317013887, pts.theoretical.front(), 1e-12);
    EXPECT_NEAR(2.0368341317013874, pts.theoretical.back(), 1e-12);
    EXPECT_DOUBLE_EQ(fit.rows.y[0] - fit.rows.residual[0], pts.fitted[0]);
}

// What the user reads: each number to at least five significant digits, the
// p-values below 0.001 in exponent form, n.a. where nothing is defined.
TEST(InferenceFormat, Cells) {
    const struct {
        double value;
        const char* statistic;
    } statistics[] = {
        {4.207589285714289, "        4.2076"},
        {0.000412346, "    0.00041235"},
        {0.0424287757, "      0.042429"},
        {-61.4187070168295, "       -61.419"},
        {0.99999999, "        1.0000"},  // one digit more only where it reads as one less
        {123456.789, "    123456.789"},
        {6.41997450835658e-06, "    6.4200e-06"},
        {-2.5e12, "   -2.5000e+12"},
        {0, "         0.000"},
        {NAN, "          n.a."},
        {INFINITY, "          n.a."},
    };
    for (const auto& c : statistics) {
        char s[TEXT_SIZE];
        format_statistic(s, sizeof s, c.value);
        EXPECT_STREQ(c.statistic, s) << c.value;
    }
    const struct {
        double value;
        const char* p;
    } p_values[] = {
        {0.0424287757, "        0.0424"}, {0.0012, "        0.0012"}, {0.00069014, "     6.901e-04"},
        {6.41997450835658e-06, "     6.420e-06"}, {1e-300, "    1.000e-300"}, {NAN, "          n.a."},
    };
    for (const auto& c : p_values) {
        char p[TEXT_SIZE];
        format_p_value(p, sizeof p, c.value);
        EXPECT_STREQ(c.p, p) << c.value;
    }
}

// The new table follows the three classical ones, names its errors, and shows
// n.a. for what an exact fit leaves undefined; the classical tables are unchanged.
TEST_F(InferenceTest, TablesAfterTheClassicalOnes) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {3, 5, 7, 9, 11});  // y = 1 + 2 x exactly
    RegressionRequest request{1, {0}, 1, 5, {}, {SE_HC1, -1, true, false, ""}};
    regression_go(wb, host, request);
    std::vector<std::string>& l = area.lines;
    auto at = std::find(l.begin(), l.end(),
                        "@f@Stbl>  OLS Regression Results: Coefficients and Tests (HC1 Standard "
                        "Errors)");
    ASSERT_NE(l.end(), at);
    auto estimates =
        std::find(l.begin(), l.end(), "@f@Stbl>  OLS Regression Results: Estimates of Coefficients");
    EXPECT_LT(estimates, at);
    std::string rows[] = {
        "Variable               Coefficient     Std Error        t Stat       p-value     Lower "
        "95%     Upper 95%           VIF",
        std::string(180, '-'),
        "(intcpt)                    1.0000         0.000          n.a.          n.a.        "
        "1.0000        1.0000              ",
        "x                           2.0000         0.000          n.a.          n.a.        "
        "2.0000        2.0000        1.0000",
        std::string(180, '-'),
        "F p-value                     n.a.",
        "Log-likelihood                n.a.",
        "AIC                           n.a.",
        "BIC                           n.a.",
        "Observations                     5",
    };
    for (const std::string& r : rows) EXPECT_EQ("@f@Stbl>  " + r, *++at);
    at = std::find(l.begin(), l.end(), "@f@Stbl>  OLS Regression Results: Residual Diagnostics");
    ASSERT_NE(l.end(), at);
    // n = 5 and p = 2: White on x and x^2, RESET's F on 2 and 1 degrees of freedom
    const char* tests[] = {"Breusch-Pagan                 n.a.             1          n.a.",
                           "White                         n.a.             2          n.a.",
                           "Jarque-Bera                   n.a.             2          n.a.",
                           "RESET (2, 3)                  n.a.          2, 1          n.a."};
    ASSERT_LT(at + 6, l.end());
    for (int i = 0; i < 4; i++) EXPECT_EQ(std::string("@f@Stbl>  ") + tests[i], at[3 + i]);
}

TEST_F(InferenceTest, FlatDependentHasNoTests) {
    fit_sample();
    add("flat", std::vector<float>(24, 2.5f));
    int regressors[] = {0, 1};
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 3, regressors, 2, 1, 24, fit));
    CoefficientTests c = coefficient_tests(fit, SE_HC0, -1);
    for (int j = 0; j < 3; j++) {
        EXPECT_TRUE(std::isnan(c.t[j])) << j;
        EXPECT_TRUE(std::isnan(c.p[j])) << j;
    }
    EXPECT_TRUE(std::isnan(c.f_p));
}

// A regressor that is 1 at one observation only gives that observation leverage 1:
// HC2 and HC3 weight its residual by 1 / (1 - h), undefined (sandwich gives NaN).
TEST_F(InferenceTest, LeverageOneLeavesHc3Undefined) {
    add("x", {1, 2, 3, 4, 5, 6});
    add("d", {0, 0, 0, 0, 0, 1});
    add("y", {2, 3, 5, 4, 6, 9});
    int regressors[] = {0, 1};
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 2, regressors, 2, 1, 6, fit));
    for (StandardErrors e : {SE_HC2, SE_HC3})
        for (double se : coefficient_tests(fit, e, -1).std_error) EXPECT_TRUE(std::isnan(se));
    for (double se : coefficient_tests(fit, SE_HC0, -1).std_error) EXPECT_TRUE(std::isfinite(se));
}

}  // namespace
