#include <cmath>

#include "beta_quadrature.h"
#include "exact_least_squares.h"
#include "stats/regression.h"
#include "stats/regression_inference.h"
#include "stats_fixture.h"

namespace {

using RegressionTest = StatsTest;

std::string blank14() { return std::string(14, ' '); }
std::string left20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }
std::string f14(double v) {
    char s[64];
    snprintf(s, sizeof s, "%14.3f", v);
    return s;
}

// y = 2 4 5 4 5 on x = 1..5: b = (2.2, 0.6); SSR 3.6, SSE 2.4, SST 6 on 1, 3 and 4
// degrees of freedom; F = 3.6 / 0.8 = 4.5; R-square 0.6 and the adjusted
// 1 - 0.4 * 4 / 3 = 0.4667; Root MSE sqrt(0.8); SE = sqrt(0.8 / 10) = 0.283,
// t = 2.121, and with one regressor Prob(t) = Prob(F) = 1 - 0.124027.
TEST_F(RegressionTest, PrintsTheThreeTablesAndStoresTheFit) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    RegressionRequest request{1, {0}, 1, 5, {}};
    snprintf(request.fitted.name, NAME_SIZE, "fit");
    regression_go(wb, host, request);

    Expected want;
    want.line("reg", "OLS Regression Equation: y = a + b1 * x ");
    want.title("OLS Regression Results: Summary Statistics");
    want.row("   Number of obs   5");
    want.row("    F(   1,   3)   4.5000");
    want.row("         Prob(F)   0.8760");
    want.row("        R-square   0.6000");
    want.row("    Adj R-square   0.4667");
    want.row("        Root MSE   0.8944").close();
    want.title("OLS Regression Results: Model SS vs. Residual SS");
    want.row("Source               SS            df            MS").rule(4);
    want.row("Model    " + f14(3.6) + pad("1", 14) + f14(3.6));
    want.row("Residual " + f14(2.4) + pad("3", 14) + f14(0.8)).rule(4);
    want.row("Total    " + f14(6) + pad("4", 14) + f14(1.5)).close();
    want.title("OLS Regression Results: Estimates of Coefficients");
    want.row(
            "Variable               Coefficient    Std. Error             t       Prob(t)"
            "          Mean")
        .rule(6);
    want.row(left20("y") + blank14() + blank14() + blank14() + blank14() + f14(4)).rule(6);
    want.row(left20("(intcpt)") + f14(2.2) + blank14() + blank14() + blank14() + blank14()).rule(6);
    want.row(left20("x") + f14(0.6) + "         0.283         2.121         0.876" + f14(3))
        .close();
    // The Coefficients and Tests table follows (its own tests), then the store.
    ASSERT_GT(area.lines.size(), want.area.size());
    EXPECT_EQ(want.area, std::vector<std::string>(area.lines.begin(),
                                                  area.lines.begin() + want.area.size()));
    EXPECT_EQ(" ", area.lines[want.area.size()]);
    EXPECT_EQ("@f@Stbl>  OLS Regression Results: Coefficients and Tests",
              area.lines[want.area.size() + 1]);
    EXPECT_EQ("reg>\t5 fitted observations stored in fit", area.lines.back());
    std::string text = log();
    EXPECT_EQ(want.log, text.substr(0, want.log.size()));
    const std::string stored = "reg>\t5 fitted observations stored in fit\n";
    ASSERT_GT(text.size(), stored.size());
    EXPECT_EQ(stored, text.substr(text.size() - stored.size()));

    const Variable& fit = wb.data.variables[2];
    EXPECT_STREQ("fit", fit.name);
    EXPECT_STREQ("Fitted Values from OLS Regression", fit.label);
    ASSERT_EQ(5, fit.count);
    for (int q = 1; q <= 5; q++) EXPECT_FLOAT_EQ(2.2f + 0.6f * q, fit.values[q - 1]) << q;
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ("Waiting for Variable Selection", state.status);
}

