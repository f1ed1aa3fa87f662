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
    out.close_table(400);
    // Each cell outgrows a line beside the first: a block of its own, each cut.
    ASSERT_EQ(1u + 10 * 5, area.lines.size());
    for (const std::string& line : area.lines) EXPECT_LE(line.size(), 1023u);
    EXPECT_EQ(1023u, area.lines[2].size());  // the title
    EXPECT_EQ(1023u, area.lines[3].size());  // the row

    char escaped[TEXT_SIZE];
    tex_escape(huge.c_str(), escaped);
    EXPECT_EQ(1022u, strlen(escaped));  // pairs of two: the last whole pair that fits
}

// A table of a header row, a rule and one data row: a label of label characters,
// then cells of width characters each, every one unique ("h12", "d12" padded).
void print_wide(Output& out, int label, int cells, int width) {
    char cell[TEXT_SIZE];
    out.open_table(cells + 1, "Wide");
    out.first_cell(("col" + std::string(label - 3, '.')).c_str(), ALIGN_CENTRE);
    for (int c = 1; c <= cells; c++) {
        snprintf(cell, sizeof cell, "%*s%d", width - (int)std::to_string(c).size(), "h", c);
        out.next_cell(cell, ALIGN_CENTRE);
    }
    out.end_row();
    out.print_rule(cells + 1);
    out.first_cell(("row" + std::string(label - 3, '.')).c_str(), ALIGN_RIGHT);
    for (int c = 1; c <= cells; c++) {
        snprintf(cell, sizeof cell, "%*s%d", width - (int)std::to_string(c).size(), "d", c);
        out.next_cell(cell, ALIGN_RIGHT);
    }
    out.end_row();
    out.close_table(2);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

// The line holds 1023 characters: the ten display codes and 1013 of the row. A row of
// exactly 1013 is printed as it always was; one more and the table comes in blocks,
// as many as the columns need at (1013 - label) / width a block.
TEST_F(Channel, RowsBeyondALineComeInBlocksOfColumnsThatFit) {
    struct Case {
        int label, cells, width;
        size_t blocks;
    } cases[] = {
        {13, 100, 10, 1},  // 13 + 100 * 10 = 1013: fits exactly
        {14, 100, 10, 2},  // 1014: 99 columns, then 1
        {26, 100, 14, 2},  // Summarize of 100: 70 columns, then 30
        {20, 200, 20, 5},  // List of 200: 49 a block
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.label) + " + " + std::to_string(k.cells) + " x " +
                     std::to_string(k.width));
        area.lines.clear();
        for (LogKind kind : {LOG_STANDARD, LOG_TEX, LOG_HTML}) {
            if (out.logs.log[kind].file) fclose(out.logs.log[kind].file);
            remove(path(kind).c_str());
            open(kind, 1, 0);
        }
        print_wide(out, k.label, k.cells, k.width);
        size_t per_block = (size_t)(1013 - k.label) / k.width;
        ASSERT_EQ(k.blocks, (k.cells + per_block - 1) / per_block);  // the case's own sum

        // Each block: a blank, its title, header, rule, row, a blank.
        ASSERT_EQ(6 * k.blocks, area.lines.size());
        std::string all;
        for (size_t b = 0; b < k.blocks; b++) {
            const std::string* block = &area.lines[6 * b];
            EXPECT_EQ(b == 0 ? "@f@Stbl>  Wide" : "@f@Stbl>  Wide (continued)", block[1]);
            size_t shown = std::min(per_block, k.cells - b * per_block);
            size_t row = 10 + k.label + shown * k.width;
            EXPECT_EQ(row, block[2].size());
            EXPECT_EQ(row, block[4].size());
            EXPECT_EQ(0u, block[4].find("@f@Stbl>  row..."));
            if (k.blocks == 1) EXPECT_EQ(std::string(1013, '-'), block[3].substr(10));
            if (k.blocks > 1) EXPECT_EQ(std::string(row - 10, '-'), block[3].substr(10));
            for (int i = 1; i <= 4; i++) all += block[i] + "\n";
        }
        std::string standard = log(LOG_STANDARD);
        std::string tex = log(LOG_TEX);
        std::string html = log(LOG_HTML);
        for (int c = 1; c <= k.cells; c++) {
            for (const char* side : {"h", "d"}) {
                std::string cell = side + std::to_string(c);
                std::string padded = std::string(k.width - cell.size(), ' ') + cell;
                EXPECT_EQ(1u, count(all, padded + (c == k.cells ? "\n" : ""))) << cell;
                EXPECT_EQ(1u,
                          count(standard, " " + cell + " ") + count(standard, " " + cell + "\n"))
                    << cell;
                EXPECT_EQ(1u, count(tex, " " + cell + " ")) << cell;
                EXPECT_EQ(1u, count(html, " " + cell + " </TD>")) << cell;
            }
        }
        EXPECT_EQ(k.blocks, count(standard, "tbl>  row..."));
        EXPECT_EQ(k.blocks, count(tex, "\\midinsert"));
        EXPECT_EQ(k.blocks, count(tex, "\\endinsert"));
        EXPECT_EQ(k.blocks, count(html, "<TABLE BORDER=2"));
        EXPECT_EQ(k.blocks, count(html, "</TABLE>"));
        EXPECT_EQ(2 * k.blocks, count(html, "<TR>"));
    }
}

