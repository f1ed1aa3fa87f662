// The tests users reach for beside the pooled t test and the sign test: Welch's
// t test, the paired t test, Wilcoxon's signed-rank and rank-sum tests, Kruskal
// and Wallis's test, the crosstab's chi-square and Fisher's exact test, and the
// Shapiro-Wilk and Jarque-Bera tests of normality. Each takes the values the
// command chose (missing values already left out) and returns numbers only; a
// value that the data leave undefined is nan, which prints as n.a.
#pragma once

#include <vector>

// Two independent samples: Welch's t with its interval of the difference, the
// pooled t's p-value beside it, and Cohen's d over the pooled deviation.
struct WelchTest {
    double difference = 0, t = 0, df = 0, p = 0, pooled_p = 0, lower = 0, upper = 0,
           cohen_d = 0;
};
WelchTest welch_test(const std::vector<double>& x, const std::vector<double>& y);

// Paired samples, one difference x[i] - y[i] per pair.
struct PairedTest {
    int pairs = 0;
    double mean_difference = 0, t = 0, df = 0, p = 0, lower = 0, upper = 0;
};
PairedTest paired_t_test(const std::vector<double>& x, const std::vector<double>& y);

// A rank test's statistic and its two-sided p-value, exact or by the normal
// approximation with continuity and tie correction.
struct RankTest {
    int n = 0;  // signed rank: the non-zero differences; rank sum: both samples
    double statistic = 0, p = 0;
    bool exact = false;
};
// Wilcoxon's signed-rank test of the differences x[i] - y[i] (V: the sum of the
// ranks of the positive ones). Zero differences are dropped; the p-value is exact
// below 50 differences when there are neither ties nor zeros.
RankTest signed_rank_test(const std::vector<double>& x, const std::vector<double>& y);
// Wilcoxon-Mann-Whitney (W: the rank sum of x less its least value); exact when
// both samples hold fewer than 50 values and there are no ties.
RankTest rank_sum_test(const std::vector<double>& x, const std::vector<double>& y);

struct KruskalTest {
    int n = 0, groups = 0;
    double h = 0, df = 0, p = 0;
};
// Kruskal-Wallis H, corrected for ties, on groups that each hold a value.
KruskalTest kruskal_test(const std::vector<std::vector<double>>& groups);

// Counts of a rows x columns table and what is tested on it.
struct CrosstabTest {
    std::vector<std::vector<double>> counts;
    double n = 0, chi_square = 0, df = 0, p = 0, likelihood_ratio = 0, lr_p = 0, cramers_v = 0;
    double fisher_p = 0;   // nan when not computed
    bool small_expected = false;  // an expected count below 5
    bool fisher_too_large = false;  // the exact test was asked for but too costly
};
// The statistics of the table; Fisher's p-value when fisher is set (two-sided, the
// tables no more probable than the one observed).
CrosstabTest crosstab_test(const std::vector<std::vector<double>>& counts, bool fisher);

struct NormalityTest {
    int n = 0;
    double w = 0, w_p = 0;    // Shapiro-Wilk, n from 3 to 5000
    double jb = 0, jb_p = 0;  // Jarque-Bera, chi-square with 2 df
};
NormalityTest normality_test(std::vector<double> x);

// Average ranks (1-based) of values, ties sharing the mean of their places; ties
// gets the size of every group of tied values.
std::vector<double> average_ranks(const std::vector<double>& values, std::vector<int>* ties);