// Three regressors that move together: a standard error that ignored their
// correlation (sqrt(MSE / Sxx_j)) would be far too small.
TEST_F(RegressionTest, CorrelatedRegressorsMatchTheExactSolution) {
    std::vector<std::vector<float>> x = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {2, 1, 4, 3, 6, 5, 8, 9, 11, 10},
        {1, 3, 2, 5, 4, 7, 9, 8, 10, 12},
    };
    std::vector<float> y = {3, 4, 8, 9, 12, 13, 18, 20, 21, 25};
    add("x1", x[0]);
    add("x2", x[1]);
    add("x3", x[2]);
    add("y", y);
    ExactFit e = exact_fit(x, y);
    int n = 10, p = 4;
    double mse = mpq_class(e.sse / (n - p)).get_d();

    int regressors[] = {0, 1, 2};
    OlsFit fit;
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 3, regressors, 3, 1, 10, fit));
    EXPECT_EQ(10, fit.observations);
    for (int j = 0; j < p; j++)
        EXPECT_NEAR(e.b[j].get_d(), (double)fit.coefficient[j], 1e-12 * std::fabs(e.b[j].get_d()))
            << j;
    for (int j = 1; j < p; j++) {
        double se = std::sqrt(mse * e.inverse_diag[j].get_d());
        double sxx = 0, mean = 0;
        for (float v : x[j - 1]) mean += v / n;
        for (float v : x[j - 1]) sxx += (v - mean) * (v - mean);
        EXPECT_GT(se, 1.5 * std::sqrt(mse / sxx));  // the correlation matters here
        EXPECT_FLOAT_EQ((float)se, fit.std_error[j - 1]) << j;
        EXPECT_FLOAT_EQ((float)(e.b[j].get_d() / se), fit.t[j - 1]) << j;
    }
    EXPECT_FLOAT_EQ((float)e.sse.get_d(), fit.sse);
    EXPECT_FLOAT_EQ((float)mpq_class(e.ssr / e.sst).get_d(), fit.r_square);
    EXPECT_FLOAT_EQ((float)mpq_class((e.ssr / 3) / (e.sse / (n - p))).get_d(), fit.f);

    // and the printed rows carry the same numbers
    ols_regression(wb, host, 3, regressors, 3, 1, 10, {});
    for (int j = 1; j < p; j++) {
        double se = std::sqrt(mse * e.inverse_diag[j].get_d());
        std::string prefix = "@f@Stbl>  " + left20("x" + std::to_string(j)) + f14(e.b[j].get_d()) +
                             f14(se) + f14(e.b[j].get_d() / se);
        bool found = false;
        for (const std::string& l : area.lines) found |= l.rfind(prefix, 0) == 0;
        EXPECT_TRUE(found) << prefix;
    }
}

// A polynomial of degree ten in x between -9 and -3, its powers stored as floats:
// raw cross-products keep no digit of it, the fitted values must keep six.
TEST_F(RegressionTest, DegreeTenPolynomialFitsToSixDigits) {
    const int n = 82, degree = 10;
    std::vector<std::vector<float>> x(degree, std::vector<float>(n));
    std::vector<float> y(n);
    for (int i = 0; i < n; i++) {
        double t = (float)(-9 + 6.0 * i / (n - 1));
        for (int j = 0; j < degree; j++) x[j][i] = (float)std::pow(t, j + 1);
        y[i] = (float)(0.85 + 0.04 * std::sin(t) + 0.003 * std::cos(5 * t) + 0.001 * ((i * 7) % 5));
    }
    std::vector<int> regressors;
    for (int j = 0; j < degree; j++)
        regressors.push_back(add(("p" + std::to_string(j + 1)).c_str(), x[j]));
    int dependent = add("y", y);
    ExactFit e = exact_fit(x, y);

    RegressionRequest request{dependent, regressors, 1, n, {}};
    snprintf(request.fitted.name, NAME_SIZE, "yhat");
    regression_go(wb, host, request);
    const Variable& fitted = wb.data.variables[dependent + 1];
    ASSERT_STREQ("yhat", fitted.name);
    double worst = 0;
    for (int i = 0; i < n; i++) {
        double want = e.fitted[i].get_d();
        worst = std::max(worst, std::fabs(fitted.values[i] - want) / std::fabs(want));
    }
    EXPECT_LT(worst, 1e-6);
    OlsFit fit;
    fit_ols(wb.view(), dependent, regressors.data(), degree, 1, n, fit);
    EXPECT_NEAR(mpq_class(e.ssr / e.sst).get_d(), fit.r_square, 1e-6);
    EXPECT_NEAR(std::sqrt(mpq_class(e.sse / (n - degree - 1)).get_d()), fit.root_mse,
                1e-5 * fit.root_mse);
}

// Longley's macroeconomic table (NIST StRD): every printed digit of the slopes,
// their standard errors, F, R-square and Root MSE matches the certified values.
// The intercept is compared with the exact fit of the floats, since 88.2 and its
// like are not floats: the data as stored move it in its seventh digit.
TEST_F(RegressionTest, LongleyMatchesTheCertifiedValues) {
    const double d[16][7] = {
        {60323, 83.0, 234289, 2356, 1590, 107608, 1947},
        {61122, 88.5, 259426, 2325, 1456, 108632, 1948},
        {60171, 88.2, 258054, 3682, 1616, 109773, 1949},
        {61187, 89.5, 284599, 3351, 1650, 110929, 1950},
        {63221, 96.2, 328975, 2099, 3099, 112075, 1951},
        {63639, 98.1, 346999, 1932, 3594, 113270, 1952},
        {64989, 99.0, 365385, 1870, 3547, 115094, 1953},
        {63761, 100.0, 363112, 3578, 3350, 116219, 1954},
        {66019, 101.2, 397469, 2904, 3048, 117388, 1955},
        {67857, 104.6, 419180, 2822, 2857, 118734, 1956},
        {68169, 108.4, 442769, 2936, 2798, 120445, 1957},
        {66513, 110.8, 444546, 4681, 2637, 121950, 1958},
        {68655, 112.6, 482704, 3813, 2552, 123366, 1959},
        {69564, 114.2, 502601, 3931, 2514, 125368, 1960},
        {69331, 115.7, 518173, 4806, 2572, 127852, 1961},
        {70551, 116.9, 554894, 4007, 2827, 130081, 1962},
    };
    std::vector<std::vector<float>> x(6);
    std::vector<float> y;
    for (const auto& row : d) {
        y.push_back((float)row[0]);
        for (int j = 0; j < 6; j++) x[j].push_back((float)row[j + 1]);
    }
    for (int j = 0; j < 6; j++) add(("x" + std::to_string(j + 1)).c_str(), x[j]);
    add("y", y);
    int regressors[] = {0, 1, 2, 3, 4, 5};
    ols_regression(wb, host, 6, regressors, 6, 1, 16, {});

    const double b[6] = {15.0618722713733,  -0.358191792925910E-01, -2.02022980381683,
                         -1.03322686717359, -0.511041056535807E-01, 1829.15146461355};
    const double se[6] = {84.9149257747669,  0.334910077722432E-01, 0.488399681651699,
                          0.214274163161675, 0.226073200069370,     455.478499142212};
    auto row = [&](const std::string& label) {
        std::string start = "@f@Stbl>  " + label;
        for (const std::string& l : area.lines)
            if (l.rfind(start, 0) == 0) return l.substr(start.size());
        return std::string("absent");
    };
    for (int j = 0; j < 6; j++)
        EXPECT_EQ(f14(b[j]) + f14(se[j]), row(left20("x" + std::to_string(j + 1))).substr(0, 28));
    EXPECT_EQ("330.2853", row("    F(   6,   9)   "));
    EXPECT_EQ("0.9955", row("        R-square   "));
    EXPECT_EQ("304.8541", row("        Root MSE   "));
    ExactFit e = exact_fit(x, y);
    EXPECT_EQ(f14(e.b[0].get_d()), row(left20("(intcpt)")).substr(0, 14));
}

