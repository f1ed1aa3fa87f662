// Summaries and the one-way ANOVA of a variable split by a group variable's codes.
// R's values come from the calls beside them (R 4, options(digits=15)).
#include <algorithm>
#include <cmath>

#include "stats/anova.h"
#include "stats/summarize.h"
#include "stats/tests.h"
#include "stats_fixture.h"

namespace {

using ByGroupTest = StatsTest;

const float M = -999999;  // the default missing-value code

// y <- c(4.2, 5.1, 3.8, 6.0, 5.5, 7.1, 6.8, 7.9, 6.5, 5.0, 4.4, 5.9)
// g <- c(1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3)
const std::vector<double> CTRL = {4.2, 5.1, 3.8, 6.0, 5.5}, TRT = {7.1, 6.8, 7.9, 6.5},
                          THIRD = {5.0, 4.4, 5.9};

// The group sizes 5, 4 and 3 differ, so the grand mean is 68.2 / 12 = 5.683 and not the average of
// the three means. Here p is the tail above F, unlike the Prob(F) column of the plain one-way
// table.
TEST(GroupAnova, AgreesWithR) {
    GroupAnova r = group_anova({CTRL, TRT, THIRD});
    // summary(aov(y ~ factor(g)))
    EXPECT_EQ(2, r.between.df);
    EXPECT_EQ(9, r.within.df);
    EXPECT_NEAR(11.68116666666665, r.between.ss, 1e-12);
    EXPECT_NEAR(5.53549999999999, r.within.ss, 1e-12);
    EXPECT_NEAR(5.840583333333326, r.between.ms, 1e-12);
    EXPECT_NEAR(0.615055555555554, r.within.ms, 1e-12);
    EXPECT_NEAR(9.49602565260592, r.between.f, 1e-11);
    EXPECT_NEAR(0.00605947541632533, r.p, 1e-14);
    EXPECT_NEAR(7.075, r.mean[1], 1e-13);  // tapply(y, g, mean)
    EXPECT_EQ(12, r.observations);
}

// Covers both ways of having nothing to divide by: three single values leave 3 - 3 = 0 degrees of
// freedom, while two equal pairs leave 2 but a sum of squares of 0. Either must give NaN rather
// than an infinite F or a p of 0.
TEST(GroupAnova, NothingWithinTheGroupsLeavesFAndPUndefined) {
    GroupAnova ones = group_anova({{1}, {2}, {4}});  // every group one value: 0 df within
    EXPECT_EQ(0, ones.within.df);
    EXPECT_TRUE(std::isnan(ones.between.f));
    EXPECT_TRUE(std::isnan(ones.p));
    GroupAnova flat = group_anova({{1, 1}, {2, 2}});  // no spread within
    EXPECT_TRUE(std::isnan(flat.between.f));
    EXPECT_TRUE(std::isnan(flat.p));
}

// Pads the texts to 14 columns and joins them; an empty text keeps its column blank. Numbers are
// passed as text because these tables show mostly five significant digits instead of three fixed
// decimals.
std::string cells(std::vector<std::string> texts) {
    std::string row;
    for (const std::string& t : texts) row += pad(t, 14);
    return row;
}

// The data above, a missing y and a missing g among them (both left out), and a
// coding that names codes 1 and 2 only.
TEST_F(ByGroupTest, AnovaByGroupPrintsTheTableAndTheGroupMeans) {
    // The fifth y and the eleventh g are missing, so 12 of the 14 pairs remain, the same values as
    // CTRL, TRT and THIRD. The 100 beside the missing g would swamp the sums if it were counted.
    add("y", {4.2f, 5.1f, 3.8f, 6.0f, M, 5.5f, 7.1f, 6.8f, 7.9f, 6.5f, 100, 5.0f, 4.4f, 5.9f});
    int g = add("g", {1, 1, 1, 1, 2, 1, 2, 2, 2, 2, M, 3, 3, 3});
    // The text before the first code is not part of a name. Code 3 has no name here, so its row
    // falls back to the variable and the code, g=3.
    snprintf(wb.data.variables[g].label, LABEL_SIZE, "treatment: 1=ctrl 2=trt1");
    AnovaRequest request;
    request.variables = {0};
    request.group = g;
    request.from = 1;
    request.to = 14;
    anova_go(wb, host, request);
    Expected want;
    want.line("anova", "One Way Analysis of Variance of y by g");
    want.title("One Way ANOVA of y by g");
    want.row("      Source of " + cells({"Sums of", "Degrees of", "Mean", "", ""}));
    want.row("      Variation " + cells({"Squares", "Freedom", "Squares", "F Ratio", "p-value"}));
    want.rule(6);
    // 11.681667, 5.840583, F 9.496026, Pr(>F) 0.006059
    want.row(" Between Groups " + cells({"11.681", "2", "5.8406", "9.4960", "0.0061"}));
    want.row("  Within Groups " + cells({"5.5355", "9", "0.61506", "", ""}));
    want.rule(6);
    want.row("          Total " + cells({"17.217", "11", "", "", ""}));
    want.close();
    want.title("Group Means");
    want.row("Group           " + cells({"Observations", "Mean", "Std Deviation"}));
    want.rule(4);
    // The deviation divides by the count less one: the squares around 4.92 add up to 3.308, and
    // the root of 3.308 / 4 is 0.9094.
    want.row("ctrl            " + cells({"5", "4.9200", "0.90940"}));
    want.row("trt1            " + cells({"4", "7.0750", "0.60208"}));
    want.row("g=3             " + cells({"3", "5.1000", "0.75498"}));
    want.close();
    EXPECT_EQ(want.area, area.lines);
}

// ttest y by g: the group means, then Welch's table; a missing g leaves its y out.
TEST_F(ByGroupTest, MeansTestByGroupPrintsTheGroupsAndWelch) {
    add("y", {4.2f, 5.1f, 3.8f, 6.0f, 5.5f, 7.1f, 6.8f, 7.9f, 6.5f, 100});
    int g = add("g", {1, 1, 1, 1, 1, 2, 2, 2, 2, M});
    snprintf(wb.data.variables[g].label, LABEL_SIZE, "1=ctrl");
    TestRequest request;
    request.first = 0;
    request.group = g;
    request.from = 1;
    request.to = 10;
    means_test_go(wb, host, request);
    Expected want;
    want.line("test", "Test for Equality of Means");
    want.line("test", "y by g: 2 groups");
    want.line("test", "  ctrl: 5 values");
    want.line("test", "  g=2: 4 values");
    want.title("Group Means");
    want.row("Group           " + cells({"Observations", "Mean", "Std Deviation"}));
    want.rule(4);
    want.row("ctrl            " + cells({"5", "4.9200", "0.90940"}));
    want.row("g=2             " + cells({"4", "7.0750", "0.60208"}));
    want.close();
    // t.test(y ~ g): t -4.2589847703754, df 6.84445512743887, p 0.00394865176260086,
    // conf.int -3.357008339453292 -0.952991660546708; t.test(y ~ g, var.equal = TRUE)
    // p 0.00484609648178685; d = (4.92 - 7.075) / sqrt((4 var1 + 3 var2) / 7) = -2.7195193
    want.title("Welch Test and Interval");
    // Differences are the first group less the second, 4.92 - 7.075 = -2.155, which makes t, both
    // limits and d negative. Welch's standard error is the root of 0.827 / 5 + 0.3625 / 4, about
    // 0.506, so t is -4.259.
    for (const char* r : {"Difference of Means   -2.1550", "Welch t               -4.2590",
                          "Welch df              6.8445", "Welch p-value         0.0039",
                          "Pooled p-value        0.0048", "Lower 95%             -3.3570",
                          "Upper 95%             -0.95299", "Cohen's d             -2.7195"})
        want.row(r);
    want.close();
    EXPECT_EQ(want.area, area.lines);
}

// The variables are y 0, one 1, b 2 and none 3. The variable one holds a single code beside a
// missing value and none has no code at all, so both fall short of two groups.
TEST_F(ByGroupTest, AnovaByGroupRefusesWhatItCannotCompare) {
    add("y", {1, 2, 3, 4});
    add("one", {1, 1, 1, M});
    add("b", {1, 2, 1, 2});
    add("none", {M, M, M, M});
    struct Case {
        std::vector<int> variables;
        int group, from, to;
        const char *l1, *l2;
    } cases[] = {
        {{0},
         1,
         1,
         4,
         "The group variable has fewer than two codes in the range",
         "(there is nothing to compare)"},
        {{0},
         3,
         1,
         4,
         "The group variable has fewer than two codes in the range",
         "(there is nothing to compare)"},
        {{0, 2},
         1,
         1,
         4,
         "Choose one variable to split by the group variable",
         "(ANOVA by group compares its values in each group)"},
        {{2}, 2, 1, 4, "A variable cannot be split by itself", ""},
        {{0}, 2, 3, 2, "From Value Great than To Value", ""},
    };
    // area is not cleared between cases: a refusal must print nothing, so it has to be still empty
    // after each of them.
    for (const Case& c : cases) {
        dialogs.expect_alert(c.l1, c.l2, "");
        AnovaRequest request;
        request.variables = c.variables;
        request.group = c.group;
        request.from = c.from;
        request.to = c.to;
        anova_go(wb, host, request);
        EXPECT_TRUE(area.lines.empty()) << c.l1;
    }
    // Two groups of one value each: F is n.a., with a warning saying why.
    dialogs.expect_warn("Every group holds one value", "(F needs two values or more in a group)",
                        "");
    // Observations 1 and 2 pair y 1 and 2 with codes 1 and 2. Around the mean 1.5 that gives 0.25
    // + 0.25 = 0.5 on 1 degree of freedom, with none left within. Unlike the refusals, this
    // request still prints its table.
    AnovaRequest request;
    request.variables = {0};
    request.group = 2;
    request.from = 1;
    request.to = 2;
    anova_go(wb, host, request);
    ASSERT_GE(area.lines.size(), 7u);
    EXPECT_EQ("@f@Stbl>   Between Groups " + cells({"0.50000", "1", "0.50000", "n.a.", "n.a."}),
              area.lines[6]);
}

std::string row(const std::string& label, std::vector<std::string> texts) {
    return "@f@Stbl>  " + label + cells(texts);
}

// y's groups: 2 4 4 4 5 5 7 9 (mean 5, variance 4 dividing by n, median 4.5, quartiles
// 4 + 0.25 (4 - 4) and 5 + 0.75 (7 - 5)), 1 2 3 4 (the documented 2.5, 2.25, 3.75),
// and a code whose y is missing at both its observations.
TEST_F(ByGroupTest, SummarizeByGroupHasAColumnForEachCode) {
    add("y", {2, 4, 4, 4, 5, 5, 7, 9, 1, 2, 3, 4, M, M, 50});
    int g = add("g", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, M});
    // A name may contain spaces and runs up to the next code, and the closing dots are not taken
    // into it, so code 2 is headed middle class.
    snprintf(wb.data.variables[g].label, LABEL_SIZE, "1=low 2=middle class ...");
    SummarizeRequest request{{0, g}, 1, 15, g, false};  // g among the variables is left out
    // summarize is entered in the busy state, as in the other tests here, and has to leave the
    // status at Ready, which the last check confirms.
    state.enter_busy();
    summarize(wb, host, request);
    std::vector<std::string> lines = area.lines;
    ASSERT_EQ(22u, lines.size());
    EXPECT_EQ("summ>\tVariable Summary by Group", lines[0]);
    EXPECT_EQ("summ>\ty by g", lines[1]);  // the standard log leaves the title out
    // With the y by g line gone, the table's title is at index 2, its column heads at 3 and its
    // first figures at 5.
    lines.erase(lines.begin() + 1);
    EXPECT_EQ("@f@Stbl>  Summary of y by g between observations 1 and 15", lines[2]);
    EXPECT_EQ(row(std::string(26, ' '), {"low", "middle class", "g=3"}), lines[3]);
    // Apparent counts the observations carrying the code and real those whose y is present too, so
    // code 3 has 2 and 0. The 50 beside a missing g is counted nowhere.
    EXPECT_EQ(row("    Apparent Observations ", {"8", "4", "2"}), lines[5]);
    EXPECT_EQ(row("        Real Observations ", {"8", "4", "0"}), lines[6]);
    // An empty sum is 0, while the mean and the other statistics checked for code 3 have no value
    // and show n.a.
    EXPECT_EQ(row("                     Sum  ", {"40.000", "10.000", "0.000"}), lines[8]);
    EXPECT_EQ(row("                    Mean  ", {"5.000", "2.500", "n.a."}), lines[9]);
    // Divided by n: for 1 2 3 4 the squares around 2.5 add up to 5, and 5 / 4 = 1.25.
    EXPECT_EQ(row("                Variance  ", {"4.000", "1.250", "n.a."}), lines[12]);
    EXPECT_EQ(row("                  Median  ", {"4.500", "2.500", "n.a."}), lines[15]);
    EXPECT_EQ(row("          First Quartile  ", {"4.000", "2.250", "n.a."}), lines[16]);
    EXPECT_EQ(row("          Third Quartile  ", {"6.500", "3.750", "n.a."}), lines[17]);
    EXPECT_EQ("Ready", state.status);
}

