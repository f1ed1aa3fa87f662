#include <algorithm>
#include <cmath>
#include <functional>

#include "stats/summarize.h"
#include "stats_fixture.h"

namespace {

struct SummarizeTest : StatsTest {
    VariableSummary summary(int v, int first, int last) {
        return summarize_variable(wb.view(), v, first, last, divisor_of(wb.prefs));
    }
};

std::string cells(std::initializer_list<const char*> values) {
    std::string s;
    for (const char* v : values) s += pad(v, 14);
    return s;
}

// x = 2 4 4 4 5 5 7 9: sum 40, mean 5, squared deviations 32, so variance 32/8
// = 4 and sd 2; absolute deviations 12/8 = 1.5; sorted, the median is (4 + 5)/2,
// Q1 = s[2] + .25 (s[3] - s[2]) = 4, Q3 = s[5] + .75 (s[6] - s[5]) = 6.5;
// cubed deviations 42 / 2^3 / 8 = 0.656, fourth powers 356 / 2^4 / 8 - 3 = -0.219.
// y = (missing) 3 (missing) 1 2 over observations 1..5: three real values,
// mean 2, variance 2/3, sd 0.816, MAD 2/3, median 2, Q1 1.25, Q3 2.75,
// skewness 0, kurtosis (2 * 1.5^2) / 3 - 3 = -1.5.
TEST_F(SummarizeTest, PrintsTheTableToTheAreaAndTheLog) {
    add("x", {2, 4, 4, 4, 5, 5, 7, 9});
    add("y", {-999999, 3, -999999, 1, 2});
    add("z", {1});
    summarize(wb, host, {{0, 1}, 1, 8});

    Expected want;
    want.line("summ", "Variable Summary").title("Summary of data between observations 1 and 8");
    want.row(std::string(26, ' ') + pad("x", 14) + pad("y", 14)).rule(3);
    want.row("    Apparent Observations " + cells({"8", "5"}));
    want.row("        Real Observations " + cells({"8", "3"})).rule(3);
    want.row("                     Sum  " + cells({"40.000", "6.000"}));
    want.row("                    Mean  " + cells({"5.000", "2.000"}));
    want.row("                Smallest  " + cells({"2.000", "1.000"}));
    want.row("                 Largest  " + cells({"9.000", "3.000"}));
    want.row("                Variance  " + cells({"4.000", "0.667"}));
    want.row("      Standard Deviation  " + cells({"2.000", "0.816"}));
    want.row(" Mean Absolute Deviation  " + cells({"1.500", "0.667"}));
    want.row("                  Median  " + cells({"4.500", "2.000"}));
    want.row("          First Quartile  " + cells({"4.000", "1.250"}));
    want.row("          Third Quartile  " + cells({"6.500", "2.750"}));
    want.row("                Skewness  " + cells({"0.656", "0.000"}));
    want.row("                Kurtosis  " + cells({"-0.219", "-1.500"})).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
    EXPECT_EQ(1, wb.range.from);
    EXPECT_EQ(8, wb.range.to);
    std::vector<std::string> calls = {"status:Summarizing Variable(s)", "leave_busy",
                                      "status:Ready"};
    EXPECT_EQ(calls, state.calls);
}

// As a sample the divisor is 7: variance 32/7, sd 2.138; skewness 42 / sd^3 / 7
// and kurtosis 356 / sd^4 / 7 - 3; the mean absolute deviation still divides by 8.
TEST_F(SummarizeTest, SampleDivisorChangesTheMomentsOnly) {
    wb.prefs.assume_sample = 1;
    add("x", {2, 4, 4, 4, 5, 5, 7, 9});
    VariableSummary s = summary(0, 1, 8);
    double sd = std::sqrt(32.0 / 7);
    EXPECT_FLOAT_EQ(32.0f / 7, s.variance);
    EXPECT_FLOAT_EQ((float)sd, s.std_dev);
    EXPECT_FLOAT_EQ(1.5f, s.mean_abs_dev);
    EXPECT_FLOAT_EQ((float)(42 / (sd * sd * sd) / 7), s.skewness);
    EXPECT_FLOAT_EQ((float)(356 / (sd * sd * sd * sd) / 7 - 3), s.kurtosis);

    add("one", {7.5f});
    VariableSummary one = summary(1, 1, 1);  // divides by 1, not 0
    EXPECT_EQ(0.0f, one.variance);
    EXPECT_EQ(7.5f, one.median);
    EXPECT_EQ(7.5f, one.first_quartile);
    EXPECT_EQ(7.5f, one.third_quartile);
}

TEST_F(SummarizeTest, QuartilesFollowTheInterpolationRule) {
    add("four", {4, 3, 2, 1});
    add("five", {5, 1, 4, 2, 3});
    VariableSummary s4 = summary(0, 1, 4);
    EXPECT_EQ(2.5f, s4.median);
    EXPECT_EQ(2.25f, s4.first_quartile);
    EXPECT_EQ(3.75f, s4.third_quartile);
    VariableSummary s5 = summary(1, 1, 5);
    EXPECT_EQ(3.0f, s5.median);
    EXPECT_EQ(2.0f, s5.first_quartile);
    EXPECT_EQ(4.0f, s5.third_quartile);
    VariableSummary tail = summary(1, 3, 5);  // 4 2 3
    EXPECT_EQ(3, tail.apparent);
    EXPECT_EQ(3.0f, tail.median);
    EXPECT_EQ(2.25f, tail.first_quartile);
}

// Selection picks the same ranks as the sorted array of the rule, for every n
// modulo 4, with ties, negative values and missing values among them; and on
// many values spread over forty orders of magnitude, both signs and zeros of
// both signs, where the ranks fall in buckets of their own.
TEST_F(SummarizeTest, OrderStatisticsAreThoseOfTheSortedValues) {
    uint32_t s = 99;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 37, 38, 39, 40, 1001, 1002, 100001,
                  100002, 100003, 100004}) {
        std::vector<float> values, real;
        for (int i = 0; i < n + n / 5; i++) {
            s = s * 1103515245u + 12345u;
            float v = (float)((int)(s >> 16) % 61 - 30) / 4;
            if (n > 100000) {
                double spread = std::exp((double)(s >> 8) / (1 << 24) * 92 - 46);
                v = (float)((s & 1 ? 1 : -1) * spread);
                if (i % 7 == 3) v = i % 2 ? 0.0f : -0.0f;
            }
            if (i % 5 == 4) v = -999999;
            values.push_back(v);
            if (v != -999999) real.push_back(v);
        }
        std::sort(real.begin(), real.end());
        int m = (int)real.size(), h = m / 2, q = m / 4, t = 3 * m / 4;
        double median = m % 2 ? real[h] : (real[h - 1] + (double)real[h]) / 2;
        double q1 = real[q], q3 = real[t];
        if ((m - 1) % 4 != 0) {
            q1 = real[q] + 0.25 * ((double)real[q + 1] - real[q]);
            q3 = real[t - 1] + 0.75 * ((double)real[t] - real[t - 1]);
        }
        int v = add(("v" + std::to_string(n)).c_str(), values);
        VariableSummary r = summary(v, 1, (int)values.size());
        ASSERT_EQ(m, r.real);
        EXPECT_EQ((float)median, r.median) << n;
        EXPECT_EQ((float)q1, r.first_quartile) << n;
        EXPECT_EQ((float)q3, r.third_quartile) << n;
    }
}