// NIST StRD Wampler4: y = 1 + x + ... + x^5 plus 100 times Wampler3's perturbation
// (759, -2048, 2048, -2048, 2523, ...), whole numbers a float holds exactly, so
// the certified values are the exact answer on the stored data. They were checked
// with Python fractions: the normal equations solved exactly give b = (1, ..., 1),
// SSE = 835542680000 on 15 degrees of freedom, and from the inverse
//     se_j = sqrt(SSE / 15 * [(X'X)^-1]_jj)
// 215232.6246781697, 236355.17346968054, 77934.35243315832, 10147.550755034965,
// 564.5665121707516 and 11.232485467931193; Root MSE 236014.50237926765,
// R-square 0.9574784408256621, F 67.55244582401224. A float has no third decimal
// at that size: every printed digit must come from double.
TEST_F(RegressionTest, Wampler4PrintsTheCertifiedDigits) {
    const int u[21] = {759,  -2048, 2048,  -2048, 2523,  -2048, 2048,  -2048, 1838,  -2048, 2048,
                       -2048, 1838, -2048, 2048,  -2048, 2523,  -2048, 2048,  -2048, 759};
    std::vector<std::vector<float>> x(5);
    std::vector<float> y;
    for (int t = 0; t <= 20; t++) {
        double power = 1, sum = 1;
        for (int j = 0; j < 5; j++) {
            power *= t;
            sum += power;
            x[j].push_back((float)power);
        }
        y.push_back((float)(sum + 100 * u[t]));
    }
    EXPECT_EQ(3444321.0f, y[20]);  // the last line of the NIST file
    for (int j = 0; j < 5; j++) add(("x" + std::to_string(j + 1)).c_str(), x[j]);
    add("y", y);
    int regressors[] = {0, 1, 2, 3, 4};
    ols_regression(wb, host, 5, regressors, 5, 1, 21, {});
    auto row = [&](const std::string& label) {
        std::string start = "@f@Stbl>  " + label;
        for (const std::string& l : area.lines)
            if (l.rfind(start, 0) == 0) return l.substr(start.size());
        return std::string("absent");
    };
    const double se[5] = {236355.173469681, 77934.3524331583, 10147.5507550350, 564.566512170752,
                          11.2324854679312};
    for (int j = 0; j < 5; j++)
        EXPECT_EQ(f14(1) + f14(se[j]), row(left20("x" + std::to_string(j + 1))).substr(0, 28));
    EXPECT_EQ("    236355.173", f14(se[0]));
    EXPECT_EQ("236014.5024", row("        Root MSE   "));
    EXPECT_EQ("67.5524", row("    F(   5,  15)   "));
    EXPECT_EQ("0.9575", row("        R-square   "));
}

// Data on a parabola: the residual sum of squares is zero, never negative.
TEST_F(RegressionTest, ExactFitPrintsZeroRootMse) {
    add("x", {1, 2, 3, 4, 5, 6});
    add("x2", {1, 4, 9, 16, 25, 36});
    add("y", {6, 17, 34, 57, 86, 121});  // 1 + 2x + 3x^2
    regression_go(wb, host, {2, {0, 1}, 1, 6, {}});
    auto row = [&](const char* label) {
        std::string start = std::string("@f@Stbl>  ") + label;
        for (const std::string& l : area.lines)
            if (l.rfind(start, 0) == 0) return l.substr(start.size());
        return std::string("absent");
    };
    EXPECT_EQ("1.0000", row("        R-square   "));
    EXPECT_EQ("0.0000", row("        Root MSE   "));
    EXPECT_EQ(f14(1) + blank14(), row("(intcpt)            ").substr(0, 28));
    EXPECT_EQ(f14(2), row(left20("x").c_str()).substr(0, 14));
    EXPECT_EQ(f14(0) + pad("3", 14), row("Residual ").substr(0, 28));
}

