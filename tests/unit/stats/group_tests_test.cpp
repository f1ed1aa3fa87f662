// Every expected value is R 4's, from the call written beside it (options(digits=15)).
#include "stats/group_tests.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::vector<double> X = {5.1, 4.9, 6.2, 5.8, 6.0, 5.5, 5.3, 6.1};
const std::vector<double> Y = {4.1, 5.2, 3.9, 4.6, 4.4, 5.0};
const std::vector<double> A = {12.1, 13.4, 11.8, 14.2, 12.9, 13.1, 12.5, 14.0, 13.3, 12.2};
const std::vector<double> B = {11.6, 13.0, 12.1, 13.1, 12.4, 12.9, 11.8, 13.2, 13.5, 11.9};

void expect_relative(double expected, double actual, double tolerance = 1e-12) {
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << "expected " << expected;
}

TEST(WelchTest, AgreesWithR) {
    WelchTest r = welch_test(X, Y);
    // t.test(x, y): t, df, p.value, conf.int
    expect_relative(4.02499299102451680, r.t);
    expect_relative(10.67391093662862112, r.df);
    expect_relative(0.00212237423165256, r.p, 1e-10);
    expect_relative(0.48683940094833777, r.lower, 1e-10);
    expect_relative(1.67149393238499555, r.upper, 1e-10);
    // mean(x) - mean(y) = 44.9 / 8 - 27.2 / 6
    expect_relative(44.9 / 8 - 27.2 / 6, r.difference, 1e-14);
    // t.test(x, y, var.equal = TRUE)$p.value
    expect_relative(0.00161209804413942, r.pooled_p, 1e-10);
    // (mean(x) - mean(y)) / sqrt((7 * var(x) + 5 * var(y)) / 12)
    expect_relative(2.18691975050569, r.cohen_d, 1e-12);
}

TEST(WelchTest, ConstantSamplesLeaveTheStatisticUndefined) {
    WelchTest r = welch_test({2, 2, 2}, {2, 2});
    EXPECT_TRUE(std::isnan(r.t));
    EXPECT_TRUE(std::isnan(r.p));
    EXPECT_TRUE(std::isnan(r.cohen_d));
    EXPECT_TRUE(std::isnan(welch_test({1}, {2, 3}).p));
}

TEST(PairedTest, AgreesWithR) {
    PairedTest r = paired_t_test(A, B);
    // t.test(a, b, paired = TRUE)
    EXPECT_EQ(10, r.pairs);
    expect_relative(0.4, r.mean_difference, 1e-13);
    expect_relative(2.9452841620428978, r.t, 1e-12);
    EXPECT_EQ(9, r.df);
    expect_relative(0.0163457280892856, r.p, 1e-10);
    expect_relative(0.0927756999543113, r.lower, 1e-10);
    expect_relative(0.7072243000456887, r.upper, 1e-10);
    EXPECT_TRUE(std::isnan(paired_t_test({1, 2, 3}, {0, 1, 2}).t));  // all differences equal
}

