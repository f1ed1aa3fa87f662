/*
 * Checks the LaTeX and Markdown logs in two ways: escapes and single tables are compared with text
 * written out here, and whole logs are handed to pdflatex, pdftotext and cmark-gfm to see what a
 * reader gets. The PaperLogs fixture owns a scratch directory and one Output; tests open logs in
 * it, send lines and tables through that Output, and close a log before an outside program reads
 * it. Tests that need pdflatex or cmark-gfm skip themselves where it is missing. One shared table,
 * special_table, carries the awkward characters through several of the tests.
 */
#include "output/paper_logs.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "fakes.h"
#include "output/logs.h"
#include "output/output.h"
#include "config/preferences.h"
#include "testutil.h"

namespace {

// Every printable ASCII character the fonts show as itself, the quote apart (T1 sets
// it curly): what pdftotext must read back from the page.
const char ASCII[] = "!\"#$%&()*+,-./09:;<=>?@AZ[\\]^_`az{|}~";

// The shell's own lookup decides, so the answer follows the PATH that the later commands will use.
// The name is pasted in unquoted and must be a plain word.
bool have(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Runs a shell command in dir; its exit status, its output in out.
int run_in(const std::string& dir, const std::string& command, std::string* out) {
    // The redirection catches both output streams in run.out, which each run overwrites, so a
    // caller must use the text before the next call. dir stands in single quotes and must not hold
    // one itself.
    std::string cmd = "cd '" + dir + "' && " + command + " >run.out 2>&1";
    // On POSIX this is the raw wait status, where an exit code of 1 reads as 256; callers
    // therefore compare it only with zero.
    int status = system(cmd.c_str());
    *out = read_file(dir + "/run.out");
    return status;
}

// pdflatex on the file; "" when it compiled without an error, else its complaints.
std::string latex_errors(const std::string& dir, const std::string& file) {
    std::string out;
    // The options keep a bad document from stalling the test: nonstopmode never prompts,
    // halt-on-error ends at the first error, and timeout kills a run after 300 seconds, which also
    // gives a nonzero status.
    int status = run_in(dir,
                        "timeout 300 pdflatex -interaction=nonstopmode -halt-on-error "
                        "-no-shell-escape '" + file + "'",
                        &out);
    std::smatch m;
    // TeX starts an error message with "! " at the beginning of a line. The newline in the pattern
    // ties the match to a line start, so an exclamation mark inside echoed text does not count.
    bool error_line = std::regex_search(out, m, std::regex("\n! [^\n]*"));
    if (status == 0 && !error_line) return "";
    // The whole source goes into the result because the caller compares it with "": a failure then
    // prints the document that broke.
    return "status " + std::to_string(status) + (error_line ? m.str() : "") + "\n" +
           read_file(dir + "/" + file);
}

struct LatexText : ::testing::Test {};

TEST_F(LatexText, EverySpecialCharacterIsPrintedNotObeyed) {
    // Commands end in {} so that they neither swallow a following space nor run into a following
    // letter. Brackets are wrapped in braces, since LaTeX could take a bare one after a row end or
    // a command for an optional argument. Bytes that cannot be shown come out in octal: 0x7f is
    // 127, hence 177. The bytes ce b1 decode to 0x3B1, hence U+03B1.
    struct Case {
        const char* text;
        const char* latex;
    } cases[] = {
        {"a\\b", "a\\textbackslash{}b"},
        {"{x}", "\\{x\\}"},
        {"$&#_%", "\\$\\&\\#\\_\\%"},
        {"^~", "\\textasciicircum{}\\textasciitilde{}"},
        {"<|>", "\\textless{}\\textbar{}\\textgreater{}"},
        {"[1]", "{[}1{]}"},
        {"\"`", "\\textquotedbl{}\\textasciigrave{}"},
        // The fonts' ligatures would make other signs of these.
        {"--''", "-{}-'{}'"},
        {"a\tb", "a b"},
        {"\x01\x7f", "\\textbackslash{}001\\textbackslash{}177"},
        // Letters the fonts have stay; others are named; broken UTF-8 is shown as bytes.
        {"\xc3\xa9\xc5\x82", "\xc3\xa9\xc5\x82"},
        {"\xce\xb1", "{[}U+03B1{]}"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xff\xc3", "\\textbackslash{}377\\textbackslash{}303"},
        {"\xc0\x80", "\\textbackslash{}300\\textbackslash{}200"},  // overlong
    };
    for (const Case& c : cases) EXPECT_EQ(c.latex, latex_text(c.text)) << c.text;
}

// Inclusion goes by an accepted set of characters: letters, digits, slash, dot, hyphen, underscore
// and plus pass, while the empty name, a blank, TeX specials and non-ASCII bytes are refused.
TEST_F(LatexText, OnlyPlainFileNamesAreIncluded) {
    EXPECT_TRUE(latex_file_name_safe("/tmp/out/fig-1.v2_a+b.pdf"));
    for (const char* name : {"", "a b.pdf", "50%.pdf", "a#b.pdf", "{x}.pdf", "a\\b.pdf", "\xc3\xa9.pdf"})
        EXPECT_FALSE(latex_file_name_safe(name)) << name;
    // A graph whose PDF cannot be included is named in a paragraph instead.
    EXPECT_EQ("Plotted y (saved to 50\\%.eps)\n\n", latex_graph("50%.pdf", true, "50%.eps", "Plotted y"));
    // g.pdf is an acceptable name, so here the false argument alone brings the paragraph; in the
    // call before, the name does so although the argument is true.
    EXPECT_EQ("Plotted y (saved to g.eps)\n\n", latex_graph("g.pdf", false, "g.eps", "Plotted y"));
}

struct PaperLogs : ::testing::Test {
    std::string dir = make_temp_dir();
    // Declared before out, so it is destroyed after it: out is given a pointer to this sink in
    // SetUp.
    VectorSink area;
    Output out;
    Preferences prefs;

    void SetUp() override { out.set_area(&area); }
    void TearDown() override {
        // Goes over every kind, including logs that were never opened or that the test has already
        // closed, so close_log_file must accept both. It comes before remove_tree so that no file
        // is still open when the directory goes.
        for (int k = 0; k < LOG_KINDS; k++) close_log_file(out.logs.log[k], (LogKind)k);
        remove_tree(dir);
    }
    std::string path(const char* name) { return dir + "/" + name; }
    // Sends one table row through the calls a real writer makes: first_cell starts it, next_cell
    // extends it, end_row finishes it. The alignment is the second member of each pair.
    void row(const std::vector<std::pair<std::string, int>>& cells) {
        bool first = true;
        for (const auto& [text, align] : cells) {
            if (first)
                out.first_cell(text.c_str(), align);
            else
                out.next_cell(text.c_str(), align);
            first = false;
        }
        out.end_row();
    }
    // A header, a rule, rows of a right-aligned number and a label full of specials.
    void special_table(const std::string& title) {
        out.open_table(3, title.c_str());
        row({{"", ALIGN_CENTRE}, {"  n&m  ", ALIGN_CENTRE}, {" 50% ", ALIGN_CENTRE}});
        out.print_rule(3);
        // The padding blanks are deliberate: the paper logs are expected to drop them, so "
        // 1.5000" must come back as "1.5000".
        row({{std::string("  ") + ASCII, ALIGN_LEFT}, {"  1.5000", ALIGN_RIGHT}, {"-2e-05", ALIGN_CENTRE}});
        // A star straight after a LaTeX row end would be read as part of that command, which is
        // why the expected text has {} before it. The left-aligned last cell goes against its
        // column and needs a \multicolumn.
        row({{"*star", ALIGN_LEFT}, {"n.a.", ALIGN_RIGHT}, {"x\x01y", ALIGN_LEFT}});
        // Mixes a leading bracket, a letter shown by its code point, one kept as it is, and a byte
        // that is not valid UTF-8. The empty cell must still hold its place in the row.
        row({{"[bracket] \xce\xb1 \xc3\xa9 \xff", ALIGN_LEFT}, {"", ALIGN_RIGHT}, {"7", ALIGN_RIGHT}});
        out.print_rule(3);
        out.close_table(3);
    }
};

// Everything a session may write, with every special character: the document
// compiles whenever the log is closed, across sessions appended to it, and the
// page shows the characters themselves.
TEST_F(PaperLogs, TheLatexLogCompilesWithEveryCharacterAndShapeOfTable) {
    if (!have("pdflatex")) GTEST_SKIP() << "pdflatex is not installed: the LaTeX log is not compiled";
    std::string file = path("l.tex");
    ASSERT_TRUE(open_log(out, prefs, LOG_LATEX, file.c_str()));
    out.print_line("t", ASCII);
    // The two backslashes followed by a bracket would be a line break with an optional argument if
    // they reached LaTeX unescaped, and the percent sign would comment out the rest of the line.
    out.print_line("t", "-- a line that begins as a list would\t# and \\\\ [ends] %");
    special_table(std::string("Title ") + ASCII);
    // No cells at all, and no title.
    out.open_table(2, "");
    // Closed without a row: the log must still compile.
    out.close_table(2);
    out.open_table(2, "Only a title");
    out.print_rule(2);
    out.close_table(2);
    // Twenty columns, split into blocks; sixty rows, a longtable across pages.
    out.open_table(21, "Wide");
    std::vector<std::pair<std::string, int>> wide = {{"label", ALIGN_LEFT}};
    // With the label this makes 21 cells, the count given to open_table.
    for (int c = 1; c <= 20; c++) wide.push_back({std::to_string(c * 1000.5), ALIGN_RIGHT});
    row(wide);
    out.close_table(21);
    out.open_table(2, "Long");
    for (int r = 0; r < 60; r++) {
        row({{"obs " + std::to_string(r + 1), ALIGN_LEFT}, {std::to_string(r * 0.5), ALIGN_RIGHT}});
        // Printed after the 31st row while the table is still open; the text is looked for on the
        // page further down.
        if (r == 30) out.print_line("list", "a line inside the table, #30 & 50%");
    }
    out.close_table(2);
    // write_log is given finished LaTeX here, so latex_graph has to escape the caption and file
    // name itself: the page must show the dollar signs and braces literally.
    out.write_log(LOG_LATEX, latex_graph("none.pdf", false, "no {pdf} here.eps", "Plotted $x$").c_str());
    ASSERT_EQ(0, close_log_file(out.logs.log[LOG_LATEX], LOG_LATEX));
    EXPECT_EQ("", latex_errors(dir, "l.tex"));

    if (have("pdftotext")) {
        std::string text;
        ASSERT_EQ(0, run_in(dir, "pdftotext -enc UTF-8 l.pdf -", &text));
        EXPECT_NE(std::string::npos, text.find(ASCII)) << text;
        EXPECT_NE(std::string::npos, text.find("Table 1: Title " + std::string(ASCII))) << text;
        // The first table is number 1 and Wide's first block number 2, so the two tables without
        // cells have taken no number.
        EXPECT_NE(std::string::npos, text.find("Table 3: Wide (continued)")) << text;
        EXPECT_NE(std::string::npos, text.find("[bracket] [U+03B1] \xc3\xa9 \\377")) << text;
        EXPECT_NE(std::string::npos, text.find("x\\001y")) << text;
        EXPECT_NE(std::string::npos, text.find("a line inside the table, #30 & 50%")) << text;
        EXPECT_NE(std::string::npos, text.find("Plotted $x$ (saved to no {pdf} here.eps)")) << text;
    }

    // A second session appends inside the same document.
    ASSERT_TRUE(open_log(out, prefs, LOG_LATEX, file.c_str()));
    special_table("Second session");
    ASSERT_EQ(0, close_log_file(out.logs.log[LOG_LATEX], LOG_LATEX));
    EXPECT_EQ("", latex_errors(dir, "l.tex"));
    std::string latex = read_file(file);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t p = latex.find(what); p != std::string::npos; p = latex.find(what, p + 1)) n++;
        return n;
    };
    EXPECT_EQ(1u, count("\\documentclass{article}"));
    EXPECT_EQ(1u, count("\\begin{document}"));
    EXPECT_EQ(1u, count("\\end{document}"));
    // The closing line must be the very last text in the file. Together with the single count
    // above, this shows that the second session went in before it instead of after it.
    EXPECT_EQ(latex.size() - strlen("\\end{document}\n"), latex.rfind("\\end{document}\n"));
    EXPECT_EQ(2u, count("% This file was created/appended by zorvat v0.80 on "));
    EXPECT_EQ(1u, count("\\begin{longtable}{lr}"));
    EXPECT_EQ(3u, count("\\caption{Wide"));  // 20 columns in blocks of 8, 8 and 4
}

// A table laid out for a paper: numbers right, the labels left, the header rows'
// texts in their own places, booktabs rules where the table has rules.
TEST_F(PaperLogs, TheLatexTableIsABooktabsFloatWithItsTitleAsCaption) {
    ASSERT_TRUE(open_log_file(out, LOG_LATEX, path("l.tex").c_str()));
    special_table("Sums");
    // Read while the log is still open, so the text ends with the table and has no \end{document}.
    // LATEX_HEAD is cut off by its length, leaving the table alone to compare.
    std::string latex = read_file(path("l.tex"));
    std::string table = latex.substr(strlen(LATEX_HEAD));
    EXPECT_EQ(
        "\\begin{table}[H]\n\\centering\n\\caption{Sums}\n"
        "\\resizebox{\\ifdim\\width>\\linewidth\\linewidth\\else\\width\\fi}{!}{%\n"
        "\\begin{tabular}{lrr}\n\\toprule\n"
        " & \\multicolumn{1}{c}{n\\&m} & \\multicolumn{1}{c}{50\\%} \\\\\n"
        "\\midrule\n"
        "!\\textquotedbl{}\\#\\$\\%\\&()*+,-./09:;\\textless{}=\\textgreater{}?@AZ{[}"
        "\\textbackslash{}{]}\\textasciicircum{}\\_\\textasciigrave{}az\\{\\textbar{}\\}"
        "\\textasciitilde{} & 1.5000 & -2e-05 \\\\\n"
        "{}*star & n.a. & \\multicolumn{1}{l}{x\\textbackslash{}001y} \\\\\n"
        "{[}bracket{]} {[}U+03B1{]} \xc3\xa9 \\textbackslash{}377 &  & 7 \\\\\n"
        "\\bottomrule\n\\end{tabular}}\n\\end{table}\n\n",
        table);
}

// Whatever GitHub's own parser makes of a Markdown text: each table's rows of cell
// texts (entities read back), and each cell's alignment.
struct GfmTable {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> aligns;  // of the header row
};
std::string unescape_html(std::string s) {
    // &amp; has to come last. The text "&amp;lt;" stands for a literal "&lt;"; replacing &amp;
    // first would turn it into "&lt;" and then wrongly into "<".
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [entity, c] : entities)
        for (size_t p = s.find(entity); p != std::string::npos; p = s.find(entity, p + 1))
            s.replace(p, strlen(entity), c);
    return s;
}
std::vector<GfmTable> gfm_tables(const std::string& dir, const std::string& file) {
    std::string html;
    EXPECT_EQ(0, run_in(dir, "cmark-gfm --extension table '" + file + "'", &html));
    std::vector<GfmTable> tables;
    // Both patterns are lazy, so a match stops at the nearest closing tag. The align attribute is
    // optional and gives an empty string when absent; an empty cell still matches and so keeps
    // later cells in their columns.
    std::regex row("<tr>\n([\\s\\S]*?)</tr>"), cell("<t[hd](?: align=\"(\\w+)\")?>([^\n]*?)</t[hd]>");
    for (size_t at = html.find("<table>"); at != std::string::npos; at = html.find("<table>", at + 1)) {
        std::string body = html.substr(at, html.find("</table>", at) - at);
        GfmTable t;
        for (std::sregex_iterator r(body.begin(), body.end(), row), end; r != end; ++r) {
            // Needs a name of its own: the inner iterator keeps pointing into this string while it
            // walks the cells.
            std::string cells = (*r)[1];
            std::vector<std::string> texts;
            for (std::sregex_iterator c(cells.begin(), cells.end(), cell); c != end; ++c) {
                texts.push_back(unescape_html((*c)[2]));
                // A row is added to rows only after its cells are read, so rows is empty during
                // the first row alone and aligns gets exactly the header's values.
                if (t.rows.empty()) t.aligns.push_back((*c)[1]);
            }
            t.rows.push_back(texts);
        }
        tables.push_back(t);
    }
    return tables;
}

