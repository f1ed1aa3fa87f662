#include <csv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "core_fixture.h"
#include "output/table_export.h"
#include "stats/summarize.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// The file read back by libcsv, an RFC 4180 reader that, unlike ours, trims the
// blanks around a field that is not quoted.
Records parse_csv(const std::string& text) {
    struct Reader {
        Records records;
        std::vector<std::string> fields;
    } r;
    csv_parser p;
    csv_init(&p, CSV_STRICT | CSV_STRICT_FINI);
    auto field = [](void* s, size_t n, void* data) {
        static_cast<Reader*>(data)->fields.emplace_back(static_cast<char*>(s), n);
    };
    auto record = [](int, void* data) {
        Reader* r = static_cast<Reader*>(data);
        r->records.push_back(std::move(r->fields));
        r->fields.clear();
    };
    EXPECT_EQ(text.size(), csv_parse(&p, text.data(), text.size(), field, record, &r))
        << csv_strerror(csv_error(&p));
    EXPECT_EQ(0, csv_fini(&p, field, record, &r));
    csv_free(&p);
    return r.records;
}

struct TableExport : CoreTest {
    std::string file = dir + "/t.csv";
};

// Every cell comes back as it was printed, padding and all: a comma, a quote, each
// kind of line break, blanks at either end, an empty cell; a shorter row is filled
// with empty fields so that every record has as many as the widest row.
TEST_F(TableExport, CellsRoundTripThroughACsvReader) {
    const Records cells = {
        {"  Name", "a,b", "say \"hi\""},
        {"two\nlines", "cr\rlf\r\n", "   12.500"},
        {"trailing  ", "", " , \" "},
        {"short"},
    };
    Output& out = wb.out;
    out.open_table(3, "Tricky, \"cells\"");
    for (size_t r = 0; r < cells.size(); r++) {
        for (size_t c = 0; c < cells[r].size(); c++)
            table_cell(out, c == 0, ALIGN_LEFT, "%s", cells[r][c].c_str());
        out.end_row();
        if (r == 0) out.print_rule(3);
    }
    out.print_line("abort", "a line inside the table is no row");
    out.close_table(3);

    ASSERT_TRUE(save_table_csv(wb, host, {file}));
    Records want = cells;
    want[3].resize(3);
    EXPECT_EQ(want, parse_csv(read_file(file)));
    // Ends of records as RFC 4180 has them; a field needing none is bare.
    EXPECT_EQ(0u, read_file(file).find("\"  Name\",\"a,b\",\"say \"\"hi\"\"\"\r\n"));
    EXPECT_NE(std::string::npos, read_file(file).find("\r\nshort,,\r\n"));
    EXPECT_EQ("table>\tSaved the table \"Tricky, \"cells\"\" (4 row(s), 3 column(s)) to " + file,
              area.lines.back());
}

// A table wider than a line is printed in blocks but saved whole: Summarize of 100
// variables is a header, two counts and twelve statistics, each of 101 cells.
TEST_F(TableExport, AWideTableIsSavedWhole) {
    std::vector<int> all;
    for (int j = 1; j <= 100; j++)
        all.push_back(add(("v" + std::to_string(j)).c_str(), {(float)j, (float)j + 2}));
    summarize(wb, host, {all, 1, 2});
    ASSERT_TRUE(save_table_csv(wb, host, {file}));
    Records got = parse_csv(read_file(file));
    ASSERT_EQ(15u, got.size());
    for (const auto& record : got) EXPECT_EQ(101u, record.size());
    for (int j = 1; j <= 100; j++) {
        std::string name = "v" + std::to_string(j);
        EXPECT_EQ(std::string(14 - name.size(), ' ') + name, got[0][j]);
        std::string mean = std::to_string(j + 1) + ".000";
        EXPECT_EQ(std::string(14 - mean.size(), ' ') + mean, got[4][j]);
    }
    EXPECT_EQ("                    Mean  ", got[4][0]);
}

// Nothing to save is an alert; so is a file that cannot be written, and a FIFO is
// refused without being opened (a write would wait for a reader for ever).
TEST_F(TableExport, RefusalsAreAlertsAndChangeNothing) {
    dialogs.expect_alert("There is no table to save yet",
                         "The most recent table a command printed is saved");
    EXPECT_FALSE(save_table_csv(wb, host, {file}));
    EXPECT_FALSE(file_exists(file));

    wb.out.open_table(1, "t");
    wb.out.first_cell("x", ALIGN_LEFT);
    wb.out.end_row();
    wb.out.close_table(1);
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    dialogs.expect_alert("Could not open requested file for writing",
                         "(" + fifo + ": not a regular file)");
    EXPECT_FALSE(save_table_csv(wb, host, {fifo}));
    dialogs.expect_alert("Could not open requested file for writing",
                         "(" + dir + "/none/t.csv: No such file or directory)");
    EXPECT_FALSE(save_table_csv(wb, host, {dir + "/none/t.csv"}));
    EXPECT_TRUE(save_table_csv(wb, host, {file}));
    EXPECT_EQ("x\r\n", read_file(file));

    // A table too long to keep in memory (a List of millions of rows) is not saved.
    wb.out.table_budget = 4096;
    wb.out.open_table(1, "long");
    for (int r = 0; r < 1000; r++) {
        wb.out.first_cell("row", ALIGN_LEFT);
        wb.out.end_row();
    }
    wb.out.close_table(1);
    dialogs.expect_alert("The last table was too large to keep for saving",
                         "(File --> Export CSV... saves the data itself)");
    EXPECT_FALSE(save_table_csv(wb, host, {file}));
    EXPECT_EQ("x\r\n", read_file(file));
}

// The menu's command: before any table an alert and no selector; Cancel writes
// nothing.
TEST_F(TableExport, TheCommandAsksForAFileOnlyWhenThereIsATable) {
    dialogs.expect_alert("There is no table to save yet",
                         "The most recent table a command printed is saved");
    save_table_csv_command(wb, host);
    wb.out.open_table(1, "t");
    wb.out.first_cell("x", ALIGN_LEFT);
    wb.out.end_row();
    wb.out.close_table(1);
    dialogs.expect_file("Save the Last Table as CSV", "");
    save_table_csv_command(wb, host);
    dialogs.expect_file("Save the Last Table as CSV", file);
    save_table_csv_command(wb, host);
    EXPECT_EQ("x\r\n", read_file(file));
}

TEST(TableCsvCommand, SavesTheMostRecentTableOrStopsTheScript) {
    std::string dir = make_temp_dir();
    BatchRun none = run_batch_text("table csv " + dir + "/a.csv\n");
    EXPECT_EQ(1, none.status);
    EXPECT_EQ(
        "s.zb:1: There is no table to save yet / The most recent table a command printed "
        "is saved\n",
        none.err);
    BatchRun wrong = run_batch_text("describe\ntable tsv " + dir + "/a.csv\n");
    EXPECT_EQ(2, wrong.status);
    EXPECT_EQ("s.zb:2: expected csv after table\n", wrong.err);

    BatchRun r = run_batch_text("describe\ntable csv " + dir + "/a.csv\n");
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("\"Name                    \",\"Obs  \",Description\r\n", read_file(dir + "/a.csv"));
    remove_tree(dir);
}

}  // namespace