TEST_F(RegressionTest, RefusalsAndFailuresPrintNothingFurther) {
    add("a", {1, 2, 3, 4, 5, 6});
    add("b", {2, 1, 4, 3, 6, 5});
    add("same", {1, 2, 3, 4, 5, 6});
    add("sum", {3, 3, 7, 7, 11, 11});  // a + b
    add("flat", {4, 4, 4, 4, 4, 4});
    add("y", {1, 3, 2, 5, 4, 7});
    add("holes", {1, -999999, -999999, -999999, 4, 5});
    struct Case {
        RegressionRequest request;
        const char* alert;
        bool equation;
    };
    const Case cases[] = {
        {{5, {0}, 4, 3, {}}, "From Value Greater than to Value!", false},
        {{-1, {0}, 1, 6, {}}, "No Dependent Variable Selected!", false},
        {{5, {5}, 1, 6, {}}, "No Independent Variables Selected!", false},
        {{5, {0, 1}, 1, 3, {}}, "More Variables than Observations", true},  // N = p
        {{5, {0, 1}, 1, 4, {}}, "Not Enough Observations for Number of Variables", true},
        {{5, {0, 6}, 1, 6, {}}, "Not Enough Actual Observations in Data", true},
        {{5, {0, 2, 1}, 1, 6, {}}, "The Regression Matrix is Singular!", true},
        {{5, {0, 1, 2}, 1, 6, {}}, "The Reduced Regression Matrix is Singular!", true},
        {{5, {0, 1, 3}, 1, 6, {}}, "The Reduced Regression Matrix is Singular!", true},
        {{5, {4}, 1, 6, {}}, "The Reduced Regression Matrix is Singular!", true},
    };
    for (const Case& c : cases) {
        area.clear();
        dialogs.expect_alert(c.alert, "", "");
        regression_go(wb, host, c.request);
        EXPECT_EQ(c.equation ? 1u : 0u, area.lines.size()) << c.alert;
        EXPECT_EQ("Waiting for Variable Selection", state.status) << c.alert;
    }
    EXPECT_EQ(7, wb.data.variable_count);

    // Nearly collinear is not singular: it prints.
    area.clear();
    wb.data.variables[2].values[3] = 4.0001f;
    regression_go(wb, host, {5, {0, 2}, 1, 6, {}});
    EXPECT_GT(area.lines.size(), 10u);
}

// y = 1 + 2 a exactly where both exist; a missing y drops the row from the fit
// but not from the fitted values, a missing a leaves the fitted value missing.
TEST_F(RegressionTest, FittedValuesFollowTheRangeAndTheMissingValues) {
    add("a", {1, 2, 3, 4, -999999, 6, 7, 8});
    add("y", {3, 5, 7, 9, 11, -999999, 15, 17});
    RegressionRequest request{1, {0}, 3, 8, {}};
    snprintf(request.fitted.name, NAME_SIZE, "fit");
    regression_go(wb, host, request);
    const Variable& fit = wb.data.variables[2];
    ASSERT_EQ(8, fit.count);
    std::vector<float> want = {-999999, -999999, 7, 9, -999999, 13, 15, 17};
    for (int q = 0; q < 8; q++) EXPECT_FLOAT_EQ(want[q], fit.values[q]) << q + 1;
    EXPECT_EQ("reg>\t8 fitted observations stored in fit", area.lines.back());
    EXPECT_EQ(3, wb.range.from);

    // Overwrite off and an existing name: refused, untouched, tables printed.
    area.clear();
    wb.data.variables[1].values[7] = 19;
    dialogs.expect_alert("Variable Name for Fitted Values Already Exists", "", "");
    regression_go(wb, host, request);
    EXPECT_GT(area.lines.size(), 10u);
    EXPECT_FLOAT_EQ(17, fit.values[7]);

    // Overwrite on, from 1: replaced in place, count follows To.
    request.fitted.overwrite = true;
    request.from = 1;
    request.to = 4;
    regression_go(wb, host, request);
    EXPECT_EQ(3, wb.data.variable_count);
    EXPECT_EQ(4, fit.count);
    EXPECT_FLOAT_EQ(3, fit.values[0]);

    // Overwriting one of the regressors still uses its old values.
    snprintf(request.fitted.name, NAME_SIZE, "a");
    request.to = 8;
    wb.data.variables[1].values[7] = 17;
    regression_go(wb, host, request);
    const Variable& a = wb.data.variables[0];
    EXPECT_EQ(8, a.count);
    EXPECT_FLOAT_EQ(3, a.values[0]);
    EXPECT_FLOAT_EQ(-999999, a.values[4]);
    EXPECT_FLOAT_EQ(17, a.values[7]);
}

