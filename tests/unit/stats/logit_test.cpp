// Logistic regression against R's glm(family = binomial) on data the test builds,
// and its refusals: a dependent that is not 0/1, separation, collinearity.
#include <cmath>

#include "stats/logit.h"
#include "stats_fixture.h"

namespace {

struct LogitTest : StatsTest {
    LogitFit fit;
    // In R:
    //   i <- 1:30; x1 <- (i*7) %% 13; x2 <- i %% 4
    //   y <- as.numeric(((i*11) %% 17) < x1 + 2*x2)
    //   m <- glm(y ~ x1 + x2, family = binomial,
    //            control = glm.control(epsilon = 1e-15, maxit = 100))
    // (glm's own tolerance, 1e-8 on the deviance, stops one step earlier, and its
    // errors come from the weights of the step before the last: they differ from
    // the converged ones in the seventh digit.)
    void sample() {
        std::vector<float> x1, x2, y;
        for (int i = 1; i <= 30; i++) {
            x1.push_back((i * 7) % 13);
            x2.push_back(i % 4);
            y.push_back((i * 11) % 17 < (i * 7) % 13 + 2 * (i % 4) ? 1 : 0);
        }
        add("x1", x1);
        add("x2", x2);
        add("y", y);
    }
};

void expect_close(const std::vector<double>& want, const std::vector<double>& got, double rel,
                  const char* what) {
    ASSERT_EQ(want.size(), got.size()) << what;
    for (size_t j = 0; j < want.size(); j++)
        EXPECT_NEAR(want[j], got[j], rel * std::fabs(want[j])) << what << " " << j;
}

TEST_F(LogitTest, MatchesGlm) {
    sample();
    int regressors[] = {0, 1};
    ASSERT_EQ(LOGIT_OK, fit_logit(wb.view(), 2, regressors, 2, 1, 30, fit));
    EXPECT_TRUE(fit.converged);
    // summary(m)$coefficients
    expect_close({-2.157776644347235, 0.270819126151517, 0.282302576823302}, fit.coefficient,
                 1e-12, "b");
    expect_close({1.065810754053524, 0.121912409528850, 0.382118555453232}, fit.std_error, 1e-12,
                 "se");
    expect_close({-2.024540131670387, 2.221423784487080, 0.738782696612212}, fit.z, 1e-12, "z");
    expect_close({0.0429146071091894, 0.0263222715657120, 0.4600389605350640}, fit.p, 1e-11, "p");
    // confint.default(m) (Wald) and exp(coef(m))
    expect_close({-4.2467273366276181, 0.0318751942064731, -0.4666360296895041}, fit.lower, 1e-11,
                 "lo");
    expect_close({-0.0688259520668519, 0.5097630580965610, 1.0312411833361073}, fit.upper, 1e-10,
                 "up");
    expect_close({0.11558181505313, 1.31103791646431, 1.32617993059574}, fit.odds_ratio, 1e-12,
                 "or");
    // logLik(m), m$null.deviance, m$deviance, AIC(m), 1 - logLik(m) / logLik(glm(y ~ 1)),
    // the LR statistic null.deviance - deviance and pchisq(lr, 2, lower.tail = FALSE)
    EXPECT_NEAR(-17.4908343963943, fit.log_likelihood, 1e-10);
    EXPECT_NEAR(41.4553985588291, fit.null_deviance, 1e-10);
    EXPECT_NEAR(34.9816687927887, fit.residual_deviance, 1e-10);
    EXPECT_NEAR(40.9816687927887, fit.aic, 1e-10);
    EXPECT_NEAR(0.156161320143951, fit.mcfadden, 1e-11);
    EXPECT_NEAR(6.4737297660404067, fit.lr_chi_square, 1e-10);
    EXPECT_EQ(2, fit.lr_df);
    EXPECT_NEAR(0.0392868711629528, fit.lr_p, 1e-11);
    EXPECT_EQ(30, fit.observations);
    EXPECT_LE(fit.iterations, 10);  // Newton's quadratic convergence (R: 4 scoring steps)
}

// R fits both and warns "fitted probabilities numerically 0 or 1 occurred": x > 5
// separates completely (glm gives b = -245.8, 44.7 and "did not converge"), and with
// a second observation at x = 5 quasi-completely (b = -96.7, 19.3, SE 6799).
TEST_F(LogitTest, SeparationIsRefused) {
    const struct {
        std::vector<float> x, y;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 5}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}},
        // a dummy that is 1 only where y is 1, beside an overlapping regressor
        {{0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0}, {0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        wb.data = Dataset();
        add("x", c.x);
        add("y", c.y);
        if (c.x.size() == 12) add("z", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
        std::vector<int> regressors = {0};
        if (c.x.size() == 12) regressors.push_back(2);
        LogitFit f;
        EXPECT_EQ(LOGIT_SEPARATION,
                  fit_logit(wb.view(), 1, regressors.data(), (int)regressors.size(), 1, (int)c.x.size(), f))
            << c.x.size();
    }
}

TEST_F(LogitTest, RefusalsAreAlerts) {
    add("x", {1, 2, 3, 4, 5, 6});
    add("y", {0, 1, 0, 2, 1, 0});
    add("same", {1, 1, 1, 1, 1, 1});
    add("one", {1, 1, 1, 1, 1, 1});
    add("double_x", {2, 4, 6, 8, 10, 12});
    add("ok", {0, 1, 0, 1, 1, 0});
    LogitRequest request{1, {0}, 1, 6, {}};
    dialogs.expect_alert("The Dependent Variable must hold only 0 and 1",
                         "(observation 4 holds 2)");
    logit_go(wb, host, request);
    request = {3, {0}, 1, 6, {}};
    dialogs.expect_alert("The Dependent Variable holds only one outcome", "(no estimate exists)");
    logit_go(wb, host, request);
    request = {5, {0, 2}, 1, 6, {}};  // a constant regressor beside the intercept
    dialogs.expect_alert("The Regression Matrix is Singular!");
    logit_go(wb, host, request);
    request = {5, {0, 4}, 1, 6, {}};
    dialogs.expect_alert("The Regression Matrix is Singular!");
    logit_go(wb, host, request);
    request = {5, {}, 1, 6, {}};
    dialogs.expect_alert("No Independent Variables Selected!");
    logit_go(wb, host, request);
    for (const std::string& l : area.lines) EXPECT_EQ(std::string::npos, l.find("tbl>")) << l;
}

// The table and the stored probabilities: each the logistic of the linear
// predictor at its observation, missing where a regressor is.
TEST_F(LogitTest, PrintsTheTableAndStoresProbabilities) {
    sample();
    int regressors[] = {0, 1};
    ASSERT_EQ(LOGIT_OK, fit_logit(wb.view(), 2, regressors, 2, 1, 30, fit));
    wb.data.variables[1].values[4] = wb.prefs.missing_value;
    LogitFit with_missing;
    ASSERT_EQ(LOGIT_OK, fit_logit(wb.view(), 2, regressors, 2, 1, 30, with_missing));
    EXPECT_EQ(29, with_missing.observations);
    LogitRequest request{2, {0, 1}, 1, 30, {}};
    snprintf(request.fitted.name, NAME_SIZE, "phat");
    logit_go(wb, host, request);
    const Variable& phat = wb.data.variables[3];
    EXPECT_STREQ("Fitted Probabilities from Logit", phat.label);
    EXPECT_EQ(wb.prefs.missing_value, phat.values[4]);
    for (int q : {1, 2, 30}) {
        double eta = with_missing.coefficient[0] +
                     with_missing.coefficient[1] * wb.data.variables[0].values[q - 1] +
                     with_missing.coefficient[2] * wb.data.variables[1].values[q - 1];
        EXPECT_FLOAT_EQ((float)(1 / (1 + std::exp(-eta))), phat.values[q - 1]) << q;
    }
    std::vector<std::string> want = {
        "logit>\tLogit Regression Equation: P(y = 1) = F(a + b1 * x1 + b2 * x2 )",
        " ",
        "@f@Stbl>  Logit Regression Results: Coefficients and Tests",
        "@f@Stbl>  Variable               Coefficient     Std Error        z Stat       p-value"
        "     Lower 95%     Upper 95%    Odds Ratio",
    };
    ASSERT_GE(area.lines.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(want[i], area.lines[i]);
    EXPECT_EQ("logit>\t30 fitted probabilities stored in phat", area.lines.back());
    bool iterations = false;
    for (const std::string& l : area.lines)
        iterations |= l.rfind("@f@Stbl>  Iterations    ", 0) == 0;
    EXPECT_TRUE(iterations);
}

}  // namespace
