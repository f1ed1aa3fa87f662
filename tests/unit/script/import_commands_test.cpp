/*
 * Runs short batch scripts that import and export datasets, and checks exit status, messages and
 * written files. Every test works in its own temporary directory, removed afterwards. A script
 * passes through two stages: a line whose words do not fit gives status 2, while an alert raised
 * by a running command gives status 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"
#include "testutil.h"

namespace {

struct ImportCommands : ::testing::Test {
    std::string dir = make_temp_dir();
    void TearDown() override { remove_tree(dir); }
};

TEST_F(ImportCommands, CsvWithItsSettingsThenExportAndBack) {
    write_file(dir + "/a.txt", "x|y\n1,5|n/a\n");
    std::string script = "import csv " + dir + "/a.txt delimiter ; decimal comma header no\n" +
                         "import csv " + dir + "/b.csv missing n/a\n" + "export csv " + dir +
                         "/c.csv y x\n" + "import csv " + dir + "/c.csv\n" + "describe\n";
    // The script only names b.csv, so writing it here is early enough: nothing is read until the
    // batch run.
    write_file(dir + "/b.csv", "x,y\n1.5,n/a\n");
    BatchRun r = run_batch_text(script);
    EXPECT_EQ(0, r.status) << r.err;
    // The variables in the dataset's order, as a list box gives them.
    EXPECT_EQ("x,y\n1.5,\n", read_file(dir + "/c.csv"));
    EXPECT_NE(
        std::string::npos,
        r.out.find("imprt>\tImported 2 variable(s) of 1 observation(s) from " + dir + "/c.csv"));
    EXPECT_NE(
        std::string::npos,
        r.out.find("exprt>\tExported 2 variable(s) of 1 observation(s) to " + dir + "/c.csv"));
}

TEST_F(ImportCommands, WordsThatDoNotFitStopBeforeAnythingRuns) {
    struct Case {
        std::string line, error;
    } cases[] = {
        {"import csv a.csv delimiter |", "one of ,|;|tab|space after \"delimiter\""},
        {"import csv a.csv decimal point", "comma after \"decimal\""},
        {"import csv a.csv header maybe", "yes|no after \"header\""},
        {"import sav a.sav missing x",
         "delimiter, decimal, header and missing only after import csv"},
        {"import sqlite a.db", "import sqlite FILE QUERY (the query in quotes)"},
        {"import dta a.dta b.dta", "one FILE after import dta"},
        {"import xls a.xls", "one of columns|rows|csv|sav|dta|sas|sqlite after import"},
        {"export tsv a.tsv", "csv after export"},
    };
    // The bad line comes second, after a valid describe, so the message must carry line number 2.
    // Comparing the whole error text also shows that nothing else was reported.
    for (const Case& c : cases) {
        BatchRun r = run_batch_text("describe\n" + c.line + "\n");
        EXPECT_EQ(2, r.status) << c.line;
        EXPECT_EQ("s.zb:2: expected " + c.error + "\n", r.err) << c.line;
    }
}

TEST_F(ImportCommands, AnAlertStopsTheScript) {
    BatchRun r = run_batch_text("import sqlite " + dir + "/none.db \"SELECT 1\"\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:1: Could not open requested file for reading / (" + dir +
                  "/none.db: No such file or directory)\n",
              r.err);
    // A file of two bare newlines has bytes but no data, and gets the same alert as an empty one.
    write_file(dir + "/e.csv", "\n\n");
    r = run_batch_text("import csv " + dir + "/e.csv\n");
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("s.zb:1: I can't import anything from " + dir + "/e.csv / It is empty\n", r.err);
}

}  // namespace