// The selection's buckets follow the values between the smallest and the largest;
// where a few values lie far from the rest, or are infinite, the quartiles' buckets
// are crowded and the keys' buckets take over. Each case against a full sort.
TEST_F(SummarizeTest, OrderStatisticsHoldForOutliersInfinitiesAndNarrowRanges) {
    uint32_t s = 7;
    auto uniform = [&] {
        s = s * 1103515245u + 12345u;
        return (double)(s >> 8) / (1 << 24);
    };
    struct Case {
        const char* name;
        int n;
        std::function<float(int)> value;
    };
    const Case cases[] = {
        {"outlier", 20000, [&](int i) { return i == 777 ? 1e30f : (float)(uniform() - 0.5); }},
        {"infinities", 5001,
         [&](int i) { return i % 997 == 0 ? (i % 2 ? INFINITY : -INFINITY) : (float)uniform(); }},
        {"narrow", 4002, [&](int) { return std::nextafter(1000.0f, 2000.0f) + (uniform() < 0.5 ? 0.0f : 0.0625f); }},
        {"constant", 999, [&](int) { return -2.5f; }},
        {"ulps", 30003,
         [&](int) {
             float x = 1.0f;
             for (int k = (int)(uniform() * 40); k > 0; k--) x = std::nextafter(x, 2.0f);
             return x;
         }},
    };
    for (const Case& c : cases) {
        std::vector<float> values(c.n), real;
        for (int i = 0; i < c.n; i++) values[i] = c.value(i);
        real = values;
        std::sort(real.begin(), real.end());
        int m = c.n, h = m / 2, q = m / 4, t = 3 * m / 4;
        double median = m % 2 ? real[h] : (real[h - 1] + (double)real[h]) / 2;
        double q1 = real[q], q3 = real[t];
        if ((m - 1) % 4 != 0) {
            q1 = real[q] + 0.25 * ((double)real[q + 1] - real[q]);
            q3 = real[t - 1] + 0.75 * ((double)real[t] - real[t - 1]);
        }
        VariableSummary r = summary(add(c.name, values), 1, c.n);
        EXPECT_EQ((float)median, r.median) << c.name;
        EXPECT_EQ((float)q1, r.first_quartile) << c.name;
        EXPECT_EQ((float)q3, r.third_quartile) << c.name;
        EXPECT_EQ(real.front(), r.smallest) << c.name;
        EXPECT_EQ(real.back(), r.largest) << c.name;
    }
}

