// The command stream that reaches gnuplot, recorded by a fake gnuplot put first on
// PATH, and the session's process and temporary-file handling.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes.h"
#include "gnuplot_fixture.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "testutil.h"
#include "workbench/workbench.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
    return lines;
}

// The session's first line: gnuplot prints its answers into our answer pipe.
const std::string OPEN = "set print '/dev/fd/3'";
// Question n: what gnuplot reports on the commands sent since the last question.
std::vector<std::string> question(int n) {
    return {"print sprintf(\"zorvat-answer %d %d %s\", " + std::to_string(n) +
                ", GPVAL_ERRNO, GPVAL_ERRMSG)",
            "reset errors"};
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The file gnuplot draws a saved graph into, in the temporary directory, with its
// random part masked.
std::vector<std::string> masked(std::vector<std::string> lines) {
    static const std::regex random("/zorvat-output-[A-Za-z0-9]{6}'");
    for (std::string& line : lines)
        line = std::regex_replace(line, random, "/zorvat-output-XXXXXX'");
    return lines;
}

// The names in dir that start with prefix: a save leaves no temporary file behind.
std::vector<std::string> entries(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

struct GnuplotStream : GnuplotTest {
    FakeGnuplotOnPath fake{dir};

    void start() {
        ASSERT_TRUE(begin_graph_session(*wb, host));
        ASSERT_GE(wb->gnuplot.pipe_fd, 0);
    }
    // Ends the session (gnuplot reads to the end of its input) and returns what it
    // was sent.
    std::vector<std::string> sent() {
        close_gnuplot(wb->gnuplot);
        return lines_of(read_file(dir + "/stdin"));
    }
    std::string data_file() { return read_file(wb->gnuplot.data_file_name); }
};

TEST_F(GnuplotStream, StartsWithExactlyTheGivenArguments) {
    snprintf(wb->prefs.gnuplot_geometry, TEXT_SIZE, "%s", "300x240 +10+20");
    // A descriptor of ours that gnuplot must not inherit, like an open log.
    int log_fd = open((dir + "/log").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_EQ(57, dup2(log_fd, 57));
    close(log_fd);
    start();
    close(57);
    sent();
    std::vector<std::string> fds = lines_of(read_file(dir + "/fds"));
    EXPECT_EQ(fds.end(), std::find(fds.begin(), fds.end(), "57"));
    EXPECT_NE(fds.end(), std::find(fds.begin(), fds.end(), "0"));
    // One argument however the preference reads; the quotes belong to the title.
    EXPECT_EQ(
        (std::vector<std::string>{"-geometry", "300x240 +10+20", "-title", "'Gnuplot via zorvat'"}),
        lines_of(read_file(dir + "/argv")));
}

TEST_F(GnuplotStream, LogoIsDrawnFromStrokesInsideItsBox) {
    start();
    show_gnuplot_logo(*wb, host);
    std::string name = wb->gnuplot.data_file_name;
    ASSERT_EQ(0u, name.rfind(dir + "/", 0)) << name;
    std::string strokes = data_file();
    EXPECT_EQ((std::vector<std::string>{OPEN, "set xrange[0:15]", "set yrange[0:8]", "set nokey",
                                        "plot '" + name + "' using 1:2 w l lt 1", "exit"}),
              sent());

    // Six letters in eight strokes: runs of "x y" points with one empty line between
    // strokes, within x 1 to 14 and y 1 to 7, whole numbers or one decimal.
    int strokes_seen = 1;
    float lowest_x = 99, highest_x = -1, lowest_y = 99, highest_y = -1;
    for (const std::string& line : lines_of(strokes)) {
        if (line.empty()) {
            strokes_seen++;
            continue;
        }
        float x, y;
        char rest;
        ASSERT_EQ(2, sscanf(line.c_str(), "%f %f%c", &x, &y, &rest)) << line;
        EXPECT_EQ(1u, std::count(line.begin(), line.end(), ' ')) << line;
        for (const std::string& number :
             {line.substr(0, line.find(' ')), line.substr(line.find(' ') + 1)}) {
            size_t dot = number.find('.');
            if (dot != std::string::npos) EXPECT_EQ(number.size(), dot + 2) << line;
        }
        lowest_x = std::min(lowest_x, x), highest_x = std::max(highest_x, x);
        lowest_y = std::min(lowest_y, y), highest_y = std::max(highest_y, y);
    }
    EXPECT_EQ(8, strokes_seen);
    EXPECT_EQ(1, lowest_x);
    EXPECT_EQ(14, highest_x);
    EXPECT_EQ(1, lowest_y);
    EXPECT_EQ(7, highest_y);
    EXPECT_FALSE(file_exists(name)) << "the data file outlives the session";
}

using Stroke = std::vector<std::pair<float, float>>;

std::vector<Stroke> strokes_of(const std::string& text) {
    std::vector<Stroke> strokes(1);
    for (const std::string& line : lines_of(text)) {
        if (line.empty()) {
            strokes.emplace_back();
            continue;
        }
        float x = 0, y = 0;
        sscanf(line.c_str(), "%f %f", &x, &y);
        strokes.back().emplace_back(x, y);
    }
    return strokes;
}

struct Letter {
    float left = 99, right = -1, bottom = 99, top = -1;
    std::vector<Stroke> strokes;
};

// Strokes whose x ranges meet belong to one letter.
std::vector<Letter> letters_of(const std::vector<Stroke>& strokes) {
    std::vector<Letter> letters;
    for (const Stroke& s : strokes) {
        float lo = 99, hi = -1;
        for (auto [x, y] : s) lo = std::min(lo, x), hi = std::max(hi, x);
        if (letters.empty() || lo > letters.back().right) letters.emplace_back();
        Letter& l = letters.back();
        l.strokes.push_back(s);
        l.left = std::min(l.left, lo), l.right = std::max(l.right, hi);
        for (auto [x, y] : s) l.bottom = std::min(l.bottom, y), l.top = std::max(l.top, y);
    }
    return letters;
}

// The picture reads "zorvat": six letters 1.5 wide with 0.8 between them from x = 1
// to 14, on the baseline, the short ones to 4 and the t to 7, every point on one of
// the picture's lines; and each letter drawn as given.
TEST_F(GnuplotStream, LogoSpellsZorvatLetterByLetter) {
    start();
    show_gnuplot_logo(*wb, host);
    std::vector<Letter> letters = letters_of(strokes_of(data_file()));
    ASSERT_EQ(6u, letters.size());
    const float tops[] = {4, 4, 4, 4, 4, 7};
    for (size_t i = 0; i < letters.size(); i++) {
        const Letter& l = letters[i];
        EXPECT_FLOAT_EQ(1 + 2.3f * i, l.left) << i;
        EXPECT_FLOAT_EQ(1.5f, l.right - l.left) << i;
        EXPECT_EQ(1, l.bottom) << i;
        EXPECT_EQ(tops[i], l.top) << i;
        for (const Stroke& s : l.strokes)
            for (auto [x, y] : s) EXPECT_TRUE(y == 1 || y == 2.5f || y == 4 || y == 7) << y;
    }
    EXPECT_EQ(14, letters.back().right);

    const std::vector<Stroke> z = {{{1, 4}, {2.5f, 4}, {1, 1}, {2.5f, 1}}};
    const std::vector<Stroke> o = {{{3.3f, 1}, {3.3f, 4}, {4.8f, 4}, {4.8f, 1}, {3.3f, 1}}};
    // A stem, and an arm from its middle up to the top and right.
    const std::vector<Stroke> r = {{{5.6f, 1}, {5.6f, 4}}, {{5.6f, 2.5f}, {6.4f, 4}, {7.1f, 4}}};
    const std::vector<Stroke> v = {{{7.9f, 4}, {8.6f, 1}, {9.4f, 4}}};
    const std::vector<Stroke> a = {
        {{10.2f, 4}, {11.7f, 4}, {11.7f, 1}, {10.2f, 1}, {10.2f, 2.5f}, {11.7f, 2.5f}}};
    // A tall stem, and a crossbar over the letter's width at the short letters' top.
    const std::vector<Stroke> t = {{{13.2f, 1}, {13.2f, 7}}, {{12.5f, 4}, {14, 4}}};
    const std::vector<Stroke> word[] = {z, o, r, v, a, t};
    for (size_t i = 0; i < letters.size(); i++)
        EXPECT_EQ(word[i], letters[i].strokes) << "zorvat"[i];
}

TEST_F(GnuplotStream, PlotOfTwoVariablesWithAndWithoutLines) {
    int x = add("x", {1, 2, 3});
    int a = add("a", {4, 5, 6});
    int b = add("b", {7, 8, 9});
    start();
    // Without styles each Y has its default: point 0, line (slot mod 6) + 1.
    GraphRequest r;
    r.x = x;
    r.ys = {a, b}, r.ny = 2;
    r.from = 1, r.to = 3;
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    r.styles = {PlotStyle{0, 3}, PlotStyle{3, 5}};
    wb->prefs.graph_key_on = 1;
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    std::string f = wb->gnuplot.data_file_name;
    // The second graph rewrites the data file only once gnuplot has answered for
    // the first.
    EXPECT_EQ((std::vector<std::string>{
                   OPEN, "set autoscale", "set nokey", "set title", "set xlabel", "set ylabel",
                   "plot '" + f + "' using 1:2 title 'a' w linespoints lt 2 pt 0 , '" + f +
                       "' using 1:3 title 'b' w linespoints lt 3 pt 0 "} +
               question(1) +
               std::vector<std::string>{"set autoscale", "set key", "set title", "set xlabel",
                                        "set ylabel",
                                        "plot '" + f + "' using 1:2 title 'a' w points pt 3 , '" +
                                            f + "' using 1:3 title 'b' w linespoints lt 3 pt 5 ",
                                        "exit"}),
              sent());
    EXPECT_EQ((std::vector<std::string>{"plot>\tPlotted a, b vs x (not saved)",
                                        "plot>\tPlotted a, b vs x (not saved)"}),
              area.lines);
}

TEST_F(GnuplotStream, AxisRangesTitlesAndLabels) {
    int x = add("x", {1, 2, 3});
    int y = add("it's", {2, 2.05f, 3});
    start();
    GraphRequest r;
    r.x = x, r.ys = {y}, r.ny = 1, r.from = 1, r.to = 3;
    r.x_auto = false, r.x_from = 2, r.x_to = 2;  // an empty interval is widened by 0.1
    r.y_auto = false, r.y_from = -1.5, r.y_to = 9;
    snprintf(r.title, TEXT_SIZE, "%s", "My \"big\"\nplot");
    snprintf(r.x_label, TEXT_SIZE, "%s", "time `date`");
    snprintf(r.y_label, TEXT_SIZE, "%s", "'single' ok");
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_DOUBLE_EQ(2.1, r.x_to);
    std::string f = wb->gnuplot.data_file_name;
    EXPECT_EQ((std::vector<std::string>{
                  OPEN, "set autoscale", "set xrange[2.000000:2.100000]",
                  "set yrange[-1.500000:9.000000]", "set nokey", "set title \"My bigplot\"",
                  "set xlabel \"time date\"", "set ylabel \"'single' ok\"",
                  "plot '" + f + "' using 1:2 title 'its' w linespoints lt 2 pt 0 ", "exit"}),
              sent());
}

TEST_F(GnuplotStream, HistogramWithAndWithoutTheNormalCurve) {
    int v = add("v", {10, 20, 30, 40});
    start();
    wb->prefs.numb_bars = 2;
    GraphRequest r;
    r.x = v, r.from = 1, r.to = 4;
    r.x_auto = false, r.x_from = 0, r.x_to = 50;
    r.y_auto = false, r.y_from = 7, r.y_to = 8;  // a histogram never sends a Y range
    snprintf(r.title, TEXT_SIZE, "%s", "Spread");
    ASSERT_EQ(1, draw_histogram(*wb, host, r));
    wb->prefs.graph_normal_on = 0;
    ASSERT_EQ(1, draw_histogram(*wb, host, r));
    std::string f = wb->gnuplot.data_file_name;
    // Mean 25; variance (100 + 400 + 900 + 1600) / 4 - 625 = 125; bar width 15.
    const char* curve =
        " title 'v' with lines, ((exp(-0.5 * (((x - 25.000000) / sqrt(125.000000)) * ((x - "
        "25.000000) / sqrt(125.000000))))) / (sqrt(125.000000) * sqrt(6.2831853))) * 15.000000 "
        "title 'normal' ";
    EXPECT_EQ(
        (std::vector<std::string>{OPEN, "set autoscale", "set xrange[0.000000:50.000000]",
                                  "set nokey", "set title \"Spread\"", "set xlabel", "set ylabel",
                                  "plot '" + f + "'" + curve} +
         question(1) +
         std::vector<std::string>{"set autoscale", "set xrange[0.000000:50.000000]", "set nokey",
                                  "set title \"Spread\"", "set xlabel", "set ylabel",
                                  "plot '" + f + "' title 'v' with lines", "exit"}),
        sent());
    EXPECT_EQ("plot>\tPlotted v (not saved)", area.lines.at(0));
}

TEST_F(GnuplotStream, SavingGoesThroughATemporaryFileThenBackToTheScreen) {
    start();
    std::string target = dir + "/a.png";
    write_file(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(GRAPH_SAVED, save_graph_as(*wb, host, target.c_str(), "png", ""));
    EXPECT_STREQ("png", wb->prefs.graph_output_format);
    EXPECT_STREQ("", wb->prefs.graph_output_options);
    // The fake writes nothing: the empty temporary file replaced the old one and
    // kept its mode.
    EXPECT_EQ("", read_file(target));
    struct stat st;
    ASSERT_EQ(0, stat(target.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);

    // Without a screen terminal nothing goes back to x11.
    wb->gnuplot.screen_terminal = false;
    ASSERT_EQ(GRAPH_SAVED,
              save_graph_as(*wb, host, target.c_str(), "postscript", "eps 'helvetica' 20"));
    std::string temp = "set output '" + dir + "/zorvat-output-XXXXXX'";
    EXPECT_EQ(
        (std::vector<std::string>{OPEN} + question(1) +
         std::vector<std::string>{"set term png ", temp, "replot", "set output"} + question(2) +
         std::vector<std::string>{"set term x11", "replot"} + question(3) +
         std::vector<std::string>{"set term postscript eps 'helvetica' 20", temp, "replot",
                                  "set output"} +
         question(4) + std::vector<std::string>{"set term dumb", "set output '/dev/null'", "exit"}),
        masked(sent()));
    EXPECT_EQ((std::vector<std::string>{"a.png"}), entries(dir, "a.png"));
    EXPECT_EQ(std::vector<std::string>{}, entries(dir, "zorvat-output-"));
}

// A saved graph replaces the user's file as a dataset save does: gnuplot's bytes
// reach the file every name of it shows, a symbolic link stays a link, and the
// owner, group and mode stay.
TEST_F(GnuplotStream, ASavedGraphKeepsLinksOwnerAndMode) {
    setenv("ZORVAT_FAKE_GNUPLOT_GRAPH", "PNG bytes", 1);
    const std::string real = dir + "/real.png", hard = dir + "/hard.png", sym = dir + "/sym.png",
                      owned = dir + "/owned.png";
    bool root = geteuid() == 0;
    start();
    for (const std::string& target : {hard, sym, owned}) {
        SCOPED_TRACE(target);
        for (const std::string& f : {real, hard, sym, owned}) unlink(f.c_str());
        write_file(real, "old");
        ASSERT_EQ(0, link(real.c_str(), hard.c_str()));
        ASSERT_EQ(0, symlink("real.png", sym.c_str()));
        write_file(owned, "old");
        chmod(owned.c_str(), 0640);
        if (root) ASSERT_EQ(0, chown(owned.c_str(), 4321, 4322));

        ASSERT_EQ(GRAPH_SAVED, save_graph_as(*wb, host, target.c_str(), "png", ""));
        EXPECT_EQ("PNG bytes", read_file(target));
        struct stat st, other;
        if (target == owned) {
            EXPECT_EQ("old", read_file(real));
            ASSERT_EQ(0, stat(owned.c_str(), &st));
            EXPECT_EQ(0640u, st.st_mode & 07777);
            if (root) {
                EXPECT_EQ(4321u, st.st_uid);
                EXPECT_EQ(4322u, st.st_gid);
            }
            continue;
        }
        EXPECT_EQ("PNG bytes", read_file(real));
        EXPECT_EQ("PNG bytes", read_file(hard));
        ASSERT_EQ(0, stat(real.c_str(), &st));
        ASSERT_EQ(0, stat(hard.c_str(), &other));
        EXPECT_EQ(st.st_ino, other.st_ino);
        EXPECT_EQ(2u, st.st_nlink);
        ASSERT_EQ(0, lstat(sym.c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    unsetenv("ZORVAT_FAKE_GNUPLOT_GRAPH");
    EXPECT_EQ(std::vector<std::string>{}, entries(dir, ".zorvat"));
    EXPECT_EQ(std::vector<std::string>{}, entries(dir, "zorvat-output-"));
}

// Told to end, a gnuplot that does not is terminated, and one that ignores that
// is killed: closing the graph window, quitting and batch mode's end never hang.
TEST_F(GnuplotStream, AStuckGnuplotIsEndedAfterABoundedWait) {
    for (const char* stuck : {"term", "kill"}) {
        SCOPED_TRACE(stuck);
        setenv("ZORVAT_FAKE_GNUPLOT_STUCK", stuck, 1);
        start();
        wb->gnuplot.exit_wait_ms = 100;
        pid_t pid = wb->gnuplot.child_pid;
        close_gnuplot(wb->gnuplot);
        EXPECT_EQ(-1, wb->gnuplot.child_pid);
        // Reaped: no such child is left.
        EXPECT_EQ(-1, waitpid(pid, nullptr, WNOHANG));
        EXPECT_EQ(ECHILD, errno);
        if (std::string(stuck) == "term") EXPECT_EQ("terminated\n", read_file(dir + "/ended"));
    }
    unsetenv("ZORVAT_FAKE_GNUPLOT_STUCK");
}

TEST_F(GnuplotStream, SaveNamesNeverReachGnuplot) {
    // The name is the user's, kept whole; gnuplot writes a temporary file of ours,
    // so the name is never part of a command.
    char file[TEXT_SIZE];
    graph_file_name(" |rm -rf x\n", file);
    EXPECT_STREQ(" |rm -rf x", file);
    char cwd[TEXT_SIZE];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, chdir(dir.c_str()));
    start();
    GraphSave piped = save_graph_as(*wb, host, "|touch x", "png", "");
    GraphSave quoted = save_graph_as(*wb, host, "it's.png", "png", "");
    std::vector<std::string> lines = masked(sent());
    ASSERT_EQ(0, chdir(cwd));
    EXPECT_EQ(GRAPH_SAVED, piped);
    EXPECT_EQ(GRAPH_SAVED, quoted);
    EXPECT_TRUE(file_exists(dir + "/|touch x"));
    EXPECT_TRUE(file_exists(dir + "/it's.png"));
    EXPECT_FALSE(file_exists(dir + "/x"));
    for (const std::string& line : lines) {
        EXPECT_EQ(std::string::npos, line.find("touch")) << line;
        EXPECT_EQ(std::string::npos, line.find("it'")) << line;
    }
    EXPECT_EQ(2, std::count(lines.begin(), lines.end(),
                            "set output '" + dir + "/zorvat-output-XXXXXX'"));
}

TEST_F(GnuplotStream, ASilentGnuplotFailsTheSaveWithoutHanging) {
    setenv("ZORVAT_FAKE_GNUPLOT_MUTE", "1", 1);
    int x = add("x", {1, 2});
    std::string target = dir + "/g.eps";
    write_file(target, "old");
    start();
    wb->gnuplot.answer_wait_ms = 200;
    GraphRequest r;
    r.x = x, r.ys = {x}, r.ny = 1, r.from = 1, r.to = 2;
    snprintf(r.save_as, TEXT_SIZE, "%s", target.c_str());
    snprintf(r.format, TEXT_SIZE, "%s", "postscript");
    auto began = std::chrono::steady_clock::now();
    dialogs.expect_alert("gnuplot did not answer (can gnuplot be run?)", "",
                         "Nothing was saved to " + target);
    EXPECT_EQ(0, plot_variables(*wb, host, r));
    // The next graph waits for the answer that never comes, then goes on.
    r.save_as[0] = '\0';
    EXPECT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));
    unsetenv("ZORVAT_FAKE_GNUPLOT_MUTE");
    sent();
    EXPECT_EQ("old", read_file(target));
    EXPECT_EQ((std::vector<std::string>{"g.eps"}), entries(dir, "g.eps"));
    EXPECT_EQ(std::vector<std::string>{"plot>\tPlotted x vs x (not saved)"}, area.lines);
}

TEST(GraphOutputSettings, WhatATerminalMayBeGiven) {
    for (const char* format : {"postscript", "png", "pngcairo", "svg", "x11"})
        EXPECT_TRUE(valid_terminal_name(format)) << format;
    for (const char* format : {"", "png ", "png size", "png;", "post-script", "png`x`", "png\n"})
        EXPECT_FALSE(valid_terminal_name(format)) << format;
    for (const char* options :
         {"", "eps 'helvetica' 20", "size 640,480", "enhanced font \"DejaVu Sans,10\" size 5in,3in",
          "color solid lw 1.5 fontscale -1e-2", "background '#ffe0c0'", "font 'Schrift\xc3\xa4'"})
        EXPECT_TRUE(valid_terminal_options(options)) << options;
    for (const char* options :
         {"size system('x'),24", "font 'a(b'", "font \"`id`\"", "font 'a\\'", "font 'a\"b'",
          "font \"a'b\"", "font 'open", "eps; replot", "size 640,480 @m", "size 640,480 # c",
          "size 640,480\nreplot", "font 'a\tb'", "size $x", "size a=1"})
        EXPECT_FALSE(valid_terminal_options(options)) << options;
}

TEST_F(GnuplotStream, ExistingFileIsKeptWhenOverwriteIsOff) {
    int x = add("x", {1, 2});
    int y = add("y", {3, 4});
    std::string target = dir + "/a.eps";
    write_file(target, "old");
    wb->prefs.graph_overwrite_on = 0;
    start();
    GraphRequest r;
    r.x = x, r.ys = {y}, r.ny = 1, r.from = 1, r.to = 2;
    snprintf(r.save_as, TEXT_SIZE, "%s", target.c_str());
    snprintf(r.format, TEXT_SIZE, "%s", "postscript");
    dialogs.expect_alert("Save File already Exists");
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    for (const std::string& line : sent()) EXPECT_EQ(std::string::npos, line.find("set term"));
    EXPECT_EQ("plot>\tPlotted y vs x (not saved)", area.lines.at(0));
    EXPECT_EQ("old", read_file(target));

    // Allowed to overwrite: the commands go out and the record names the file.
    wb->prefs.graph_overwrite_on = 1;
    start();
    ASSERT_EQ(1, plot_variables(*wb, host, r));
    std::vector<std::string> lines = sent();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "set term postscript "));
    EXPECT_EQ("", read_file(target)) << "the fake's empty graph replaces it";
    EXPECT_EQ("plot>\tPlotted y vs x (saved to " + target + ")", area.lines.at(1));
}

TEST_F(GnuplotStream, LongNamesNeverRunIntoTheNextCommand) {
    // A temporary directory and a save name so deep that their commands are longer
    // than a line buffer: they go out whole, so "exit" stays a command of its own.
    std::string deep = dir;
    while (deep.size() < TEXT_SIZE - 40) {
        deep += "/" + std::string(std::min<size_t>(200, TEXT_SIZE - 40 - deep.size()), 'd');
        ASSERT_EQ(0, mkdir(deep.c_str(), 0700)) << deep.size();
    }
    setenv("TMPDIR", deep.c_str(), 1);
    std::string target = deep + "/" + std::string(TEXT_SIZE - 2 - deep.size(), 'n');
    ASSERT_EQ(TEXT_SIZE - 1, (int)target.size());
    start();
    show_gnuplot_logo(*wb, host);
    ASSERT_EQ(GRAPH_SAVED, save_graph_as(*wb, host, target.c_str(), "png", ""));
    std::string data = wb->gnuplot.data_file_name;
    std::vector<std::string> lines = masked(sent());
    ASSERT_EQ(16u, lines.size());
    EXPECT_EQ(0u, data.rfind(deep + "/zorvat-graph-", 0));
    EXPECT_EQ("plot '" + data + "' using 1:2 w l lt 1", lines[4]);
    EXPECT_EQ("set output '" + deep + "/zorvat-output-XXXXXX'", lines[8]);
    EXPECT_EQ("exit", lines[15]);
    EXPECT_TRUE(file_exists(target));
}

TEST_F(GnuplotStream, EachSessionGetsAFreshDataFileRemovedAtShutdown) {
    start();
    show_gnuplot_logo(*wb, host);
    std::string first = wb->gnuplot.data_file_name;
    EXPECT_TRUE(file_exists(first));
    close_gnuplot(wb->gnuplot);
    EXPECT_FALSE(file_exists(first));
    EXPECT_EQ(-1, wb->gnuplot.pipe_fd);
    EXPECT_EQ(-1, wb->gnuplot.child_pid);
    start();
    show_gnuplot_logo(*wb, host);
    std::string second = wb->gnuplot.data_file_name;
    EXPECT_NE(first, second);
    close_gnuplot(wb->gnuplot);
    EXPECT_FALSE(file_exists(second));
    close_gnuplot(wb->gnuplot);  // twice is harmless
}

TEST_F(GnuplotStream, UnusableTemporaryDirectoriesGiveWayToTmp) {
    // gnuplot runs a name that starts with "<", and a line break would end the
    // command naming the file.
    for (const char* tmp : {"<touch x", "relative", "/tmp/a\nb"}) {
        setenv("TMPDIR", tmp, 1);
        start();
        show_gnuplot_logo(*wb, host);
        EXPECT_EQ(0u, std::string(wb->gnuplot.data_file_name).rfind("/tmp/zorvat-graph-", 0))
            << tmp;
        close_gnuplot(wb->gnuplot);
    }
}

TEST_F(GnuplotStream, UnwritableTemporaryDirectoryIsReportedAndNothingDrawn) {
    setenv("TMPDIR", (dir + "/no/such/dir").c_str(), 1);
    int v = add("v", {1, 2});
    start();
    dialogs.expect_alert("I can't create gnuplot's data file", "(no temporary file)",
                         "Nothing was drawn");
    show_gnuplot_logo(*wb, host);
    GraphRequest r;
    r.x = v, r.ys = {v}, r.ny = 1, r.from = 1, r.to = 2;
    dialogs.expect_alert("I can't create gnuplot's data file", "(no temporary file)",
                         "Nothing was drawn");
    EXPECT_EQ(0, plot_variables(*wb, host, r));
    EXPECT_EQ((std::vector<std::string>{OPEN, "exit"}), sent());
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(GnuplotStream, MissingGnuplotNeitherBlocksNorKills) {
    setenv("PATH", "/nonexistent", 1);
    // The child's message goes to the program's standard output.
    std::string out = dir + "/stdout";
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    start();
    siginfo_t info{};
    // Wait for the child to end without reaping it: the shutdown does that.
    ASSERT_EQ(0, waitid(P_PID, wb->gnuplot.child_pid, &info, WEXITED | WNOWAIT));
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(0, info.si_status);
    EXPECT_EQ("Message from an zorvat child: I can't run gnuplot!!\n", read_file(out));

    // More than a pipe holds, to a reader that is gone: no SIGPIPE, no blocking.
    std::string chunk(4000, 'x');
    chunk += "\n";
    for (int i = 0; i < 100; i++) send_gnuplot(wb->gnuplot, chunk.c_str());
    EXPECT_TRUE(wb->gnuplot.broken);
    EXPECT_FALSE(send_gnuplot(wb->gnuplot, "replot\n"));
    show_gnuplot_logo(*wb, host);  // still fine
    close_gnuplot(wb->gnuplot);
    EXPECT_EQ(-1, wb->gnuplot.child_pid);
}

}  // namespace
