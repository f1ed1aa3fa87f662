// The command table in both directions: every request a row writes as a line reads
// back, through the parser and the same row, as the same request, whatever the
// names hold.
#include <gtest/gtest.h>

#include <any>
#include <cstring>
#include <functional>
#include <set>

#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/csv_export.h"
#include "data/generate.h"
#include "data/input.h"
#include "data/zvd_file.h"
#include "fit/ga_fit.h"
#include "fit/nn_fit.h"
#include "graph/plot.h"
#include "output/logs.h"
#include "output/table_export.h"
#include "script/script_commands.h"
#include "script/startup_options.h"
#include "stats/group_commands.h"
#include "stats/anova.h"
#include "stats/correlation.h"
#include "stats/filters.h"
#include "stats/logit.h"
#include "stats/regression.h"
#include "stats/summarize.h"
#include "stats/tests.h"

namespace {

// Names that a careless line would break: blanks, quotes, a comment sign, line
// breaks and other control bytes, keywords, a calculator key, an escape's look.
const char* const HOSTILE[] = {
    "a b",        "say \"hi\"", "#x",     "two\nlines", "to", "x",
    "\x1b]0;t\a", "tab\there",  "cr\rlf", "back\\012",  "\"", "fitted",
};
// Twelve names, so positions 0 to 11. The requests in cases() refer to variables by these
// positions, so reordering the names changes what each case exercises: 4 is the name "to", 5 is
// "x", 9 is the one that looks like an escape and 11 is "fitted".
const int N = sizeof HOSTILE / sizeof HOSTILE[0];

// One request with its type hidden behind two functions, so that requests of unrelated types can
// sit in one list: encode writes the script line, same judges what was read back from it.
struct Case {
    const char* command;
    std::function<std::string(const Workbench&)> encode;
    std::function<bool(const std::any&)> same;
};

// Both lambdas keep their own copy of the request, so a Case stays valid after cases() has
// returned. The request type needs a working ==, which decides what counts as the same.
template <class Request>
Case round_trip(const char* command, Request request) {
    return {command,
            [command, request](const Workbench& wb) { return encode_line(wb, command, request); },
            [request](const std::any& read) {
                // The pointer form of any_cast gives null when the row read some other request
                // type, so a mismatch is reported as not the same instead of throwing.
                const Request* r = std::any_cast<Request>(&read);
                return r && *r == request;
            }};
}

// Each test gets a fresh batch whose dataset holds the hostile names as variables, added in array
// order so that a position in HOSTILE is also the index a request uses.
struct CommandTable : ::testing::Test {
    Batch b;
    void SetUp() override {
        set_default_preferences(b.wb.prefs);
        for (const char* name : HOSTILE) {
            int v = add_variable(b.wb.data, name, "");
            // Five values per variable, so the row ranges in cases() stay within 1 to 5. Variable
            // 3, for example, holds 0, 3, 6, 9, 12.
            for (int k = 0; k < 5; k++) append_value(b.wb.data.variables[v], (float)(k * v));
        }
        b.wb.data.present = 1;
        // Messages are discarded; the round-trip test looks at dialogs.failed instead of their
        // text.
        b.dialogs.err = fopen("/dev/null", "w");
    }
    void TearDown() override { fclose(b.dialogs.err); }
};

// Builds requests only and runs no command. A command may have several cases, one for each form
// its line can take, and needs at least one or the coverage check at the end of the round-trip
// test fails.
std::vector<Case> cases() {
    std::vector<Case> all;
    std::vector<int> every;
    for (int v = 0; v < N; v++) every.push_back(v);
    // One text with many hazards at once: blanks, quotes, a comment sign, a line break followed by
    // what would be a command of its own, the byte 1, a backslash with three digits that must not
    // turn into "A", and a keyword at the end.
    const std::string tricky = "f \"q\" #c\nload x.zvd\n\x01\\101 to";
    for (const char* name : HOSTILE) {
        std::string path = std::string("/tmp/") + name + ".zvd";
        all.push_back(round_trip("load", DatasetFileRequest{path}));
        all.push_back(round_trip("append", DatasetFileRequest{path}));
        all.push_back(round_trip("save", DatasetFileRequest{path}));
        all.push_back(round_trip("label", LabelRequest{name}));
        all.push_back(round_trip("answer", AnswerRequest{name}));
        all.push_back(round_trip("startup", StartupRequest{{"-log", path}}));
        all.push_back(round_trip("set", SetRequest{"print_command", name}));
    }
    all.push_back(round_trip("label", LabelRequest{tricky}));
    // Empty text has to come back as empty text too.
    all.push_back(round_trip("label", LabelRequest{""}));
    all.push_back(round_trip("import", ImportRequest{true, tricky}));
    all.push_back(round_trip("import", ImportRequest{false, "rows.txt"}));
    CsvOptions csv{';', true, CSV_HEADER_NO, {tricky, "missing", "n/a", "-99"}};
    all.push_back(round_trip("import", ImportRequest{false, tricky, IMPORT_CSV, csv, ""}));
    // A tab, and the blank in the next case, are separators of the script line itself, so here
    // they must be carried as values.
    all.push_back(round_trip("import", ImportRequest{false, "a.csv", IMPORT_CSV, {'\t'}, ""}));
    all.push_back(round_trip(
        "import", ImportRequest{false, "b.csv", IMPORT_CSV, {' ', false, CSV_HEADER_YES}, ""}));
    for (ImportFormat f : {IMPORT_SAV, IMPORT_DTA, IMPORT_SAS})
        all.push_back(round_trip("import", ImportRequest{false, tricky, f, {}, ""}));
    all.push_back(round_trip("import", ImportRequest{false, tricky, IMPORT_SQLITE, {}, tricky}));
    all.push_back(round_trip("export", CsvExportRequest{tricky, {}}));
    all.push_back(round_trip("export", CsvExportRequest{"out.csv", {1, 3}}));
    all.push_back(round_trip("table", TableCsvRequest{tricky}));
    all.push_back(round_trip("table", TableCsvRequest{"last.csv"}));
    all.push_back(round_trip("log", LogFileRequest{LOG_TEX, tricky}));
    all.push_back(round_trip("logging", LogFlagRequest{LOG_HTML, true}));
    all.push_back(round_trip("log", LogFileRequest{LOG_LATEX, tricky}));
    all.push_back(round_trip("log", LogFileRequest{LOG_MARKDOWN, "results.md"}));
    all.push_back(round_trip("verbose", LogFlagRequest{LOG_LATEX, false}));
    all.push_back(round_trip("logging", LogFlagRequest{LOG_MARKDOWN, true}));
    all.push_back(round_trip("verbose", LogFlagRequest{LOG_STANDARD, false}));
    all.push_back(round_trip("prefs", PrefsRequest{true}));
    all.push_back(round_trip("prefs", PrefsRequest{false}));
    // The largest 32-bit unsigned value, 2^32 - 1, which a reading through a signed 32-bit integer
    // would not preserve.
    all.push_back(round_trip("seed", SeedRequest{4294967295u}));
    all.push_back(round_trip("describe", DescribeRequest{}));
    all.push_back(round_trip("list", ListRequest{every, 2, 4}));
    all.push_back(round_trip("drop", DropVariablesRequest{{0, 3, 4}, true, 1, 5}));
    all.push_back(round_trip("drop", DropVariablesRequest{{1}, false, 2, 3}));
    for (int v = 0; v < N; v++) all.push_back(round_trip("rename", RenameRequest{v, tricky}));
    all.push_back(round_trip("summarize", SummarizeRequest{every, 1, 5}));
    all.push_back(round_trip("summarize", SummarizeRequest{{0, 2}, 2, 5, 3, true}));
    all.push_back(round_trip("summarize", SummarizeRequest{{4}, 1, 5, -1, true}));
    all.push_back(round_trip("correlate", CorrelationRequest{{2, 3, 5}, 2, 5}));
    // Variable 4 is named "to", and so is the fitted result: the same keyword-like word has to be
    // read as a name in both places.
    RegressionRequest regress{4, {0, 1, 3, 6}, 1, 4, {"to", true}};
    all.push_back(round_trip("regress", regress));
    // The dependent variable is the one named "fitted" and no fitted name is given, so the word
    // must not be taken as the start of a fitted clause.
    all.push_back(round_trip("regress", RegressionRequest{11, {5}, 3, 5, {"", false}}));
    all.push_back(round_trip(
        "regress", RegressionRequest{4, {0, 1}, 1, 5, {"", false}, {SE_HAC, 3, true, true, tricky}}));
    all.push_back(round_trip(
        "regress", RegressionRequest{2, {5}, 2, 4, {"f", false}, {SE_HC2, -1, false, false, ""}}));
    all.push_back(round_trip("logit", LogitRequest{4, {0, 1, 3}, 1, 4, {"to", true}}));
    all.push_back(round_trip("logit", LogitRequest{2, {5}, 2, 5, {"", false}}));
    all.push_back(round_trip("anova", AnovaRequest{ANOVA_ONE_WAY, {0, 3, 7}, -1, 5, 1, 5}));
    all.push_back(round_trip("anova", AnovaRequest{ANOVA_TWO_WAY, {1, 2}, 3, 7, 2, 5}));
    all.push_back(round_trip("anova", AnovaRequest{ANOVA_ONE_WAY, {2}, -1, 5, 1, 5, 6}));
    // 0.3 has no exact binary form, so the written digits must lead back to the identical value,
    // not merely a close one.
    all.push_back(round_trip("signtest", TestRequest{3, 4, 1, 5, 0.3}));
    all.push_back(round_trip("signtest", TestRequest{5, 1, 2, 4, 0.5}));
    all.push_back(round_trip("ttest", TestRequest{0, 3, 1, 3, 0.5}));
    // The second place, an index in the cases above, is -1 here: the test is given a single
    // variable.
    all.push_back(round_trip("durbinwatson", TestRequest{3, -1, 2, 5, 0.5}));
    all.push_back(round_trip("ttest", TestRequest{4, -1, 2, 5, 0.5, 1}));
    // The two samples in the order given, not the dataset's.
    all.push_back(round_trip("pairedt", GroupRequest{GROUP_PAIRED_T, {5, 1}, -1, 1, 5}));
    all.push_back(round_trip("signedrank", GroupRequest{GROUP_SIGNED_RANK, {0, 2}, -1, 2, 4}));
    all.push_back(round_trip("ranksum", GroupRequest{GROUP_RANK_SUM, {3, 0}, -1, 1, 5}));
    // The second form of ranksum: one variable, with another index in the third place where the
    // form above has -1. The kruskal cases cover the same two forms.
    all.push_back(round_trip("ranksum", GroupRequest{GROUP_RANK_SUM, {3}, 6, 1, 5}));
    all.push_back(round_trip("kruskal", GroupRequest{GROUP_KRUSKAL, {7, 2, 4}, -1, 1, 5}));
    all.push_back(round_trip("kruskal", GroupRequest{GROUP_KRUSKAL, {2}, 8, 3, 5}));
    all.push_back(round_trip("normality", GroupRequest{GROUP_NORMALITY, every, -1, 1, 5}));
    all.push_back(round_trip("crosstab", CrosstabRequest{1, 2, 1, 5, true, PERCENT_COLUMN}));
    all.push_back(round_trip("crosstab", CrosstabRequest{4, 0, 2, 3, false, PERCENT_NONE}));
    // Variable 9 holds a real backslash followed by 012. It must come back as those four
    // characters, not as a line break.
    all.push_back(round_trip("outliers", FilterRequest{FILTER_OUTLIERS, {3, 9}, 1, 5}));
    all.push_back(round_trip("detrend", FilterRequest{FILTER_DETREND, {0, 10}, 2, 5}));
    // Holds the variable at index 5, whose name is "x", and also the calculator key "x". The line
    // must keep the two apart, or one would be read back as the other.
    GenerateRequest generate{
        "x", {{"+"}, {"", 5}, {"lag1"}, {"go"}, {"x"}, {"1.5"}, {"go"}}, tricky, true, 2, 4};
    all.push_back(round_trip("generate", generate));
    all.push_back(round_trip("generate", GenerateRequest{"two\nlines", {{"from=3"}}, "", false, {}, {}}));
    // Uses each hostile name in turn as an operand, since a name that matches a key or keyword is
    // at risk only in its own position.
    for (int v = 0; v < N; v++)
        all.push_back(round_trip("generate", GenerateRequest{"g", {{"", v}, {"log"}}, "", false, {}, {}}));
    GraphRequest plot;
    plot.x = 3;
    plot.ny = 2;
    plot.ys = {0, 6};
    plot.styles = {PlotStyle{0, 3}, PlotStyle{2, 0}};
    plot.from = 2;
    plot.to = 5;
    plot.x_auto = false;
    // Neither -0.1 nor the 1.0 / 3 below is exact in binary, and 1e30 is far outside the usual
    // size, so the line has to carry enough digits to restore each limit exactly.
    plot.x_from = -0.1;
    plot.x_to = 1e30;
    plot.y_auto = false;
    plot.y_from = 1.0 / 3;
    plot.y_to = 2;
    snprintf(plot.title, sizeof plot.title, "%s", tricky.c_str());
    snprintf(plot.x_label, sizeof plot.x_label, "%s", "#x");
    snprintf(plot.y_label, sizeof plot.y_label, "%s", "to");
    snprintf(plot.save_as, sizeof plot.save_as, "%s", "/tmp/a b\n.png");
    snprintf(plot.format, sizeof plot.format, "%s", "svg");
    snprintf(plot.options, sizeof plot.options, "%s", "size 640,480 \"font\"");
    all.push_back(round_trip("plot", plot));
    // Starts from the plot and puts back what was set for its Y side. A value left here that the
    // histogram line does not carry would be missing on reading, and the comparison would fail.
    GraphRequest histogram = plot;
    histogram.ny = 0;
    histogram.ys.clear();
    histogram.styles.clear();
    histogram.y_auto = true;
    histogram.y_from = histogram.y_to = 0;
    // Clears the whole array, not just its first byte, so nothing of the plot's label remains
    // behind the terminator.
    memset(histogram.y_label, 0, sizeof histogram.y_label);
    all.push_back(round_trip("histogram", histogram));
    all.push_back(round_trip("input", InputFileRequest{"two\nlines", tricky, "by \"hand\""}));
    GaRequest ga;
    ga.dependent = 5;
    ga.independents = {0, 1, 4};
    ga.from = 2;
    ga.to = 5;
    // Also the name of variable 0, hence the overwrite flag that is set with it.
    snprintf(ga.fitted, sizeof ga.fitted, "%s", "a b");
    ga.overwrite = true;
    all.push_back(round_trip("gafit", ga));
    NnRequest nn;
    nn.output = 3;
    nn.inputs = {2, 8};
    nn.from = 1;
    nn.to = 4;
    nn.hidden = 7;
    // A fitted name that is itself the keyword which can follow a fitted name; it has to be read
    // as the name.
    snprintf(nn.fitted, sizeof nn.fitted, "%s", "overwrite");
    all.push_back(round_trip("nnfit", nn));
    return all;
}

// Takes each case from request to line to parsed words and back to a request, then checks that
// every command in script_commands() was covered. A new command therefore needs a case in cases()
// before this passes.
TEST_F(CommandTable, EveryRequestReadsBackAsWritten) {
    std::set<std::string> covered;
    for (const Case& c : cases()) {
        std::string line = c.encode(b.wb);
        ASSERT_FALSE(line.empty()) << c.command << ": no row writes this request";
        // One line, whatever the names hold: no control byte leaves its quotes raw.
        for (char ch : line) EXPECT_FALSE((unsigned char)ch < 0x20) << line;
        Args args;
        std::string error;
        ASSERT_TRUE(parse_line(line, args, error)) << line << ": " << error;
        ASSERT_NE(nullptr, args.command) << line;
        // Several commands share a request type, such as load, append and save, so an equal
        // request alone would not show that the line came back under the wrong command.
        EXPECT_STREQ(c.command, args.command->name) << line;
        std::any read = args.command->codec.read(b, args);
        EXPECT_TRUE(c.same(read)) << line;
        covered.insert(c.command);
    }
    // Checked once after the loop: reading goes through the batch, and no case may have left a
    // failure behind.
    EXPECT_FALSE(b.dialogs.failed);
    for (const Command& c : script_commands())
        EXPECT_TRUE(covered.count(c.name)) << c.name << " has no round-trip case";
}

// Each pair is a line and a piece of the message it must give. No dataset is passed to parse_line,
// so the refusal rests on the words alone. "nan" is listed because the standard number conversions
// accept it, and 1.5 because an integer conversion could stop at the 1.
TEST_F(CommandTable, WordsTheRowDoesNotListAreRefused) {
    // Once an unlisted keyword was taken as the X of a plot.
    const char* refused[][2] = {
        {"describe fitted x", "unexpected \"fitted\"; usage: describe"},
        {"histogram x vs y", "unexpected \"vs\""},
        {"signtest x to p nan", "a number after \"p\""},
        {"list x from 1.5", "a whole number after \"from\""},
        {"plot x", "usage: plot YVARS vs X"},
    };
    for (auto& r : refused) {
        Args args;
        std::string error;
        EXPECT_FALSE(parse_line(r[0], args, error)) << r[0];
        EXPECT_NE(std::string::npos, ("expected " + error).find(r[1])) << r[0] << ": " << error;
    }
}

// Covers both directions: what quote_word writes, and how split_line reads escapes. An escape is a
// backslash with three octal digits, so a line break, byte 10, becomes \012 and the escape byte,
// 27, becomes \033.
TEST(QuoteWord, EscapesOnlyWhatWouldBreakTheLine) {
    EXPECT_EQ("plain", quote_word("plain"));
    // A backslash alone is no reason for quotes, so such a path stays as it is.
    EXPECT_EQ("C:\\dir", quote_word("C:\\dir"));
    EXPECT_EQ("\"a\\012b\"", quote_word("a\nb"));
    EXPECT_EQ("\"\\033[2J\"", quote_word("\x1b[2J"));
    // Quoted for another reason, a backslash that would read as an escape is one.
    EXPECT_EQ("\"a \\134101\"", quote_word("a \\101"));
    // No octal digits follow this backslash, so it cannot be mistaken for an escape and stays
    // single, unlike the one above, which is written as \134.
    EXPECT_EQ("\"a \\x\"", quote_word("a \\x"));
    Words words;
    std::string error;
    // Octal 101 is 65, the letter A. Octal 400 is 256, one more than a byte can hold.
    ASSERT_TRUE(split_line("\"\\101\\1\\400\"", words, error));
    // \400 is no byte: it stays as written, as does a short escape.
    EXPECT_EQ(Words{"A\\1\\400"}, words);
}

}  // namespace
