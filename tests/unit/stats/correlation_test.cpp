#include <cmath>

#include "stats/correlation.h"
#include "stats_fixture.h"

namespace {

using CorrelationTest = StatsTest;

std::string blank20() { return std::string(20, ' '); }
std::string left20(const std::string& s) { return s + std::string(20 - s.size(), ' '); }
const std::string NOT_AVAILABLE = "      n.a. (    n.a.)";

// a = 1..5, b = 2 4 5 4 5: r = 0.774597, t = 2.1213 on 3 df, two-sided 0.124027.
// c = 2 (missing) 1 2 8 9 pairs with a and with b at observations 1, 3, 4, 5 only:
// with a, deviations (-9 -1 3 7)/4 and (-5 -9 -5 19)/4 give r = 172 / sqrt(140 * 492);
// with b, (-2 1 0 1) and the same give r = 5 / sqrt(6 * 30.75). Four pairs leave
// 2 degrees of freedom, where the two-sided t tail is exactly 1 - |r|.
TEST_F(CorrelationTest, PrintsTheLowerTriangleWithPairwiseDeletion) {
    add("a", {1, 2, 3, 4, 5});
    add("b", {2, 4, 5, 4, 5});
    add("c", {2, -999999, 1, 2, 8, 9});
    correlate(wb, host, {{0, 1, 2}, 1, 6});

    double r_ca = 172 / std::sqrt(140.0 * 492), r_cb = 5 / std::sqrt(6 * 30.75);
    char ca[64], cb[64];
    snprintf(ca, sizeof ca, "%10.6f (%.6f)", r_ca, 1 - r_ca);
    snprintf(cb, sizeof cb, "%10.6f (%.6f)", r_cb, 1 - r_cb);
    EXPECT_EQ(std::string("  0.655363 (0.344637)"), ca);  // away from a rounding edge

    Expected want;
    want.line("corr", "Variables:  a b c").title("Correlation Table");
    want.row(blank20() + pad("a", 20) + pad("b", 20)).rule(4);
    want.row(left20("b") + "  0.774597 (0.124027)" + blank20());
    want.row(left20("c") + ca + cb).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    std::vector<std::string> calls = {"status:Correlating Variable(s)", "leave_busy",
                                      "status:Ready"};
    EXPECT_EQ(calls, state.calls);
}

// The same a, b and c as above, computed without printing; the order of the
// variables is the request's, not the dataset's.
TEST_F(CorrelationTest, TableHoldsTheLowerTriangleOfPairwiseResults) {
    add("a", {1, 2, 3, 4, 5});
    add("b", {2, 4, 5, 4, 5});
    add("c", {2, -999999, 1, 2, 8, 9});
    add("d", {-999999, 3});
    CorrelationTable t = correlation_table(wb.view(), {2, 0, 1, 3}, 1, 6);
    ASSERT_EQ((std::vector<int>{2, 0, 1, 3}), t.variables);
    ASSERT_EQ(16u, t.cells.size());

    // a with c, b with c: four pairs, and on 2 degrees of freedom the significance is 1 - |r|
    double r_ca = 172 / std::sqrt(140.0 * 492), r_cb = 5 / std::sqrt(6 * 30.75);
    EXPECT_EQ(4, t.at(1, 0).pairs);
    EXPECT_FLOAT_EQ((float)r_ca, t.at(1, 0).r);
    EXPECT_NEAR(1 - r_ca, t.at(1, 0).significance, 1e-6);
    EXPECT_EQ(4, t.at(2, 0).pairs);
    EXPECT_FLOAT_EQ((float)r_cb, t.at(2, 0).r);
    EXPECT_NEAR(1 - r_cb, t.at(2, 0).significance, 1e-6);
    // b with a: sxy = 6, sxx = 10, syy = 6 over five pairs
    EXPECT_EQ(5, t.at(2, 1).pairs);
    EXPECT_FLOAT_EQ((float)(6 / std::sqrt(60.0)), t.at(2, 1).r);
    EXPECT_NEAR(0.124027, t.at(2, 1).significance, 1e-6);
    // d has one value, at 2, where c is missing: one pair with a and b, none with c
    EXPECT_EQ(0, t.at(3, 0).pairs);
    EXPECT_EQ(1, t.at(3, 1).pairs);
    EXPECT_EQ(1, t.at(3, 2).pairs);
    for (const CorrelationCell& c : t.cells) EXPECT_TRUE(c.converged);
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(CorrelationTest, TooFewPairsShowNotAvailable) {
    add("a", {1, 2, 3, 4, 5});
    add("two", {7, -999999, 9});
    add("one", {-999999, 1});
    add("none", {-999999, -999999, 4});
    correlate(wb, host, {{0, 1, 2}, 1, 5});
    // two with a: observations 1 and 3, r = 1 and no degrees of freedom left
    EXPECT_EQ("@f@Stbl>  " + left20("two") + "  1.000000 (    n.a.)" + blank20(), area.lines[5]);
    // one with a: a single pair; one with two: none
    EXPECT_EQ("@f@Stbl>  " + left20("one") + NOT_AVAILABLE + NOT_AVAILABLE, area.lines[6]);

    area.clear();
    correlate(wb, host, {{0, 3}, 1, 2});  // none with a: no pair at 1..2
    EXPECT_EQ("@f@Stbl>  " + left20("none") + NOT_AVAILABLE, area.lines[5]);
}

// A constant or an all-missing variable has no correlation with anything: the
// cells keep the width of the others ("%10f", a blank, "(%7f)" of a probability
// being 8 characters, ")": 21 in all).
TEST_F(CorrelationTest, ConstantAndMissingVariablesShowNotAvailable) {
    add("a", {1, 2, 3, 4, 5});
    add("b", {2, 4, 5, 4, 5});
    add("flat", {5, 5, 5, 5, 5});
    add("gone", {-999999, -999999, -999999, -999999, -999999});
    correlate(wb, host, {{0, 1, 2, 3}, 1, 5});
    Expected want;
    want.line("corr", "Variables:  a b flat gone").title("Correlation Table");
    want.row(blank20() + pad("a", 20) + pad("b", 20) + pad("flat", 20)).rule(5);
    want.row(left20("b") + "  0.774597 (0.124027)" + blank20() + blank20());
    want.row(left20("flat") + NOT_AVAILABLE + NOT_AVAILABLE + blank20());
    want.row(left20("gone") + NOT_AVAILABLE + NOT_AVAILABLE + NOT_AVAILABLE).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
}

TEST_F(CorrelationTest, ConstantVariableCorrelatesAsZeroWithSignificanceOne) {
    float x[] = {1, 2, 3, 4}, c[] = {5, 5, 5, 5};
    EXPECT_EQ(0.0f, correlation_coefficient(x, c, 4));
    EXPECT_FLOAT_EQ(1.0f, correlation_significance(x, c, 4).value);
    float y[] = {2, 4, 6, 8};
    EXPECT_FLOAT_EQ(1.0f, correlation_coefficient(x, y, 4));
    EXPECT_NEAR(0.0f, correlation_significance(x, y, 4).value, 1e-6);
}

TEST_F(CorrelationTest, RefusalsPrintNothing) {
    add("a", {1, 2, 3});
    add("b", {3, 1, 2});
    struct Case {
        CorrelationRequest request;
        const char* alert;
    };
    const Case cases[] = {
        {{{0, 1}, 3, 2}, "From Value Greater than to Value!"},
        {{{1}, 1, 3}, "Can't Correlate a Variable with Itself!"},
        {{{}, 1, 3}, nullptr},
    };
    for (const Case& c : cases) {
        if (c.alert) dialogs.expect_alert(c.alert, "", "");
        state.calls.clear();
        correlate(wb, host, c.request);
        EXPECT_TRUE(area.lines.empty()) << c.alert;
        std::vector<std::string> calls = {"leave_busy", "status:Ready"};
        EXPECT_EQ(calls, state.calls);
    }
    EXPECT_EQ("", log());
}

}  // namespace

namespace {

// A weak correlation, whose significance is near 1: x = 1..10 and
// y = 4 7 2 0 1 9 8 6 0 3 give r = -0.0330289129538 and the two-sided significance
// I_(8/(8+t^2))(4, 1/2) = 0.927828020333 (exact r, then mpmath's betainc at 30 digits).
// Many variables over many rows: the complete ones are summed in tiles of
// variables and blocks of rows, yet every cell is the coefficient of its pair
// alone, to the last bit; one variable with a missing value, one constant and a
// range that starts past the first row among them. The expected r comes from
// the two pairs' values gathered and the two-pass formula of one pair.
TEST_F(CorrelationTest, ManyVariablesGiveEachPairsOwnCoefficient) {
    const int n = 3001, k = 19, from = 2, to = n;
    std::vector<std::vector<float>> columns(k, std::vector<float>(n));
    uint32_t s = 5;
    for (int v = 0; v < k; v++)
        for (int i = 0; i < n; i++) {
            s = s * 1103515245u + 12345u;
            double u = (double)(s >> 8) / (1 << 24);
            columns[v][i] = (float)(v == 7 ? 2.5 : 100 * v + u + 0.3 * columns[0][i]);
        }
    columns[11][1500] = wb.prefs.missing_value;
    std::vector<int> variables;
    for (int v = 0; v < k; v++)
        variables.push_back(add(("v" + std::to_string(v)).c_str(), columns[v]));
    CorrelationTable table = correlation_table(wb.view(), variables, from, to);
    for (int i = 1; i < k; i++)
        for (int j = 0; j < i; j++) {
            std::vector<float> x, y;
            for (int q = from; q <= to; q++) {
                float a = columns[i][q - 1], b = columns[j][q - 1];
                if (a == wb.prefs.missing_value || b == wb.prefs.missing_value) continue;
                x.push_back(a);
                y.push_back(b);
            }
            const CorrelationCell& c = table.at(i, j);
            EXPECT_EQ((int)x.size(), c.pairs) << i << " " << j;
            if (i == 7 || j == 7) {
                EXPECT_TRUE(std::isnan(c.r)) << i << " " << j;
                continue;
            }
            double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
            for (size_t q = 0; q < x.size(); q++) {
                mx += x[q];
                my += y[q];
            }
            mx /= (double)x.size();
            my /= (double)y.size();
            for (size_t q = 0; q < x.size(); q++) {
                sxx += (x[q] - mx) * (x[q] - mx);
                syy += (y[q] - my) * (y[q] - my);
                sxy += (x[q] - mx) * (y[q] - my);
            }
            EXPECT_EQ((float)(sxy / (std::sqrt(sxx * syy) + 1e-20)), c.r) << i << " " << j;
        }
}

TEST(CorrelationSignificance, KeepsItsSixthDecimalNearOne) {
    const float x[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const float y[] = {4, 7, 2, 0, 1, 9, 8, 6, 0, 3};
    EXPECT_NEAR(-0.0330289129538, correlation_coefficient(x, y, 10), 5e-8);
    BetaResult sig = correlation_significance(x, y, 10);
    EXPECT_NEAR(0.927828020333, sig.value, 2e-7);
    EXPECT_TRUE(sig.converged);
}

}  // namespace