// Values large against their spread: a one-pass variance in float loses every
// digit (the first case gives 750870, the later ones go negative).
TEST_F(SummarizeTest, LargeOffsetsKeepTheirMeanAndVariance) {
    struct Case {
        const char* what;
        int n;
        double offset;
        int modulo;  // values offset + (k mod modulo), k = 0 .. n-1
    };
    const Case cases[] = {
        {"1000000 + k, 100", 100, 1000000, 100},
        {"1000000 + k, 10000", 10000, 1000000, 10000},
        {"16000000 + k, 50", 50, 16000000, 50},
        {"500000 + k mod 10, 10000", 10000, 500000, 10},
    };
    for (const Case& c : cases) {
        std::vector<float> values;
        for (int k = 0; k < c.n; k++) values.push_back((float)(c.offset + k % c.modulo));
        int v = add(c.what, values);
        VariableSummary s = summary(v, 1, c.n);
        // A block of m consecutive integers: mean offset + (m - 1)/2, population
        // variance (m^2 - 1)/12, excess kurtosis -6 (m^2 + 1) / (5 (m^2 - 1)).
        double m = c.modulo;
        EXPECT_FLOAT_EQ((float)(c.offset + (m - 1) / 2), s.mean) << c.what;
        EXPECT_FLOAT_EQ((float)((m * m - 1) / 12), s.variance) << c.what;
        EXPECT_NEAR(0.0, s.skewness, 1e-6) << c.what;
        EXPECT_FLOAT_EQ((float)(-6 * (m * m + 1) / (5 * (m * m - 1))), s.kurtosis) << c.what;
        EXPECT_FLOAT_EQ((float)(c.n * c.offset + c.n * (m - 1) / 2), s.sum) << c.what;
    }
}

// No real value, or no spread: what the arithmetic gives is kept, and the cells
// say the statistic is not available.
TEST_F(SummarizeTest, EmptyAndConstantColumnsShowNotAvailable) {
    add("gone", {-999999, -999999});
    add("flat", {3, 3, 3});
    VariableSummary g = summary(0, 1, 2);
    EXPECT_EQ(0, g.real);
    EXPECT_EQ(-999999.0f, g.smallest);
    EXPECT_TRUE(std::isnan(g.mean) && std::isnan(g.variance) && std::isnan(g.median) &&
                std::isnan(g.first_quartile) && std::isnan(g.kurtosis));
    VariableSummary f = summary(1, 1, 3);
    EXPECT_EQ(0.0f, f.variance);
    EXPECT_TRUE(std::isnan(f.skewness) && std::isnan(f.kurtosis));

    summarize(wb, host, {{0, 1}, 1, 3});
    auto row = [&](const char* label) {
        for (const std::string& l : area.lines)
            if (l.rfind("@f@Stbl>", 0) == 0 && l.substr(10, 26).find(label) != std::string::npos)
                return l.substr(10 + 26);
        return std::string("absent");
    };
    EXPECT_EQ(cells({"2", "3"}), row("Apparent"));
    EXPECT_EQ(cells({"0", "3"}), row("Real"));
    EXPECT_EQ(cells({"0.000", "9.000"}), row(" Sum  "));
    EXPECT_EQ(cells({"n.a.", "3.000"}), row("Mean"));
    EXPECT_EQ(cells({"n.a.", "3.000"}), row("Smallest"));
    EXPECT_EQ(cells({"n.a.", "0.000"}), row("Variance"));
    EXPECT_EQ(cells({"n.a.", "3.000"}), row("Median"));
    EXPECT_EQ(cells({"n.a.", "n.a."}), row("Skewness"));
    EXPECT_EQ(cells({"n.a.", "n.a."}), row("Kurtosis"));
}

