/*
 * Runs anova_go on small designs, NIST data sets and refused requests, and compares the lines left
 * in area, and in places the log, with rows the tests build themselves. Where the figures are not
 * literals they come from GMP rationals: exact_one_way sums the floats as stored and one_way_table
 * lays the sums out as printed rows. The tests work on the fixture's wb, area, dialogs and state,
 * so variables are added and an alert is announced before anova_go is called. Those that call it
 * repeatedly clear area first. block_category is checked directly, without a workbench.
 */
#include <gmpxx.h>

#include <cmath>
#include <fstream>

#include "exact_tails.h"
#include "stats/anova.h"
#include "stats_fixture.h"

namespace {

using AnovaTest = StatsTest;

std::string f14(double v) {
    char s[64];
    snprintf(s, sizeof s, "%14.3f", v);
    return s;
}
std::string d14(int v) { return pad(std::to_string(v), 14); }
const std::string B14(14, ' ');
const std::string HEADER2 =
    "      Variation        Squares       Freedom       Squares       F Ratio       Prob(F)";

// The exact one-way sums on the stored floats.
struct ExactOneWay {
    mpq_class ssb, ssw;
    int n = 0;
};

// Takes the float values as exact rationals, so nothing is rounded before a test formats the
// result. For {1, 2, 3} and {4, 5, 6} the means are 2 and 5 and the grand mean 3.5, giving ssb = 3
// * 2.25 + 3 * 2.25 = 13.5 and ssw = 2 + 2 = 4. Every group must hold a value, as its sum is
// divided by its size.
ExactOneWay exact_one_way(const std::vector<std::vector<float>>& groups) {
    ExactOneWay e;
    mpq_class total = 0;
    std::vector<mpq_class> mean;
    for (const auto& g : groups) {
        mpq_class sum = 0;
        for (float x : g) sum += mpq_class(x);
        total += sum;
        e.n += (int)g.size();
        mean.push_back(sum / (long)g.size());
        for (float x : g) e.ssw += (mpq_class(x) - mean.back()) * (mpq_class(x) - mean.back());
    }
    // Dividing the overall total by n weights the groups by their size; averaging the group means
    // would differ for unequal groups.
    mpq_class grand = total / e.n;
    for (size_t i = 0; i < groups.size(); i++)
        e.ssb += (long)groups[i].size() * (mean[i] - grand) * (mean[i] - grand);
    return e;
}

// The table one_way prints for these sums (d1 even, so that the tail is exact).
Expected one_way_table(const std::string& title, const ExactOneWay& e, int k) {
    int df_b = k - 1, df_w = e.n - k;
    mpq_class msb = e.ssb / df_b, msw = e.ssw / df_w, f = msb / msw;
    // The Prob(F) column holds the probability below F, hence one minus the upper tail: a strong
    // effect prints near 1, not near 0.
    double prob = (double)(1 - f_upper_tail(df_b, df_w, f.get_d()));
    Expected want;
    want.line("anova", "One Way Analysis of Variance").title(title);
    want.row("      Source of        Sums of    Degrees of          Mean" + B14 + B14);
    want.row(HEADER2).rule(6);
    want.row(" Between Groups " + f14(e.ssb.get_d()) + d14(df_b) + f14(msb.get_d()) +
             f14(f.get_d()) + f14(prob));
    want.row("  Within Groups " + f14(e.ssw.get_d()) + d14(df_w) + f14(msw.get_d()) + B14 + B14)
        .rule(6);
    want.row("          Total " + f14(mpq_class(e.ssb + e.ssw).get_d()) + d14(e.n - 1) + B14 + B14 +
             B14)
        .close();
    return want;
}

TEST_F(AnovaTest, OneWayOfTwoSmallGroups) {
    add("a", {1, 2, 3});
    add("b", {4, 5, 6});
    AnovaRequest request;
    request.variables = {0, 1};
    request.from = 1;
    request.to = 3;
    anova_go(wb, host, request);

    Expected want;
    want.line("anova", "One Way Analysis of Variance").title("One Way ANOVA on: a  b  ");
    want.row("      Source of        Sums of    Degrees of          Mean" + B14 + B14);
    want.row(HEADER2).rule(6);
    want.row(
        " Between Groups         13.500             1        13.500        13.500"
        "         0.979");
    want.row("  Within Groups          4.000             4         1.000" + B14 + B14).rule(6);
    want.row("          Total         17.500             5" + B14 + B14 + B14).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    EXPECT_EQ("Waiting for Variable/Type selection to do ANOVA", state.status);
    // The status calls are compared as a sequence: the two progress messages come first and the
    // waiting message is left standing at the end.
    EXPECT_EQ(
        (std::vector<std::string>{"status:Doing One Way ANOVA", "status:Displaying ANOVA Table",
                                  "status:Waiting for Variable/Type selection to do ANOVA"}),
        state.calls);
}

// Reads a fixture by a path cut from __FILE__ at its last /unit/, so the source tree must be
// present at run time. Returns one vector per treatment; a file that cannot be opened gives no
// groups, which the size assertion in the loop below catches.
std::vector<std::vector<float>> nist_groups(const char* file, double offset) {
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind("/unit/")) + "/fixtures/nist/" + file);
    std::string line;
    std::vector<std::vector<float>> groups;
    for (int number = 1; std::getline(in, line); number++) {
        int treatment;
        double y;
        if (number < 61 || sscanf(line.c_str(), "%d %lf", &treatment, &y) != 2) continue;
        if ((int)groups.size() < treatment) groups.resize(treatment);
        // The offset is added in double and the sum then rounded to float. Just below a million
        // floats are 0.0625 apart, so the moved data is no longer a plain shift of the original.
        groups[treatment - 1].push_back((float)(y + offset));
    }
    return groups;
}