TEST_F(PaperLogs, MarkdownTablesParseBackIntoTheSameCells) {
    if (!have("cmark-gfm")) GTEST_SKIP() << "cmark-gfm is not installed: the tables are not parsed";
    ASSERT_TRUE(open_log(out, prefs, LOG_MARKDOWN, path("m.md").c_str()));
    special_table(std::string("Sums ") + ASCII);
    // Two header rows before the rule make one header; a table without a rule near
    // its top has an empty one.
    out.open_table(2, "Two headers");
    // Expected back as one header row joined column by column: "Source of" above "Variation"
    // becomes "Source of Variation".
    row({{"Source of", ALIGN_CENTRE}, {"Sums of", ALIGN_CENTRE}});
    row({{"Variation", ALIGN_CENTRE}, {"Squares", ALIGN_CENTRE}});
    out.print_rule(2);
    row({{"Between", ALIGN_RIGHT}, {"12.413", ALIGN_RIGHT}});
    out.close_table(2);
    out.open_table(2, "");
    row({{"Welch t", ALIGN_LEFT}, {"2.3753", ALIGN_LEFT}});
    row({{"Cohen's d", ALIGN_LEFT}, {"d = 0.97", ALIGN_CENTRE}});
    out.close_table(2);
    close_log_file(out.logs.log[LOG_MARKDOWN], LOG_MARKDOWN);

    std::vector<GfmTable> tables = gfm_tables(dir, "m.md");
    ASSERT_EQ(3u, tables.size()) << read_file(path("m.md"));
    using Rows = std::vector<std::vector<std::string>>;
    EXPECT_EQ((Rows{{"", "n&m", "50%"},
                    {ASCII, "1.5000", "-2e-05"},
                    {"*star", "n.a.", "x\\001y"},
                    {"[bracket] \xce\xb1 \xc3\xa9 \xef\xbf\xbd", "", "7"}}),
              tables[0].rows);
    EXPECT_EQ((std::vector<std::string>{"left", "right", "right"}), tables[0].aligns);
    EXPECT_EQ((Rows{{"Source of Variation", "Sums of Squares"}, {"Between", "12.413"}}), tables[1].rows);
    EXPECT_EQ((Rows{{"", ""}, {"Welch t", "2.3753"}, {"Cohen's d", "d = 0.97"}}), tables[2].rows);
    // The second column comes back right-aligned although its cells asked for left and centre.
    EXPECT_EQ((std::vector<std::string>{"left", "right"}), tables[2].aligns);

    std::string html;
    ASSERT_EQ(0, run_in(dir, "cmark-gfm --extension table m.md", &html));
    EXPECT_NE(std::string::npos,
              html.find("<h3>Sums !&quot;#$%&amp;()*+,-./09:;&lt;=&gt;?@AZ[\\]^_`az{|}~</h3>"))
        << html;
}