// From and To outside the counters' bounds (a script can give them): the fit and the
// stored values cover observations 1 .. the largest count, and nothing is written
// outside the variable's block.
TEST_F(RegressionTest, RangeBeyondTheCountersIsHeldToTheirBounds) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    RegressionRequest request{1, {0}, -2, 20000, {}};
    snprintf(request.fitted.name, NAME_SIZE, "fit");
    regression_go(wb, host, request);
    EXPECT_EQ("@f@Stbl>     Number of obs   5", area.lines.at(3));
    EXPECT_EQ("@f@Stbl>      F(   1,   3)   4.5000", area.lines.at(4));
    EXPECT_EQ("reg>\t5 fitted observations stored in fit", area.lines.back());
    const Variable& fit = wb.data.variables[2];
    ASSERT_EQ(5, fit.count);
    for (int q = 1; q <= 5; q++) EXPECT_FLOAT_EQ(2.2f + 0.6f * q, fit.values[q - 1]) << q;
    EXPECT_EQ(1, wb.range.from);
    EXPECT_EQ(5, wb.range.to);
}

TEST_F(RegressionTest, FullDatasetStoresNothing) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {2, 4, 5, 4, 5});
    wb.data.variable_limit = 10;
    while (wb.data.variable_count < 10)
        add(("v" + std::to_string(wb.data.variable_count)).c_str(), {1});
    RegressionRequest request{1, {0}, 1, 5, {}};
    snprintf(request.fitted.name, NAME_SIZE, "new");
    dialogs.expect_alert("No Room to Add Fitted Variable", "", "");
    regression_go(wb, host, request);
    snprintf(request.fitted.name, NAME_SIZE, "v7");  // existing, even with Overwrite
    request.fitted.overwrite = true;
    regression_go(wb, host, request);
    EXPECT_EQ(1, wb.data.variables[7].count);
    EXPECT_EQ(10, wb.data.variable_count);
    EXPECT_EQ(1, wb.data.saved);
}

// Weak effects on 10000 observations: the share nu / (nu + t^2) held in a float is
// 1, and the cumulative probabilities 0.010 and 0.100 printed as 0.000 and 0.101.
// y = e + beta x with e a fixed pseudo-random series and beta chosen for each t;
// the expected cells come from the exact fit and the quadrature of the t density.
TEST_F(RegressionTest, WeakEffectsOnManyObservationsKeepTheirProbabilities) {
    const int n = 10000;
    std::vector<float> x(n), e(n);
    uint32_t s = 2024;
    for (int i = 0; i < n; i++) {
        s = s * 1103515245u + 12345u;
        x[i] = (float)(i % 200);
        e[i] = (float)((int)(s >> 16) % 1001 - 500);
    }
    add("x", x);
    int y_at = add("y", e);
    auto fit_of = [&](const std::vector<float>& y) { return exact_fit({x}, y); };
    ExactFit base = fit_of(e);
    double se = std::sqrt(mpq_class(base.sse / (n - 2) * base.inverse_diag[1]).get_d());
    const struct {
        double t;
        const char* prob;  // P(|T| < t) on 9998 degrees of freedom, printed
    } cases[] = {{0.0125, "0.010"}, {0.1257, "0.100"}};
    for (const auto& c : cases) {
        double beta = c.t * se - base.b[1].get_d();
        std::vector<float> y(n);
        for (int i = 0; i < n; i++) y[i] = (float)(e[i] + beta * x[i]);
        std::copy(y.begin(), y.end(), wb.data.variables[y_at].values.get());
        ExactFit f = fit_of(y);
        double mse = mpq_class(f.sse / (n - 2)).get_d();
        double se_b = std::sqrt(mse * f.inverse_diag[1].get_d());
        double t = f.b[1].get_d() / se_b;
        double prob = (double)t_quadrature(t, n - 2).lower;
        ASSERT_EQ(std::string(c.prob), f14(prob).substr(9)) << c.t;
        area.clear();
        int regressors[] = {0};
        ols_regression(wb, host, y_at, regressors, 1, 1, n, {});
        auto row = [&](const std::string& label) {
            std::string start = "@f@Stbl>  " + label;
            for (const std::string& l : area.lines)
                if (l.rfind(start, 0) == 0) return l.substr(start.size());
            return std::string("absent");
        };
        EXPECT_EQ(f14(f.b[1].get_d()) + f14(se_b) + f14(t) + f14(prob) + f14(99.5),
                  row(left20("x")))
            << c.t;
        char prob_f[16];
        snprintf(prob_f, sizeof prob_f, "%6.4f", (double)(float)prob);  // F = t^2
        EXPECT_EQ(prob_f, row("         Prob(F)   ")) << c.t;
    }
}