// The NIST one-way designs, and SmLs01 moved to values near a million, where
// single-precision sums keep no digit of the answer on the stored floats.
TEST_F(AnovaTest, NistOneWaySetsMatchTheExactAnswerOnTheStoredFloats) {
    struct Case {
        const char* file;
        double offset;
        int groups, observations;
    } cases[] = {
        {"SmLs01.dat", 0, 9, 189}, {"SiRstv.dat", 0, 5, 25}, {"SmLs01.dat", 999999, 9, 189}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " + " + std::to_string(c.offset));
        // A fresh workbench makes the variable numbers start at 0 again, as the indices pushed
        // below assume. It needs its preferences and its link to area set anew before anova_go
        // runs.
        wb = Workbench();
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
        area.clear();
        std::vector<std::vector<float>> groups = nist_groups(c.file, c.offset);
        ASSERT_EQ(c.groups, (int)groups.size());
        AnovaRequest request;
        std::string title = "One Way ANOVA on: ";
        for (size_t g = 0; g < groups.size(); g++) {
            std::string name = "t" + std::to_string(g + 1);
            add(name.c_str(), groups[g]);
            request.variables.push_back((int)g);
            title += name + "  ";
        }
        // The designs are balanced, with 189 / 9 = 21 and 25 / 5 = 5 observations per group, so
        // the first group's size is the range for all of them.
        request.to = (int)groups[0].size();
        ExactOneWay e = exact_one_way(groups);
        ASSERT_EQ(c.observations, e.n);
        anova_go(wb, host, request);
        EXPECT_EQ(one_way_table(title, e, c.groups).area, area.lines);
    }
    // What the stored floats of the moved design hold (single-precision sums print
    // SSB 2.707, SSW 6.527 and F 9.33 for them).
    ExactOneWay moved = exact_one_way(nist_groups("SmLs01.dat", 999999));
    // These differ from the 1.68 and 1.80 below because nist_groups rounds the moved values to
    // float, not because of any arithmetic here.
    EXPECT_EQ("         1.986", f14(moved.ssb.get_d()));
    EXPECT_EQ("         2.134", f14(moved.ssw.get_d()));
    // And the unmoved sets come close to the certified values.
    ExactOneWay sm = exact_one_way(nist_groups("SmLs01.dat", 0));
    EXPECT_NEAR(1.68, sm.ssb.get_d(), 1e-5);
    EXPECT_NEAR(1.80, sm.ssw.get_d(), 1e-5);
}