// A script is not held by the counters: From and To outside 1 .. the largest count
// are taken as the counters would hold them, and nothing before observation 1 is read.
TEST_F(SummarizeTest, RangeBeyondTheCountersIsHeldToTheirBounds) {
    add("x", {2, 4, 4, 4, 5, 5, 7, 9});
    summarize(wb, host, {{0}, 1, 8});
    std::vector<std::string> within = area.lines;
    area.clear();
    summarize(wb, host, {{0}, -3, 20000});
    EXPECT_EQ(within, area.lines);
    EXPECT_EQ("@f@Stbl>  Summary of data between observations 1 and 8", area.lines.at(2));
    EXPECT_EQ(1, wb.range.from);
    EXPECT_EQ(8, wb.range.to);
}

TEST_F(SummarizeTest, VariableEndingBeforeFromPrintsNothing) {
    add("long", {1, 2, 3, 4, 5});
    add("short", {1, 2});
    dialogs.expect_alert("Some Variables have no Observations", "Try adjusting From: value", "");
    summarize(wb, host, {{0, 1}, 3, 5});
    EXPECT_TRUE(area.lines.empty());
    EXPECT_EQ("", log());
    std::vector<std::string> calls = {"status:Summarizing Variable(s)", "leave_busy",
                                      "status:Ready"};
    EXPECT_EQ(calls, state.calls);

    state.calls.clear();
    summarize(wb, host, {{}, 1, 5});  // nothing highlighted: silently idle
    EXPECT_TRUE(area.lines.empty());
    EXPECT_EQ("Ready", state.status);
    EXPECT_FALSE(state.busy);
}

}  // namespace

namespace {

// Every cell written out by hand. "gone" has no real value: all but its sum is
// not available. "big" is 3 x 2^34 (exact in a float): its sums are wider than
// "%14.3f" allows (51539607552.000 is 15 characters) and take the exponent form
// with a blank before it; a constant has no skewness or kurtosis. "neg" is one
// value, -2^34, whose minus sign costs a digit. 2^33 would be exactly 14.
TEST_F(SummarizeTest, UndefinedCellsAndWideNumbersKeepTheirColumns) {
    add("gone", {-999999, -999999});
    add("big", {17179869184.0f, 17179869184.0f, 17179869184.0f});
    add("neg", {-17179869184.0f});
    summarize(wb, host, {{0, 1, 2}, 1, 3});

    const char* const NA = "          n.a.";
    const char* const BIG = " 1.7179869e+10";
    const char* const NEG = " -1.717987e+10";
    const char* const ZERO = "         0.000";
    auto row = [](const char* label, const char* a, const char* b, const char* c) {
        return std::string(label) + a + b + c;
    };
    Expected want;
    want.line("summ", "Variable Summary").title("Summary of data between observations 1 and 3");
    want.row(std::string(26, ' ') + "          gone           big           neg").rule(4);
    want.row("    Apparent Observations              2             3             1");
    want.row("        Real Observations              0             3             1").rule(4);
    want.row(row("                     Sum  ", ZERO, " 5.1539608e+10", NEG));
    want.row(row("                    Mean  ", NA, BIG, NEG));
    want.row(row("                Smallest  ", NA, BIG, NEG));
    want.row(row("                 Largest  ", NA, BIG, NEG));
    want.row(row("                Variance  ", NA, ZERO, ZERO));
    want.row(row("      Standard Deviation  ", NA, ZERO, ZERO));
    want.row(row(" Mean Absolute Deviation  ", NA, ZERO, ZERO));
    want.row(row("                  Median  ", NA, BIG, NEG));
    want.row(row("          First Quartile  ", NA, BIG, NEG));
    want.row(row("          Third Quartile  ", NA, BIG, NEG));
    want.row(row("                Skewness  ", NA, NA, NA));
    want.row(row("                Kurtosis  ", NA, NA, NA)).close();
    EXPECT_EQ(want.area, area.lines);
    EXPECT_EQ(want.log, log());
}

}  // namespace

