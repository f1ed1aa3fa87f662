/*
 * Checks the sign test, the test for equality of means and the Durbin-Watson statistic by running
 * each as a request against a workbook and comparing the printed lines with expected tables. A
 * test adds its series, announces the dialog it expects, if any, calls the go function, then
 * compares area.lines and often log(). A request holds two variable indexes, from 0 in the order
 * added with -1 for none, then From and To counted from 1, then the null proportion. Reference
 * values come from exact binomial sums, GMP rationals or hand arithmetic. Output accumulates in
 * area, so a test that makes a second call clears it first.
 */
#include <gmpxx.h>

#include <cmath>

#include "exact_tails.h"
#include "stats/tests.h"
#include "stats_fixture.h"

namespace {

using TestsTest = StatsTest;

// An integer below 2^24 in size, so a float holds it exactly and comparing with == finds every
// missing entry.
const float M = -999999;  // the default missing-value code

// The format must take exactly one double. Text beyond 63 characters would be cut by snprintf
// rather than overrun the buffer.
std::string fmt(const char* format, double v) {
    char s[64];
    snprintf(s, sizeof s, format, v);
    return s;
}

// Callers must pass 11 values in label order, already formatted, because the loop indexes values
// without checking its size. The labels are padded to 20 characters so that the values line up in
// one column.
Expected sign_table(const std::vector<std::string>& values) {
    const char* labels[] = {"Variable 1          ", "Variable 2          ", "Total Observations  ",
                            "Var 1 > Var 2       ", "Var 1 < Var 2       ", "Var 1 = Var 2       ",
                            "Null Hypothesis     ", "Sample Ratio        ", "Test statistic      ",
                            "One Sided Reject    ", "Two Sided Reject    "};
    Expected want;
    want.title("Sign Test Results");
    for (int i = 0; i < 11; i++) {
        // The rule separates the six rows that describe the data from the five that give the
        // hypothesis and results.
        if (i == 6) want.rule(2);
        want.row(labels[i] + values[i]);
    }
    return want.close();
}

// G = 9 of m = 10 at p = 0.5: P(X >= 9) = 11 / 1024 = 0.0107, twice it 0.0215.
TEST_F(TestsTest, SignTestPrintsTheExactBinomialTails) {
    add("a", {5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    add("b", {1, 2, 3, 4, 5, 6, 7, 8, 9, 20});
    // Ten untied pairs are few enough to raise the warning, and it has to be announced before the
    // call that shows it.
    dialogs.expect_warn("Warning: You have selected a small number of observations!",
                        "The test is exact, but on so few untied pairs",
                        "it has little power to reject the null hypothesis.");
    // Only the last pair, 14 against 20, has a below b. So phat = 9 / 10 and z = (0.9 - 0.5) /
    // sqrt(0.25 / 10) = 2.530.
    sign_test_go(wb, host, TestRequest{0, 1, 1, 10, 0.5});
    Expected want = sign_table({"a", "b", "10", "9", "1", "0", "p = 0.500", "phat = 0.900",
                                "z = 2.530", "0.011", "0.021"});
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    EXPECT_TRUE(state.calls.empty());  // Go leaves the status line alone
}

TEST(BinomialTails, MatchTheTermByTermSums) {
    struct Case {
        int g, m;
        // Kept as float so that the reference sum and the tested function get the same rounded
        // proportion; 0.3f is slightly more than 0.3.
        float p;
    } cases[] = {{0, 5, 0.5f},    {5, 5, 0.5f},    {9, 10, 0.5f},   {3, 10, 0.3f}, {1, 40, 0.3f},
                 {60, 100, 0.5f}, {12, 100, 0.2f}, {35, 50, 0.99f}, {1, 1, 0.01f}};
    for (const Case& c : cases) {
        // A new object for each case, so a failure count belongs to that case alone.
        Convergence convergence;
        BinomialTails t = binomial_tails(c.g, c.m, c.p, convergence);
        long double upper = binomial_at_least(c.g, c.m, c.p);
        // P(X <= g), written as the complement of P(X >= g + 1). Both tails include g itself, so
        // together they exceed 1. For 0 of 5 at 0.5 the upper tail is 1 and the lower is 1/32 =
        // 0.03125, which makes the one-sided value 0.03125 and the two-sided one 0.0625.
        long double lower = 1 - binomial_at_least(c.g + 1, c.m, c.p);
        long double one = std::min(upper, lower);
        EXPECT_NEAR((double)one, t.one_sided, 2e-7) << c.g << " of " << c.m << " at " << c.p;
        // Since both tails count g, the smaller one can be above one half, and doubling it needs
        // the cap at 1.
        EXPECT_NEAR((double)std::min(1.0L, 2 * one), t.two_sided, 4e-7) << c.g << " of " << c.m;
        EXPECT_EQ(0, convergence.failures);
    }
}

// At m = 10^6 untied pairs, against the exact tails: with S(g) = sum_{j <= g} C(m, j),
// S(g) = (2^m - sum_{g < j < m - g} C(m, j)) / 2 for g < m / 2, in Python integers:
//     at_most(g) = Fraction(2**m - sum(comb(m, j) for j in range(g + 1, m - g)), 2**(m + 1))
// and P(X >= g) = 1 - at_most(g - 1); the one-sided value is the smaller tail.
TEST(BinomialTails, AtAMillionPairsMatchTheExactTails) {
    // At p = 0.5 the standard deviation is sqrt(10^6 / 4) = 500, so the cases lie from the centre
    // out to 5 deviations (g = 497500), on both sides. At g = 500000 the one-sided value is
    // 0.5004, and its double is capped at 1.
    const int m = 1000000;
    const struct {
        int g;
        float p;
        double one, two;
    } cases[] = {
        {499998, 0.5f, 0.49880317505376790599880704490329510460015603944523,
         0.99760635010753581199761408980659020920031207889047},
        {500000, 0.5f, 0.50039894218066587504454362279845649729888005416086, 1.0},
        {499000, 0.5f, 0.022804149932691043210154831018068511533804108163345,
         0.045608299865382086420309662036137023067608216326691},
        {501500, 0.5f, 0.0013543276530298784096771455841138884121682493844584,
         0.0027086553060597568193542911682277768243364987689167},
        {497500, 0.5f, 0.00000028812708188703020363186493347837569302049729855035,
         0.0000005762541637740604072637298669567513860409945971007},
        // p = 0.3f (0.30000001192092896): P(X >= g) summed term by term at 60 digits
        // over 25 standard deviations each side of the mean (mpmath)
        {300400, 0.3f, 0.19166164776335881590093909973079583589936375274578,
         0.38332329552671763180187819946159167179872750549156},
    };
    for (const auto& c : cases) {
        Convergence convergence;
        BinomialTails t = binomial_tails(c.g, m, c.p, convergence);
        // The tolerance is relative because the smallest tail is about 2.9e-7. A fixed tolerance
        // of 2e-7, as used for the small cases, would accept a value wrong by more than half.
        EXPECT_NEAR(c.one, t.one_sided, 1e-7 * c.one) << c.g;
        EXPECT_NEAR(c.two, t.two_sided, 1e-7 * c.two) << c.g;
        EXPECT_EQ(0, convergence.failures) << c.g;
    }
}
// At p = 0.3 over observations 3 .. 42, ties and a missing value among them:
// more than 34 untied pairs, so no warning.
TEST_F(TestsTest, SignTestAtPointThreeOverARange) {
    // The series repeat every 11 and every 9 observations, which gives a mix of greater, smaller
    // and tied pairs. They run to 45 so that observations lie outside the range 3 to 42 on both
    // sides.
    std::vector<float> a, b;
    for (int i = 1; i <= 45; i++) {
        a.push_back((float)((i * 7) % 11));
        b.push_back((float)((i * 5) % 9));
    }
    // Index 10 is observation 11, inside the tested range. Were it not skipped, the large negative
    // code would count as one more pair with a below b.
    a[10] = M;
    add("a", a);
    add("b", b);
    int n = 0, g = 0, l = 0, e = 0;
    // q counts observations from 1 as the request does, hence the q - 1. The 40 observations lose
    // one missing value, leaving n = 39 with g = 23, l = 14 and e = 2.
    for (int q = 3; q <= 42; q++) {
        if (a[q - 1] == M) continue;
        n++;
        g += a[q - 1] > b[q - 1];
        l += a[q - 1] < b[q - 1];
        e += a[q - 1] == b[q - 1];
    }
    // Ties appear in the printed counts but not in the test itself: phat, z and both tails use m =
    // 39 - 2 = 37, so phat = 23 / 37 = 0.622.
    int m = n - e;
    // An ASSERT, so that edited data with too few untied pairs stops the test here, before the
    // call could raise a warning that was not announced.
    ASSERT_GT(m, 34);
    double phat = (double)g / m, z = (phat - 0.3) / std::sqrt(0.3 * 0.7 / m);
    long double upper = binomial_at_least(g, m, 0.3f);
    long double lower = 1 - binomial_at_least(g + 1, m, 0.3f);
    long double one = std::min(upper, lower);
    sign_test_go(wb, host, TestRequest{0, 1, 3, 42, 0.3});
    Expected want =
        sign_table({"a", "b", std::to_string(n), std::to_string(g), std::to_string(l),
                    std::to_string(e), "p = 0.300", fmt("phat = %1.3f", phat), fmt("z = %1.3f", z),
                    fmt("%1.3f", (double)one), fmt("%1.3f", (double)std::min(1.0L, 2 * one))});
    EXPECT_EQ(want.area, area.lines);
    // The call must also store the From and To it used in the workbook.
    EXPECT_EQ(3, wb.range.from);
    EXPECT_EQ(42, wb.range.to);
}

// Needs nine values in label order, under the same conditions as sign_table. The rule comes before
// the degrees of freedom, after the means and variances.
Expected means_table(const std::vector<std::string>& values) {
    const char* labels[] = {"Variable 1          ", "Variable 2          ", "Mean of Var 1       ",
                            "Mean of Var 2       ", "Variance of Var 1   ", "Variance of Var 2   ",
                            "Degrees of Freedom  ", "T Statistic         ", "Confidence          "};
    Expected want;
    want.title("Test for Equality of Means");
    for (int i = 0; i < 9; i++) {
        if (i == 6) want.rule(2);
        want.row(labels[i] + values[i]);
    }
    return want.close();
}

// The means test's own table, before the Welch table that follows it.
std::vector<std::string> first_lines(const std::vector<std::string>& lines, size_t n) {
    // The min keeps the copy within bounds when fewer than n lines were printed; the shorter
    // result then fails the comparison.
    return {lines.begin(), lines.begin() + std::min(n, lines.size())};
}

TEST_F(TestsTest, EqualityOfMeansOfOneToFiveAndThreeToSeven) {
    add("x", {1, 2, 3, 4, 5});
    add("y", {3, 4, 5, 6, 7});
    means_test_go(wb, host, TestRequest{0, 1, 1, 5, 0.5});
    // Each variance is 10 / 4 = 2.5, with divisor n - 1. The degrees of freedom are listed for
    // each sample and then pooled: 4, 4 and 8.
    Expected want = means_table({"x", "y", "3.000000", "5.000000", "2.500000", "2.500000",
                                 "4, 4, 8", "t = -2.000", "Prob(t) = 0.081"});
    // Equal variances and sizes: Welch's t is the pooled t, -2 / sqrt(2.5/5 + 2.5/5),
    // on 8 df; t.test(1:5, 3:7) gives p 0.0805 and the interval -2 -+ qt(0.975, 8),
    // qt(0.975, 8) = 2.306004; Cohen's d = -2 / sqrt(2.5).
    Expected welch;
    welch.title("Welch Test and Interval");
    for (const char* row :
         {"Difference of Means   -2.0000", "Welch t               -2.0000",
          "Welch df              8.0000", "Welch p-value         0.0805",
          "Pooled p-value        0.0805", "Lower 95%             -4.3060",
          "Upper 95%             0.30600", "Cohen's d             -1.2649"})
        welch.row(row);
    welch.close();
    // One call prints both tables in this order, to the area and to the log.
    std::vector<std::string> both = want.area;
    both.insert(both.end(), welch.area.begin(), welch.area.end());
    EXPECT_EQ(both, area.lines);
    EXPECT_EQ(want.log + welch.log, log());
}

// Values near a million with a missing value in one sample, which removes only
// that value: the means and variances to six decimals of the exact answer.
TEST_F(TestsTest, EqualityOfMeansFarFromZeroWithAMissingValue) {
    // Floats of this size are 1/16 apart, and every fraction here is a multiple of that, so the
    // samples are stored exactly. Their squares are near 10^12, where floats are 65536 apart, so
    // summing squares in float would lose a variance of this size entirely.
    std::vector<float> x = {1000000.25f, 1000001.5f, 999999.75f, M, 1000002.125f, 1000000.5f};
    std::vector<float> y = {1000003.5f,   1000002.25f,  1000004.0f, 1000001.75f,
                            1000003.125f, 1000002.875f, 1000004.5f};
    add("x", x);
    add("y", y);
    // Takes the sample by value because it erases the missing entries, and returns how many
    // remain. The arithmetic is in rationals, without rounding. At least two values must remain,
    // or the variance divisor becomes 0.
    auto moments = [](std::vector<float> v, mpq_class& mean, mpq_class& var) {
        v.erase(std::remove(v.begin(), v.end(), M), v.end());
        mean = 0;
        for (float f : v) mean += mpq_class(f);
        mean /= (long)v.size();
        var = 0;
        for (float f : v) var += (mpq_class(f) - mean) * (mpq_class(f) - mean);
        var /= (long)v.size() - 1;
        return (int)v.size();
    };
    mpq_class mx, vx, my, vy;
    int nx = moments(x, mx, vx), ny = moments(y, my, vy);
    int nu = nx + ny - 2;  // 10, even: the tail in closed form
    mpq_class pooled = ((nx - 1) * vx + (ny - 1) * vy) / nu;
    // Wrapping the differences and sums in mpq_class evaluates GMP's lazy expressions to a
    // rational, which get_d then converts to double once, at the end.
    double t = mpq_class(mx - my).get_d() /
               std::sqrt(mpq_class(pooled * mpq_class(1, nx) + pooled * mpq_class(1, ny)).get_d());
    // To is 7, the length of y, although x has only six entries. With one of those missing, the
    // degrees of freedom are 4, 6 and 10.
    means_test_go(wb, host, TestRequest{0, 1, 1, 7, 0.5});
    Expected want =
        means_table({"x", "y", fmt("%f", mx.get_d()), fmt("%f", my.get_d()), fmt("%f", vx.get_d()),
                     fmt("%f", vy.get_d()), "4, 6, 10", fmt("t = %1.3f", t),
                     fmt("Prob(t) = %1.3f", (double)t_two_sided_tail(nu, std::fabs(t)))});
    EXPECT_EQ(want.area, first_lines(area.lines, want.area.size()));
}

// The row labelled degrees of freedom shows the number of observations used, with missing ones
// left out.
Expected dw_table(const std::string& name, int n, const std::string& d) {
    Expected want;
    want.title("Durban-Watson Test");
    want.row("Variable            " + name).rule(2);
    want.row("Degrees of Freedom  " + std::to_string(n));
    want.row("Test  Statistic     " + d);
    return want.close();
}

TEST_F(TestsTest, DurbinWatsonOfAlternatingResiduals) {
    add("e", {1, -1, 1, -1});
    add("gap", {1, M, -1, 1});
    // With six observations here, To = 6 exists in the workbook while lying beyond the four of e
    // and gap.
    add("long", {0, 0, 0, 0, 0, 0});
    // The statistic is the sum of squared successive differences over the sum of squares: three
    // steps of size 2 give 12, over four ones.
    durbin_watson_go(wb, host, TestRequest{0, -1, 1, 4, 0.5});
    EXPECT_EQ(dw_table("e", 4, "3.000000").area, area.lines);  // 12 / 4
    EXPECT_EQ(dw_table("e", 4, "3.000000").log, log());

    // To beyond the count ends at the last observation, and the range says so.
    area.clear();
    // Observations 2 to 4 are -1, 1, -1, so the step from observation 1 into the range is not
    // counted.
    durbin_watson_go(wb, host, TestRequest{0, -1, 2, 6, 0.5});
    EXPECT_EQ(dw_table("e", 3, "2.666667").area, area.lines);  // (4 + 4) / 3
    EXPECT_EQ(2, wb.range.from);
    EXPECT_EQ(4, wb.range.to);

    // A missing value is skipped: 1, 1, -1, 1 would be 8 / 4; 1, -1, 1 is 8 / 3.
    area.clear();
    durbin_watson_go(wb, host, TestRequest{1, -1, 1, 6, 0.5});
    EXPECT_EQ(dw_table("gap", 3, "2.666667").area, area.lines);
}

TEST_F(TestsTest, RefusalsShowAnAlertAndPrintNothing) {
    add("a", {1, 2, 3, 4});
    add("b", {1, 2, 3, 5});
    // With a single value present, this series leaves no degrees of freedom, and over observations
    // 2 to 4 it leaves no pairs at all.
    add("one", {1, M, M, M});
    const char* pair = "You have to choose two variables to perform the test on";
    const char* few = "Not enough degrees of freedom in data";
    // Some cases also fix the order of the checks. With both variables at -1 the sign test must
    // ask for two variables, not complain that they are the same. Series a and b differ only at
    // observation 4, so the range 1 to 3 holds nothing but ties, and a range with no complete pair
    // gets the same message.
    struct Case {
        void (*go)(Workbench&, Host&, const TestRequest&);
        TestRequest request;
        const char *l1, *l2;
    } cases[] = {
        {sign_test_go,
         {0, 0, 1, 4},
         "There is little point in Sign Testing a variable against itself",
         "(I'm not going to bother)"},
        {sign_test_go, {0, -1, 1, 4}, pair, ""},
        {sign_test_go, {-1, -1, 1, 4}, pair, ""},
        {sign_test_go, {0, 1, 3, 2}, "From Value greater than To Value", ""},
        {sign_test_go, {0, 1, 1, 3}, "All Observations are Equal", "(Can't perform the test)"},
        {sign_test_go, {0, 2, 2, 4}, "All Observations are Equal", "(Can't perform the test)"},
        {means_test_go,
         {1, 1, 1, 4},
         "I can tell you right now that they're equal",
         "(You selected the same variable twice)"},
        {means_test_go, {-1, 1, 1, 4}, pair, ""},
        {means_test_go, {0, 1, 4, 1}, "From Value greater than To Value", ""},
        {means_test_go, {0, 2, 1, 4}, few, "Sadly, I can't go on"},
        {means_test_go, {0, 1, 4, 4}, few, "Sadly, I can't go on"},
        {durbin_watson_go,
         {-1, -1, 1, 4},
         "You have to choose a variable to perform the test on",
         ""},
        {durbin_watson_go, {0, -1, 3, 2}, "From Value greater than To Value", ""},
        {durbin_watson_go, {2, -1, 1, 4}, "Not enough degress of freedom", ""},
        {durbin_watson_go, {0, -1, 4, 4}, "Not enough degress of freedom", ""},
    };
    for (const Case& c : cases) {
        // Announced before the call, since the alert is shown during it. The third line is empty
        // in every case.
        dialogs.expect_alert(c.l1, c.l2, "");
        c.go(wb, host, c.request);
        EXPECT_TRUE(area.lines.empty()) << c.l1;
    }
    EXPECT_EQ("", log());
}

}  // namespace

namespace {

// 1 1 1 against 2 2 2: the pooled variance is 0, so t = -1 / 0 and its
// probability are not available; a series of zeros has no Durbin-Watson statistic
// (0 / 0).
TEST_F(TestsTest, NoVarianceShowsNotAvailable) {
    add("x", {1, 1, 1});
    add("y", {2, 2, 2});
    add("e", {0, 0, 0});
    means_test_go(wb, host, TestRequest{0, 1, 1, 3, 0.5});
    Expected want = means_table({"x", "y", "1.000000", "2.000000", "0.000000", "0.000000",
                                 "2, 2, 4", "t = n.a.", "Prob(t) = n.a."});
    EXPECT_EQ(want.area, first_lines(area.lines, want.area.size()));
    // Without variance Welch's t, its interval and Cohen's d are undefined too.
    EXPECT_EQ("@f@Stbl>  Welch t               n.a.", area.lines[want.area.size() + 3]);
    // The Welch rows begin two lines after the means table ends, so row k, counted from 0, is at
    // size + 2 + k. Welch's t is row 1 and Cohen's d is row 7; adding a row above either shifts
    // these offsets.
    EXPECT_EQ("@f@Stbl>  Cohen's d             n.a.", area.lines[want.area.size() + 9]);

    area.clear();
    // The count of 3 is still printed, since the zeros are valid observations and only the ratio
    // is undefined.
    durbin_watson_go(wb, host, TestRequest{2, -1, 1, 3, 0.5});
    Expected dw;
    dw.title("Durban-Watson Test");
    dw.row("Variable            e").rule(2);
    dw.row("Degrees of Freedom  3");
    dw.row("Test  Statistic     n.a.").close();
    EXPECT_EQ(dw.area, area.lines);
}

}  // namespace