// The exact rank test runs only when the factorisation finds a column nearly
// dependent; run always, it gives the same verdicts: exactly collinear sets are
// singular either way, a hard regular one is regular either way.
TEST_F(RegressionTest, RankVerdictsAreTheSameWithAndWithoutTheShortcut) {
    const int n = 40;
    std::vector<float> a(n), b(n), c(n), sum(n), same(n), offset(n), near(n), noise(n);
    uint32_t s = 7;
    for (int i = 0; i < n; i++) {
        s = s * 1103515245u + 12345u;
        a[i] = (float)(i + 1);
        b[i] = (float)((s >> 16) % 97) / 8;
        c[i] = (float)((i * 37) % 11) - 5;
        sum[i] = a[i] + b[i];
        same[i] = a[i];
        offset[i] = 1e6f + (float)(i % 7);  // large against its spread, but regular
        near[i] = a[i];
        s = s * 1103515245u + 12345u;
        noise[i] = (float)((s >> 16) % 1000) / 100;
    }
    near[17] = std::nextafter(near[17], 100.0f);  // one unit in the last place from a
    std::vector<std::vector<float>> powers(10, std::vector<float>(n));
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 10; k++) powers[k][i] = (float)std::pow(-9 + 6.0L * i / (n - 1), k + 1);
    int ia = add("a", a), ib = add("b", b), ic = add("c", c), isum = add("sum", sum);
    int isame = add("same", same), ioff = add("offset", offset), inear = add("near", near);
    int y = add("y", noise);
    std::vector<int> ipow;
    for (int k = 0; k < 10; k++)
        ipow.push_back(add(("p" + std::to_string(k + 1)).c_str(), powers[k]));
    struct Case {
        const char* what;
        std::vector<int> regressors;
        OlsOutcome want;
        bool exact_test;  // whether the factorisation called for it
    };
    const Case cases[] = {
        {"identical", {ia, isame}, OLS_SINGULAR_LAST, true},
        {"identical, not last", {ia, isame, ib}, OLS_SINGULAR, true},
        {"sum of two", {ia, ib, isum}, OLS_SINGULAR_LAST, true},
        {"sum of two, then another", {ia, ib, isum, ic}, OLS_SINGULAR, true},
        {"one ulp from identical", {ia, inear}, OLS_OK, true},
        {"degree ten", ipow, OLS_OK, true},
        {"large offset", {ia, ioff, ib}, OLS_OK, false},
        {"well conditioned", {ia, ib, ic}, OLS_OK, false},
    };
    for (const Case& k : cases) {
        OlsFit shortcut, always;
        int m = (int)k.regressors.size();
        EXPECT_EQ(k.want, fit_ols(wb.view(), y, k.regressors.data(), m, 1, n, shortcut)) << k.what;
        EXPECT_EQ(k.exact_test, shortcut.exact_rank_test) << k.what;
        EXPECT_EQ(k.want,
                  fit_ols(wb.view(), y, k.regressors.data(), m, 1, n, always, {}, RANK_TEST_ALWAYS))
            << k.what;
        if (k.want != OLS_OK) continue;
        for (int j = 0; j <= m; j++)
            EXPECT_EQ(shortcut.coefficient[j], always.coefficient[j]) << k.what << " " << j;
    }
}

}  // namespace

namespace {

// y = 5 5 5 5 5 on x = 1..5: SST = 0, so there is no variation to explain and F,
// its probability, both R-squares, t and Prob(t) are not available; what the
// fit does define (the coefficients near 5 and 0, their means) is still shown.
TEST_F(RegressionTest, ConstantDependentShowsNotAvailable) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {5, 5, 5, 5, 5});
    regression_go(wb, host, {1, {0}, 1, 5, {}});

    Expected want;
    want.line("reg", "OLS Regression Equation: y = a + b1 * x ");
    want.title("OLS Regression Results: Summary Statistics");
    want.row("   Number of obs   5");
    want.row("    F(   1,   3)     n.a.");
    want.row("         Prob(F)     n.a.");
    want.row("        R-square     n.a.");
    want.row("    Adj R-square     n.a.");
    want.row("        Root MSE   0.0000").close();
    ASSERT_LE(want.area.size(), area.lines.size());
    EXPECT_EQ(want.area,
              std::vector<std::string>(area.lines.begin(), area.lines.begin() + want.area.size()));
    auto row = [&](const std::string& label) {
        std::string start = "@f@Stbl>  " + label;
        for (const std::string& l : area.lines)
            if (l.rfind(start, 0) == 0) return l.substr(start.size());
        return std::string("absent");
    };
    EXPECT_EQ(f14(5) + blank14() + blank14() + blank14() + blank14(), row(left20("(intcpt)")));
    // coefficient and standard error are rounding noise about 0; t and Prob(t) undefined
    EXPECT_EQ("          n.a.          n.a." + f14(3), row(left20("x")).substr(28));
    EXPECT_EQ(f14(0), row(left20("x")).substr(14, 14));
}

}  // namespace

namespace {

// What the three tables print of a fit, every number as its cell shows it.
std::vector<std::string> printed_numbers(const OlsFit& f) {
    std::vector<std::string> cells;
    auto cell = [&](const char* format, double v) {
        char s[64];
        snprintf(s, sizeof s, format, v);
        cells.push_back(s);
    };
    for (double v : {f.f, f.prob_f, f.r_square, f.adj_r_square, f.root_mse}) cell("%6.4f", v);
    for (double v : {f.ssr, f.msr, f.sse, f.mse, f.sst, f.mst, f.y_mean}) cell("%14.3f", v);
    for (long double b : f.coefficient) cell("%14.3f", (double)b);
    for (const std::vector<double>* column : {&f.std_error, &f.t, &f.prob_t, &f.mean})
        for (double v : *column) cell("%14.3f", v);
    return cells;
}

// The next of a fixed stream of uniform numbers in [0, 1), from seed s.
double next_uniform(uint32_t& s) {
    s = s * 1103515245u + 12345u;
    return (double)(s >> 8) / (1 << 24);
}

}  // namespace