TEST_F(ByGroupTest, SummarizeByGroupWithNormalityTestsEachGroup) {
    add("y", {2, 4, 4, 4, 5, 5, 7, 9, 1, 2, 3, 4});
    add("g", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2});
    state.enter_busy();
    summarize(wb, host, SummarizeRequest{{0}, 1, 12, 1, true});
    // shapiro.test(c(2,4,4,4,5,5,7,9)): W 0.91663383069215, p 0.40314961126572;
    // shapiro.test(1:4): W 0.992912006800619, p 0.971877057620897
    Expected want;
    want.title("Normality Tests: y, g=1");
    for (const char* r : {"Observations          8", "Shapiro-Wilk W        0.91663",
                          "p-value               0.4031"})
        want.row(r);
    std::vector<std::string> lines = area.lines;
    // The head line of the normality part is searched for instead of counted to, so the length of
    // the summary before it does not matter. The first group's table starts on the line after it.
    auto at = std::find(lines.begin(), lines.end(), "summ>\tNormality Tests of y by g: g=1, g=2");
    ASSERT_NE(lines.end(), at);
    for (size_t k = 0; k < want.area.size(); k++) EXPECT_EQ(want.area[k], at[k + 1]);
    at = std::find(lines.begin(), lines.end(), "@f@Stbl>  Normality Tests: y, g=2");
    ASSERT_NE(lines.end(), at);
    EXPECT_EQ("@f@Stbl>  Shapiro-Wilk W        0.99291", at[2]);
    EXPECT_EQ("@f@Stbl>  p-value               0.9719", at[3]);
}

