/*
 * Runs short command scripts through the batch interpreter and checks the exit status, the two
 * output streams and the files left behind. Most tests write a small dataset into a temporary
 * directory, splice its path into a script and get the results back in a BatchRun. Status 0 covers
 * scripts that merely drew warnings, 1 means that a command or an output failed during the run,
 * and 2 that the script was refused or unreadable. Messages start with the script's name and,
 * where one line is to blame, its number. Some tests change state of the whole process, such as
 * HOME, and put it back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "batch_run.h"
#include "script/batch.h"
#include "testutil.h"
#include "zorvat.h"

namespace {

// run is not told of dir, so the file names in a script have to be built with path() or dataset()
// to land in the directory that TearDown removes.
struct BatchTest : ::testing::Test {
    std::string dir = make_temp_dir();
    void TearDown() override { remove_tree(dir); }

    BatchRun run(const std::string& script) { return run_batch_text(script); }
    std::string path(const char* name) { return dir + "/" + name; }
    // text is a whole .zvd file: a description, the value that stands for missing, then for each
    // variable its name, a label (_ for none), a count and that many values, one to a line. The
    // path comes back so that a script can be built around it.
    std::string dataset(const char* name, const std::string& text) {
        write_file(path(name), text);
        return path(name);
    }
};

// The standard log after its header, which is the only thing standard output lacks.
std::string after_header(const std::string& log) {
    // The header closes with a line holding just #, and end + 3 steps over it and the newline
    // before it. A match at the first two positions is passed over, so the very top of the log
    // cannot be taken for the end. A log without such a line comes back whole.
    size_t end = log.find("\n#\n", 2);
    return end == std::string::npos ? log : log.substr(end + 3);
}

TEST_F(BatchTest, StandardOutputIsTheStandardLog) {
    std::string data = dataset("d.zvd", "survey_data\n-999999\nx\n_\n2\n1\n2\n");
    // The comments, the empty line and the quoted name with a space must not disturb the two
    // commands that print. The log is opened first, so it misses nothing that standard output
    // gets.
    BatchRun r =
        run("# a comment line\n"
            "log standard " +
            path("L") +
            "\n"
            "load " +
            data +
            "   # trailing comment\n"
            "\n"
            "save \"" +
            path("out file.zvd") + "\"\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.err);
    std::string want = "load>\tLoaded 1 variable(s) into memory from " + data +
                       "\n"
                       "save>\tSaved 1 variable(s) in " +
                       path("out file.zvd") + "\n";
    EXPECT_EQ(want, r.out);
    EXPECT_EQ(want, after_header(read_file(path("L"))));
    EXPECT_TRUE(file_exists(path("out file.zvd")));
}

TEST_F(BatchTest, AnErrorStopsTheScript) {
    BatchRun r = run("load " + path("none.zvd") + "\nsave " + path("never.zvd") + "\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:1: Could not open requested file for reading / (" + path("none.zvd") +
                  ": No such file or directory)\n",
              r.err);
    EXPECT_FALSE(file_exists(path("never.zvd")));
}

TEST_F(BatchTest, AWarningGoesOn) {
    std::string data = dataset("pairs.zvd", "sign_pairs\n0\nhi\n_\n3\n5\n6\n7\nlo\n_\n3\n1\n2\n3\n");
    BatchRun r = run("load " + data + "\nsigntest hi lo\nsave " + path("after.zvd") + "\n");
    EXPECT_EQ(0, r.status);
    // The lines of an alert reach standard error as one, joined by " / ", and are there even
    // though the status is 0. Three pairs are few enough to draw this one.
    EXPECT_EQ(
        "s.zb:2: Warning: You have selected a small number of observations! / The test is "
        "exact, but on so few untied pairs / it has little power to reject the null "
        "hypothesis.\n",
        r.err);
    EXPECT_TRUE(file_exists(path("after.zvd")));
}

// Once beyond the dataset's limit, now a dataset like any other: no warning.
TEST_F(BatchTest, TenThousandAndTwoObservationsLoadWhole) {
    std::string text = "big_one\n0\nx\n_\n10002\n";
    for (int i = 0; i < 10002; i++) text += "1\n";
    std::string data = dataset("big.zvd", text);
    BatchRun r = run("load " + data + "\nsave " + path("after.zvd") + "\n");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("", r.err);
    std::string saved = read_file(path("after.zvd"));
    EXPECT_EQ(0u, saved.find("big_one\n0.000000\nx\n_\n10002\n1.000000\n")) << saved.substr(0, 60);
    EXPECT_EQ(std::string::npos, saved.find("10001.0"));
}

TEST_F(BatchTest, QuestionsTakeTheAnswerLine) {
    // The description plain has no underscore, unlike those of the other datasets here, and that
    // is enough for load to doubt the file and ask; tiny_set, laid out alike, loads unasked.
    std::string plain = dataset("plain.zvd", "plain\n0\nx\n_\n1\n4\n");
    BatchRun yes = run("answer YES\nload " + plain + "\nsave " + path("s.zvd") + "\n");
    EXPECT_EQ(0, yes.status) << yes.err;
    EXPECT_NE(std::string::npos, yes.out.find("Loaded 1 variable(s)"));

    BatchRun no = run("answer no\nload " + plain + "\n");
    EXPECT_EQ(0, no.status);
    EXPECT_EQ("", no.out);

    // An answer serves the next command only.
    BatchRun none = run("answer yes\nsave " + path("t.zvd") + "\nload " + plain + "\n");
    EXPECT_EQ(1, none.status);
    EXPECT_EQ(
        "s.zb:3: unanswered question: Hmmm. The File being loaded Seems Strange / I doubt "
        "it's in .zvd format / Should I try to Continue? (answer Yes, No or Cancel)\n",
        none.err);

    // An unfitting answer is found out when the question comes up, so the message names the line
    // of load, not that of answer, and the status is 1, not the 2 of a line that does not parse.
    BatchRun odd = run("answer maybe\nload " + plain + "\n");
    EXPECT_EQ(1, odd.status);
    EXPECT_EQ(0u, odd.err.find("s.zb:2: answer does not fit the question: Hmmm."));
}

TEST_F(BatchTest, LinesThatDoNotParseRunNothing) {
    // Each line becomes the second of its script, hence the 2 in the messages. The usage texts are
    // compared word for word, so a change to a command's syntax shows up here, and a new command
    // has to be added to the list that summon draws.
    struct Case {
        std::string line, message;
    } cases[] = {
        {"summon x",
         "s.zb:2: expected a command (load, append, save, import, export, table, log, "
         "logging, verbose, set, prefs, answer, describe, label, list, drop, rename, "
         "summarize, correlate, regress, logit, anova, signtest, ttest, pairedt, signedrank, "
         "ranksum, kruskal, normality, crosstab, durbinwatson, "
         "outliers, detrend, generate, plot, histogram, input, startup, gafit, nnfit, seed), not "
         "\"summon\"\n"},
        {"drop x from 2", "s.zb:2: expected both from and to after drop, or neither\n"},
        {"list x to", "s.zb:2: expected a value after \"to\"\n"},
        {"plot y",
         "s.zb:2: expected usage: plot YVARS vs X [from N] [to N] [save FILE] [GRAPH "
         "SETTINGS]\n"},
        {"summarize x from two", "s.zb:2: expected a whole number after \"from\"\n"},
        {"load", "s.zb:2: expected usage: load FILE\n"},
        {"load a b", "s.zb:2: expected unexpected \"b\"; usage: load FILE\n"},
        {"log plain x", "s.zb:2: expected one of standard|tex|html|latex|markdown after log\n"},
        {"logging tex maybe", "s.zb:2: expected one of on|off after logging\n"},
        {"save \"open quote", "s.zb:2: expected a closing double quote\n"},
        {"set nosuchkey 3", "s.zb:2: expected a preferences key after set, not \"nosuchkey\"\n"},
        {"signtest a b p half", "s.zb:2: expected a number after \"p\"\n"},
        {"signtest a", "s.zb:2: expected usage: signtest A B [p P] [from N] [to N]\n"},
        {"anova a b categories 3", "s.zb:2: expected categories only after block\n"},
        {"anova a by g block b", "s.zb:2: expected by or block, not both\n"},
        {"anova a b by g",
         "s.zb:2: expected one variable before by; usage: anova VARS [block B [categories "
         "C]]|Y by G [from N] [to N]\n"},
        {"anova a b block c categories x",
         "s.zb:2: expected a whole number after \"categories\"\n"},
        {"durbinwatson e f",
         "s.zb:2: expected unexpected \"f\"; usage: durbinwatson V [from N] "
         "[to N]\n"},
    };
    for (const Case& c : cases) {
        // The first line is sound and would create the log. That the file is absent shows that
        // parsing comes before the first command runs.
        BatchRun r = run("log standard " + path("L") + "\n" + c.line + "\n");
        EXPECT_EQ(2, r.status) << c.line;
        EXPECT_EQ(c.message, r.err);
        EXPECT_FALSE(file_exists(path("L"))) << c.line;
    }
}

TEST_F(BatchTest, SettingsLogsAndFlags) {
    std::string data = dataset("d.zvd", "a_b\n-5\nx\n_\n1\n3\n");
    // The TeX log is off during the load, and at the first save it is on again but not verbose, so
    // neither is recorded. The last save comes after verbose tex on and is.
    BatchRun r =
        run("set print_command \"lpr -P office\"\n"
            "log tex " +
            path("t.tex") +
            "\n"
            "logging tex off\n"
            "load " +
            data +
            "\n"
            "logging tex on\nverbose tex off\n"
            "save " +
            path("s.zvd") +
            "\n"
            "verbose tex on\n"
            "set missing_value -99\n"
            "save " +
            path("u.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    std::string tex = read_file(path("t.tex"));
    EXPECT_EQ(std::string::npos, tex.find("Loaded"));
    EXPECT_EQ(std::string::npos, tex.find("s.zvd"));
    EXPECT_NE(std::string::npos, tex.find("%\tsave>\tSaved 1 variable(s) in " + path("u.zvd")));
    // The file brought -5 as its missing value; set replaced it by -99 in memory, and save writes
    // that as the second line. x has the single value 3, since the count before it is 1.
    EXPECT_EQ("a_b\n-99.000000\nx\n_\n1\n3.000000\n", read_file(path("u.zvd")));

    BatchRun unnamed = run("logging html on\n");
    EXPECT_EQ(1, unnamed.status);
    EXPECT_EQ("s.zb:1: the html log has no file yet (log html FILE first)\n", unnamed.err);
}

}  // namespace

namespace {

TEST_F(BatchTest, AnalysesPrintTheSameTablesToStandardOutputAndTheLogs) {
    // y = 1 + 2 x1 - x2 exactly, plus the residual pattern +1 -1 +1 -1 ...
    std::string text = "small_fit\n-999999\n";
    std::string y = "y\n_\n8\n", x1 = "x1\n_\n8\n", x2 = "x2\n_\n8\n";
    // Up to its last value b is a plus 1 and minus 1 in turn, the pattern that y gets as its
    // residual. Were that last value 7, the pattern would equal x2 - x1 and y would be 1 + x1
    // exactly, leaving the regression no residual at all.
    int a[] = {1, 2, 3, 4, 5, 6, 7, 8}, b[] = {2, 1, 4, 3, 6, 5, 8, 8};
    for (int i = 0; i < 8; i++) {
        y += std::to_string(1 + 2 * a[i] - b[i] + (i % 2 ? -1 : 1)) + "\n";
        x1 += std::to_string(a[i]) + "\n";
        x2 += std::to_string(b[i]) + "\n";
    }
    std::string data = dataset("fit.zvd", text + y + x1 + x2);
    BatchRun r = run("log standard " + path("L") + "\nlog tex " + path("t.tex") +
                     "\n"
                     "log html " +
                     path("h.html") +
                     "\n"
                     "load " +
                     data +
                     "\n"
                     "summarize y x1 from 2\n"
                     "correlate y x1 x2\n"
                     "regress y x1 x2 fitted yhat\n"
                     "save " +
                     path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(r.out, after_header(read_file(path("L"))));
    EXPECT_NE(std::string::npos, r.out.find("reg>\t8 fitted observations stored in yhat\n"));
    std::string saved = read_file(path("out.zvd"));
    EXPECT_NE(std::string::npos, saved.find("\nyhat\n"));

    // Summary, correlation, the regression's three tables and its Coefficients and
    // Tests reach the HTML log.
    std::string html = read_file(path("h.html"));
    size_t tables = 0;
    for (size_t p = html.find("<TABLE"); p != std::string::npos; p = html.find("<TABLE", p + 1))
        tables++;
    EXPECT_EQ(6u, tables);

    // The TeX log typesets with the real tex.
    write_file(path("doc.tex"), read_file(path("t.tex")) + "\n\n\\bye\n");
    // nonstopmode keeps tex from waiting at the terminal when it meets an error; what it said goes
    // to tex.out and is shown if the status is not 0. The \bye added above ends the document,
    // without which tex would look for more input.
    std::string cmd = "cd '" + dir + "' && tex -interaction=nonstopmode doc.tex >tex.out 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << read_file(path("tex.out"));
    EXPECT_TRUE(file_exists(path("doc.dvi")));
}

// Whatever a strict HTML parser finds wrong with a file; empty when it has nothing.
std::string html_errors(const std::string& dir, const std::string& file) {
    // With strict set, html5lib raises an exception at the first parse error, which makes python3
    // exit with a status other than 0. A machine without python3 or html5lib fails the command as
    // well, and its complaint comes back as the error, so the check cannot pass by being skipped.
    std::string cmd = "cd '" + dir +
                      "' && /usr/bin/python3 -c 'import html5lib,sys; "
                      "html5lib.HTMLParser(strict=True).parse(open(sys.argv[1],\"rb\").read())' '" +
                      file + "' >parse.out 2>&1";
    if (system(cmd.c_str()) == 0) return "";
    return read_file(dir + "/parse.out") + "\n" + read_file(file);
}

// Two sessions append to one HTML log, with markup characters in the data: one
// document, every session's tables in its body.
TEST_F(BatchTest, TheHtmlLogIsOneValidDocumentAcrossSessions) {
    std::string data = dataset("d.zvd",
                               "survey<&>\"'_data\n-999999\n"
                               "y\na<b_&_\"c\"_>_d\n4\n1\n2\n3\n5\n"
                               "x\n&nbsp_<td>\n4\n2\n1\n4\n3\n");
    std::string script = "log html " + path("h.html") + "\nload " + data +
                         "\nverbose html on\nsummarize y x\ncorrelate y x\n";
    // The same script runs twice on the same log, and the checks come after each run: the document
    // has to be complete between sessions too, not just at the end.
    for (int session = 0; session < 2; session++) {
        BatchRun r = run(script);
        ASSERT_EQ(0, r.status) << r.err;
        std::string html = read_file(path("h.html"));
        EXPECT_EQ("", html_errors(dir, path("h.html")));
        // The closing tags have to be the last bytes of the file. After the second run that means
        // that the new tables went in before them, not behind. Were the tags missing, rfind would
        // give npos, which is not the position on the left.
        EXPECT_EQ(html.size() - strlen("</body>\n</html>\n"), html.rfind("</body>\n</html>\n"));
    }
    std::string html = read_file(path("h.html"));
    auto count = [&](const char* what) {
        size_t n = 0;
        for (size_t p = html.find(what); p != std::string::npos; p = html.find(what, p + 1)) n++;
        return n;
    };
    EXPECT_EQ(1u, count("<!DOCTYPE html>"));
    EXPECT_EQ(1u, count("</html>"));
    EXPECT_EQ(2u, count("This file was created/appended by zorvat"));
    EXPECT_EQ(4u, count("<TABLE"));
    EXPECT_EQ(count("<TD"), count("</TD>"));
    EXPECT_EQ(count("<TR>"), count("</TR>"));
    // The log writes the tags of its cells in capitals, so a lower-case one would be the label of
    // x, copied without being escaped.
    EXPECT_EQ(0u, count("<td>"));
}

// A browser shows no EPS: a graph saved while the HTML log is open gets a PNG
// beside it, and the log shows that.
TEST_F(BatchTest, TheHtmlLogShowsASavedGraphAsAPng) {
    std::string data = dataset("d.zvd", "sign_pairs\n-999999\na\n_\n3\n1\n2\n3\nb\n_\n3\n2\n1\n3\n");
    BatchRun r = run("log html " + path("h.html") + "\nload " + data + "\nplot b vs a save " +
                     path("p<1>.eps") + "\n");
    ASSERT_EQ(0, r.status) << r.err;
    std::string png = read_file(path("p<1>.png"));
    ASSERT_LT(8u, png.size());
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n"), png.substr(0, 8));
    std::string html = read_file(path("h.html"));
    // The file on disk keeps its angle brackets, while the log has to escape them. path is used
    // here just to put the directory before the escaped name; no file is called that.
    EXPECT_NE(std::string::npos, html.find("<IMG SRC=\"" + path("p&lt;1&gt;.png") + "\">"))
        << html;
    EXPECT_EQ("", html_errors(dir, path("h.html")));
}

TEST_F(BatchTest, UnknownVariablesStopTheScript) {
    std::string data = dataset("d.zvd", "a_b\n0\nx\n_\n2\n1\n2\n");
    BatchRun r = run("load " + data + "\nsummarize x nope\nsave " + path("never.zvd") + "\n");
    // Variable names are looked up when the command runs, after load has filled the dataset, so an
    // unknown one gives 1 and not the 2 of a parse error.
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:2: no variable named \"nope\"\n", r.err);
    EXPECT_FALSE(file_exists(path("never.zvd")));

    BatchRun refused = run("load " + data + "\ncorrelate x from 2 to 1\n");
    EXPECT_EQ(1, refused.status);
    EXPECT_EQ("s.zb:2: From Value Greater than to Value!\n", refused.err);
}

}  // namespace

namespace {

TEST_F(BatchTest, DataCommandsAndGraphsThroughTheirWindowsProcedures) {
    std::string data = dataset("d.zvd",
                               "three_vars\n-999999\na\n_\n4\n1\n2\n3\n4\n"
                               "b\n_\n4\n2\n4\n6\n9\nc\n_\n2\n5\n6\n");
    BatchRun r = run("log standard " + path("L") +
                     "\n"
                     "load " +
                     data +
                     "\n"
                     "label \"a new description\"\n"
                     "rename b bee\n"
                     "drop a from 3 to 4\n"
                     "drop c\n"
                     "describe\n"
                     "list a bee\n"
                     "plot bee vs a save " +
                     path("p.eps") +
                     "\n"
                     "histogram bee bars 2 save " +
                     path("h.eps") +
                     "\n"
                     "save " +
                     path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(r.out, after_header(read_file(path("L"))));
    EXPECT_NE(std::string::npos,
              r.out.find("label>\tData description changed to: a new description\n"));
    EXPECT_NE(std::string::npos,
              r.out.find("rip>\t2 missing observation(s) ripped from the end of a\n"));
    EXPECT_NE(std::string::npos, r.out.find("drop>\t2 observation(s) (all) dropped from c\n"));
    EXPECT_NE(std::string::npos,
              r.out.find("plot>\tPlotted bee vs a (saved to " + path("p.eps") + ")\n"));
    EXPECT_NE(std::string::npos,
              r.out.find("plot>\tPlotted bee (saved to " + path("h.eps") + ")\n"));
    // Dropping observations 3 to 4 took them off the end of a, so its count is 2 and they are not
    // kept as missing, while bee still has 4. c is gone altogether, and the blanks of the new
    // description are written as underscores.
    EXPECT_EQ(
        "a_new_description\n-999999.000000\na\n_\n2\n1.000000\n2.000000\n"
        "bee\n_\n4\n2.000000\n4.000000\n6.000000\n9.000000\n",
        read_file(path("out.zvd")));
    for (const char* eps : {"p.eps", "h.eps"})
        EXPECT_EQ(0u, read_file(path(eps)).find("%!PS-Adobe-2.0 EPSF-2.0")) << eps;

    // A taken name is a question batch mode cannot answer: the script stops there.
    BatchRun taken = run("load " + data + "\nrename b a\nsave " + path("no.zvd") + "\n");
    EXPECT_EQ(1, taken.status);
    EXPECT_EQ(
        "s.zb:2: Supplied Variable Name is Invalid or Already in Use. Please Enter Another: / "
        "(batch mode cannot answer this)\n",
        taken.err);
    EXPECT_FALSE(file_exists(path("no.zvd")));
}

}  // namespace

namespace {

TEST_F(BatchTest, GenerateWithTheCalculatorsKeys) {
    std::string data = dataset("d.zvd", "gen_test\n-999999\nx\n_\n4\n1\n2\n3\n4\n");
    BatchRun r = run("load " + data +
                     "\n"
                     // "x" is the multiply key; var names the variable x.
                     "generate twice + var x go x 2 go desc \"two x\"\n"
                     "generate share + var x go %total\n"
                     "generate nth =obs from 2 to 3\n"
                     "generate prev + var x lag1 go\n"
                     // Digits run on until go: 1 then 2 would be 12.
                     "generate half + 1 go / 2 go\n"
                     "save " +
                     path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    auto block = [](const char* name, const char* label, std::vector<const char*> values) {
        std::string s =
            std::string(name) + "\n" + label + "\n" + std::to_string(values.size()) + "\n";
        for (const char* v : values) s += std::string(v) + "\n";
        return s;
    };
    // Worked from x = 1 2 3 4: share is x in percent of its total of 10; nth was made from 2 to 3,
    // so observation 1 is missing and there is no fourth; prev is x one observation later, with
    // nothing for the first; half is 1 / 2 for all four observations. The label two x is saved
    // with an underscore.
    std::string want = "gen_test\n-999999.000000\n" +
                       block("x", "_", {"1.000000", "2.000000", "3.000000", "4.000000"}) +
                       block("twice", "two_x", {"2.000000", "4.000000", "6.000000", "8.000000"}) +
                       block("share", "_", {"10.000000", "20.000000", "30.000000", "40.000000"}) +
                       block("nth", "_", {"-999999.000000", "2.000000", "3.000000"}) +
                       block("prev", "_", {"-999999.000000", "1.000000", "2.000000", "3.000000"}) +
                       block("half", "_", {"0.500000", "0.500000", "0.500000", "0.500000"});
    EXPECT_EQ(want, read_file(path("out.zvd")));

    // Writing over a name asks first.
    BatchRun asked = run("load " + data + "\ngenerate x 5 go\n");
    EXPECT_EQ(1, asked.status);
    EXPECT_EQ(0u, asked.err.find("s.zb:2: unanswered question: Variable Name already Exists"));
    // answer stands between load and generate because it serves the command right after it; before
    // load it would be used up there.
    BatchRun over =
        run("load " + data + "\nanswer yes\ngenerate x zero 5 go\nsave " + path("o.zvd") + "\n");
    EXPECT_EQ(0, over.status) << over.err;
    EXPECT_NE(std::string::npos, read_file(path("o.zvd")).find("x\n_\n4\n5.000000\n5.000000\n"));
}

// Results with no value are missing, and each command says once how many there were.
TEST_F(BatchTest, GenerateMakesUndefinedResultsMissingWithOneWarning) {
    // Of 0, -2, 4 and 1 the first two have no logarithm, which makes 2 missing; log 4 is 1.386294
    // and log 1 is 0. Dividing 1 by 0 fails for all 4 observations, and still there is one
    // warning, with the count in it.
    std::string data = dataset("d.zvd", "gen_test\n-999999\nx\n_\n4\n0\n-2\n4\n1\n");
    BatchRun r = run("load " + data + "\ngenerate lx + var x go log\ngenerate r + 1 go / 0 go\n" +
                     "save " + path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    const char* why = " / (log of 0 or less, root of a negative, division by 0, overflow)\n";
    EXPECT_EQ(std::string("s.zb:2: Undefined Results / 2 observation(s) are now Missing") + why +
                  "s.zb:3: Undefined Results / 4 observation(s) are now Missing" + why,
              r.err);
    std::string out = read_file(path("out.zvd"));
    EXPECT_NE(std::string::npos,
              out.find("lx\n_\n4\n-999999.000000\n-999999.000000\n1.386294\n0.000000\n"));
}

}  // namespace

namespace {

// A window's counters cannot go past their bounds (From and To: 1 and the largest
// count; Bars: 1 and 50), so a script's numbers beyond them are the bounds.
TEST_F(BatchTest, NumbersBeyondTheCountersBoundsAreTheBounds) {
    std::string data = dataset("d.zvd",
                               "two_vars\n-999999\na\n_\n4\n1\n2\n3\n4\n"
                               "b\n_\n3\n2\n4\n6\n");
    struct Case {
        std::string beyond, within;
    } cases[] = {
        {"summarize a b from -5 to 30000", "summarize a b from 1 to 4"},
        {"list a b from -2 to 20000", "list a b from 1 to 4"},
        {"correlate a b from 0 to 99999", "correlate a b from 1 to 4"},
        {"regress a b from -4 to 1000000", "regress a b from 1 to 4"},
        {"drop a from -5 to 3\nlist a b", "drop a from 1 to 3\nlist a b"},
    };
    // Both scripts load the same file, so their whole output can be compared: from -5 to 30000 has
    // to print what from 1 to 4 does, 4 being the larger of the two counts. After drop, list shows
    // the values that are left.
    for (const Case& c : cases) {
        BatchRun beyond = run("load " + data + "\n" + c.beyond + "\n");
        BatchRun within = run("load " + data + "\n" + c.within + "\n");
        EXPECT_EQ(0, beyond.status) << c.beyond << beyond.err;
        EXPECT_EQ(within.out, beyond.out) << c.beyond;
        EXPECT_EQ(within.err, beyond.err) << c.beyond;
    }

    // 50 observations: 50 bars are no more than there are, 51 would be.
    std::string text = "fifty_obs\n0\nx\n_\n50\n";
    for (int i = 1; i <= 50; i++) text += std::to_string(i) + "\n";
    std::string fifty = dataset("fifty.zvd", text);
    BatchRun over = run("load " + fifty + "\nhistogram x bars 51 save " + path("h.eps") + "\n");
    EXPECT_EQ(0, over.status);
    EXPECT_EQ("", over.err);
    EXPECT_TRUE(file_exists(path("h.eps")));
}

}  // namespace

namespace {

TEST_F(BatchTest, ImportIsTheFileMenusImport) {
    write_file(path("cols.txt"), "1 2\n3 4\n5 6\n");
    write_file(path("rows.txt"), "7 8 9\n");
    BatchRun r = run("import columns " + path("cols.txt") + "\nimport rows " + path("rows.txt") +
                     "\nsave " + path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(
        "imprt>\tImported 2 variable(s)\nimprt>\tImported 1 variable(s)\n"
        "save>\tSaved 3 variable(s) in " +
            path("out.zvd") + "\n",
        r.out);
    // Nothing was loaded, so the description is _ and the missing value is the default. Each
    // column of cols.txt became a variable read downwards, 1 3 5 and 2 4 6, and the one line of
    // rows.txt became row0, added behind them.
    EXPECT_EQ(
        "_\n-999999.000000\n"
        "col0\nColumn_imported_Data\n3\n1.000000\n3.000000\n5.000000\n"
        "col1\nColumn_imported_Data\n3\n2.000000\n4.000000\n6.000000\n"
        "row0\nRow_imported_data\n3\n7.000000\n8.000000\n9.000000\n",
        read_file(path("out.zvd")));

    BatchRun missing = run("import rows " + path("none.txt") + "\n");
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("s.zb:1: Could not open requested file for reading / (" + path("none.txt") +
                  ": No such file or directory)\n",
              missing.err);
}

}  // namespace

namespace {

TEST(BatchScript, AScriptThatCannotBeReadIsNoEmptyScript) {
    std::string dir = make_temp_dir();
    FILE* script = fopen(dir.c_str(), "r");  // opens, but every read fails
    ASSERT_NE(nullptr, script);
    char* err_buf = nullptr;
    size_t err_size = 0;
    // open_memstream brings the buffer and its size up to date at a flush or close, so err is
    // closed before err_buf is read; the buffer is then the caller's to free.
    FILE* err = open_memstream(&err_buf, &err_size);
    // A failed read looks like the end of the file until the stream's error state is asked for;
    // taken for the end, it would pass as a script with no commands.
    EXPECT_EQ(2, run_batch("dir.zb", script, stdout, err));
    fclose(script);
    fclose(err);
    EXPECT_EQ("dir.zb: could not read the script\n", std::string(err_buf, err_size));
    free(err_buf);
    remove_tree(dir);
}

}  // namespace

namespace {

TEST(BatchScript, OutputThatCannotBeWrittenIsAFailure) {
    std::string dir = make_temp_dir();
    std::string data = dir + "/d.zvd";
    write_file(data, "tiny_set\n0\nx\n_\n1\n1\n");
    std::string text = "load " + data + "\n";
    // The stream reads from text itself, so text has to stay alive and unchanged until script is
    // closed.
    FILE* script = fmemopen(text.data(), text.size(), "r");
    FILE* out = fopen(data.c_str(), "r");  // every write fails
    char* err_buf = nullptr;
    size_t err_size = 0;
    FILE* err = open_memstream(&err_buf, &err_size);
    // The load succeeds, so the 1 is for the output alone, and the message has no line number
    // because no line of the script is to blame.
    EXPECT_EQ(1, run_batch("s.zb", script, out, err));
    fclose(script);
    fclose(out);
    fclose(err);
    EXPECT_EQ("s.zb: could not write the standard output\n", std::string(err_buf, err_size));
    free(err_buf);
    remove_tree(dir);
}

}  // namespace

namespace {

// prefs load reads $HOME/.zorvatrc over the settings, prefs defaults restores them.
TEST_F(BatchTest, PrefsLoadAndDefaults) {
    std::string data = dataset("d.zvd", "one_var\n-1\nx\n_\n1\n3\n");
    const char* old_home = getenv("HOME");
    // Copied, because setenv may change the text that getenv pointed to; old_home is used further
    // down just to tell whether HOME was set.
    std::string saved_home = old_home ? old_home : "";
    setenv("HOME", dir.c_str(), 1);
    write_file(path(".zorvatrc"), "missing_value -5\n");
    // The missing value starts as the dataset's -1, prefs load makes it -5, and prefs defaults
    // makes it -999999 rather than going back to the -1.
    BatchRun r = run("load " + data + "\nprefs load\nsave " + path("a.zvd") +
                     "\nprefs defaults\nsave " + path("b.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("one_var\n-5.000000\nx\n_\n1\n3.000000\n", read_file(path("a.zvd")));
    EXPECT_EQ("one_var\n-999999.000000\nx\n_\n1\n3.000000\n", read_file(path("b.zvd")));

    // A HOME too long for the path is no readable file, even when a cut one exists.
    // Directories of at most 200 characters each, so that the path cut at 1023
    // characters ends in "/.zorva".
    std::string deep = dir;
    // With TEXT_SIZE 1024 the loop ends with deep at 1016 characters, since the last name is
    // shortened to what is left up to there. /.zorvatrc adds 10, so the full path has 1026 and
    // does not fit in 1023. Names of at most 200 characters stay below the 255 that file systems
    // commonly allow.
    while (deep.size() < TEXT_SIZE - 8) {
        deep += "/" + std::string(std::min<size_t>(200, TEXT_SIZE - 9 - deep.size()), 'h');
        ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
    }
    std::string cut = (deep + "/.zorvatrc").substr(0, TEXT_SIZE - 1);
    ASSERT_EQ(deep + "/.zorva", cut);
    // A readable file under the cut name, with a valid setting in it: code that cut the path would
    // find and load it instead of giving the alert.
    write_file(cut, "missing_value -7\n");
    setenv("HOME", deep.c_str(), 1);
    BatchRun none = run("prefs load\n");
    EXPECT_EQ(1, none.status);
    EXPECT_EQ("s.zb:1: Very Strange: I can't load your .zorvatrc file! / (its path is too long)\n",
              none.err);

    // The environment belongs to the whole process, so later tests would otherwise have a removed
    // directory as their home. A HOME that was not set is unset again, which is not the same as
    // empty.
    if (old_home)
        setenv("HOME", saved_home.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace

namespace {

// One variable a block in a .zvd file: name, empty label, count, values.
std::string zvd_variable(const std::string& name, const std::vector<std::string>& values) {
    std::string s = name + "\n_\n" + std::to_string(values.size()) + "\n";
    for (const std::string& v : values) s += v + "\n";
    return s;
}

// The ANOVA, test and filter commands run the windows' procedures: their tables
// on standard output, warnings on standard error while the script goes on.
TEST_F(BatchTest, AnovaTestsAndFiltersThroughTheirWindowsProcedures) {
    std::string data = dataset(
        "d.zvd", "stats_commands\n-999999\n" + zvd_variable("a", {"1", "2", "3"}) +
                     zvd_variable("b", {"4", "5", "6"}) + zvd_variable("c", {"2", "4", "6"}) +
                     zvd_variable("blk", {"1", "2", "3"}) +
                     zvd_variable("hi", {"5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}) +
                     zvd_variable("lo", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "20"}) +
                     zvd_variable("e", {"1", "-1", "-999999", "1", "-1"}) +
                     zvd_variable("y", {"1", "3", "2", "4", "3", "5"}));
    // blk is given both as a variable and as the block, and the title expected below lists a and c
    // alone: the block is taken out of the variables. durbinwatson starts at 2, so the first value
    // of e is left out.
    BatchRun r = run("log standard " + path("L") +
                     "\n"
                     "load " +
                     data +
                     "\n"
                     "anova a b\n"
                     "anova a c blk block blk categories 3\n"
                     "signtest hi lo\n"
                     "ttest a b\n"
                     "durbinwatson e from 2\n"
                     "detrend y\n"
                     "outliers a y\n"
                     "save " +
                     path("out.zvd") + "\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(r.out, after_header(read_file(path("L"))));
    EXPECT_EQ(
        "s.zb:5: Warning: You have selected a small number of observations! / The test is "
        "exact, but on so few untied pairs / it has little power to reject the null "
        "hypothesis.\n",
        r.err);
    // Some by hand: a and b have means 2 and 5, so between groups is 2 * 3 * 1.5^2 = 13.5 over a
    // within variance of 1, and t is -3 / sqrt(2/3) = -3.674. hi is above lo in 9 of 10 pairs,
    // which gives 11/1024 = 0.011 one sided. e from 2 is -1, 1, -1 once the missing value is
    // skipped: (4 + 4) / 3 = 2.666667. blk runs from 1 to 3, so each of 3 categories is 0.667
    // wide.
    for (const char* row :
         {"anova>\tOne Way Analysis of Variance\n",
          "tbl>   Between Groups         13.500             1        13.500        13.500         "
          "0.979\n",
          "anova>\tTwo Way ANOVA on: a  c   ( Block is blk, 3 categories) \n",
          "tbl>         2         1.667 to 2.333         \n",
          "tbl>   Between Blocks          9.000             2         4.500         9.000         "
          "0.900\n",
          "tbl>  One Sided Reject    0.011\n", "tbl>  Two Sided Reject    0.021\n",
          "tbl>  T Statistic         t = -3.674\n", "tbl>  Degrees of Freedom  3\n",
          "tbl>  Test  Statistic     2.666667\n",
          "filter>\ty detrended (intercept = 0.800000, slope 0.628571)\n",
          "filter>\tOutliers removed from a (0 value(s) changed)\n"})
        EXPECT_NE(std::string::npos, r.out.find(row)) << row;
    std::string saved = read_file(path("out.zvd"));
    // The trend goes but the level stays: 1 - (0.8 + 0.628571) is -0.428571, and adding the mean
    // of y, 3, gives 2.571429.
    EXPECT_NE(std::string::npos,
              saved.find("y\n_\n6\n2.571429\n3.942857\n2.314286\n3.685714\n2.057143\n3.428571\n"))
        << saved;
}

TEST_F(BatchTest, StatisticsRefusalsStopAndFilterWarningsGoOn) {
    std::string data =
        dataset("d.zvd", "stats_refusals\n-999999\n" + zvd_variable("a", {"1", "2", "3", "4"}) +
                             zvd_variable("s", {"7"}) + zvd_variable("z", {"0", "0", "0", "0"}));
    struct Case {
        std::string line, err;
        int status;
    } cases[] = {
        {"ttest a a",
         "s.zb:2: I can tell you right now that they're equal / (You selected the same variable "
         "twice)\n",
         1},
        {"signtest a z from 3 to 2", "s.zb:2: From Value greater than To Value\n", 1},
        {"anova a", "s.zb:2: ANOVA Requires at Least Two Variables\n", 1},
        {"anova a z block s", "s.zb:2: No variation in Block Variable / Just do One Way Anova?\n",
         1},
        {"durbinwatson s", "s.zb:2: Not enough degress of freedom\n", 1},
        {"outliers s a", "s.zb:2: s does not have enough observations\n", 0},
        {"detrend nope", "s.zb:2: no variable named \"nope\"\n", 1},
    };
    // The save afterwards tells whether the script went on: outliers warns and leaves the status
    // at 0, the others stop it. The file is removed so that one case's save is not taken for the
    // next one's.
    for (const Case& c : cases) {
        BatchRun r = run("load " + data + "\n" + c.line + "\nsave " + path("after.zvd") + "\n");
        EXPECT_EQ(c.status, r.status) << c.line;
        EXPECT_EQ(c.err, r.err) << c.line;
        EXPECT_EQ(c.status == 0, file_exists(path("after.zvd"))) << c.line;
        remove(path("after.zvd").c_str());
    }
}

// The null-probability counter holds 0.01 to 0.99, the categories counter 1 to 100.
TEST_F(BatchTest, NullProbabilityAndCategoriesStayWithinTheirCounters) {
    std::vector<std::string> x, y, b;
    for (int i = 0; i < 40; i++) {
        x.push_back(std::to_string(i % 7));
        y.push_back(std::to_string(i % 5));
        b.push_back(std::to_string(i));
    }
    std::string data = dataset("d.zvd", "counter_bounds\n-999999\n" + zvd_variable("x", x) +
                                            zvd_variable("y", y) + zvd_variable("b", b));
    struct Case {
        std::string beyond, within;
    } cases[] = {
        {"signtest x y p 1.5", "signtest x y p 0.99"},
        {"signtest x y p 0", "signtest x y p 0.01"},
        {"anova x y block b categories 500", "anova x y block b categories 100"},
        {"anova x y block b categories -3", "anova x y block b categories 1"},
    };
    for (const Case& c : cases) {
        BatchRun beyond = run("load " + data + "\n" + c.beyond + "\n");
        BatchRun within = run("load " + data + "\n" + c.within + "\n");
        EXPECT_EQ(within.out, beyond.out) << c.beyond;
        EXPECT_EQ(within.err, beyond.err) << c.beyond;
        EXPECT_EQ(within.status, beyond.status) << c.beyond;
    }
    BatchRun p = run("load " + data + "\nsigntest x y p 0.3 from 5\n");
    EXPECT_EQ(0, p.status) << p.err;
    EXPECT_NE(std::string::npos, p.out.find("tbl>  Null Hypothesis     p = 0.300\n"));
    // From 5 of 40 leaves 36. Tied pairs count in this total: in observations 36 to 40 x and y are
    // equal, and they are in it.
    EXPECT_NE(std::string::npos, p.out.find("tbl>  Total Observations  36\n"));
}

}  // namespace

namespace {

// A script line is held whole before it is parsed, so it has a ceiling: 64 KiB
// without its newline.
TEST_F(BatchTest, ALineLongerThan64KiBStopsBeforeAnythingRuns) {
    // The # and 65535 more characters make 65536, the longest line that is accepted; one y more is
    // refused below, though the line is just a comment.
    std::string fits = "#" + std::string(64 * 1024 - 1, 'x');
    BatchRun ok = run("log standard " + path("L") + "\n" + fits + "\n");
    EXPECT_EQ(0, ok.status) << ok.err.substr(0, 200);
    EXPECT_TRUE(file_exists(path("L")));
    // Removed so that the checks below find out about their own run, not this one.
    remove(path("L").c_str());

    for (const char* end : {"\n", ""}) {
        BatchRun r = run("log standard " + path("L") + "\n" + fits + "y" + end);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("s.zb:2: line too long\n", r.err);
        EXPECT_FALSE(file_exists(path("L")));
    }
}

TEST(BatchScript, DevZeroEndsAtTheLineCeiling) {
    // /dev/zero has no newline and no end, so its first line grows until the ceiling stops it; a
    // reader that waited for either would go on until memory ran out.
    FILE* script = fopen("/dev/zero", "r");
    ASSERT_NE(nullptr, script);
    char* err_buf = nullptr;
    size_t err_size = 0;
    FILE* err = open_memstream(&err_buf, &err_size);
    EXPECT_EQ(2, run_batch("/dev/zero", script, stdout, err));
    fclose(script);
    fclose(err);
    EXPECT_EQ("/dev/zero:1: line too long\n", std::string(err_buf, err_size));
    free(err_buf);
}

}  // namespace

namespace {

// Every command that takes a range works on exactly the From and To the script
// gives, whichever comes first on the line. Each expected text is the one thing in
// the command's output that the range decides, worked out by hand for x = 1 .. 6
// and y = 2 1 4 3 6 5 over observations 3 to 5 (x 3 4 5, y 4 3 6).
TEST_F(BatchTest, FromAndToAreAppliedTogether) {
    std::string data = dataset("d.zvd",
                               "six_obs\n-999999\nx\n_\n6\n1\n2\n3\n4\n5\n6\n"
                               "y\n_\n6\n2\n1\n4\n3\n6\n5\n");
    // List's rows: each value right-justified in 20 characters.
    auto rows = [](std::vector<const char*> cells) {
        // 20 - strlen(c) is unsigned, so a cell must not be longer than 20 characters, or the
        // padding would be gigantic. The texts are as List prints them: four decimals, or miss.
        std::string s;
        for (const char* c : cells) s += "tbl>  " + std::string(20 - strlen(c), ' ') + c + "\n";
        return s;
    };
    std::string list3to5 = rows({"3.0000", "4.0000", "5.0000"}) + "\n\n";
    // More of the sums: 2 to 6 are 5 observations; 3 values in each sample give ttest 2 and 2
    // degrees of freedom, 4 together. Dropping 3 to 5 of x leaves holes, since 6 still stands
    // behind them, so the list shows miss. From 8 without To takes To along to 8, and observation
    // 7 of g is then missing.
    struct Case {
        std::string line, want;
    } cases[] = {
        {"summarize x from 3 to 5", "tbl>      Apparent Observations              3\n"},
        {"list x to 5 from 3", list3to5},
        // r = 2 / sqrt(2 * 14/3)
        {"correlate x y from 3 to 5", "  0.654654 ("},
        {"regress y x from 2 to 6", "tbl>     Number of obs   5\n"},
        // 3 4 5 and 4 3 6: SS = 111 - 25^2/6, 5 degrees of freedom
        {"anova x y from 3 to 5", "tbl>            Total          6.833             5 "},
        {"signtest x y from 3 to 5", "tbl>  Total Observations  3\n"},
        {"ttest x y from 3 to 5", "tbl>  Degrees of Freedom  2, 2, 4\n"},
        {"durbinwatson x from 3 to 5", "tbl>  Degrees of Freedom  3\n"},
        // 4 3 6 on t = 1 2 3: slope 2/2, intercept 13/3 - 2
        {"detrend y from 3 to 5", "y detrended (intercept = 2.333333, slope 1.000000)\n"},
        {"drop x from 3 to 5\nlist x", rows({"2.0000", "miss", "miss", "miss", "6.0000"})},
        {"generate g =obs to 5 from 3", "Read 5 observation(s) into g between 3 and 5\n"},
        // Generate's counters go past the dataset; From past the current To of 6
        // must not snap back to it.
        {"generate g =obs from 8 to 9", "Read 9 observation(s) into g between 8 and 9\n"},
        {"generate g =obs from 8", "Read 8 observation(s) into g between 8 and 8\n"},
        {"generate g =obs from 8\nlist g from 7 to 8", rows({"miss", "8.0000"}) + "\n\n"},
    };
    for (const Case& c : cases) {
        BatchRun r = run("load " + data + "\n" + c.line + "\n");
        EXPECT_EQ(0, r.status) << c.line << ": " << r.err;
        EXPECT_NE(std::string::npos, r.out.find(c.want)) << c.line << "\n" << r.out;
    }

    // The case as it was found: a dataset of two observations.
    std::string two = dataset("two.zvd", "two_obs\n-999999\nx\n_\n2\n1\n2\n");
    // a gets 3, 4 and 5 in a dataset of 2 observations: it grows to 5, and the 2 before the range
    // are missing.
    BatchRun r = run("load " + two + "\ngenerate a =obs from 3 to 5\nlist a\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("gen>\tRead 5 observation(s) into a between 3 and 5\n"))
        << r.out;
    EXPECT_NE(std::string::npos, r.out.find(rows({"miss", "miss"}) + list3to5)) << r.out;

    // Generate has no alert for From after To: the line is refused.
    BatchRun wrong = run("load " + two + "\ngenerate a =obs from 5 to 3\n");
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("s.zb:2: expected from N no greater than to N after generate\n", wrong.err);
}

// The child of the test below, in a fresh process: its address space nearly full,
// the script of ZORVAT_RANGE_SCRIPT run and what it wrote left in ZORVAT_RANGE_OUT.
TEST(GenerateRange, DISABLED_OutOfMemoryChild) {
    // Without its two variables, as when disabled tests are run by hand, the test has to stop
    // here: the limit set below would hit whatever else this process runs.
    const char* script = getenv("ZORVAT_RANGE_SCRIPT");
    const char* out = getenv("ZORVAT_RANGE_OUT");
    if (!script || !out) GTEST_SKIP();
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    // The first number in statm is the size of the address space in pages. The exit codes 90 and
    // 91 are none that a script gives here, so the parent can tell a failed preparation from a
    // failed script.
    if (!statm || fscanf(statm, "%lu", &pages) != 1) _exit(90);
    fclose(statm);
    struct rlimit limit;
    // What is mapped now plus 64 MiB: 10^8 lines would need more than that at even a single byte
    // each.
    limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (64 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(91);
    BatchRun r = run_batch_text(script);
    write_file(out, r.out + "\n--\n" + r.err);
    // _exit ends the child at once with the script's status; returning would let googletest finish
    // and report a status of its own.
    _exit(r.status);
}

// A range of 10^8 observations, whose list of lines the memory left cannot hold,
// is an alert that stops the script, from the keyword as from the key between the
// others; nothing is written to the dataset.
TEST_F(BatchTest, GenerateRangeWithoutMemoryIsAnAlert) {
#ifdef UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#else
    for (const char* script : {"generate g =obs to 100000000\nlist g\n",
                               "generate g 1 to=100000000 =obs\nlist g\n"}) {
        // Output still in a buffer would be in both processes after the fork and could be written
        // twice.
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so the parent's environment stays as it was. execl then starts
            // the same program afresh, so the size measured there does not include what earlier
            // tests mapped.
            setenv("ZORVAT_RANGE_SCRIPT", script, 1);
            setenv("ZORVAT_RANGE_OUT", path("out").c_str(), 1);
            execl("/proc/self/exe", "unit", "--gtest_also_run_disabled_tests",
                  "--gtest_filter=GenerateRange.DISABLED_OutOfMemoryChild", (char*)nullptr);
            // Reached when execl has failed; without it the child would go on as a second copy of
            // the test run.
            _exit(92);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        std::string text = read_file(path("out"));
        EXPECT_EQ(1, WEXITSTATUS(status)) << script << text;
        EXPECT_NE(std::string::npos, text.find("s.zb:1: Cannot Move the Range")) << text;
        // Read begins the line that generate prints on success. list g is on the second line,
        // behind the alert, and does not run.
        EXPECT_EQ(std::string::npos, text.find("Read ")) << text;
    }
#endif
}

}  // namespace

namespace {

// A file that may grow no further stands for a full disk: every write past the
// limit fails. The log's header is its first write, so the warning comes at the
// log line; the script goes on, standard output keeps everything, and the run
// ends with status 1. The limit leaves room for the small dataset saved after.
TEST_F(BatchTest, ALogOnAFullDiskIsWarnedStoppedAndFailsTheRun) {
    std::string data = dataset("d.zvd", "tiny_set\n-999999\nx\n_\n2\n1\n2\n");
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // Lowering just the soft limit lets it be raised again. 60 bytes hold the 48 of the saved
    // dataset, counted with its six decimals, but not the header of a log.
    struct rlimit limit = {60, old.rlim_max};
    // By default the signal for passing the limit ends the process; ignored, it leaves the write
    // to fail with EFBIG, whose text is the File too large below.
    signal(SIGXFSZ, SIG_IGN);
    auto limited = [&](const std::string& script) {
        // The limit applies to every file that this process writes, the test's own included, so it
        // is in force for the script alone.
        setrlimit(RLIMIT_FSIZE, &limit);
        BatchRun r = run(script);
        setrlimit(RLIMIT_FSIZE, &old);
        return r;
    };
    struct Case {
        const char* kind;
        const char* log;
    } cases[] = {{"standard", "log file"}, {"tex", "TeXLog file"}, {"html", "HTML log file"}};
    for (const Case& c : cases) {
        std::string log = path((std::string("full.") + c.kind).c_str());
        BatchRun r = limited(std::string("log ") + c.kind + " " + log + "\nload " + data +
                             "\nlist x\nsave " + path("o.zvd") + "\n");
        // The save at the end worked, so the 1 is for the lost log: the run remembers it although
        // the warning let the script go on.
        EXPECT_EQ(1, r.status) << c.kind;
        EXPECT_EQ(std::string("s.zb:1: Could not write the ") + c.log + " " + log +
                      " / File too large / Logging to it is off\n",
                  r.err);
        EXPECT_EQ(0u, r.out.find("load>\tLoaded 1 variable(s) into memory from " + data + "\n"))
            << r.out;
        EXPECT_NE(std::string::npos, r.out.find("save>\tSaved 1 variable(s) in ")) << r.out;
        EXPECT_TRUE(file_exists(path("o.zvd")));
        remove(path("o.zvd").c_str());
    }

    // Switching it on again cannot hide the loss.
    std::string log = path("again.log");
    BatchRun again = limited("log standard " + log + "\nlogging standard on\n");
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(1, again.status);
    EXPECT_EQ("s.zb:1: Could not write the log file " + log +
                  " / File too large / Logging to it is off\n"
                  "s.zb:2: the standard log stopped at a failed write (log standard FILE again)\n",
              again.err);

}

}  // namespace

namespace {

// regress's inference keywords and logit, as a script uses them: the tables in
// the order the options name, the residual plots saved beside the prefix and
// recorded as graphs; misplaced keywords stop the script before it runs.
TEST_F(BatchTest, RegressionInferenceAndLogit) {
    // z is 0 0 1 0 1 1 0 1 against x = 1 .. 8, so zeros and ones overlap; if some x parted them
    // completely, logit would have no finite estimate.
    std::string values = "infer_data\n-999999\nx\n_\n8\n1\n2\n3\n4\n5\n6\n7\n8\n"
                         "y\n_\n8\n2\n3\n5\n4\n7\n8\n8\n11\nz\n_\n8\n0\n0\n1\n0\n1\n1\n0\n1\n";
    std::string data = dataset("d.zvd", values);
    BatchRun r = run("load " + data + "\nregress y x robust hac lags 1 diagnostics plots " +
                     path("res") + "\nlogit z x fitted p\n");
    EXPECT_EQ(0, r.status) << r.err;
    // Positions in the output, to be compared below: the diagnostics come before the plots, as in
    // the command, the residual plot before the Q-Q plot, and these before logit.
    size_t resid = r.out.find("plot>\tPlotted residuals vs fitted values (saved to " +
                              path("res") + "-resid.postscript)\n");
    size_t qq = r.out.find("plot>\tPlotted normal Q-Q of standardised residuals (saved to " +
                           path("res") + "-qq.postscript)\n");
    size_t tests = r.out.find("tbl>  Breusch-Pagan");
    size_t logit = r.out.find("logit>\tLogit Regression Equation: P(z = 1) = F(a + b1 * x )\n");
    EXPECT_NE(std::string::npos, tests);
    EXPECT_NE(std::string::npos, resid);
    EXPECT_LT(tests, resid);
    EXPECT_LT(resid, qq);
    EXPECT_LT(qq, logit);
    EXPECT_NE(std::string::npos, r.out.find("logit>\t8 fitted probabilities stored in p\n"));
    for (const char* file : {"res-resid.postscript", "res-qq.postscript"})
        EXPECT_EQ(0u, read_file(path(file)).find("%!PS-Adobe")) << file;

    const struct {
        const char *line, *error;
    } refused[] = {
        {"regress y x robust hc4", "s.zb:2: expected one of hc0|hc1|hc2|hc3|hac after \"robust\"\n"},
        {"regress y x lags 2", "s.zb:2: expected lags only after robust hac\n"},
        {"regress y x robust hc1 lags 2", "s.zb:2: expected lags only after robust hac\n"},
        {"regress y x robust hac lags -1", "s.zb:2: expected a lag of 0 or more after \"lags\"\n"},
        {"regress y x plots \"\"", "s.zb:2: expected a file prefix after \"plots\"\n"},
    };
    for (const auto& c : refused) {
        BatchRun bad = run("load " + data + "\n" + c.line + "\n");
        EXPECT_EQ(2, bad.status) << c.line;
        EXPECT_EQ(c.error, bad.err) << c.line;
    }
    // The values of y are seen when the command runs, so this is an alert with status 1, unlike
    // the misplaced keywords above; observation 1 is the 2 that y starts with.
    BatchRun not_binary = run("load " + data + "\nlogit y x\n");
    EXPECT_EQ(1, not_binary.status);
    EXPECT_EQ("s.zb:2: The Dependent Variable must hold only 0 and 1 / (observation 1 holds 2)\n",
              not_binary.err);
}

}  // namespace