// A tall fit is factored a block of rows at a time and the blocks' triangles
// combined: on more rows than a block, with a nearly collinear regressor and rows
// dropped for a missing value, every printed digit is that of the whole matrix
// factored at once, the coefficients agree far below the printed digits, and the
// fit is the same to the last bit on one thread and on several.
TEST_F(RegressionTest, BlocksOfRowsGiveTheDigitsOfTheWholeMatrix) {
    const int n = 20000, k = 12;
    std::vector<std::vector<float>> x(k, std::vector<float>(n));
    std::vector<float> y(n);
    uint32_t s = 99;
    auto uniform = [&s] { return next_uniform(s); };
    for (int i = 0; i < n; i++) {
        double sum = uniform();
        for (int j = 0; j < k - 1; j++) {
            x[j][i] = (float)(10 * uniform() - 5);
            sum += (j % 5 - 2) * x[j][i];
        }
        x[k - 1][i] = (float)(x[0][i] + 0.1 * (uniform() - 0.5));  // nearly x[0]
        y[i] = (float)(sum + 3 * x[k - 1][i] + 100);
    }
    for (int i = 17; i < n; i += 4001) y[i] = wb.prefs.missing_value;
    std::vector<int> regressors;
    for (int j = 0; j < k; j++) regressors.push_back(add(("x" + std::to_string(j)).c_str(), x[j]));
    int dependent = add("y", y);

    OlsFit whole;
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), dependent, regressors.data(), k, 1, n, whole, {},
                              RANK_TEST_WHEN_NEARLY_DEPENDENT, n + 1));
    ASSERT_EQ(0, whole.blocks);
    ASSERT_EQ(n - 5, whole.observations);
    // nearly collinear, yet below the condition that takes the whole factorisation
    ASSERT_GT(whole.condition, 100);
    ASSERT_LT(whole.condition, 1e3);
    ASSERT_GT(n, ols_block_rows(k + 2));  // the cache's blocks are more than one

    ThreadsGuard guard;
    for (int rows : {0, 97}) {
        std::vector<OlsFit> fits;
        for (const char* threads : {"1", "3", "8"}) {
            guard.set(threads);
            OlsFit& f = fits.emplace_back();
            ASSERT_EQ(OLS_OK, fit_ols(wb.view(), dependent, regressors.data(), k, 1, n, f, {},
                                      RANK_TEST_WHEN_NEARLY_DEPENDENT, rows));
            EXPECT_GT(f.blocks, 1) << rows;
            EXPECT_EQ(printed_numbers(whole), printed_numbers(f)) << rows << " " << threads;
            for (int j = 0; j <= k; j++)
                EXPECT_NEAR(1, (double)(f.coefficient[j] / whole.coefficient[j]), 1e-10)
                    << rows << " " << j;
        }
        for (const OlsFit& f : fits) {
            EXPECT_EQ(fits[0].coefficient, f.coefficient) << rows;
            EXPECT_EQ(fits[0].std_error, f.std_error) << rows;
            EXPECT_EQ(fits[0].sse, f.sse) << rows;
            EXPECT_EQ(fits[0].rows.residual, f.rows.residual) << rows;
        }
    }
}

namespace {

// The Coefficients and Tests tables of a fit, classical and HC1 (which reads every
// row of the fit again), as the output area shows them.
std::vector<std::string> tests_table(RegressionTest& t, const OlsFit& fit, int k) {
    t.area.clear();
    std::vector<std::string> names;
    for (int j = 0; j < k; j++) names.push_back("x" + std::to_string(j));
    for (StandardErrors errors : {SE_CLASSICAL, SE_HC1})
        print_coefficient_tests(t.wb.out, coefficient_tests(fit, errors, -1), names);
    return t.area.lines;
}

}  // namespace