// Appends the title and heading rows to the caller's want, after the block table already in it.
// The callers rely on that change and drop the returned copy.
Expected two_way_header(Expected& want, const char* title) {
    want.title(title);
    want.row("      Source of        Sums of    Degrees of          Mean" + B14 + B14);
    want.row(HEADER2).rule(6);
    return want;
}

// Group means 2 and 4 around 3 give 3 * 1 + 3 * 1 = 6; block means 1.5, 3 and 4.5 give 2 * 2.25 +
// 2 * 2.25 = 9. The total is 16, leaving 1 for error on 2 degrees of freedom. With one value per
// cell an interaction cannot be told apart from error, so there is no row for it.
TEST_F(AnovaTest, TwoWayWithOneObservationPerCell) {
    add("a", {1, 2, 3});
    add("b", {2, 4, 6});
    add("blk", {1, 2, 3});
    AnovaRequest request;
    request.mode = ANOVA_TWO_WAY;
    request.variables = {0, 1, 2};  // the block among them is left out
    request.block = 2;
    request.categories = 3;
    request.to = 3;
    anova_go(wb, host, request);

    Expected want;
    want.line("anova", "Two Way ANOVA on: a  b   ( Block is blk, 3 categories) ");
    want.title("Block Boundaries");
    want.row("Category            Bounds              ").rule(2);
    want.row("       1         1.000 to 1.667         ");
    want.row("       2         1.667 to 2.333         ");
    want.row("       3         2.333 to 3.000         ").close();
    two_way_header(want, "Two Way ANOVA (1 observation per cell)");
    want.row(
        " Between Groups          6.000             1         6.000        12.000"
        "         0.926");
    want.row(
        " Between Blocks          9.000             2         4.500         9.000"
        "         0.900");
    want.row("          Error          1.000             2         0.500" + B14 + B14).rule(6);
    want.row("          Total         16.000             5" + B14 + B14 + B14).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
}

