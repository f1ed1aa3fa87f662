// Hostile settings and names against the real gnuplot: nothing they hold may run,
// a save gnuplot cannot make leaves the old file alone, and quick graphs do not
// overwrite each other's data. gnuplot runs without a screen, as in batch mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_run.h"
#include "fakes.h"
#include "gnuplot_fixture.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "script/batch.h"
#include "testutil.h"
#include "workbench/workbench.h"

namespace {

// mkdir -p: the hostile directories below hold slashes of their own.
void make_path(const std::string& path) {
    // Makes the parents from left to right: for /a/b the loop tries / and then /a, and the call
    // after it makes /a/b itself. For a directory that is already there mkdir just fails with
    // EEXIST, so its results are ignored.
    for (size_t slash = 1; slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// readdir gives names in no fixed order, so they are sorted for comparison with a literal list.
// Names that begin with a dot are left out, which drops . and .. but hidden files too. A directory
// that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// These must match the refusals word for word: the dialog test expects them as separate alert
// parts, the batch test as parts joined by " / " in one error line.
const char* FORMAT_RULE = "A gnuplot terminal name is one word of letters and digits";
const char* OPTIONS_RULE = "Allowed are words, numbers, commas, blanks and quoted font names";
const char* OPTIONS_END =
    "with no quote, backslash, backquote or ( inside; nothing was sent to gnuplot";

struct GnuplotSafety : GnuplotTest {
    // The file that the hostile commands would create, so its absence shows that none of them ran.
    // This initializer runs before SetUp, so dir must have its value once the base is constructed.
    std::string marker = dir + "/M";

    // A skip returns before the base SetUp, yet googletest still calls TearDown, which has to cope
    // with that. The two settings come after the base SetUp so that nothing there can overwrite
    // them.
    void SetUp() override {
        if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
        GnuplotTest::SetUp();
        wb->gnuplot.screen_terminal = false;
        wb->prefs.numb_bars = 2;
    }
    // Asks for one curve over the whole of y: three values give the range 1 to 3. snprintf
    // silently cuts text to TEXT_SIZE - 1 characters, so a longer path or setting would test
    // something other than what the caller wrote.
    GraphRequest plot_of(int x, int y, const std::string& save, const std::string& format,
                         const std::string& options) {
        GraphRequest r;
        r.x = x, r.ys = {y}, r.ny = 1, r.from = 1, r.to = wb->data.variables[y].count;
        snprintf(r.save_as, TEXT_SIZE, "%s", save.c_str());
        snprintf(r.format, TEXT_SIZE, "%s", format.c_str());
        snprintf(r.options, TEXT_SIZE, "%s", options.c_str());
        return r;
    }
    // Ends gnuplot, so that whatever it was going to run has run.
    std::string finish() {
        // Closing comes first because gnuplot can complain until it ends, and a capture ended
        // earlier would miss that. It relies on capture_stderr having been called before.
        close_gnuplot(wb->gnuplot);
        return restore_stderr();
    }
};

TEST_F(GnuplotSafety, HostileOutputSettingsNeverReachGnuplot) {
    int x = add("x", {1, 2, 3});
    int y = add("y", {2, 3, 5});
    std::string touch = "system('touch " + marker + "')";
    // The values try the ways gnuplot can be made to evaluate text: an expression where a number
    // belongs, a second command after a semicolon, backquotes, string joining with a dot, and @
    // macros. In 'a\' the backslash escapes nothing, since gnuplot's single quotes end at the next
    // quote; a check that took \' for an escaped quote would see one harmless string and miss the
    // system call behind it.
    struct Case {
        bool format;  // which setting is refused
        std::string value;
    } cases[] = {
        {true, "png size " + touch + ",24"},        {true, "png;" + touch},
        {true, "png`touch " + marker + "`"},        {true, ""},
        {false, "size " + touch + ",24"},           {false, "font 'Sans' . " + touch},
        {false, "font \"`touch " + marker + "`\""}, {false, "font 'a\\' . " + touch + " . '"},
        {false, "size 640,480; " + touch},          {false, "font 'open"},
        {false, "size 640,480 @" + touch},
    };
    capture_stderr();
    ASSERT_TRUE(begin_graph_session(*wb, host));
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        std::string target = dir + "/g" + std::to_string(i) + ".png";
        // The setting not under test gets an acceptable value, so the refusal can come from the
        // other one alone.
        GraphRequest r = plot_of(x, y, target, c.format ? c.value : "png", c.format ? "" : c.value);
        // Two alerts, because the same request is tried as a plot and as a histogram.
        for (int graph = 0; graph < 2; graph++) {
            if (c.format)
                dialogs.expect_alert("Refused graph_output_format: " + c.value, FORMAT_RULE,
                                     "Nothing was sent to gnuplot");
            else
                dialogs.expect_alert("Refused graph_output_options: " + c.value, OPTIONS_RULE,
                                     OPTIONS_END);
        }
        EXPECT_EQ(0, plot_variables(*wb, host, r)) << c.value;
        EXPECT_EQ(0, draw_histogram(*wb, host, r)) << c.value;
    }
    EXPECT_STREQ("postscript", wb->prefs.graph_output_format);
    EXPECT_STREQ("eps 'helvetica' 20", wb->prefs.graph_output_options);
    // gnuplot is still there and takes what is allowed.
    GraphRequest fine = plot_of(x, y, dir + "/fine.png", "png", "size 320,240 font 'Sans,8'");
    EXPECT_EQ(1, plot_variables(*wb, host, fine));
    // gnuplot has to end before the marker is looked for, or a command still waiting could create
    // it after the check.
    EXPECT_EQ("", finish());
    EXPECT_FALSE(file_exists(marker));
    // An exact list, so it also rules out an empty or partial g0.png left by a refused graph.
    EXPECT_EQ((std::vector<std::string>{"fine.png"}), entries(dir));
    EXPECT_EQ(std::string("\x89PNG", 4), read_file(dir + "/fine.png").substr(0, 4));
    EXPECT_EQ((std::vector<std::string>{"plot>\tPlotted y vs x (saved to " + dir + "/fine.png)"}),
              area.lines);
}

TEST_F(GnuplotSafety, QuotesInTheTemporaryDirectoryStayInTheName) {
    std::string tmp =
        dir + "/a\\b\"c`touch " + marker + "`d' . system('touch " + marker + "') . 'e @f";
    // The directory must exist, and TMPDIR must name it, before the session starts and data files
    // are created.
    make_path(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    int x = add("x", {1, 2, 3});
    int y = add("y", {2, 3, 5});
    capture_stderr();
    ASSERT_TRUE(begin_graph_session(*wb, host));
    show_gnuplot_logo(*wb, host);
    // rfind with position 0 is a prefix test. It proves that the hostile directory is really in
    // use; otherwise the checks below would pass without testing anything.
    EXPECT_EQ(0u, std::string(wb->gnuplot.data_file_name).rfind(tmp + "/zorvat-graph-", 0));
    GraphRequest r = plot_of(x, y, dir + "/t.eps", "postscript", "eps 'helvetica' 20");
    EXPECT_EQ(1, plot_variables(*wb, host, r));
    EXPECT_EQ(1, draw_histogram(*wb, host, r));
    EXPECT_EQ("", finish()) << "gnuplot read every data file it was given";
    EXPECT_FALSE(file_exists(marker));
    EXPECT_EQ(0u, read_file(dir + "/t.eps").rfind("%!PS-Adobe-", 0));
}

TEST_F(GnuplotSafety, AFailedSaveKeepsTheOldFileAndIsNotRecorded) {
    int x = add("x", {1, 2});
    // Neither value can be drawn, so gnuplot fails at the plot, before there is anything to save.
    int y = add("y", {NAN, INFINITY});
    int good = add("good", {3, 4});
    std::string target = dir + "/good.eps";
    write_file(target, "old");
    capture_stderr();
    ASSERT_TRUE(begin_graph_session(*wb, host));
    GraphRequest r = plot_of(x, y, target, "postscript", "eps 'helvetica' 20");
    dialogs.expect_alert("gnuplot could not draw the graph:", "all points y value undefined!",
                         "Nothing was saved to " + target);
    EXPECT_EQ(0, plot_variables(*wb, host, r));
    EXPECT_EQ("old", read_file(target));
    EXPECT_TRUE(area.lines.empty());

    // A terminal gnuplot does not know fails at the save itself.
    r = plot_of(x, good, target, "nosuchterminal", "");
    dialogs.expect_alert("gnuplot could not save the graph:",
                         "unknown or ambiguous terminal type; type just 'set terminal' for a list",
                         "Nothing was saved to " + target);
    EXPECT_EQ(0, plot_variables(*wb, host, r));
    EXPECT_EQ("old", read_file(target));
    EXPECT_TRUE(area.lines.empty());

    // The session goes on, and a good graph replaces the file.
    r = plot_of(x, good, target, "postscript", "eps 'helvetica' 20");
    EXPECT_EQ(1, plot_variables(*wb, host, r));
    std::string complaints = finish();
    // Searched rather than compared with an empty string, since the failures above leave gnuplot's
    // own messages in the capture.
    EXPECT_NE(std::string::npos, complaints.find("all points y value undefined!"));
    EXPECT_EQ(0u, read_file(target).rfind("%!PS-Adobe-", 0));
    EXPECT_EQ((std::vector<std::string>{"good.eps"}), entries(dir));
    EXPECT_EQ((std::vector<std::string>{"plot>\tPlotted good vs x (saved to " + target + ")"}),
              area.lines);
}

TEST_F(GnuplotSafety, QuickSuccessiveGraphsEachSaveTheirOwnData) {
    int x = add("x", {1, 2, 3});
    int big = add("big", {1000, 2000, 3000});
    int small = add("small", {7, 8, 9});
    capture_stderr();
    ASSERT_TRUE(begin_graph_session(*wb, host));
    // Text graphs show their data in the axis labels: 1000 to 3000 in steps of 500,
    // 7 to 9 in steps of 0.5.
    for (int round = 0; round < 3; round++) {
        // The two graphs alternate without a pause. If they shared a data file, the second could
        // replace it before gnuplot had read the first, and big0.txt would then show the values of
        // small.
        std::string n = std::to_string(round);
        GraphRequest a = plot_of(x, big, dir + "/big" + n + ".txt", "dumb", "size 60,20");
        GraphRequest b = plot_of(x, small, dir + "/small" + n + ".txt", "dumb", "size 60,20");
        ASSERT_EQ(1, plot_variables(*wb, host, a));
        ASSERT_EQ(1, plot_variables(*wb, host, b));
    }
    EXPECT_EQ("", finish());
    for (int round = 0; round < 3; round++) {
        std::string n = std::to_string(round);
        std::string a = read_file(dir + "/big" + n + ".txt");
        std::string b = read_file(dir + "/small" + n + ".txt");
        // Checked both ways: 2500 lies far outside 7 to 9, and 8.5 is no step between 1000 and
        // 3000, so either label in the wrong file means mixed data.
        EXPECT_NE(std::string::npos, a.find("2500")) << a;
        EXPECT_EQ(std::string::npos, a.find("8.5")) << a;
        EXPECT_NE(std::string::npos, b.find("8.5")) << b;
        EXPECT_EQ(std::string::npos, b.find("2500")) << b;
    }
}

// Batch mode: the same refusals for a value from `set` and from the preferences
// file, and a failed save stops the script.
struct BatchGraphSafety : GnuplotSafety {
    int status = 0;
    std::string out, err;

    void run(const std::string& script) {
        BatchRun r = run_batch_text(script);
        status = r.status;
        out = r.out;
        err = r.err;
    }
    std::string data() {
        write_file(dir + "/d.zvd", "two_vars\n-999999\ny\n_\n3\n2\n3\n5\nx\n_\n3\n1\n2\n3\n");
        return "load " + dir + "/d.zvd\n";
    }
};

TEST_F(BatchGraphSafety, HostileSettingsFromSetAndThePreferencesFile) {
    std::string options = "size system('touch " + marker + "'),24";
    std::string target = dir + "/g.eps";
    run(data() + "set graph_output_options \"" + options + "\"\nplot y vs x save " + target + "\n");
    EXPECT_EQ(1, status);
    EXPECT_EQ("s.zb:3: Refused graph_output_options: " + options + " / " + OPTIONS_RULE + " / " +
                  OPTIONS_END + "\n",
              err);
    EXPECT_EQ("load>\tLoaded 2 variable(s) into memory from " + dir + "/d.zvd\n", out);

    std::string format = "png size system('touch " + marker + "'),24";
    write_file(dir + "/.zorvatrc", "graph_output_format " + format + "\n");
    // Copied into a string first, because setenv may invalidate the pointer that getenv returned.
    // HOME is put back right after the run, before any check.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir.c_str(), 1);
    run(data() + "prefs load\nhistogram y save " + target + "\n");
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(1, status);
    EXPECT_EQ("s.zb:3: Refused graph_output_format: " + format + " / " + FORMAT_RULE +
                  " / Nothing was sent to gnuplot\n",
              err);
    EXPECT_FALSE(file_exists(marker));
    EXPECT_FALSE(file_exists(target));
}

TEST_F(BatchGraphSafety, AFailedSaveStopsTheScriptAndKeepsTheOldFile) {
    std::string target = dir + "/g.eps";
    write_file(target, "old");
    capture_stderr();
    run(data() + "set graph_output_format nosuchterminal\nplot y vs x save " + target + "\nsave " +
        dir + "/never.zvd\n");
    restore_stderr();
    EXPECT_EQ(1, status);
    EXPECT_EQ(
        "s.zb:3: gnuplot could not save the graph: / unknown or ambiguous terminal type; "
        "type just 'set terminal' for a list / Nothing was saved to " +
            target + "\n",
        err);
    EXPECT_EQ(std::string::npos, out.find("plot>")) << out;
    EXPECT_EQ("old", read_file(target));
    EXPECT_FALSE(file_exists(dir + "/never.zvd"));
}

}  // namespace