// A table that fits is written as it comes, byte for byte as before; the whole
// table is also kept for saving, wide or not.
TEST_F(Channel, TheLastTableIsKeptWhole) {
    EXPECT_EQ(nullptr, out.last_table());
    print_wide(out, 26, 100, 14);
    const Table* t = out.last_table();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ("Wide", t->title);
    ASSERT_EQ(3u, t->rows());
    EXPECT_EQ(TABLE_CELLS, t->kind(0));
    EXPECT_EQ(TABLE_RULE, t->kind(1));
    EXPECT_EQ(101, t->cells(2));
    EXPECT_EQ("          d100", t->cell(2, 100).text);
    EXPECT_EQ(ALIGN_RIGHT, t->cell(2, 100).align);
    EXPECT_EQ(2, t->close_columns);
    worked_example();
    EXPECT_EQ("Sums_&_100%", out.last_table()->title);
    EXPECT_EQ(3u, out.last_table()->rows());
}

// A line printed inside a wide table (an aborted List) comes once, after the rows of
// the last block; inside one that fits it keeps its place between the rows.
TEST_F(Channel, ALineInsideATableIsPrintedOnce) {
    out.open_table(2, "T");
    out.first_cell("a", ALIGN_LEFT);
    out.end_row();
    out.print_line("abort", "stopped");
    out.close_table(2);
    EXPECT_EQ((std::vector<std::string>{" ", "@f@Stbl>  T", "@f@Stbl>  a", "abort>\tstopped", " "}),
              area.lines);

    area.lines.clear();
    std::string cell(600, 'x');
    out.open_table(3, "T");
    out.first_cell("a", ALIGN_LEFT);
    out.next_cell(cell.c_str(), ALIGN_LEFT);
    out.next_cell(cell.c_str(), ALIGN_LEFT);
    out.end_row();
    out.print_line("abort", "stopped");
    out.close_table(3);
    EXPECT_EQ((std::vector<std::string>{" ", "@f@Stbl>  T", "@f@Stbl>  a" + cell, " ", " ",
                                        "@f@Stbl>  T (continued)", "@f@Stbl>  a" + cell,
                                        "abort>\tstopped", " "}),
              area.lines);
}

// Rows that fit go out as they come (a List shows while it runs); a later row that
// does not holds the rest back, and nothing of either is lost. A cell holding a long
// name widens its column's block rather than being cut.
TEST_F(Channel, ALaterWideRowAndALongCellLoseNothing) {
    std::string name(300, 'n');
    out.open_table(5, "T");
    out.first_cell("label", ALIGN_LEFT);
    out.next_cell("first", ALIGN_LEFT);
    out.end_row();
    EXPECT_EQ("@f@Stbl>  labelfirst", area.lines.back());
    out.first_cell("label", ALIGN_LEFT);
    for (const std::string& c : {std::string(400, 'a'), name, std::string(400, 'b')})
        out.next_cell(c.c_str(), ALIGN_LEFT);
    out.end_row();
    EXPECT_EQ(3u, area.lines.size());  // held back
    out.close_table(5);
    // The first block goes on below the row printed whole: a (405) + name fit, then b.
    ASSERT_EQ((std::vector<std::string>{" ", "@f@Stbl>  T", "@f@Stbl>  labelfirst",
                                        "@f@Stbl>  label" + std::string(400, 'a') + name, " ", " ",
                                        "@f@Stbl>  T (continued)", "@f@Stbl>  label",
                                        "@f@Stbl>  label" + std::string(400, 'b'), " "}),
              area.lines);
}

// A table is held in memory only up to the budget: a long one that fits goes on
// as it came; a long wide one is printed in pieces, each piece in its blocks with
// the header rows again. Every cell is shown once, nothing is kept whole.
TEST_F(Channel, ATableBeyondTheBudgetIsPrintedInPiecesAndNotKept) {
    out.table_budget = 16 << 10;
    for (int columns : {3, 60}) {
        SCOPED_TRACE(columns);
        area.lines.clear();
        out.open_table(columns, "L");
        char cell[TEXT_SIZE];
        for (int c = 0; c < columns; c++)
            table_cell(out, c == 0, ALIGN_CENTRE, "%20s", ("h" + std::to_string(c)).c_str());
        out.end_row();
        out.print_rule(columns);
        const int ROWS = 200;
        for (int r = 0; r < ROWS; r++) {
            for (int c = 0; c < columns; c++) {
                snprintf(cell, sizeof cell, "%20s",
                         ("r" + std::to_string(r) + "c" + std::to_string(c)).c_str());
                table_cell(out, c == 0, ALIGN_RIGHT, "%s", cell);
            }
            out.end_row();
        }
        out.close_table(columns);
        ASSERT_NE(nullptr, out.last_table());
        EXPECT_FALSE(out.last_table()->whole);
        EXPECT_LT(out.last_table()->rows(), 200u);

        std::string all;
        size_t headers = 0, titles = 0;
        for (const std::string& l : area.lines) {
            EXPECT_LE(l.size(), 1023u);
            all += l + "\n";
            headers += l.rfind("@f@Stbl>                    h0", 0) == 0;
            titles += l.rfind("@f@Stbl>  L", 0) == 0;
        }
        for (int r = 0; r < ROWS; r += 37)
            for (int c = 1; c < columns; c += 7) {
                std::string want = "r" + std::to_string(r) + "c" + std::to_string(c);
                EXPECT_EQ(1u, count(all, " " + want + " ") + count(all, " " + want + "\n")) << want;
            }
        if (columns == 3) {
            // Printed as it came: one title, one header, a row a line.
            EXPECT_EQ(1u, titles);
            EXPECT_EQ(1u, headers);
            EXPECT_EQ(2u + 1 + 1 + ROWS + 1, area.lines.size());
        } else {
            // 60 columns of 20 are two blocks (the labels and 49 of them: 1000
            // characters; the labels and the last 10); several pieces of rows,
            // each of two blocks with the header.
            EXPECT_GT(titles, 2u);
            EXPECT_EQ(0u, titles % 2);
            EXPECT_EQ(titles, headers);
        }
    }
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
