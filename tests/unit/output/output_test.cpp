#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <type_traits>
#include <utility>
#include <vector>

#include "fakes.h"
#include "output/output.h"
#include "testutil.h"

namespace {

struct Channel : ::testing::Test {
    std::string dir = make_temp_dir();
    VectorSink area;
    Output out;

    void SetUp() override { out.set_area(&area); }
    void TearDown() override {
        for (LogEntry& e : out.logs.log)
            if (e.file) fclose(e.file);
        remove_tree(dir);
    }
    std::string path(LogKind k) { return dir + "/log" + std::to_string(k); }
    void open(LogKind k, int logging, int verbose) {
        LogEntry& e = out.logs.log[k];
        e.file = fopen(path(k).c_str(), "a");
        e.logging = logging;
        e.verbose = verbose;
    }
    std::string log(LogKind k) { return read_file(path(k)); }

    // Three columns: a centred header row, a rule, a data row of a right, a left
    // and a centred cell.
    void worked_example() {
        out.open_table(3, "Sums_&_100%");
        out.first_cell("   a    ", ALIGN_CENTRE);
        out.next_cell("   b    ", ALIGN_CENTRE);
        out.next_cell("   c    ", ALIGN_CENTRE);
        out.end_row();
        out.print_rule(3);
        out.first_cell("  1.5000", ALIGN_RIGHT);
        out.next_cell("x_1     ", ALIGN_LEFT);
        out.next_cell("        ", ALIGN_CENTRE);
        out.end_row();
        out.close_table(3);
    }
};

TEST_F(Channel, WorkedTableReachesEveryTargetByteForByte) {
    open(LOG_STANDARD, 1, 0);
    open(LOG_TEX, 1, 0);
    open(LOG_HTML, 1, 0);
    worked_example();

    std::string dashes(80, '-');
    std::vector<std::string> want_area = {
        " ",
        "@f@Stbl>  Sums_&_100%",
        "@f@Stbl>     a       b       c    ",
        "@f@Stbl>  " + dashes,
        "@f@Stbl>    1.5000x_1             ",
        " ",
    };
    EXPECT_EQ(want_area, area.lines);

    EXPECT_EQ("\n\ntbl>     a       b       c    \ntbl>  " + dashes +
                  "\ntbl>    1.5000x_1             \n\n\n",
              log(LOG_STANDARD));

    std::string tex =
        "\n\n\\midinsert\n\n\\centerline{Sums\\_\\&\\_100\\%}\n\n\\bigskip\n\n"
        "\n\n%\n%  This table macro is taken from _The TeX Book_ ((C) 1992) pg. 246\n%\n\n"
        "\n\n$$\n\\vbox{\\offinterlineskip\n\\hrule\n\\halign{&\\vrule#&\n\t"
        "\\strut\\quad\\hfil#\\quad\\cr\n"
        "height2pt\n&\t\\omit\t&&\t\\omit\t&&\t\\omit\t&\\cr\n"
        "&\t\\hfill    a     \\hfill\t&&\t\\hfill    b     \\hfill\t&"
        "&\t\\hfill    c     \\hfill\t&\\cr\n"
        "height2pt\n&\\omit&&\\omit&&\\omit&\\cr\n\\noalign{\\hrule}"
        "height2pt\n&\\omit&&\\omit&&\\omit&\\cr\n"
        "&\t\\hfill   1.5000 \t&&\t x\\_1      \\hfill\t&&\t\\hfill          \\hfill\t&\\cr\n"
        "height2pt\n&\t\\omit\t&&\t\\omit\t&&\t\\omit\t&\\cr}\n\\hrule}\n$$\n\\endinsert\n\n";
    EXPECT_EQ(tex, log(LOG_TEX));

    std::string html =
        "<CENTER> <TABLE BORDER=2 CELLPADDING=5> <CAPTION> Sums_&amp;_100% </CAPTION>\n"
        "<TR> <TD align=CENTER>    a     </TD>\n<TD align=CENTER>    b     </TD>\n"
        "<TD align=CENTER>    c     </TD>\n</TR>\n"
        "<TR> <TD align=RIGHT>   1.5000 </TD>\n<TD align=LEFT> x_1      </TD>\n"
        "<TD align=CENTER> &nbsp; </TD>\n</TR>\n"
        "</TABLE> </CENTER><BR>\n";
    EXPECT_EQ(html, log(LOG_HTML));
}

TEST_F(Channel, PlainLinesReachOnlyVerboseLogs) {
    open(LOG_STANDARD, 1, 0);
    out.print_line("summ", "Variable Summary");
    EXPECT_EQ(std::vector<std::string>{"summ>\tVariable Summary"}, area.lines);
    EXPECT_EQ("", log(LOG_STANDARD));

    out.logs.log[LOG_STANDARD].verbose = 1;
    open(LOG_TEX, 1, 1);
    open(LOG_HTML, 1, 1);
    out.print_line("summ", "Variable Summary");
    EXPECT_EQ("summ>\tVariable Summary\n", log(LOG_STANDARD));
    EXPECT_EQ("%\tsumm>\tVariable Summary\n", log(LOG_TEX));
    EXPECT_EQ("<P> summ>\tVariable Summary\n</P>\n", log(LOG_HTML));

    // Logging off stops everything, verbose or not.
    out.logs.log[LOG_STANDARD].logging = 0;
    out.print_line("summ", "again");
    out.open_table(1, "t");
    EXPECT_EQ("summ>\tVariable Summary\n", log(LOG_STANDARD));
}

TEST_F(Channel, OnlyHtmlLogging) {
    open(LOG_HTML, 1, 0);
    worked_example();
    std::string html = log(LOG_HTML);
    size_t rows = 0;
    for (size_t p = html.find("<TR>"); p != std::string::npos; p = html.find("<TR>", p + 1)) rows++;
    EXPECT_EQ(2u, rows);
    EXPECT_EQ(
        0u, html.find(
                "<CENTER> <TABLE BORDER=2 CELLPADDING=5> <CAPTION> Sums_&amp;_100% </CAPTION>\n"));
    EXPECT_EQ(html.size() - strlen("</TABLE> </CENTER><BR>\n"),
              html.rfind("</TABLE> </CENTER><BR>\n"));
    EXPECT_EQ(6u, area.lines.size());
}

// Names, labels and titles come from data files: in the HTML log they stay text.
// The other targets receive them unchanged.
TEST_F(Channel, HtmlLogEscapesTextFromData) {
    open(LOG_STANDARD, 1, 1);
    open(LOG_HTML, 1, 1);
    out.print_line("lbl", "<script>x & y</script>");
    out.open_table(2, "<b>A&B</b>");
    out.first_cell("a<b", ALIGN_LEFT);
    out.next_cell("  ", ALIGN_RIGHT);
    out.end_row();
    out.close_table(2);
    EXPECT_EQ(
        "<P> lbl>\t&lt;script&gt;x &amp; y&lt;/script&gt;\n</P>\n"
        "<CENTER> <TABLE BORDER=2 CELLPADDING=5> <CAPTION> &lt;b&gt;A&amp;B&lt;/b&gt; </CAPTION>\n"
        "<TR> <TD align=LEFT> a&lt;b </TD>\n<TD align=RIGHT> &nbsp; </TD>\n</TR>\n"
        "</TABLE> </CENTER><BR>\n",
        log(LOG_HTML));
    EXPECT_EQ("lbl>\t<script>x & y</script>\n\n\ntbl>  a<b  \n\n\n", log(LOG_STANDARD));
    EXPECT_EQ("@f@Stbl>  <b>A&B</b>", area.lines[2]);
}

TEST(HtmlEscape, CutsBeforeAnEntityThatWouldNotFit) {
    char out[TEXT_SIZE];
    std::string amps(1000, '&');
    html_escape(amps.c_str(), out);
    EXPECT_EQ(204u * 5, strlen(out));  // 1023 / 5 whole entities
    EXPECT_EQ(0, strncmp(out + strlen(out) - 5, "&amp;", 5));
    html_escape("100% \"quoted\" _x_", out);
    EXPECT_STREQ("100% \"quoted\" _x_", out);
}

TEST_F(Channel, RulesAndOmittedCellsFollowTheColumnCount) {
    open(LOG_STANDARD, 1, 0);
    out.print_rule(0);
    out.print_rule(2);
    out.print_rule(-1);
    EXPECT_EQ("tbl>  " + std::string(20, '-') + "\ntbl>  " + std::string(60, '-') + "\ntbl>  \n",
              log(LOG_STANDARD));

    open(LOG_TEX, 1, 0);
    out.close_table(1);
    std::string tex = log(LOG_TEX);
    EXPECT_EQ("height2pt\n&\t\\omit\t&\\cr}\n\\hrule}\n$$\n\\endinsert\n\n", tex);
}

TEST_F(Channel, UnknownAlignmentSkipsTexAndHtml) {
    open(LOG_STANDARD, 1, 0);
    open(LOG_TEX, 1, 0);
    open(LOG_HTML, 1, 0);
    out.first_cell("q", 7);
    out.end_row();
    EXPECT_EQ("tbl>  q\n", log(LOG_STANDARD));
    EXPECT_EQ("\\cr\n", log(LOG_TEX));
    EXPECT_EQ("", log(LOG_HTML));
}

TEST_F(Channel, OverlongTextIsCutNeverOverrun) {
    open(LOG_STANDARD, 1, 1);
    open(LOG_TEX, 1, 1);
    std::string huge(5000, '%');
    out.print_line("t", huge.c_str());
    out.open_table(400, huge.c_str());
    out.first_cell(huge.c_str(), ALIGN_CENTRE);
    for (int i = 0; i < 10; i++) out.next_cell(huge.c_str(), ALIGN_LEFT);
    out.end_row();
    out.print_rule(400);
    ASSERT_EQ(5u, area.lines.size());
    for (const std::string& line : area.lines) EXPECT_LE(line.size(), 1023u);
    EXPECT_EQ(1023u, area.lines[4].size());

    char escaped[TEXT_SIZE];
    tex_escape(huge.c_str(), escaped);
    EXPECT_EQ(1022u, strlen(escaped));  // pairs of two: the last whole pair that fits
}

// The escapes write into a whole line's buffer: a shorter array or a bare pointer
// is refused when the call is compiled, not overrun when it runs.
static_assert(std::is_convertible_v<char (&)[TEXT_SIZE], TextBuffer<TEXT_SIZE>>);
static_assert(!std::is_convertible_v<char (&)[NAME_SIZE], TextBuffer<TEXT_SIZE>>);
static_assert(!std::is_convertible_v<char (&)[2 * TEXT_SIZE], TextBuffer<TEXT_SIZE>>);
static_assert(!std::is_convertible_v<char*, TextBuffer<TEXT_SIZE>>);

TEST(TexEscape, BackslashesBeforeTheFiveSpecials) {
    char out[TEXT_SIZE];
    tex_escape("a$b%c&d#e_f", out);
    EXPECT_STREQ("a\\$b\\%c\\&d\\#e\\_f", out);
}

// Characters that would stop plain TeX outside math are written as their symbols,
// so that a name or label holding them still typesets.
TEST(TexEscape, CharactersThatWouldStopTeX) {
    char out[TEXT_SIZE];
    tex_escape("g\\h{i}j^k~l", out);
    EXPECT_STREQ("g$\\backslash$h$\\{$i$\\}$j\\^{}k\\~{}l", out);
    std::string doc = std::string("\\hbox{") + out + "}\\bye\n";
    std::string dir = make_temp_dir();
    write_file(dir + "/t.tex", doc);
    std::string cmd = "cd '" + dir + "' && tex -interaction=nonstopmode t.tex >out.txt 2>&1";
    EXPECT_EQ(0, system(cmd.c_str())) << read_file(dir + "/out.txt");
    remove_tree(dir);
}

// The font and character code of every character TeX sets, from dvitype's listing.
std::vector<std::pair<std::string, int>> set_characters(const std::string& dvi) {
    std::string listing = dvi + ".typ";
    std::string cmd = "dvitype '" + dvi + "' >'" + listing + "' 2>&1";
    if (system(cmd.c_str()) != 0) return {};
    std::vector<std::pair<std::string, int>> set;
    std::istringstream in(read_file(listing));
    std::string line, font;
    while (std::getline(in, line)) {
        size_t at = line.find("current font is ");
        if (at != std::string::npos) {
            std::istringstream(line.substr(at + 16)) >> font;
            continue;
        }
        at = line.find(": setchar");
        if (at != std::string::npos) set.emplace_back(font, atoi(line.c_str() + at + 9));
    }
    return set;
}

// In the text font "<", ">" and "|" are the glyphs of ¡, ¿ and an em dash: from data
// they are set in math, where plain TeX takes them from the math italic ("<" and
// ">", codes 60 and 62) and the symbol font ("|", code 106).
TEST(TexEscape, ComparisonsAndBarAreSetInMath) {
    char out[TEXT_SIZE];
    tex_escape("x<1|y>2", out);
    EXPECT_STREQ("x$<$1$|$y$>$2", out);

    std::string dir = make_temp_dir();
    write_file(dir + "/t.tex", std::string("\\hbox{") + out + "}\\bye\n");
    std::string cmd = "cd '" + dir + "' && tex -interaction=nonstopmode t.tex >out.txt 2>&1";
    ASSERT_EQ(0, system(cmd.c_str())) << read_file(dir + "/out.txt");
    using Set = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ((Set{{"cmr10", 'x'},
                   {"cmmi10", 60},
                   {"cmr10", '1'},
                   {"cmsy10", 106},
                   {"cmr10", 'y'},
                   {"cmmi10", 62},
                   {"cmr10", '2'},
                   {"cmr10", '1'}}),  // the page number
              set_characters(dir + "/t.dvi"));
    remove_tree(dir);
}

TEST(IsBlank, EmptyAndSpacesOnly) {
    EXPECT_EQ(1, is_blank(""));
    EXPECT_EQ(1, is_blank("    "));
    EXPECT_EQ(0, is_blank(" \t "));
    EXPECT_EQ(0, is_blank(" x "));
}

}  // namespace