// A tall, well-conditioned fit is solved from the cross-products of its columns:
// with correlated regressors of several scales and means, rows dropped for a
// missing value in a regressor or in y or beyond a regressor's count (which that
// solution reads where they are, without closing the columns up), every printed
// number of the three tables and of the Coefficients and Tests (its variance
// inflation factors included, which that solution finds from its triangle) is that
// of the QR factorisation, and the fit is the same to the last bit on 1, 3 and 8
// threads, with the cache's blocks and with blocks of 97 rows.
TEST_F(RegressionTest, CrossProductsPrintTheDigitsOfQr) {
    const int n = 60000, k = 20;
    std::vector<std::vector<float>> x(k, std::vector<float>(n));
    std::vector<float> y(n);
    uint32_t s = 4242;
    auto uniform = [&s] { return next_uniform(s) - 0.5; };
    for (int i = 0; i < n; i++) {
        double sum = 7 + uniform(), previous = 0;
        for (int j = 0; j < k; j++) {
            double u = uniform();
            double scale = std::pow(10.0, j % 4 - 1);
            x[j][i] = (float)(scale * (u + 0.4 * previous + 0.1 * (j % 3)));
            previous = u;
            sum += (j % 5 - 2) * x[j][i] / scale;
        }
        y[i] = (float)sum;
    }
    for (int i = 5; i < n; i += 7001) x[3][i] = wb.prefs.missing_value;
    for (int i = 11; i < n; i += 9001) y[i] = wb.prefs.missing_value;
    x[7].resize(n - 37);  // the last observations beyond its count
    std::vector<int> regressors;
    for (int j = 0; j < k; j++) regressors.push_back(add(("x" + std::to_string(j)).c_str(), x[j]));
    int dependent = add("y", y);

    OlsFit qr;
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), dependent, regressors.data(), k, 1, n, qr, {},
                              RANK_TEST_WHEN_NEARLY_DEPENDENT, 0, OLS_QR_ALWAYS));
    ASSERT_FALSE(qr.cross_products);
    ASSERT_EQ(n - 9 - 7 - 37, qr.observations);
    ASSERT_GT(qr.condition, 5);  // not trivially conditioned, yet well within the bound
    std::vector<std::string> qr_tests = tests_table(*this, qr, k);

    ThreadsGuard guard;
    for (int rows : {0, 97}) {
        std::vector<OlsFit> fits;
        for (const char* threads : {"1", "3", "8"}) {
            guard.set(threads);
            OlsFit& f = fits.emplace_back();
            ASSERT_EQ(OLS_OK, fit_ols(wb.view(), dependent, regressors.data(), k, 1, n, f, {},
                                      RANK_TEST_WHEN_NEARLY_DEPENDENT, rows));
            EXPECT_TRUE(f.cross_products) << rows;
            EXPECT_GT(f.blocks, 8) << rows;
            EXPECT_TRUE(f.rows.kept.empty());  // no copies of the columns
            int differ = 0;  // the rows the inference reads are those QR's copies hold
            for (int i = 0; i < f.rows.n; i++) {
                differ += f.rows.y_at(i) != qr.rows.y_at(i);
                for (int j = 0; j <= k; j++) differ += f.rows.at(i, j) != qr.rows.at(i, j);
            }
            EXPECT_EQ(0, differ);
            EXPECT_EQ(printed_numbers(qr), printed_numbers(f)) << rows << " " << threads;
            EXPECT_EQ(qr_tests, tests_table(*this, f, k)) << rows << " " << threads;
            for (int j = 0; j <= k; j++)
                EXPECT_NEAR(1, (double)(f.coefficient[j] / qr.coefficient[j]), 1e-10)
                    << rows << " " << j;
        }
        for (const OlsFit& f : fits) {
            EXPECT_EQ(fits[0].coefficient, f.coefficient) << rows;
            EXPECT_EQ(fits[0].std_error, f.std_error) << rows;
            EXPECT_EQ(fits[0].centred_squares, f.centred_squares) << rows;
            EXPECT_EQ(fits[0].rows.residual, f.rows.residual) << rows;
        }
    }
}

// A tall fit whose regressor sits far from zero against its spread (a level of
// 1000 plus a small variation, as a year or a temperature in kelvin would) has a
// condition the cross-products would square beyond the printed digits: it is
// factored by QR, and prints the exact solution's digits.
TEST_F(RegressionTest, IllConditionedTallFitIsFactoredByQr) {
    const int n = 40000;
    std::vector<float> level(n), other(n), y(n);
    uint32_t s = 31337;
    auto uniform = [&s] { return next_uniform(s); };
    for (int i = 0; i < n; i++) {
        level[i] = (float)(1000 + uniform());
        other[i] = (float)(10 * uniform());
        y[i] = (float)(3 + 2 * (level[i] - 1000) - 0.5 * other[i] + uniform());
    }
    add("level", level);
    add("other", other);
    add("y", y);
    int regressors[] = {0, 1};
    OlsFit fit;
    ASSERT_EQ(OLS_OK, fit_ols(wb.view(), 2, regressors, 2, 1, n, fit));
    EXPECT_FALSE(fit.cross_products);
    EXPECT_GT(fit.condition, 1000);

    ExactFit e = exact_fit({level, other}, y);
    double mse = mpq_class(e.sse / (n - 3)).get_d();
    ols_regression(wb, host, 2, regressors, 2, 1, n, {});
    auto row = [&](const std::string& label) {
        std::string start = "@f@Stbl>  " + label;
        for (const std::string& l : area.lines)
            if (l.rfind(start, 0) == 0) return l.substr(start.size());
        return std::string("absent");
    };
    EXPECT_EQ(f14(e.b[0].get_d()) + blank14() + blank14() + blank14() + blank14(),
              row(left20("(intcpt)")));
    const char* names[] = {"level", "other"};
    for (int j = 1; j <= 2; j++) {
        double se = std::sqrt(mse * e.inverse_diag[j].get_d());
        EXPECT_EQ(f14(e.b[j].get_d()) + f14(se) + f14(e.b[j].get_d() / se),
                  row(left20(names[j - 1])).substr(0, 42))
            << j;
    }
    EXPECT_EQ(f14(e.sse.get_d()), row("Residual ").substr(0, 14));
    EXPECT_EQ(f14(e.ssr.get_d()), row("Model    ").substr(0, 14));

    // an exact dependence on as many rows is singular, as it is on few
    std::vector<float> twice(n);
    for (int i = 0; i < n; i++) twice[i] = 2 * other[i];
    add("twice", twice);
    int dependent[] = {0, 1, 3};
    OlsFit singular;
    EXPECT_EQ(OLS_SINGULAR_LAST, fit_ols(wb.view(), 2, dependent, 3, 1, n, singular));
}