namespace {

// The cells after the label of every row that begins with prefix + label, joined
// in order: a wide table's rows, put back together from its blocks.
std::string joined_rows(const std::vector<std::string>& lines, const std::string& start) {
    std::string cells;
    for (const std::string& l : lines)
        if (l.compare(0, start.size(), start) == 0) cells += l.substr(start.size());
    return cells;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// 100 variables outgrow a line (26 + 14 x 100 characters of the 1013 after the
// display codes): two blocks, 70 columns (26 + 14 x 70 = 1006) and 30, each with
// the row labels. Variable j holds j and j + 2: its mean is j + 1 and its
// variance 1 (dividing by n). Variable 50 has the longest name a variable can
// have, wider than its column's 14 characters.
TEST_F(SummarizeTest, AHundredVariablesArePrintedWholeInBlocks) {
    for (LogKind k : {LOG_TEX, LOG_HTML}) {
        LogEntry& e = wb.out.logs.log[k];
        e.file = fopen((dir + "/log" + std::to_string(k)).c_str(), "w");
        e.logging = 1;
    }
    const std::string LONG = "aRatherLongNameXYZ1";
    ASSERT_EQ(NAME_SIZE - 1, (int)LONG.size());
    std::vector<int> all;
    std::string names, means;
    for (int j = 1; j <= 100; j++) {
        std::string name = j == 50 ? LONG : "v" + std::to_string(j);
        all.push_back(add(name.c_str(), {(float)j, (float)j + 2}));
        names += pad(name, 14);
        means += pad(std::to_string(j + 1) + ".000", 14);
    }
    summarize(wb, host, {all, 1, 2});

    const std::string title = "@f@Stbl>  Summary of data between observations 1 and 2";
    EXPECT_EQ(1, std::count(area.lines.begin(), area.lines.end(), title));
    EXPECT_EQ(1, std::count(area.lines.begin(), area.lines.end(), title + " (continued)"));
    for (const std::string& l : area.lines) EXPECT_LE(l.size(), 1023u);
    EXPECT_EQ(names, joined_rows(area.lines, "@f@Stbl>  " + std::string(26, ' ')));
    EXPECT_EQ(means, joined_rows(area.lines, "@f@Stbl>                      Mean  "));
    std::string ones;
    for (int j = 0; j < 100; j++) ones += pad("1.000", 14);
    EXPECT_EQ(ones, joined_rows(area.lines, "@f@Stbl>  " + std::string(16, ' ') + "Variance  "));

    std::vector<std::string> standard = split_lines(log());
    EXPECT_EQ(names, joined_rows(standard, "tbl>  " + std::string(26, ' ')));
    EXPECT_EQ(means, joined_rows(standard, "tbl>                      Mean  "));

    std::string tex = read_file(dir + "/log1"), html = read_file(dir + "/log2");
    EXPECT_NE(std::string::npos, tex.find("\\centerline{Summary of data between observations 1 "
                                          "and 2 (continued)}"));
    for (int j = 1; j <= 100; j++) {
        std::string name = j == 50 ? LONG : "v" + std::to_string(j);
        std::string mean = " " + std::to_string(j + 1) + ".000 ";
        EXPECT_NE(std::string::npos, tex.find(" " + name + " \\hfill")) << name;
        EXPECT_NE(std::string::npos, html.find(" " + name + " </TD>")) << name;
        EXPECT_NE(std::string::npos, html.find(mean + "</TD>")) << name;
    }
    // Each block repeats the row labels.
    size_t labels = 0;
    for (size_t p = html.find("Mean  "); p != std::string::npos; p = html.find("Mean  ", p + 1))
        labels++;
    EXPECT_EQ(2u, labels);
}

}  // namespace