// Lines are paragraphs whose text is shown as it is, whatever it begins with.
TEST_F(PaperLogs, MarkdownLinesAreTextWhateverTheyBeginWith) {
    if (!have("cmark-gfm")) GTEST_SKIP() << "cmark-gfm is not installed: the lines are not parsed";
    ASSERT_TRUE(open_log_file(out, LOG_MARKDOWN, path("m.md").c_str()));
    const char* lines[] = {"- not a list", "+ nor this", "1. nor a numbered list", "2) nor this",
                           "# no heading", "> no quote", "    no code", "=== no rule",
                           "<b>no markup</b> *or* _emphasis_ `code` [a](b) ![c](d) ~~e~~ | f",
                           "ends in a backslash \\"};
    for (const char* line : lines) out.print_line("t", line);
    // With verbose off, the next line must leave no trace; the comparison of the whole HTML below
    // would show it as an extra paragraph.
    out.logs.log[LOG_MARKDOWN].verbose = 0;
    out.print_line("t", "not logged: the log is not verbose");
    close_log_file(out.logs.log[LOG_MARKDOWN], LOG_MARKDOWN);
    std::string html;
    // Strikethrough is switched on so that an unescaped ~~e~~ would turn into markup and fail the
    // comparison.
    ASSERT_EQ(0, run_in(dir, "cmark-gfm --extension table --extension strikethrough m.md", &html));
    std::string want;
    for (const char* line : lines) {
        std::string text = line;
        if (text == "    no code") text = "no code";  // the indent would make a code block
        std::string escaped;
        for (char c : text)
            escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
        // The "t" given to print_line does not appear: in Markdown a line is logged as its text
        // alone.
        want += "<p>" + escaped + "</p>\n";
    }
    EXPECT_EQ(want, html);
}

