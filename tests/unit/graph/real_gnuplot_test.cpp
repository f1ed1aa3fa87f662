// The real gnuplot accepts every command the program sends: plots, histograms and
// saves run against it, its standard error is captured and must stay empty, and
// the saved files must be what their format says.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "fakes.h"
#include "gnuplot_fixture.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "testutil.h"
#include "workbench/workbench.h"

namespace {

struct RealGnuplot : GnuplotTest {
    void SetUp() override {
        if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
        GnuplotTest::SetUp();
    }

    // gnuplot has worked through everything sent so far once it answers.
    void wait_for_gnuplot() {
        GnuplotAnswer answer = ask_gnuplot(wb->gnuplot);
        ASSERT_TRUE(answer.answered) << "gnuplot did not get through its input";
        EXPECT_EQ(0, answer.error) << answer.message;
    }

    // A whole session: the logo, plots with every style and range, histograms,
    // a save in the default format and one as png.
    void draw_everything() {
        int x = add("x", {1, 2, 3, 4, 5, 6});
        int a = add("a", {2, 4, 3, 5, 4, 6});
        int b = add("b", {1, 3, -999999.0f, 2, 5});
        int h = add("h", {1.5f, 2, 2.5f, 2.2f, 3.1f, 4, 2.8f, 3.3f, 1.1f, 2.9f});
        capture_stderr();
        ASSERT_TRUE(begin_graph_session(*wb, host));
        show_gnuplot_logo(*wb, host);
        wait_for_gnuplot();

        GraphRequest r;
        r.x = x, r.ys = {a, b}, r.ny = 2, r.from = 1, r.to = 6;
        snprintf(r.title, TEXT_SIZE, "%s", "Two \"quoted\"\nlines");
        snprintf(r.x_label, TEXT_SIZE, "%s", "it's x");
        snprintf(r.y_label, TEXT_SIZE, "%s", "values");
        wb->prefs.graph_key_on = 1;
        r.styles = {default_plot_style(a), PlotStyle{0, 7}};
        ASSERT_EQ(1, plot_variables(*wb, host, r));
        wait_for_gnuplot();
        r.x_auto = false, r.x_from = 0, r.x_to = 7;
        r.y_auto = false, r.y_from = 3, r.y_to = 3;  // widened to 3.1
        ASSERT_EQ(1, plot_variables(*wb, host, r));
        wait_for_gnuplot();

        GraphRequest hist;
        hist.x = h, hist.from = 1, hist.to = 10;
        wb->prefs.numb_bars = 4;
        ASSERT_EQ(1, draw_histogram(*wb, host, hist));
        wait_for_gnuplot();
        hist.x_auto = false, hist.x_from = 0, hist.x_to = 5;
        snprintf(hist.save_as, TEXT_SIZE, "%s", (dir + "/h.eps").c_str());
        snprintf(hist.format, TEXT_SIZE, "%s", wb->prefs.graph_output_format);
        snprintf(hist.options, TEXT_SIZE, "%s", wb->prefs.graph_output_options);
        ASSERT_EQ(1, draw_histogram(*wb, host, hist));
        wait_for_gnuplot();
        wb->prefs.graph_normal_on = 0;
        snprintf(hist.save_as, TEXT_SIZE, "%s", (dir + "/h.png").c_str());
        snprintf(hist.format, TEXT_SIZE, "%s", "png");
        hist.options[0] = '\0';
        ASSERT_EQ(1, draw_histogram(*wb, host, hist));

        int pid = wb->gnuplot.child_pid;
        close_gnuplot(wb->gnuplot);
        restore_stderr();
        EXPECT_EQ(-1, kill(pid, 0)) << "gnuplot outlived its session";
        EXPECT_EQ(ESRCH, errno);
        EXPECT_FALSE(wb->gnuplot.broken) << "gnuplot stopped reading";
    }

    void expect_valid_files(const std::string& expected_stderr = "") {
        EXPECT_EQ(expected_stderr, read_file(stderr_file()));
        std::string eps = read_file(dir + "/h.eps");
        EXPECT_EQ(0u, eps.rfind("%!PS-Adobe-", 0));
        EXPECT_NE(std::string::npos, eps.find("EPSF"));
        EXPECT_NE(std::string::npos, eps.find("%%BoundingBox:"));
        EXPECT_NE(std::string::npos, eps.find("%%Trailer"));
        EXPECT_NE(std::string::npos, eps.find("showpage"));
        std::string png = read_file(dir + "/h.png");
        ASSERT_GT(png.size(), 20u);
        EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), png.substr(0, 8));
        EXPECT_EQ("IEND", png.substr(png.size() - 8, 4));
        EXPECT_EQ("plot>\tPlotted h (saved to " + dir + "/h.png)", area.lines.back());
    }
};

TEST_F(RealGnuplot, AcceptsEveryCommandOnItsScreen) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display for gnuplot's window";
    draw_everything();
    expect_valid_files();
}

TEST_F(RealGnuplot, SavesWithoutAnyScreen) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    wb->gnuplot.screen_terminal = false;
    draw_everything();
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    // Graphs that are not saved go quietly into nothing: gnuplot has nothing to
    // complain about.
    expect_valid_files("");
}

}  // namespace
