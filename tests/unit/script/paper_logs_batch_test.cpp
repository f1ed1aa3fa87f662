// A paper-style session logged as LaTeX, Markdown and HTML at once: every kind of
// table, a saved graph, and names and labels full of the characters each format
// treats as its own.
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"
#include "testutil.h"

namespace {

bool have(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

int run_in(const std::string& dir, const std::string& command, std::string* out) {
    std::string cmd = "cd '" + dir + "' && " + command + " >run.out 2>&1";
    int status = system(cmd.c_str());
    *out = read_file(dir + "/run.out");
    return status;
}

// The words of every table's cells, sorted, table by table, as a browser reads the
// HTML log and as GitHub reads the Markdown log: the same cells give the same words.
const char SAME_CELLS[] = R"(import html5lib, subprocess, sys
def tables(doc):
    found = []
    for t in doc.iter('{http://www.w3.org/1999/xhtml}table'):
        words = []
        for cell in t.iter():
            if cell.tag.endswith('}td') or cell.tag.endswith('}th'):
                words += ''.join(cell.itertext()).split()
        found.append(sorted(words))
    return found
html = tables(html5lib.parse(open(sys.argv[1], 'rb').read()))
md = subprocess.run(['cmark-gfm', '--extension', 'table', sys.argv[2]], capture_output=True,
                    check=True).stdout
markdown = tables(html5lib.parse(md, transport_encoding='utf-8'))
print(len(html), 'tables')
if len(html) != len(markdown):
    print('HTML has', len(html), 'tables, Markdown', len(markdown))
    sys.exit(1)
wrong = [i for i in range(len(html)) if html[i] != markdown[i]]
for i in wrong:
    print('table', i, html[i], markdown[i])
sys.exit(1 if wrong else 0)
)";

struct PaperSession : ::testing::Test {
    std::string dir = make_temp_dir();
    void TearDown() override { remove_tree(dir); }
    std::string path(const char* name) { return dir + "/" + name; }
};

TEST_F(PaperSession, EveryKindOfTableAndAGraphInEachLog) {
    if (!have("pdflatex")) GTEST_SKIP() << "pdflatex is not installed: the LaTeX log is not compiled";
    // Names with LaTeX's and Markdown's specials, a label with more, and a 0/1 group.
    write_file(path("d.zvd"),
               "odd_data\n-999999\n"
               "p&q%r\nlabel_with_$_&_#_^_~_<b>_*x*\n8\n1\n2\n3\n4\n5\n7\n2\n6\n"
               "x$#^~{}\\\n_\n8\n2\n1\n4\n3\n6\n5\n3\n3\n"
               "<\xc3\xa9>|[\xce\xb1]*\n_\n8\n1\n1\n2\n2\n1\n2\n1\n2\n"
               "-1.b\n_\n8\n0\n1\n0\n1\n1\n0\n0\n1\n");
    const std::string a = "\"p&q%r\"", b = "\"x$#^~{}\\\"", g = "\"<\xc3\xa9>|[\xce\xb1]*\"",
                      h = "\"-1.b\"";
    std::string script = "log latex " + path("l.tex") + "\nlog markdown " + path("m.md") +
                         "\nlog html " + path("h.html") + "\nload " + path("d.zvd") +
                         "\ndescribe"
                         "\nsummarize " + a + " " + b + "\ncorrelate " + a + " " + b +
                         "\nregress " + a + " " + b + " diagnostics"
                         "\nlogit " + h + " " + a + "\nanova " + a + " " + b +
                         "\nttest " + a + " " + b + "\npairedt " + a + " " + b +
                         "\nsignedrank " + a + " " + b + "\nranksum " + a + " by " + h +
                         "\nkruskal " + a + " by " + g + "\nnormality " + a + " " + b +
                         "\ncrosstab " + g + " " + h + " exact\nsigntest " + a + " " + b +
                         "\ndurbinwatson " + a + "\nlist " + a + " " + b + "\nplot " + a +
                         " vs " + b + " save " + path("g.eps") + "\n";
    // Two sessions append to the same logs: each leaves a whole document.
    for (int session = 0; session < 2; session++) {
        BatchRun r = run_batch_text(script);
        ASSERT_EQ(0, r.status) << r.err;
        std::string out;
        int status = run_in(dir, "timeout 300 pdflatex -interaction=nonstopmode -halt-on-error "
                                 "-no-shell-escape l.tex", &out);
        EXPECT_EQ(0, status) << out;
        EXPECT_EQ(std::string::npos, out.find("\n! ")) << out;
    }

    std::string latex = read_file(path("l.tex"));
    EXPECT_EQ(0u, latex.find("\\documentclass{article}\n"));
    EXPECT_EQ(latex.size() - 15, latex.find("\\end{document}\n"));
    EXPECT_NE(std::string::npos,
              latex.find("\\includegraphics[width=0.8\\linewidth]{" + path("g.pdf") + "}\n"
                         "\\caption{Plotted p\\&q\\%r vs x\\$\\#\\textasciicircum{}"
                         "\\textasciitilde{}\\{\\}\\textbackslash{}}"))
        << latex;
    // The graph's copies beside it, as pdflatex and a browser read them.
    EXPECT_EQ("%PDF", read_file(path("g.pdf")).substr(0, 4));
    EXPECT_EQ("\x89PNG", read_file(path("g.png")).substr(0, 4));
    std::string markdown = read_file(path("m.md"));
    EXPECT_NE(std::string::npos,
              markdown.find("![Plotted p\\&q%r vs x\\$\\#^\\~{}\\\\](<" + path("g.png") + ">)\n"));
    EXPECT_NE(std::string::npos, markdown.find("| p\\&q%r | 8 | label with \\$ \\& \\# ^ \\~ \\<b\\> \\*x\\* |"))
        << markdown;

    if (have("pdftotext")) {
        std::string text;
        ASSERT_EQ(0, run_in(dir, "pdftotext -enc UTF-8 l.pdf -", &text));
        for (const char* shown : {"label with $ & # ^ ~ <b> *x*", "Plotted p&q%r vs x$#^~{}\\",
                                  "Crosstab of <\xc3\xa9>|[[U+03B1]]* by -1.b"})
            EXPECT_NE(std::string::npos, text.find(shown)) << shown << "\n" << text;
    }
    if (!have("cmark-gfm")) GTEST_SKIP() << "cmark-gfm is not installed: the tables are not parsed";
    write_file(path("same_cells.py"), SAME_CELLS);
    std::string out;
    EXPECT_EQ(0, run_in(dir, "/usr/bin/python3 same_cells.py h.html m.md", &out)) << out;
    // The check saw every table the HTML log holds, both sessions' of every kind.
    std::string html = read_file(path("h.html"));
    size_t tables = 0;
    for (size_t p = html.find("<TABLE"); p != std::string::npos; p = html.find("<TABLE", p + 1))
        tables++;
    EXPECT_LT(40u, tables);
    EXPECT_EQ(0u, out.find(std::to_string(tables) + " tables\n")) << out;
}

}  // namespace