namespace {

// Every expected text written out: printf's fixed form where it fits the room,
// "n.a." right-aligned in the width for what is not a number, and otherwise the
// exponent form, a blank before it, as many digits as the room leaves.
TEST(FormatNumber, FixedNotAvailableOrExponentWithinTheCell) {
    struct Case {
        double value;
        int width, decimals, room;
        const char* want;
    } cases[] = {
        {4.5, 6, 4, 0, "4.5000"},
        {12.5, 6, 4, 14, "12.5000"},  // a last cell may be longer than its width
        {-2.25, 14, 3, 0, "        -2.250"},
        {NAN, 14, 3, 0, "          n.a."},
        {-NAN, 10, 6, 0, "      n.a."},
        {INFINITY, 6, 4, 14, "  n.a."},
        {-INFINITY, 1, 3, ANY_ROOM, "n.a."},
        {8589934592.0, 14, 3, 0, "8589934592.000"},    // 2^33: exactly 14
        {17179869184.0, 14, 3, 0, " 1.7179869e+10"},   // 2^34: 15 in fixed form
        {-17179869184.0, 14, 3, 0, " -1.717987e+10"},  // the sign costs a digit
        {1e30, 6, 4, 14, " 1.0000000e+30"},
        {1e-30, 14, 3, 0, "         0.000"},  // small is not wide
        {123456.0, 8, 6, 0, " 1.2e+05"},
        {1e300, 6, 4, 0, "1e+300"},  // no room for the blank: the leading digit still
        {1e30, 1, 6, ANY_ROOM, "1000000000000000019884624838656.000000"},
    };
    for (const Case& c : cases) {
        char text[TEXT_SIZE];
        format_number(text, c.value, c.width, c.decimals, c.room);
        EXPECT_STREQ(c.want, text) << c.value << " " << c.width << "." << c.decimals;
    }
}

}  // namespace