// Three groups by three block categories, two observations in every cell; the
// expected sums come from the cell means in exact arithmetic, the error directly
// as the spread within the cells.
TEST_F(AnovaTest, ReplicatedTwoWayMatchesAnIndependentComputation) {
    std::vector<std::vector<float>> g = {{10.3f, 11.9f, 14.2f, 13.1f, 9.7f, 12.4f},
                                         {12.8f, 12.1f, 15.6f, 17.3f, 11.0f, 10.2f},
                                         {9.1f, 8.4f, 13.9f, 12.2f, 12.5f, 13.8f}};
    std::vector<float> block = {0.5f, 1.0f, 2.0f, 2.25f, 3.5f, 3.0f};  // categories 1 1 2 2 3 3
    add("g1", g[0]);
    add("g2", g[1]);
    add("g3", g[2]);
    add("blk", block);
    AnovaRequest request;
    request.mode = ANOVA_TWO_WAY;
    request.variables = {0, 1, 2};
    request.block = 3;
    request.categories = 3;
    request.to = 6;
    anova_go(wb, host, request);

    const int k = 3, C = 3, r = 2;
    // Zero-based category of each position, written out by hand so that block_category plays no
    // part in the expected sums. The range 0.5 to 3.5 is cut at 1.5 and 2.5.
    int category[] = {0, 0, 1, 1, 2, 2};
    mpq_class grand = 0, row[k], col[C], cell[k][C];
    for (int t = 0; t < k; t++)
        for (int p = 0; p < 6; p++) {
            mpq_class x(g[t][p]);
            grand += x / 18;
            row[t] += x / 6;
            col[category[p]] += x / 6;
            cell[t][category[p]] += x / 2;
        }
    mpq_class ssa, ssb, ssi, sse, sst;
    for (int t = 0; t < k; t++) ssa += 6 * (row[t] - grand) * (row[t] - grand);
    for (int c = 0; c < C; c++) ssb += 6 * (col[c] - grand) * (col[c] - grand);
    for (int t = 0; t < k; t++)
        for (int c = 0; c < C; c++) {
            // What is left of the cell mean once the group and category effects are removed; it is
            // zero in every cell if the two effects simply add.
            mpq_class d = cell[t][c] - row[t] - col[c] + grand;
            ssi += r * d * d;
        }
    for (int t = 0; t < k; t++)
        for (int p = 0; p < 6; p++) {
            mpq_class x(g[t][p]);
            sse += (x - cell[t][category[p]]) * (x - cell[t][category[p]]);
            sst += (x - grand) * (x - grand);
        }
    // In a balanced design the parts add up to the total exactly, and rationals allow a check with
    // no tolerance. A slip in the expected sums shows here, before the printed table is looked at.
    ASSERT_EQ(sst, ssa + ssb + ssi + sse);
    int df_e = k * C * (r - 1);
    mpq_class mse = sse / df_e;
    // The three effects are tested against the same error mean square, on 3 * 3 * (2 - 1) = 9
    // degrees of freedom. Their own degrees of freedom, 2, 2 and 4, are even, as the exact tail
    // needs.
    auto tested = [&](const char* label, const mpq_class& ss, int df) {
        mpq_class ms = ss / df, f = ms / mse;
        double prob = (double)(1 - f_upper_tail(df, df_e, f.get_d()));
        return label + f14(ss.get_d()) + d14(df) + f14(ms.get_d()) + f14(f.get_d()) + f14(prob);
    };
    Expected want;
    want.line("anova", "Two Way ANOVA on: g1  g2  g3   ( Block is blk, 3 categories) ");
    want.title("Block Boundaries");
    want.row("Category            Bounds              ").rule(2);
    want.row("       1         0.500 to 1.500         ");
    want.row("       2         1.500 to 2.500         ");
    want.row("       3         2.500 to 3.500         ").close();
    two_way_header(want, "Two Way ANOVA (Multiple observations per cell)");
    want.row(tested(" Between Groups ", ssa, 2));
    want.row(tested(" Between Blocks ", ssb, 2));
    want.row(tested("    Interaction ", ssi, 4));
    want.row("          Error " + f14(sse.get_d()) + d14(df_e) + f14(mse.get_d()) + B14 + B14)
        .rule(6);
    want.row("          Total " + f14(sst.get_d()) + d14(17) + B14 + B14 + B14).close();
    EXPECT_EQ(want.area, area.lines);
}