// The new logs change nothing the others receive.
TEST_F(PaperLogs, TheOtherLogsAreTheSameWithTheNewOnesOpen) {
    // Writes the same line and table once per call, into files ending in 0 without the paper logs
    // and in 1 with them. Closing every log at the end leaves the shared Output ready for the
    // second call.
    auto session = [&](bool papers) {
        const char* names[] = {"s", "t", "h"};
        for (int k = 0; k < 3; k++) {
            std::string name = path(names[k]) + (papers ? "1" : "0");
            EXPECT_TRUE(open_log_file(out, (LogKind)k, name.c_str()));
        }
        if (papers) {
            EXPECT_TRUE(open_log_file(out, LOG_LATEX, path("l").c_str()));
            EXPECT_TRUE(open_log_file(out, LOG_MARKDOWN, path("m").c_str()));
        }
        out.print_line("t", "a line");
        special_table("Sums");
        for (int k = 0; k < LOG_KINDS; k++) close_log_file(out.logs.log[k], (LogKind)k);
    };
    session(false);
    session(true);
    for (const char* name : {"s", "t", "h"})
        EXPECT_EQ(read_file(path(name) + "0"), read_file(path(name) + "1")) << name;
    // Shows that the new logs really received the table, so the equal files above are not the
    // result of a session that wrote nothing extra.
    EXPECT_NE(std::string::npos, read_file(path("l")).find("\\caption{Sums}"));
    EXPECT_NE(std::string::npos, read_file(path("m")).find("### Sums\n"));
}

}  // namespace
