#include <gmpxx.h>

#include <cmath>

#include "stats/filters.h"
#include "stats_fixture.h"

namespace {

struct FiltersTest : StatsTest {
    // The Outliers filter on one variable, stored as filter_go stores it.
    OutlierResult remove_outliers(int from, int to, int v) {
        OutlierResult r = find_outliers(wb.view(), from, to, v);
        if (r.status == FILTER_OK && r.changed > 0) store_filtered(wb, v, r.filtered);
        return r;
    }
};

const float M = -999999;  // the default missing-value code
const char DETRENDED[] = "filter>\ty detrended (intercept = 0.800000, slope 0.628571)";

FilterRequest request(FilterKind kind, std::vector<int> variables, int from, int to) {
    FilterRequest r;
    r.kind = kind;
    r.variables = std::move(variables);
    r.from = from;
    r.to = to;
    return r;
}

std::vector<float> values(const Workbench& wb, int v) {
    const Variable& var = wb.data.variables[v];
    return std::vector<float>(var.values.get(), var.values.get() + var.count);
}

// Twenty zeros and a ten: mean 0.476, s 2.130 (divisor n), upper limit 6.865.
TEST_F(FiltersTest, OutlierBeyondThreeDeviationsBecomesMissing) {
    std::vector<float> x(20, 0.0f);
    x.push_back(10);
    add("x", x);
    add("calm", {1, 2, 3, 4});
    wb.data.saved = 1;
    filter_go(wb, host, request(FILTER_OUTLIERS, {1}, 1, 21));
    EXPECT_EQ(1, wb.data.saved);  // nothing changed
    filter_go(wb, host, request(FILTER_OUTLIERS, {0}, 1, 21));
    Expected want;
    want.line("filter", "Outliers removed from calm (0 value(s) changed)");
    want.line("filter", "Outliers removed from x (1 value(s) changed)");
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    std::vector<float> after(20, 0.0f);
    after.push_back(M);
    EXPECT_EQ(after, values(wb, 0));
    EXPECT_EQ(21, wb.data.variables[0].count);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ("Waiting for filter specs...", state.status);
    EXPECT_EQ("status:Filtering...", state.calls[0]);

    OutlierResult r = remove_outliers(1, 21, 1);
    EXPECT_NEAR(2.5, r.mean, 1e-12);
    EXPECT_NEAR(std::sqrt(1.25), r.sd, 1e-12);
}

// The limits are strict, and a second run recomputes them without the first
// outliers, so it can find more.
TEST_F(FiltersTest, OutliersCompareStrictlyAndARerunCanRemoveMore) {
    // Nine values -1 and one 9: mean 0, s = sqrt(90 / 10) = 3, upper limit exactly 9.
    add("edge", {-1, -1, -1, -1, -1, -1, -1, -1, -1, 9});
    EXPECT_EQ(0, remove_outliers(1, 10, 0).changed);

    std::vector<float> x(30, 0.0f);
    x[0] = 1;
    x[1] = 1;
    x.push_back(100);
    add("x", x);
    EXPECT_EQ(1, remove_outliers(1, 31, 1).changed);
    EXPECT_EQ(2, remove_outliers(1, 31, 1).changed);
    EXPECT_EQ(M, values(wb, 1)[0]);
}

// 1 3 2 4 3 5 against t = 1 .. 6: a = 0.8, b = 11 / 17.5; the line goes and the
// mean (3) stays.
TEST_F(FiltersTest, DetrendKeepsTheMean) {
    add("y", {1, 3, 2, 4, 3, 5});
    filter_go(wb, host, request(FILTER_DETREND, {0}, 1, 6));
    EXPECT_EQ(std::vector<std::string>{DETRENDED}, area.lines);
    std::vector<float> got = values(wb, 0);
    double want[] = {2.5714286, 3.9428571, 2.3142857, 3.6857143, 2.0571429, 3.4285714};
    double sum = 0;
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(want[i], got[i], 1e-6) << i;
        sum += got[i];
    }
    EXPECT_NEAR(18, sum, 1e-5);
    EXPECT_EQ(0, wb.data.saved);
}

