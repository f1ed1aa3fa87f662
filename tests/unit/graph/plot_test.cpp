// Plot and histogram data files, the refusals before anything is drawn, and the
// record of each graph in the output area and the logs. No gnuplot runs here: the
// data file is written all the same and the commands go nowhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fakes.h"
#include "gnuplot_fixture.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "testutil.h"
#include "workbench/workbench.h"

namespace {

struct PlotData : GnuplotTest {
    GraphRequest r;
    float M = -999999.0f;  // the default missing-value code

    void SetUp() override {
        GnuplotTest::SetUp();
        ASSERT_EQ(M, wb->prefs.missing_value);
    }
    std::string data_file() { return read_file(wb->gnuplot.data_file_name); }
    std::string log_path(LogKind k) { return dir + "/log" + std::to_string(k); }
    void open_log(LogKind k, int verbose) {
        LogEntry& e = wb->out.logs.log[k];
        e.file = fopen(log_path(k).c_str(), "w");
        e.logging = 1;
        e.verbose = verbose;
    }
    std::string log(LogKind k) {
        fflush(wb->out.logs.log[k].file);
        return read_file(log_path(k));
    }
};

// The remembered styles follow the dataset: a new last variable and a new set of
// slots take the defaults (line slot mod 6 + 1, point 0); changed counts keep them.
TEST(PlotStyles, FollowTheDatasetsChanges) {
    std::vector<PlotStyle> styles;
    reset_plot_styles(styles, 8, REFRESH_ALL);
    int want[] = {1, 2, 3, 4, 5, 6, 1, 2};
    for (int v = 0; v < 8; v++) EXPECT_EQ((PlotStyle{want[v], 0}), styles[v]) << v;
    styles[0] = styles[7] = PlotStyle{0, 5};
    reset_plot_styles(styles, 8, REFRESH_COUNTS);
    EXPECT_EQ((PlotStyle{0, 5}), styles[0]);
    reset_plot_styles(styles, 8, REFRESH_ADDED);
    EXPECT_EQ((PlotStyle{0, 5}), styles[0]);
    EXPECT_EQ((PlotStyle{2, 0}), styles[7]);
    reset_plot_styles(styles, 9, REFRESH_COUNTS);  // grown unseen: the new one's default
    EXPECT_EQ((PlotStyle{3, 0}), styles[8]);
    reset_plot_styles(styles, 8, REFRESH_ALL);
    EXPECT_EQ(8u, styles.size());
    EXPECT_EQ((PlotStyle{1, 0}), styles[0]);
}

TEST_F(PlotData, MissingXBreaksTheLineAndShortYGivesSemicolons) {
    int x = add("x", {1, 2, M, 4, 5});
    int a = add("a", {10, 20, 30, M, 50});
    int b = add("b", {0.5f, 0.25f, 0.125f});
    r.x = x, r.ys = {a, b}, r.ny = 2, r.from = 1, r.to = 5;
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_EQ(
        "1.000000\t10.000000\t0.500000\t\n"
        "2.000000\t20.000000\t0.250000\t\n"
        "\n"
        "4.000000\t;\t;\t\n"
        "5.000000\t50.000000\t;\t\n",
        data_file());
    EXPECT_EQ(1, wb->range.from);
    EXPECT_EQ(5, wb->range.to);

    // Observation numbers past every variable are allowed too.
    r.from = 5, r.to = 6;
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_EQ("5.000000\t50.000000\t;\t\n\n", data_file());
}

TEST_F(PlotData, PlotRefusals) {
    int x = add("x", {1, 2, 3});
    struct Case {
        int x, ny, from, to;
        const char* alert;
    } cases[] = {
        {-1, 1, 1, 3, "No X variable selected"},
        {x, 0, 1, 3, "No Y variable(s) selected"},
        {x, 1, 3, 2, "From Value Greater than to Value!"},
    };
    for (const Case& c : cases) {
        r.x = c.x, r.ys = {x}, r.ny = c.ny, r.from = c.from, r.to = c.to;
        dialogs.expect_alert(c.alert);
        EXPECT_EQ(0, plot_variables(*wb, host, r)) << c.alert;
    }
    EXPECT_TRUE(area.lines.empty());
    EXPECT_STREQ("", wb->gnuplot.data_file_name);

    // A single point is only a warning.
    r.ny = 1, r.from = r.to = 2;
    dialogs.expect_warn("You're trying to Graph a Single Point in Two Dimension",
                        "(I'm letting you go ahead, but gnuplot will complain)");
    EXPECT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_EQ("2.000000\t2.000000\t\n", data_file());
}

TEST_F(PlotData, TwoBarHistogramOfTheWorkedExample) {
    int v = add("v", {40, M, 10, 30, 20});  // order and missing values do not matter
    wb->prefs.numb_bars = 2;
    r.x = v, r.from = 1, r.to = 5;
    ASSERT_EQ(1, draw_histogram(*wb, host, r));
    // Width (40 - 10) / 2 = 15: [10, 25) holds 10 and 20, the last bar 30 and 40.
    EXPECT_EQ(
        "10.000000  0.00\n10.000000   0.500000\n25.000000   0.500000\n25.000000  0.00\n"
        "25.000000  0.00\n25.000000   0.500000\n40.000000   0.500000\n40.000000  0.00\n",
        data_file());
}

TEST_F(PlotData, HistogramBarsFollowTheirBounds) {
    // One bar holds everything; with three, a value on a bound opens the next bar
    // and the maximum falls into the last one.
    int v = add("v", {0, 1, 1, 2, 3});
    r.x = v, r.from = 1, r.to = 5;
    wb->prefs.numb_bars = 1;
    ASSERT_EQ(1, draw_histogram(*wb, host, r));
    EXPECT_EQ("0.000000  0.00\n0.000000   1.000000\n3.000000   1.000000\n3.000000  0.00\n",
              data_file());
    wb->prefs.numb_bars = 3;
    ASSERT_EQ(1, draw_histogram(*wb, host, r));
    EXPECT_EQ(
        "0.000000  0.00\n0.000000   0.200000\n1.000000   0.200000\n1.000000  0.00\n"
        "1.000000  0.00\n1.000000   0.400000\n2.000000   0.400000\n2.000000  0.00\n"
        "2.000000  0.00\n2.000000   0.400000\n3.000000   0.400000\n3.000000  0.00\n",
        data_file());
}

// The binning alone, on values in no particular order.
TEST(HistogramBins, CountsEachValueInTheBarWhoseLowerEdgeItReaches) {
    const float big = 16777216;  // 2^24, where floats are 2 apart
    struct Case {
        const char* what;
        std::vector<float> values;
        float lo, hi;
        int bars;
        float width;
        std::vector<float> edges;
        std::vector<int> counts;
        std::vector<float> heights;
    } cases[] = {
        {"a value on an edge opens the next bar; hi is in the last",
         {3, 0, 2, 1, 1},
         0,
         3,
         3,
         1,
         {0, 1, 2, 3},
         {1, 2, 2},
         {0.2f, 0.4f, 0.4f}},
        {"one bar", {2, 0.5f, 1}, 0.5f, 2, 1, 1.5f, {0.5f, 2}, {3}, {1}},
        {"values outside the range count in no bar but in the shares",
         {-1, 0, 1.5f, 3, 4},
         0,
         3,
         3,
         1,
         {0, 1, 2, 3},
         {1, 1, 1},
         {0.2f, 0.2f, 0.2f}},
        // big + 0.5 rounds back to big: every edge is big, the first three bars are
        // empty and the last one takes both values though it ends short of hi
        {"a width lost to rounding",
         {big + 2, big},
         big,
         big + 2,
         4,
         0.5f,
         {big, big, big, big, big},
         {0, 0, 0, 2},
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        HistogramBins h = histogram_bins(c.values.data(), (int)c.values.size(), c.lo, c.hi, c.bars);
        EXPECT_EQ(c.width, h.width) << c.what;
        EXPECT_EQ(c.edges, h.edges) << c.what;
        EXPECT_EQ(c.counts, h.counts) << c.what;
        EXPECT_EQ(c.heights, h.heights) << c.what;
    }
}

TEST_F(PlotData, HistogramRefusalsAndWarnings) {
    int v = add("v", {5, 5, 5});
    int w = add("w", {1, M, 2});
    wb->prefs.numb_bars = 2;
    r.x = v;
    // To is cut to the count (3) before it is compared with From.
    r.from = 5, r.to = 10;
    dialogs.expect_alert("From Value Greater than to Value!");
    EXPECT_EQ(0, draw_histogram(*wb, host, r));
    EXPECT_EQ(3, wb->range.to);
    r.from = 1;
    dialogs.expect_alert("There's no Variation in this Data",
                         "I can't draw a two-dimensional histogram using", "one dimension of data");
    EXPECT_EQ(0, draw_histogram(*wb, host, r));
    r.x = w, r.from = 2, r.to = 2;
    dialogs.expect_alert("No Actual Observations in Range");
    EXPECT_EQ(0, draw_histogram(*wb, host, r));
    r.x = -1;
    dialogs.expect_alert("No X variable selected");
    EXPECT_EQ(0, draw_histogram(*wb, host, r));
    EXPECT_TRUE(area.lines.empty());

    // More bars than observations: warned, drawn anyway.
    r.x = w, r.from = 1, r.to = 3;
    wb->prefs.numb_bars = 9;
    dialogs.expect_warn("Less Observations than Categories (Bars)",
                        "This is not a good way to summarize data!",
                        "Try reducing the number of bars or increasing the number of "
                        "observations");
    EXPECT_EQ(1, draw_histogram(*wb, host, r));
    std::string bars = data_file();
    EXPECT_EQ(36, std::count(bars.begin(), bars.end(), '\n'));
    EXPECT_EQ("plot>\tPlotted w (not saved)", area.lines.at(0));
}

TEST_F(PlotData, RecordGoesToEachLogByItsRules) {
    int x = add("x", {1});
    int a = add("a", {1});
    int b = add("b", {1});
    int ys[] = {a, b};
    const std::string T = "plot>\tPlotted a, b vs x";
    struct Case {
        const char* file;
        int verbose;
        std::string area, standard, tex, html;
    } cases[] = {
        // Not verbose: a saved graph still reaches the TeX and HTML logs.
        {"a.eps", 0, T + " (saved to a.eps)", "",
         "\\midinsert\\centerline{\\epsfbox{a.eps}}\\endinsert\n",
         " <CENTER> <IMG SRC=\"a.eps\"> </CENTER>\n"},
        {"a.eps", 1, T + " (saved to a.eps)", T + " (saved to a.eps)\n",
         "\\midinsert\\centerline{\\epsfbox{a.eps}}\\endinsert\n",
         " <CENTER> <IMG SRC=\"a.eps\"> </CENTER>\n"},
        // The user's name can neither add markup nor end the attribute.
        {"a<b\"&c.eps", 0, T + " (saved to a<b\"&c.eps)", "",
         "\\midinsert\\centerline{\\epsfbox{a<b\"&c.eps}}\\endinsert\n",
         " <CENTER> <IMG SRC=\"a&lt;b&quot;&amp;c.eps\"> </CENTER>\n"},
        {"", 0, T + " (not saved)", "", "", ""},
        {"", 1, T + " (not saved)", T + " (not saved)\n", "%\t" + T + " (not saved)\n", ""},
    };
    for (const Case& c : cases) {
        area.clear();
        for (LogKind k : {LOG_STANDARD, LOG_TEX, LOG_HTML}) {
            if (wb->out.logs.log[k].file) fclose(wb->out.logs.log[k].file);
            open_log(k, c.verbose);
        }
        record_plot(*wb, c.file, x, ys, 2);
        SCOPED_TRACE(std::string(c.file) + " verbose " + std::to_string(c.verbose));
        EXPECT_EQ(std::vector<std::string>{c.area}, area.lines);
        EXPECT_EQ(c.standard, log(LOG_STANDARD));
        EXPECT_EQ(c.tex, log(LOG_TEX));
        EXPECT_EQ(c.html, log(LOG_HTML));
    }

    // No left macro: a saved graph is a comment like any other line, when verbose.
    wb->prefs.tex_graphmacrol[0] = '\0';
    fclose(wb->out.logs.log[LOG_TEX].file);
    open_log(LOG_TEX, 1);
    record_plot(*wb, "h.eps", a, nullptr, 0);
    EXPECT_EQ("%\tplot>\tPlotted a (saved to h.eps)\n", log(LOG_TEX));
    const std::string image = " <CENTER> <IMG SRC=\"h.eps\"> </CENTER>\n";
    EXPECT_EQ(image, log(LOG_HTML));
    // Logs that are open but not logging get nothing.
    for (LogEntry& e : wb->out.logs.log) e.logging = 0;
    record_plot(*wb, "h.eps", a, nullptr, 0);
    EXPECT_EQ("%\tplot>\tPlotted a (saved to h.eps)\n", log(LOG_TEX));
    EXPECT_EQ(image, log(LOG_HTML));
    EXPECT_EQ(T + " (not saved)\nplot>\tPlotted a (saved to h.eps)\n", log(LOG_STANDARD));
}

TEST_F(PlotData, ValueSpanSkipsMissingAndAbsentObservations) {
    int a = add("a", {1, 5, 3});
    int b = add("b", {2, M, 9});
    int c = add("c", {M, 7});
    int ab[] = {a, b};
    ValueSpan s = value_span(*wb, ab, 2, 1, 3);
    ASSERT_TRUE(s.found);
    EXPECT_EQ(1, s.lo);
    EXPECT_EQ(9, s.hi);
    s = value_span(*wb, ab, 2, 3, 1);  // To below From: observation 1 only
    EXPECT_EQ(1, s.lo);
    EXPECT_EQ(2, s.hi);
    int only_c[] = {c};
    EXPECT_FALSE(value_span(*wb, only_c, 1, 1, 1).found);
    EXPECT_FALSE(value_span(*wb, only_c, 1, 3, 5).found);
}

}  // namespace