// A design whose cells do not all hold as many observations as the first has no
// defined interaction or error: refused, naming the first such cell, after the
// block table. One observation in the first cell is no exception.
TEST_F(AnovaTest, UnbalancedDesignIsRefused) {
    // Missing-value code: an observation holding it is not counted in its cell, which is how
    // several cases below thin out a design.
    const float M = -999999;
    struct Case {
        std::vector<float> g1, g2, block;
        std::string cell;
    } cases[] = {
        // cell counts 2 2 2 / 2 1 2, and 2 2 3 / 2 2 3
        {{1, 2, 3, 4, 5, 6}, {2, 3, 4, M, 6, 7}, {1, 1, 2, 2, 3, 3}, "Variable g2, Block Category 2"},
        {{1, 2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7, 8}, {1, 1, 2, 2, 3, 3, 3},
         "Variable g1, Block Category 3"},
        // An empty first cell is no design of zero replicates: 0 2 2 / 2 2 2.
        {{M, M, 3, 4, 5, 6}, {2, 3, 4, 5, 6, 7}, {1, 1, 2, 2, 3, 3}, "Variable g1, Block Category 1"},
        // One in the first cell, more in others: 1 2 3 / 1 1 3, and 1 1 1 / 1 1 2.
        {{M, 2, 3, 4, 5, 6, 7}, {1, M, 3, M, 5, 6, 7}, {1, 1, 2, 2, 3, 3, 3},
         "Variable g1, Block Category 2"},
        {{1, 2, 3, M}, {4, 5, 6, 7}, {1, 2, 3, 3}, "Variable g2, Block Category 3"},
        // One in the first cell and an empty one: 1 1 1 / 1 0 1.
        {{1, 2, 3}, {4, M, 6}, {1, 2, 3}, "Variable g2, Block Category 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // g1, g2 and blk must be variables 0, 1 and 2 for the request below, so those of the
        // previous case are dropped with the old workbench.
        wb = Workbench();
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
        area.clear();
        add("g1", c.g1);
        add("g2", c.g2);
        add("blk", c.block);
        AnovaRequest request;
        request.mode = ANOVA_TWO_WAY;
        request.variables = {0, 1};
        request.block = 2;
        request.categories = 3;
        request.to = (int)c.g1.size();
        dialogs.expect_alert("Cells hold Unequal Numbers of Observations", c.cell,
                             "(Two Way ANOVA needs the same number in every cell)");
        anova_go(wb, host, request);
        // One title line plus 5 + 3 lines of block table make 9; a tenth would mean that ANOVA
        // rows were printed despite the refusal.
        ASSERT_EQ(9u, area.lines.size());  // the title line and the block table only
        EXPECT_EQ("@f@Stbl>  Block Boundaries", area.lines[2]);
        EXPECT_EQ("Waiting for Variable/Type selection to do ANOVA", state.status);
    }
}

// Variables are numbered in the order added: a 0, b 1, blk 2, flat 3, gone 4, late 5, with -1 for
// no block. The ranges matter too: gone has its one value at observation 4, so it is empty in 1 to
// 3, and late is empty from 2 on.
TEST_F(AnovaTest, RefusalsPrintNothingBeyondWhatIsKnown) {
    const float M = -999999;
    add("a", {1, 2, 3, 4});
    add("b", {2, 4, 6, 8});
    add("blk", {1, 1, 2, 2});
    add("flat", {5, 5, 5, 5});
    add("gone", {M, M, M, 7});
    add("late", {1});
    struct Case {
        AnovaMode mode;
        std::vector<int> variables;
        int block, from, to, categories;
        std::string l1, l2;
        size_t printed;  // lines before the alert
    } cases[] = {
        {ANOVA_ONE_WAY, {0, 1}, -1, 3, 2, 5, "From Value Great than To Value", "", 0},
        {ANOVA_ONE_WAY, {}, -1, 1, 4, 5, "No variables Selected", "", 0},
        {ANOVA_ONE_WAY, {1}, -1, 1, 4, 5, "ANOVA Requires at Least Two Variables", "", 0},
        {ANOVA_ONE_WAY,
         {0, 4},
         -1,
         1,
         3,
         5,
         "The following Variable has no Observations in Current Range:",
         "gone",
         0},
        {ANOVA_TWO_WAY, {0, 1}, -1, 1, 4, 5, "No Block Variable Selected for Two Way Anova", "", 0},
        {ANOVA_TWO_WAY, {0, 2}, 2, 1, 4, 5, "ANOVA Requires at Least Two Variables", "", 0},
        {ANOVA_TWO_WAY, {0, 1}, 5, 2, 4, 5, "No Block Variable Observations in Range", "", 0},
        {ANOVA_TWO_WAY,
         {0, 1},
         4,
         1,
         3,
         5,
         "No observations for Block Variable in Boundaries",
         "",
         0},
        {ANOVA_TWO_WAY,
         {0, 1},
         3,
         1,
         4,
         5,
         "No variation in Block Variable",
         "Just do One Way Anova?",
         0},
        // After the title line and the block table of 5 + C lines:
        {ANOVA_TWO_WAY, {0, 4}, 2, 1, 3, 2, "No observations in the Following Variable", "gone", 8},
        {ANOVA_TWO_WAY,
         {0, 1},
         2,
         1,
         4,
         3,
         "No Observations in the following category of Block Variable",
         "2",
         9},
    };
    // The last case cuts 1 to 2 into thirds at 1.333 and 1.667; blk holds just 1 and 2, so the
    // middle category is empty. The same variables serve all cases, so the workbench is kept and
    // area alone is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.l1 + " " + c.l2);
        area.clear();
        // The positional order here is block, categories, from, to, while Case lists categories
        // last.
        AnovaRequest request{c.mode, c.variables, c.block, c.categories, c.from, c.to};
        dialogs.expect_alert(c.l1, c.l2, "");
        anova_go(wb, host, request);
        EXPECT_EQ(c.printed, area.lines.size());
        EXPECT_EQ("Waiting for Variable/Type selection to do ANOVA", state.status);
    }
}