TEST(RankTests, AgreeWithR) {
    struct Case {
        const char* call;
        RankTest r;
        double statistic, p;
        bool exact;
    };
    const Case cases[] = {
        // wilcox.test(a, b, paired = TRUE): ties in |d|, so normal with correction
        {"signed rank, ties", signed_rank_test(A, B), 50, 0.0246509670245358, false},
        // wilcox.test(x, y): exact
        {"rank sum, exact", rank_sum_test(X, Y), 45, 0.00466200466200466, true},
        // wilcox.test(c(1,2,2,3,4,4,4,5,6,7), c(3,4,5,5,6,7,8,8,9,9,10))
        {"rank sum, ties",
         rank_sum_test({1, 2, 2, 3, 4, 4, 4, 5, 6, 7}, {3, 4, 5, 5, 6, 7, 8, 8, 9, 9, 10}), 18,
         0.00967855656944944, false},
        // wilcox.test(d, rep(0, 12), paired = TRUE), d holding a zero and ties
        {"signed rank, zero",
         signed_rank_test({1.5, -0.5, 2, 0, 3, -1, 1.5, 2.5, 4, -2, 0.5, 3},
                          std::vector<double>(12, 0.0)),
         55, 0.0554450495722225, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(c.statistic, c.r.statistic);
        expect_relative(c.p, c.r.p, 1e-10);
        EXPECT_EQ(c.exact, c.r.exact);
    }
}

TEST(RankTests, ExactSignedRankWithoutTies) {
    // Differences 1 .. 8 with signs + + - + + + - +: V = 1+2+4+5+6+8 = 26 of 36.
    // P(V >= 26) = P(V <= 10): 40 of the 256 sign patterns (psignrank(10, 8) * 256
    // in R), so p = 80/256, as wilcox.test(c(1,2,-3,4,5,6,-7,8)) gives (0.3125).
    RankTest r = signed_rank_test({1, 2, -3, 4, 5, 6, -7, 8}, std::vector<double>(8, 0.0));
    EXPECT_TRUE(r.exact);
    EXPECT_EQ(26, r.statistic);
    EXPECT_DOUBLE_EQ(80.0 / 256, r.p);
}

TEST(RankTests, NothingToRankIsUndefined) {
    EXPECT_TRUE(std::isnan(signed_rank_test({1, 2}, {1, 2}).p));  // every difference zero
    EXPECT_TRUE(std::isnan(rank_sum_test({}, {1, 2}).p));
    EXPECT_TRUE(std::isnan(rank_sum_test({3, 3, 3}, {3, 3}).p));  // all tied
}

TEST(KruskalTest, AgreesWithR) {
    // kruskal.test(list(c(2.9,3.0,2.5,2.6,3.2), c(3.8,2.7,4.0,2.4), c(2.8,3.4,3.7,2.2,2.0)))
    KruskalTest r = kruskal_test({{2.9, 3.0, 2.5, 2.6, 3.2}, {3.8, 2.7, 4.0, 2.4}, {2.8, 3.4, 3.7, 2.2, 2.0}});
    expect_relative(0.771428571428572, r.h, 1e-12);
    EXPECT_EQ(2, r.df);
    expect_relative(0.679964773578894, r.p, 1e-10);
    // kruskal.test(list(c(1,2,2,3), c(2,3,3,4,5), c(4,5,5,6))): tie-corrected
    r = kruskal_test({{1, 2, 2, 3}, {2, 3, 3, 4, 5}, {4, 5, 5, 6}});
    expect_relative(7.9564102564102503, r.h, 1e-12);
    expect_relative(0.0187192077812636, r.p, 1e-10);
    // One group, or every value tied, tests nothing.
    EXPECT_TRUE(std::isnan(kruskal_test({{1, 2, 3}}).p));
    EXPECT_TRUE(std::isnan(kruskal_test({{4, 4}, {4, 4, 4}}).h));
}

TEST(CrosstabTest, AgreesWithR) {
    // m <- matrix(c(12, 5, 7, 9, 3, 14), nrow = 2)
    CrosstabTest r = crosstab_test({{12, 7, 3}, {5, 9, 14}}, false);
    // chisq.test(m, correct = FALSE)
    expect_relative(9.66923701298701310, r.chi_square, 1e-12);
    EXPECT_EQ(2, r.df);
    expect_relative(0.00794972051330087, r.p, 1e-10);
    // G <- 2 * sum(m * log(m / chisq.test(m)$expected)); pchisq(G, 2, lower.tail = FALSE)
    expect_relative(10.22183567705683949, r.likelihood_ratio, 1e-12);
    expect_relative(0.00603054531583518, r.lr_p, 1e-10);
    // sqrt(X-squared / (sum(m) * 1))
    expect_relative(0.43975531862586981, r.cramers_v, 1e-12);
    EXPECT_TRUE(std::isnan(r.fisher_p));  // not asked for on a 2 x 3 table
    EXPECT_FALSE(r.small_expected);
    // fisher.test(m)$p.value
    expect_relative(0.00788979386731529, crosstab_test(r.counts, true).fisher_p, 1e-9);
}

TEST(CrosstabTest, FisherOnSmallTables) {
    struct Case {
        std::vector<std::vector<double>> counts;
        double p;
        bool small_expected;
    } cases[] = {
        {{{3, 1}, {1, 3}}, 0.485714285714286, true},  // fisher.test(matrix(c(3,1,1,3), 2))
        // fisher.test(matrix(c(10,2,3,15), 2)); the least expected count is 12*13/30
        {{{10, 3}, {2, 15}}, 0.000536724119143437, false},
        // fisher.test(matrix(c(3,1,0, 1,4,2, 0,2,5), 3))
        {{{3, 1, 0}, {1, 4, 2}, {0, 2, 5}}, 0.0465503450797568, true},
    };
    for (const Case& c : cases) {
        CrosstabTest r = crosstab_test(c.counts, true);
        expect_relative(c.p, r.fisher_p, 1e-9);
        EXPECT_EQ(c.small_expected, r.small_expected);
    }
    // A 2 x 2 table always gets the exact test.
    EXPECT_FALSE(std::isnan(crosstab_test({{3, 1}, {1, 3}}, false).fisher_p));
}

TEST(CrosstabTest, DegenerateTablesAreUndefined) {
    EXPECT_TRUE(std::isnan(crosstab_test({{3, 4, 5}}, true).chi_square));  // one row
    EXPECT_TRUE(std::isnan(crosstab_test({{3, 0}, {4, 0}}, true).p));      // an empty column
}

TEST(NormalityTest, ShapiroWilkAgreesWithR) {
    struct Case {
        std::vector<double> x;
        double w, p;
    } cases[] = {
        // shapiro.test(c(2.3, 3.1, 4.8, 1.2, 5.5, 3.3, 2.9, 4.1, 3.8, 2.2, 6.9, 3.0, 2.8, 3.6, 4.4))
        {{2.3, 3.1, 4.8, 1.2, 5.5, 3.3, 2.9, 4.1, 3.8, 2.2, 6.9, 3.0, 2.8, 3.6, 4.4},
         0.963887220423773, 0.759547114153829},
        {{1, 2, 4}, 0.964285714285714, 0.636886845028963},  // n = 3: exact
        {{1.1, 2.3, 2.9, 3.2, 5.8, 4.1, 3.3}, 0.967943282259215, 0.88325182398348},  // n <= 11
    };
    for (const Case& c : cases) {
        NormalityTest r = normality_test(c.x);
        expect_relative(c.w, r.w, 1e-9);
        expect_relative(c.p, r.w_p, 1e-7);
    }
    // shapiro.test(exp(seq(0.1, 3, length = 40)))
    std::vector<double> e;
    for (int i = 0; i < 40; i++) e.push_back(std::exp(0.1 + i * (3 - 0.1) / 39));
    NormalityTest r = normality_test(e);
    expect_relative(0.868255789251323, r.w, 1e-9);
    expect_relative(0.000257769485745222, r.w_p, 1e-7);
}

TEST(NormalityTest, JarqueBeraByItsDefinition) {
    // n/6 * (skew^2 + (kurt - 3)^2 / 4) with moments of divisor n, computed in R
    NormalityTest r = normality_test({2.3, 3.1, 4.8, 1.2, 5.5, 3.3, 2.9, 4.1, 3.8, 2.2, 6.9, 3.0, 2.8, 3.6, 4.4});
    expect_relative(1.188300889158851, r.jb, 1e-12);
    expect_relative(0.552031347935427, r.jb_p, 1e-10);
}

TEST(NormalityTest, TooFewOrConstantValues) {
    EXPECT_TRUE(std::isnan(normality_test({1, 2}).w));
    NormalityTest r = normality_test({3, 3, 3, 3});
    EXPECT_TRUE(std::isnan(r.w));
    EXPECT_TRUE(std::isnan(r.jb));
}

}  // namespace