// A missing value is skipped and stays; the next value takes its time index.
// Beyond the count the range stops at the last observation.
TEST_F(FiltersTest, MissingValuesKeepTheirPlaceAndUseNoTimeIndex) {
    add("y", {7, 1, M, 3, 2, 4, 3, 5});
    add("longer", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    filter_go(wb, host, request(FILTER_DETREND, {0}, 2, 10));
    EXPECT_EQ(std::vector<std::string>{DETRENDED}, area.lines);
    std::vector<float> got = values(wb, 0);
    ASSERT_EQ(8u, got.size());
    EXPECT_EQ(7, got[0]);
    EXPECT_EQ(M, got[2]);
    EXPECT_NEAR(2.5714286, got[1], 1e-6);
    EXPECT_NEAR(3.4285714, got[7], 1e-6);

    // A lone 9 among eleven zeros lies sqrt(11) deviations out; the missing ends
    // take no part.
    add("z", {M, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, M});
    EXPECT_EQ(1, remove_outliers(1, 14, 2).changed);
    std::vector<float> z(14, 0.0f);
    z[0] = z[12] = z[13] = M;
    EXPECT_EQ(z, values(wb, 2));
}

// Values near a million: the line and the de-trended values of the exact
// least-squares fit on the stored floats.
TEST_F(FiltersTest, DetrendFarFromZeroMatchesTheExactFit) {
    std::vector<float> y;
    for (int i = 1; i <= 200; i++)
        y.push_back(1000000.0f + 0.375f * i + (float)((i * 37) % 11) / 8);
    add("y", y);
    int n = 200;
    mpq_class ybar = 0, tbar(n + 1, 2), stt = 0, sty = 0;
    for (float v : y) ybar += mpq_class(v);
    ybar /= n;
    for (int t = 1; t <= n; t++) {
        stt += (t - tbar) * (t - tbar);
        sty += (t - tbar) * (mpq_class(y[t - 1]) - ybar);
    }
    mpq_class b = sty / stt, a = ybar - b * tbar;
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "filter>\ty detrended (intercept = %f, slope %f)", a.get_d(),
             b.get_d());
    filter_go(wb, host, request(FILTER_DETREND, {0}, 1, n));
    EXPECT_EQ(std::vector<std::string>{line}, area.lines);
    std::vector<float> got = values(wb, 0);
    for (int t = 1; t <= n; t++) {
        mpq_class want = mpq_class(y[t - 1]) - b * (t - tbar);
        EXPECT_EQ((float)want.get_d(), got[t - 1]) << t;
    }
}

// A variable that cannot be filtered is a warning, and the next is filtered.
TEST_F(FiltersTest, TooFewValuesWarnAndTheOthersAreStillFiltered) {
    add("short", {4, M, M});
    add("y", {1, 3, 2, 4, 3, 5});
    dialogs.expect_warn("short does not have enough observations", "", "");
    filter_go(wb, host, request(FILTER_DETREND, {0, 1}, 1, 6));
    EXPECT_EQ(std::vector<std::string>{DETRENDED}, area.lines);
    EXPECT_EQ(4, values(wb, 0)[0]);

    // From beyond the count leaves nothing to filter.
    area.clear();
    dialogs.expect_warn("short does not have enough observations", "", "");
    filter_go(wb, host, request(FILTER_OUTLIERS, {0, 1}, 4, 6));
    EXPECT_EQ(std::vector<std::string>{"filter>\tOutliers removed from y (0 value(s) changed)"},
              area.lines);
}

TEST_F(FiltersTest, RefusalsFilterNothing) {
    add("y", {1, 3, 2, 4, 3, 5});
    wb.data.saved = 1;
    dialogs.expect_alert("No Variable(s) Selected", "", "");
    filter_go(wb, host, request(FILTER_DETREND, {}, 1, 6));
    dialogs.expect_alert("From Value greater than To Value", "", "");
    filter_go(wb, host, request(FILTER_DETREND, {0}, 4, 3));
    EXPECT_TRUE(area.lines.empty());
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_EQ(3, values(wb, 0)[1]);
    EXPECT_TRUE(state.calls.empty());
}

}  // namespace