// The block value equal to the largest falls into the last category; a value on
// a boundary opens the category above it, however the boundary rounds.
TEST(BlockCategory, BoundariesAreExact) {
    // want counts from 0, while the printed tables number categories from 1. For 1 to 3 in three
    // categories the first boundary is 1.667, so 1.6 gives 0 and 1.7 gives 1. For 0 to 10 in five,
    // 2 lies on a boundary and gives 1, and the float just below it gives 0.
    struct Case {
        float b, lo, hi;
        int categories, want;
    } cases[] = {
        {3, 1, 3, 3, 2},
        {1, 1, 3, 3, 0},
        {1.6f, 1, 3, 3, 0},
        {1.7f, 1, 3, 3, 1},
        {2, 0, 10, 5, 1},
        {1.9999999f, 0, 10, 5, 0},
        {0.3f, 0, 1, 10, 3},
        // The boundary 0.1f + 2 (0.7f - 0.1f) / 3 lies just below 0.5f.
        {0.7f, 0.1f, 0.7f, 3, 2},
        {0.5f, 0.1f, 0.7f, 3, 2},
        {0.49999f, 0.1f, 0.7f, 3, 1},
        {5, 0, 5, 1, 0},
        {4.99f, 0, 5, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, block_category(c.b, c.lo, c.hi, c.categories))
            << c.b << " in " << c.lo << ".." << c.hi << " / " << c.categories;
}

}  // namespace

namespace {

// Groups 1 1 1 and 2 2 2 have no variance within: SSB = 3 (1 - 1.5)^2 + 3 (2 - 1.5)^2
// = 1.5 on 1 degree of freedom over SSW = 0 on 4, so F (1.5 / 0) and its
// probability are not available.
TEST_F(AnovaTest, NoVarianceWithinGroupsShowsNotAvailable) {
    add("a", {1, 1, 1});
    add("b", {2, 2, 2});
    AnovaRequest request;
    request.variables = {0, 1};
    request.from = 1;
    request.to = 3;
    anova_go(wb, host, request);

    // Fills a 14-column cell and stands twice in the row, for F and for its probability. The sums
    // and mean squares are still known and are printed as usual.
    const std::string NA = "          n.a.";
    Expected want;
    want.line("anova", "One Way Analysis of Variance").title("One Way ANOVA on: a  b  ");
    want.row("      Source of        Sums of    Degrees of          Mean" + B14 + B14);
    want.row(HEADER2).rule(6);
    want.row(" Between Groups          1.500             1         1.500" + NA + NA);
    want.row("  Within Groups          0.000             4         0.000" + B14 + B14).rule(6);
    want.row("          Total          1.500             5" + B14 + B14 + B14).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
}

}  // namespace