TEST_F(ByGroupTest, SummarizeByGroupRefusals) {
    add("y", {1, 2, 3});
    add("none", {M, M, M});
    state.enter_busy();
    dialogs.expect_alert("The group variable has no codes in the range",
                         "(none is missing at every observation of y in the range)", "");
    summarize(wb, host, SummarizeRequest{{0}, 1, 3, 1, false});
    state.enter_busy();
    dialogs.expect_alert("A variable cannot be split by itself",
                         "(choose the variables to summarize beside the group)", "");
    summarize(wb, host, SummarizeRequest{{0}, 1, 3, 0, false});
    // 101 codes: more columns than a table can show to a reader.
    std::vector<float> many, codes;
    // The even codes 0 to 200 make 101 distinct groups, one above the limit, with a single value
    // in each.
    for (int k = 0; k < 101; k++) {
        many.push_back((float)k);
        codes.push_back((float)(k * 2));
    }
    add("many", many);
    add("codes", codes);
    state.enter_busy();
    dialogs.expect_alert("Too many codes in the group variable", "(at most 100 groups)", "");
    summarize(wb, host, SummarizeRequest{{2}, 1, 101, 3, false});
    // Covers the three refusals above at once, since area is not cleared in between.
    EXPECT_TRUE(area.lines.empty());
    dialogs.expect_alert("Too many codes in the group variable", "(at most 100 groups)", "");
    AnovaRequest anova;
    anova.variables = {2};
    anova.group = 3;
    anova.from = 1;
    anova.to = 101;
    // The refused summary must have released the busy state; this is looked at before anova_go can
    // change the status.
    EXPECT_EQ("Ready", state.status);
    anova_go(wb, host, anova);
    EXPECT_TRUE(area.lines.empty());
}

}  // namespace
