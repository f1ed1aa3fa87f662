// The built program, run as a user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "../default_zorvatrc.h"
#include "../testutil.h"

extern char** environ;

namespace {

// status is as waitpid gives it, to be taken apart with WIFEXITED and WEXITSTATUS; out holds
// standard output and standard error together.
struct Outcome {
    int status;
    std::string out;
};

// Runs the binary with the given environment and arguments, no standard input.
pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, const std::string& out,
            const std::string& in = "/dev/null") {
    // The pointers lead into args, env and binary, which are this function's own copies and must
    // outlive the posix_spawn call. Both arrays end in a null pointer.
    std::vector<char*> argv, envp;
    std::string binary = ZORVAT_BINARY;
    argv.push_back(binary.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // env is the child's whole environment: nothing is inherited, so without a DISPLAY entry the
    // program has no display.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so standard error joins the output file only
    // because descriptor 1 is already open on it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    // posix_spawn returns the error number itself, and 0 on success.
    EXPECT_EQ(0, posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Outcome run(std::vector<std::string> args, std::vector<std::string> env,
            const std::string& in = "/dev/null") {
    std::string dir = make_temp_dir();
    pid_t pid = spawn(args, env, dir + "/out", in);
    int status;
    // The output is read only once the child has ended, so it is complete. There is no time limit
    // here, unlike in run_until.
    waitpid(pid, &status, 0);
    Outcome r{status, read_file(dir + "/out")};
    remove_tree(dir);
    return r;
}

std::string display() {
    const char* d = getenv("DISPLAY");
    return d ? d : "";
}

// Asks up to 200 times with 50 ms between, so it gives up after some ten seconds plus the time
// done() itself takes. done() may be called many times and must bear that.
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 200; i++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A dataset of variables variables of n observations each, written as the program
// writes one: the values are eighths, which a float holds and %f prints exactly.
void write_large_dataset(const std::string& path, int variables, int n) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, f);
    // The missing code is written with six decimals, as the values are, because the file saved
    // from it is compared byte for byte.
    fputs("large_data\n-999999.000000\n", f);
    char line[64];
    for (int v = 0; v < variables; v++) {
        fprintf(f, "x%d\n_\n%d\n", v, n);
        for (int k = 0; k < n; k++) {
            // The products are taken as long, since 999999 * 7919 is beyond a 32-bit int. w lies
            // in 0 .. 799999, so the values run from -50000 to 49999.875 and never meet the
            // missing code; k = 1 of variable 0 gives w = 7919 and the text -49010.125000.
            int w = (int)(((long)k * 7919 + (long)v * 104729) % 800000);
            // An eighth has three decimals: the six of %f end in zeros.
            char* end = std::to_chars(line, line + sizeof line, (w - 400000) / 8.0,
                                      std::chars_format::fixed, 6)
                            .ptr;
            *end++ = '\n';
            // to_chars writes no terminating null, so the length comes from the end pointer.
            fwrite(line, 1, (size_t)(end - line), f);
        }
    }
    // Buffered output may fail to reach the disk only at the close, so its result is checked.
    ASSERT_EQ(0, fclose(f));
}

// The two files hold the same bytes, read a megabyte at a time.
bool same_files(const std::string& a, const std::string& b) {
    FILE* fa = fopen(a.c_str(), "r");
    FILE* fb = fopen(b.c_str(), "r");
    // A file that cannot be opened counts as a difference.
    bool same = fa && fb;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        size_t na = fread(ba.data(), 1, ba.size(), fa), nb = fread(bb.data(), 1, bb.size(), fb);
        // The lengths are compared first, so memcmp stays within what both reads filled. Two reads
        // of nothing leave same true and end the loop.
        same = na == nb && memcmp(ba.data(), bb.data(), na) == 0;
        if (na == 0) break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return same;
}

// Beyond the sizes that once needed a bigger build: a million observations of 100
// variables, and 2000 variables of 10000, load and save back byte for byte.
TEST(Binary, LargeDatasetsRoundTripInTheDefaultBuild) {
    std::string dir = make_temp_dir();
    for (auto [variables, n] : {std::pair{100, 1000000}, std::pair{2000, 10000}}) {
        SCOPED_TRACE(std::to_string(variables) + " x " + std::to_string(n));
        write_large_dataset(dir + "/in.zvd", variables, n);
        write_file(dir + "/script", "load " + dir + "/in.zvd\nsave " + dir + "/out.zvd\n");
        // The home directory does not exist, so no preferences file of the user's can change the
        // result.
        Outcome r = run({"-batch", dir + "/script"}, {"HOME=/nonexistent"});
        EXPECT_EQ(0, WEXITSTATUS(r.status)) << r.out;
        EXPECT_EQ("load>\tLoaded " + std::to_string(variables) + " variable(s) into memory from " +
                      dir + "/in.zvd\nsave>\tSaved " + std::to_string(variables) +
                      " variable(s) in " + dir + "/out.zvd\n",
                  r.out);
        EXPECT_TRUE(same_files(dir + "/in.zvd", dir + "/out.zvd"));
        // The first pair is more than a gigabyte a file, so it goes before the next size is
        // written.
        unlink((dir + "/in.zvd").c_str());
        unlink((dir + "/out.zvd").c_str());
    }
    remove_tree(dir);
}

TEST(Binary, InfoOptionsNeedNoDisplay) {
    // The environment holds HOME alone, so these options must be answered without opening a
    // display.
    Outcome version = run({"-v"}, {"HOME=/nonexistent"});
    EXPECT_TRUE(WIFEXITED(version.status));
    EXPECT_EQ(0, WEXITSTATUS(version.status));
    EXPECT_EQ("zorvat v0.80 -- A Program for Statistics\n", version.out);

    // The test creates no data.zvd: -h is answered all the same, and it prevails over the -v after
    // it, as the text starts with the help's blank line.
    Outcome help = run({"data.zvd", "-h", "-v"}, {"HOME=/nonexistent"});
    EXPECT_EQ(0, WEXITSTATUS(help.status));
    EXPECT_EQ(0u, help.out.find("\nzorvat v0.80 -- A Program for Statistics\n\nThe following"));
    EXPECT_NE(std::string::npos,
              help.out.find("\t-ical name\t\tImport column-format ascii data from name\n"));
    EXPECT_EQ('\n', help.out.back());
}

TEST(Binary, BatchRunsWithoutADisplay) {
    std::string dir = make_temp_dir();
    // The lines after the label "_" are the count and then the values: x has one value, 2.
    write_file(dir + "/d.zvd", "some_data\n-999999\nx\n_\n1\n2\n");
    write_file(dir + "/script", "load " + dir + "/d.zvd\nsave " + dir + "/e.zvd\n");
    Outcome file = run({"-batch", dir + "/script"}, {"HOME=/nonexistent"});
    EXPECT_EQ(0, WEXITSTATUS(file.status)) << file.out;
    EXPECT_EQ("load>\tLoaded 1 variable(s) into memory from " + dir +
                  "/d.zvd\n"
                  "save>\tSaved 1 variable(s) in " +
                  dir + "/e.zvd\n",
              file.out);
    // A batch run must not try to leave a default preferences file behind.
    EXPECT_FALSE(file_exists("/nonexistent/.zorvatrc"));

    // The name "-" reads the script from standard input. e.zvd is there from the first run, so
    // equal output also shows that saving over it asks nothing.
    Outcome piped = run({"-batch", "-"}, {"HOME=/nonexistent"}, dir + "/script");
    EXPECT_EQ(file.out, piped.out);

    write_file(dir + "/bad", "load\n");
    Outcome bad = run({"-batch", dir + "/bad"}, {"HOME=/nonexistent"});
    // A line that cannot be understood ends with status 2, where a command that fails while
    // running ends with 1, as in the tests below.
    EXPECT_EQ(2, WEXITSTATUS(bad.status));
    EXPECT_EQ(dir + "/bad:1: expected usage: load FILE\n", bad.out);
    remove_tree(dir);
}

TEST(Binary, BatchAnalysisScriptWithLogs) {
    std::string dir = make_temp_dir();
    std::string data = std::string(ZORVAT_SOURCE_DIR) + "/examples/household.zvd";
    // The logs are opened before the load, so that its message is in them too.
    write_file(dir + "/script", "log standard " + dir +
                                    "/std.log\n"
                                    "log tex " +
                                    dir +
                                    "/t.tex\n"
                                    "log html " +
                                    dir +
                                    "/h.html\n"
                                    "load " +
                                    data +
                                    "\n"
                                    "describe\n"
                                    "summarize income age hours children\n"
                                    "correlate income age hours\n"
                                    "regress income age hours fitted predicted\n"
                                    "save " +
                                    dir + "/with_fit.zvd\n");
    Outcome r = run({"-batch", dir + "/script"}, {"HOME=/nonexistent", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(0, WEXITSTATUS(r.status)) << r.out;
    std::string log = read_file(dir + "/std.log");
    // The search starts at 2 to pass over the same characters at the very start of the file; the
    // match that counts closes the header.
    size_t header_end = log.find("\n#\n", 2);
    ASSERT_NE(std::string::npos, header_end);
    // Past those three characters the standard log must equal the standard output exactly.
    EXPECT_EQ(r.out, log.substr(header_end + 3));
    EXPECT_NE(std::string::npos, r.out.find("reg>\t20 fitted observations stored in predicted\n"));

    // The TeX log is a piece without an ending, so \bye closes it for plain TeX. In nonstopmode an
    // error does not wait for the keyboard but shows in the exit status, so tex must be installed.
    write_file(dir + "/doc.tex", read_file(dir + "/t.tex") + "\n\n\\bye\n");
    std::string tex = "cd '" + dir + "' && tex -interaction=nonstopmode doc.tex >tex.out 2>&1";
    EXPECT_EQ(0, system(tex.c_str())) << read_file(dir + "/tex.out");

    // A warning goes on, an error stops with its line, an unanswered question too.
    write_file(dir + "/warn", "load " + data + "\nhistogram age bars 30\nsave " + dir + "/w.zvd\n");
    Outcome warn = run({"-batch", dir + "/warn"}, {"HOME=/nonexistent", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(0, WEXITSTATUS(warn.status));
    EXPECT_NE(std::string::npos,
              warn.out.find(dir + "/warn:2: Less Observations than Categories (Bars)"));
    EXPECT_TRUE(file_exists(dir + "/w.zvd"));

    write_file(dir + "/plain.zvd", "plain\n0\nx\n_\n1\n1\n");
    write_file(dir + "/ask", "load " + dir + "/plain.zvd\nsave " + dir + "/q.zvd\n");
    Outcome ask = run({"-batch", dir + "/ask"}, {"HOME=/nonexistent"});
    EXPECT_EQ(1, WEXITSTATUS(ask.status));
    EXPECT_EQ(0u, ask.out.find(dir + "/ask:1: unanswered question: Hmmm."));
    EXPECT_FALSE(file_exists(dir + "/q.zvd"));
    remove_tree(dir);
}

// Summarize of 100 variables is wider than a line: every variable reaches the
// standard output and the three logs, in blocks that each carry the row labels, and
// the TeX log still typesets.
TEST(Binary, AWideTableReachesEveryTargetWhole) {
    std::string dir = make_temp_dir();
    // Three observations are enough, as it is the number of variables that makes the table wide.
    write_large_dataset(dir + "/wide.zvd", 100, 3);
    std::string names;
    for (int v = 0; v < 100; v++) names += " x" + std::to_string(v);
    write_file(dir + "/script", "log standard " + dir + "/std.log\nlog tex " + dir +
                                    "/t.tex\nlog html " + dir + "/h.html\nload " + dir +
                                    "/wide.zvd\nsummarize" + names + "\n");
    Outcome r = run({"-batch", dir + "/script"}, {"HOME=/nonexistent", "PATH=/usr/bin:/bin"});
    EXPECT_EQ(0, WEXITSTATUS(r.status)) << r.out;
    std::string standard = read_file(dir + "/std.log"), tex = read_file(dir + "/t.tex"),
                html = read_file(dir + "/h.html");
    // A heading ends its cell: a blank or the end of the row follows.
    auto has = [](const std::string& text, const std::string& name) {
        // Without the character after it, a search for x1 would be satisfied by x10.
        return text.find(name + " ") != std::string::npos ||
               text.find(name + "\n") != std::string::npos;
    };
    for (int v = 0; v < 100; v++) {
        std::string name = " x" + std::to_string(v);
        EXPECT_TRUE(has(r.out, name)) << v;
        EXPECT_TRUE(has(standard, name)) << v;
        EXPECT_NE(std::string::npos, tex.find(name + " \\hfill")) << v;
        EXPECT_NE(std::string::npos, html.find(name + " </TD>")) << v;
    }
    for (const std::string* text : {&r.out, &standard}) {
        size_t labels = 0, p = 0;
        // The row label stands behind 20 blanks. Moving p one past each match lets the search find
        // the next.
        while ((p = text->find("tbl>  " + std::string(20, ' ') + "Mean  ", p)) != std::string::npos) {
            labels++;
            p++;
        }
        // The 100 variables take two blocks, and each must repeat the label.
        EXPECT_EQ(2u, labels);
    }
    write_file(dir + "/doc.tex", tex + "\n\n\\bye\n");
    std::string run_tex = "cd '" + dir + "' && tex -interaction=nonstopmode doc.tex >tex.out 2>&1";
    EXPECT_EQ(0, system(run_tex.c_str())) << read_file(dir + "/tex.out");
    remove_tree(dir);
}

TEST(Binary, BatchWithoutGnuplotKeepsStandardOutputAndFails) {
    std::string dir = make_temp_dir();
    // Two values each: y is 1 and 2, x is 3 and 4.
    write_file(dir + "/d.zvd", "two_vars\n0\ny\n_\n2\n1\n2\nx\n_\n2\n3\n4\n");
    write_file(dir + "/script", "load d.zvd\nplot y vs x save g.eps\nsave e.zvd\n");
    // No gnuplot along the search path.
    std::string cmd = "cd '" + dir + "' && PATH=/nonexistent HOME=/nonexistent " + ZORVAT_BINARY +
                      " -batch script >out 2>err";
    // This goes through the shell rather than run(), which would mix the two outputs; the paths
    // are relative because of the cd. The assignments before the command hold for the program
    // alone.
    int status = system(cmd.c_str());
    EXPECT_EQ(1, WEXITSTATUS(status));
    // The failure goes to standard error, so standard output keeps just the line of the load that
    // worked.
    EXPECT_EQ("load>\tLoaded 2 variable(s) into memory from d.zvd\n", read_file(dir + "/out"));
    EXPECT_NE(std::string::npos, read_file(dir + "/err")
                                     .find("script:2: gnuplot did not answer (can gnuplot be "
                                           "run?) / Nothing was saved to g.eps\n"));
    EXPECT_FALSE(file_exists(dir + "/g.eps"));
    // The missing second file shows that the script stopped at the failed plot.
    EXPECT_FALSE(file_exists(dir + "/e.zvd"));
    remove_tree(dir);
}

// Starts the program under the test's display and stops it once done() holds.
void run_until(std::vector<std::string> args, const std::string& home,
               const std::function<bool()>& done) {
    // A failed ASSERT leaves this function only; the calling test runs on.
    ASSERT_FALSE(display().empty()) << "run under xvfb-run";
    std::string out = home + "/.out";
    std::vector<std::string> env = {"HOME=" + home, "DISPLAY=" + display(), "PATH=/usr/bin:/bin"};
    // Passed on only where it is set, as a display that asks for authority would otherwise refuse
    // the program.
    if (const char* auth = getenv("XAUTHORITY")) env.push_back(std::string("XAUTHORITY=") + auth);
    pid_t pid = spawn(args, env, out);
    bool reached = wait_for(done);
    // Still running: nothing crashed on the way.
    int status;
    // With WNOHANG, 0 means that the child has not ended.
    EXPECT_EQ(0, waitpid(pid, &status, WNOHANG)) << read_file(out);
    // The program would stay in its windows, so it is killed. SIGKILL leaves it no chance to
    // flush, so whatever a test reads afterwards was already written when done() held.
    kill(pid, SIGKILL);
    // Collects the killed child, so that no zombie is left.
    waitpid(pid, &status, 0);
    // Checked last, so that a timeout does not leave the program running.
    EXPECT_TRUE(reached) << read_file(out);
}

TEST(Binary, FirstStartCreatesTheDefaultPreferences) {
    std::string home = make_temp_dir();
    std::string rc = home + "/.zorvatrc";
    // Waits for the full length rather than for the file to appear, as it could be seen half
    // written.
    run_until({}, home, [&] { return read_file(rc).size() == strlen(DEFAULT_ZORVATRC); });
    EXPECT_EQ(DEFAULT_ZORVATRC, read_file(rc));
    remove_tree(home);
}

TEST(Binary, CommandLineLogsAndLoadsBothFilesInOrder) {
    std::string home = make_temp_dir();
    // A preferences file is already there, so this start differs from the first start tested
    // above.
    write_file(home + "/.zorvatrc", "pearls_of_wisdom 0\n");
    write_file(home + "/a.zvd", "first_file\n-999999\nx\n_\n2\n1\n2\n");
    write_file(home + "/b.zvd", "second_file\n-999999\ny\n_\n1\n3\n");
    std::string log = home + "/L";
    // The message counts what is in memory: the second file adds y to the x of the first, which
    // makes 2.
    std::string want = "start>\tLoaded 2 variable(s) into memory from " + home + "/b.zvd\n";
    run_until({"-log", log, home + "/a.zvd", home + "/b.zvd"}, home,
              [&] { return read_file(log).find(want) != std::string::npos; });
    std::string text = read_file(log);
    size_t opened = text.find("start>\tLog File Opened on " + log + "\n#\n#This file was created");
    size_t first = text.find("start>\tLoaded 1 variable(s) into memory from " + home + "/a.zvd\n");
    // The log must begin with the message of its own opening, before either file is loaded.
    EXPECT_EQ(0u, opened);
    EXPECT_NE(std::string::npos, first);
    EXPECT_LT(first, text.find(want));
    remove_tree(home);
}

TEST(Binary, MalformedDatasetFilesDoNotCrashTheProgram) {
    std::string home = make_temp_dir();
    write_file(home + "/.zorvatrc", "pearls_of_wisdom 0\n");
    std::string garbage = "g_g\n";
    // 251 is prime and does not divide 7919, so the bytes run through all values from 0 to 250,
    // null bytes and line ends among them.
    for (int i = 0; i < 20000; i++) garbage += (char)((i * 7919) % 251);
    write_file(home + "/bad1.zvd", garbage);
    // A label of 5000 characters with a negative count, then a count of 999999999 with a single
    // value behind it.
    write_file(home + "/bad2.zvd",
               "a_b\n0\n" + std::string(5000, 'n') + "\n_\n-7\nx\n_\n999999999\n1\n");
    std::string good = home + "/good.zvd";
    write_file(good, "ok_file\n0\nz\n_\n1\n5\n");
    std::string log = home + "/L";
    // The limits' alerts wait for OK: press Return on them as a user would.
    run_until({"-log", log, home + "/bad1.zvd", home + "/bad2.zvd", good}, home, [&] {
        // The result makes no difference: when a key press fails, the next round of wait_for
        // presses again.
        if (system("xdotool key Return >/dev/null 2>&1") != 0) {
        }
        // The good file is last on the command line, so its message shows that the program got
        // past both bad ones.
        return read_file(log).find("from " + good + "\n") != std::string::npos;
    });
    EXPECT_NE(std::string::npos, read_file(log).find("from " + home + "/bad2.zvd\n"));
    remove_tree(home);
}

// -record: the command line and the preferences file's settings are in the record,
// and the built program's batch mode replays it to the same log.
TEST(Binary, RecordedStartReplaysToTheSameLog) {
    std::string home = make_temp_dir();
    // The missing code equals the one in a.zvd, whose second value is that code.
    write_file(home + "/.zorvatrc", "pearls_of_wisdom 0\nmissing_value -1\n");
    write_file(home + "/a.zvd", "first_file\n-1\nx\n_\n2\n1\n-1\n");
    std::string log = home + "/L", record = home + "/r.zb";
    // The data file is the last argument, so once its line is recorded the earlier ones are as
    // well.
    run_until({"-log", log, "-record", record, "-bogus", home + "/a.zvd"}, home, [&] {
        return read_file(record).find("startup " + home + "/a.zvd\n") != std::string::npos;
    });
    std::string text = read_file(record);
    EXPECT_EQ(0u, text.find("# zorvat v0.80: a session in the windows, recorded on "));
    // The settings come before the arguments, and the search text has no gap between -log and
    // -bogus: the -record option itself leaves no line there.
    EXPECT_NE(std::string::npos, text.find("\nset pearls_of_wisdom 0\n"
                                           "set missing_value -1.000000\n"
                                           "startup -log " +
                                           log + "\nstartup -bogus\n"));
    // Read and removed before the replay, which opens its log under the same path.
    std::string session = read_file(log);
    remove(log.c_str());
    Outcome replay = run({"-batch", record}, {"HOME=/nonexistent"});
    EXPECT_EQ(0, WEXITSTATUS(replay.status)) << replay.out;
    // The creation line carries the time, which differs between the runs, so it is cut up to its
    // line end before comparing.
    auto undated = [](std::string t) {
        size_t at = t.find("This file was created");
        return at == std::string::npos ? t : t.erase(at, t.find('\n', at) - at);
    };
    EXPECT_EQ(undated(session), undated(read_file(log)));
    // The two logs are equal, so the replay repeats this error too, and still ends with status 0.
    EXPECT_NE(std::string::npos, session.find("ERROR: Command line option is invalid: -bogus"));
    remove_tree(home);
}

}  // namespace
