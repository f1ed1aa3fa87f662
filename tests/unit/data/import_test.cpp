/*
 * Feeds small text files to the two ASCII importers and checks the variables, messages and boxes
 * that come of it. The column importer makes one variable per column and wants the same number of
 * items in each data line; the row importer makes one variable per data line, whatever its length.
 * Lines that begin with a word are skipped. The text goes into a file in a temporary directory,
 * which is opened and handed over, and contents() turns the resulting dataset into strings to
 * compare. One more test drives the command that asks for file and layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "workbench/workbench.h"
#include "data/ascii_import.h"
#include "fakes.h"
#include "testutil.h"

namespace {

struct Import : ::testing::Test {
    std::string dir = make_temp_dir();
    Workbench wb{};
    VectorSink area;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};

    void SetUp() override {
        set_default_preferences(wb.prefs);
        wb.out.set_area(&area);
    }
    void TearDown() override { remove_tree(dir); }

    std::string file(const std::string& text) {
        // The counter gives each text a path of its own, so a test can import several times
        // without one file replacing another.
        std::string path = dir + "/data" + std::to_string(files++);
        write_file(path, text);
        return path;
    }
    void columns(const std::string& text) {
        std::string path = file(text);
        ascii_import_columns(wb, host, fopen(path.c_str(), "r"), path.c_str());
    }
    void rows(const std::string& text) {
        std::string path = file(text);
        ascii_import_rows(wb, host, fopen(path.c_str(), "r"), path.c_str());
    }
    void add(const char* name, std::vector<float> values = {1}) {
        int v = add_variable(wb.data, name, "");
        for (float x : values) append_value(wb.data.variables[v], x);
    }
    // Every variable as name=v1,v2,...
    std::vector<std::string> contents() {
        std::vector<std::string> out;
        for (int v = 0; v < wb.data.variable_count; v++) {
            const Variable& var = wb.data.variables[v];
            std::string s = std::string(var.name) + "=";
            for (int k = 0; k < var.count; k++) {
                char n[64];
                // %g writes the missing code in full as -999999, since that has six digits, and a
                // large value short, as 3e+38.
                snprintf(n, sizeof n, "%s%g", k ? "," : "", var.values[k]);
                s += n;
            }
            out.push_back(s);
        }
        return out;
    }
    std::string lines(int n, const std::string& line) {
        std::string s;
        for (int i = 0; i < n; i++) s += line;
        return s;
    }
    int files = 0;
};

using Strings = std::vector<std::string>;

// Answers whatever box garbage makes the importer show.
struct AnyDialogs : Dialogs {
    int boxes = 0;
    void alert(const char*, const char*, const char*) override { boxes++; }
    void warn(const char*, const char*, const char*) override { boxes++; }
    int choice(const char*, const char*, const char*, const char*, const char*,
               const char*) override {
        return 1;
    }
    void message(const char*, const char*, const char*) override {}
    std::optional<std::string> input(const char*, const char*) override { return std::nullopt; }
    std::optional<std::string> select_file(int, const char*, const char*, const char*) override {
        return std::nullopt;
    }
};

TEST_F(Import, ColumnsSkipHeadersAndNumberOnwards) {
    columns("a b c\n1 2 3\n4 5 6\n");
    EXPECT_EQ((Strings{"col0=1,4", "col1=2,5", "col2=3,6"}), contents());
    EXPECT_STREQ("Column imported Data", wb.data.variables[0].label);
    EXPECT_EQ(1, wb.data.present);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ((Strings{"imprt>\tImported 3 variable(s)"}), area.lines);

    // The names col0 to col2 are taken by the first import, so the same file adds col3 to col5 and
    // overwrites nothing.
    columns("a b c\n1 2 3\n4 5 6\n");
    EXPECT_EQ(6, wb.data.variable_count);
    EXPECT_STREQ("col3", wb.data.variables[3].name);
    EXPECT_STREQ("col5", wb.data.variables[5].name);
}

TEST_F(Import, ColumnsSkipNumbersAlreadyInUse) {
    add("col1");
    add("col3");
    // Each column takes the lowest number not in use: 0, then 2 past col1, then 4 past col3.
    columns("1 2 3\n");
    EXPECT_EQ((Strings{"col1=1", "col3=1", "col0=1", "col2=2", "col4=3"}), contents());
}

// How items and lines are read, whatever the layout.
TEST_F(Import, ItemsAndLinesAreReadLikeAtofBetweenBlanks) {
    // Some of these are worth tracing. 1,5 is one item and reads as 1, since the number ends at
    // the comma. NA 3 is dropped as a line because it begins with a letter. But ,7 x is a data
    // line, and its two items, which do not start with a number, both read as 0.
    struct Case {
        const char* text;
        Strings want;
    } cases[] = {
        {"1\t\t2   3\n-4 1,5 .5", {"col0=1,-4", "col1=2,1", "col2=3,0.5"}},  // no final LF
        {"1 2\nNA 3\n# note\n\n3 4\n", {"col0=1,3", "col1=2,4"}},
        {"  +1 /2\n,7 x\n", {"col0=1,0", "col1=0,0"}},
        {"1 2 \r\n3 4 \r\n", {"col0=1,3", "col1=2,4"}},  // a DOS line end is a line end
        {"7 8", {"col0=7", "col1=8"}},
        {" \rx 9\n1 2\r", {"col0=1", "col1=2"}},
    };
    for (const Case& c : cases) {
        wb.data.variable_count = 0;
        area.clear();
        columns(c.text);
        EXPECT_EQ(c.want, contents()) << c.text;
    }
}

// Each item reads as atof reads it (cut at the 1023 characters of the field): the
// decimal rounded to double, then to float.
TEST_F(Import, ItemsReadAsAtofReadsThem) {
    std::vector<std::string> kinds = {"1.5", "-0.000001", "123456.789012", "16777217.0000000001",
                                      "+2",  "0x10",      "1,5",           "1e",
                                      "inf", "x",         "1e-50",         "1e50",
                                      "/3",  ",4",        "1\r2"};
    kinds.push_back(std::string("7") + '\0' + "8");
    kinds.push_back("5" + std::string(1500, '0'));
    std::vector<std::string> items = {"1"};  // a data line's first item starts with a number
    uint32_t x = 4;
    for (int i = 0; i < 300; i++) {
        // The unsigned product wraps modulo 2^32, which is well defined, and the fixed start gives
        // the same items on each run. The higher bits choose the kind because the low bits of such
        // a generator repeat after a short period.
        x = x * 1103515245u + 12345u;
        items.push_back(kinds[(x >> 16) % kinds.size()]);
    }
    std::string text;
    for (size_t i = 0; i < items.size(); i++) text += (i % 3 ? " " : "\t ") + items[i];
    rows(text + "\r\n");
    ASSERT_EQ(1, wb.data.variable_count);
    const Variable& row = wb.data.variables[0];
    // The count also shows that a carriage return or a NUL inside an item does not split it: 1\r2
    // stays one item and reads as 1.
    ASSERT_EQ((int)items.size(), row.count);
    for (size_t i = 0; i < items.size(); i++) {
        float want = (float)strtod(items[i].substr(0, TEXT_SIZE - 1).c_str(), nullptr);
        // Besides inf this catches 1e50, which fits a double but not a float, and the 5 with 1500
        // zeros. 1e-50 becomes 0, which is finite, and stays 0.
        if (!std::isfinite(want)) want = -999999;  // not finite: missing
        EXPECT_TRUE(want == row.values[i]) << i << ": " << items[i].substr(0, 30);
    }
}

// nan, inf and values beyond float range tell nothing about an observation. A line
// that begins with "nan" is no data line at all.
TEST_F(Import, ValuesThatAreNotFiniteAreMissing) {
    // -inf and +NAN at the start of a line do make a data line, so only the fifth line is skipped.
    // -4e38 is below the lowest float, about -3.4e38, and becomes missing, while 3e38 still fits.
    columns("1 nan\n-inf 2\n+NAN 1e39\n-4e38 3e38\nnan 5\n");
    EXPECT_EQ((Strings{"col0=1,-999999,-999999,-999999", "col1=-999999,2,-999999,3e+38"}),
              contents());
    wb.data.variable_count = 0;
    rows("1 inf -infinity NaN 1e39 2\n");
    EXPECT_EQ((Strings{"row0=1,-999999,-999999,-999999,-999999,2"}), contents());
}

TEST_F(Import, VaryingColumnsKeepTheRowsBefore) {
    dialogs.expect_alert("Number of Columns in Import File is Varying",
                         "I've given up after reading 1 observation(s)", "");
    // The first data line sets the number of columns, 3. The second has 2, so the import stops
    // there: nothing of 4 5 is kept, and 7 8 9 is not taken up although it would fit.
    columns("1 2 3\n4 5\n7 8 9\n");
    EXPECT_EQ((Strings{"col0=1", "col1=2", "col2=3"}), contents());

    wb.data.variable_count = 0;
    dialogs.expect_alert("Number of Columns in Import File is Varying",
                         "I've given up after reading 2 observation(s)", "");
    columns("1 2\n3 4\n5 6 7\n");
    EXPECT_EQ((Strings{"col0=1,3", "col1=2,4"}), contents());
}

TEST_F(Import, ColumnsRefusedWhenTheyDoNotAllFit) {
    wb.data.variable_limit = 100;
    char name[NAME_SIZE];
    for (int v = 0; v < 98; v++) {
        snprintf(name, sizeof name, "v%d", v);
        add(name);
    }
    dialogs.expect_alert("No room to add all these variables",
                         "A dataset holds at most 100 variables", "I'm not importing anything");
    // 98 + 3 would exceed 100, so not even the two columns that fit are added; the next file needs
    // 98 + 2 = 100 and goes in.
    columns("1 2 3\n");
    EXPECT_EQ(98, wb.data.variable_count);
    EXPECT_TRUE(area.lines.empty());
    columns("1 2\n");
    EXPECT_EQ(100, wb.data.variable_count);
}

TEST_F(Import, ColumnsWithoutDataAlert) {
    dialogs.expect_alert("I can't find anything in the specified file", "", "");
    columns("x y\nno numbers here\n");
    EXPECT_EQ(0, wb.data.variable_count);
    dialogs.expect_alert("I can't find anything in the specified file", "", "");
    columns("");
}

// 10001 lines once passed the limit; a limit of 50 truncates only a line beyond it.
TEST_F(Import, ColumnsHoldAtMostTheLimitsLines) {
    columns(lines(10001, "1 2\n"));
    EXPECT_EQ(10001, wb.data.variables[0].count);

    wb.data.observation_limit = 50;
    for (int n : {49, 50, 51}) {
        wb.data.variable_count = 0;
        if (n > 50)
            dialogs.expect_warn("There are More Observations than Zorvat can Hold!",
                                "A variable holds at most 50 observations",
                                "Data has been Truncated");
        // The added blank line is no observation: with 50 lines the limit is met exactly and no
        // warning may come.
        columns(lines(n, "3 4\n") + "\n");
        EXPECT_EQ(std::min(n, 50), wb.data.variables[1].count) << n;
        EXPECT_EQ(4.0f, wb.data.variables[1].values[std::min(n, 50) - 1]);
        EXPECT_EQ((size_t)std::min(n, 50), wb.data.variables[1].values.capacity());
    }
}

TEST_F(Import, TenThousandAndOneColumnsAreRefusedOnlyPastTheLimit) {
    columns(lines(10001, "1 ") + "\n");
    EXPECT_EQ(10001, wb.data.variable_count);
    EXPECT_STREQ("col10000", wb.data.variables[10000].name);

    wb.data.variable_count = 0;
    wb.data.variable_limit = 10000;
    dialogs.expect_alert("No room to add all these variables",
                         "A dataset holds at most 10000 variables", "I'm not importing anything");
    // One column too many refuses the whole file, unlike a line too many, which only cuts the data
    // off at the limit.
    columns(lines(10001, "1 ") + "\n");
    EXPECT_EQ(0, wb.data.variable_count);
}

TEST_F(Import, RowsMakeOneVariablePerDataLine) {
    add("row1");
    // The blank line and the label line make no variable and use up no number. row1 is taken, so
    // the three data lines become row0, row2 and row3. The last line counts though it has no line
    // end.
    rows("1 2 3\n\nlabel line\n4 5\n6");
    EXPECT_EQ((Strings{"row1=1", "row0=1,2,3", "row2=4,5", "row3=6"}), contents());
    EXPECT_STREQ("Row imported data", wb.data.variables[1].label);
    EXPECT_EQ((Strings{"imprt>\tImported 3 variable(s)"}), area.lines);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_TRUE(state.calls.empty()) << "the busy state is the caller's";

    area.clear();
    rows("no data\n\n");
    // Unlike the column importer, this one reports an empty result in the message area and shows
    // no box.
    EXPECT_EQ((Strings{"imprt>\tNo data to import in file"}), area.lines);
}

TEST_F(Import, RowsTruncateOnlyPastTheLimit) {
    rows(lines(10005, "2 ") + "\n");
    EXPECT_EQ(10005, wb.data.variables[0].count);
    wb.data.observation_limit = 50;
    for (int n : {50, 55}) {
        wb.data.variable_count = 0;
        if (n > 50)
            dialogs.expect_warn("Data being Row Imported has Too Many Observations",
                                "I'm truncating it", "A variable holds at most 50 observations");
        // With 55 values the last five are dropped and reading goes on at the next line: 7 becomes
        // row1, and the rest of the long line does not turn into a row.
        rows(lines(n, "2 ") + "\n7\n");
        EXPECT_EQ((Strings{"row0=" + std::string("2") + lines(49, ",2"), "row1=7"}), contents())
            << n;
    }
}

TEST_F(Import, RowsStopWhenTheDatasetIsFull) {
    const int LIMIT = 100;
    wb.data.variable_limit = LIMIT;
    char name[NAME_SIZE];
    for (int v = 0; v < LIMIT - 1; v++) {
        snprintf(name, sizeof name, "v%d", v);
        add(name);
    }
    rows("1\n\n");  // the blank line after the last row is no reason for an alert
    EXPECT_EQ(LIMIT, wb.data.variable_count);
    wb.data.variable_count--;
    area.clear();
    dialogs.expect_alert("Too Many Rows of Variables", "A dataset holds at most 100 variables", "");
    // 1 takes the last place and stays. The alert comes when 2 finds none, and the import ends
    // there, so 3 raises no second one.
    rows("1\n2\n3\n");
    EXPECT_EQ(LIMIT, wb.data.variable_count);
    EXPECT_EQ((Strings{"imprt>\tImported 1 variable(s)"}), area.lines);
}

// Garbage must never crash or overrun: long lines, NUL bytes, no line ends.
TEST_F(Import, GarbageIsReadWithoutHarm) {
    std::string garbage;
    unsigned x = 12345;
    for (int i = 0; i < 200000; i++) {
        x = x * 1103515245u + 12345u;
        garbage += (char)(x >> 16);
    }
    std::string long_item = "5" + std::string(50000, '0') + " 1\n";
    // Which boxes random bytes lead to is not known beforehand, so they cannot be scripted.
    AnyDialogs any;
    Host lenient{any, state};
    // The 1 before the garbage makes its first line a data line, so that random bytes are read as
    // items and not just skipped.
    for (const std::string& text : {garbage, "1" + garbage, long_item + long_item}) {
        wb.data.variable_count = 0;
        std::string path = file(text);
        ascii_import_rows(wb, lenient, fopen(path.c_str(), "r"), path.c_str());
        // Storage as read: no variable holds room beyond its count.
        for (int v = 0; v < wb.data.variable_count; v++)
            EXPECT_EQ((size_t)wb.data.variables[v].count, wb.data.variables[v].values.capacity());
        wb.data.variable_count = 0;
        ascii_import_columns(wb, lenient, fopen(path.c_str(), "r"), path.c_str());
        for (int v = 0; v < wb.data.variable_count; v++)
            EXPECT_EQ((size_t)wb.data.variables[v].count, wb.data.variables[v].values.capacity());
    }
    // The long items read as the number they start with.
    EXPECT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(2, wb.data.variables[1].count);
    EXPECT_EQ(1.0f, wb.data.variables[1].values[1]);
}

TEST_F(Import, CommandAsksForFileAndLayoutAndRemembersIt) {
    std::string path = file("1 2\n3 4\n");
    bool by_columns = true;  // as the windows start
    dialogs.expect_file("Import a Dataset", std::nullopt);
    ascii_import_command(wb, host, by_columns);
    EXPECT_EQ("Ready", state.status);
    EXPECT_FALSE(state.busy);

    dialogs.expect_file("Import a Dataset", dir + "/none");
    dialogs.expect_alert("Could not open requested file for reading",
                         "(" + dir + "/none: No such file or directory)", "");
    ascii_import_command(wb, host, by_columns);

    dialogs.expect_file("Import a Dataset", path);
    // Answer 3 gives up and imports nothing, while 2, below, stands for rows.
    dialogs.expect_choice("ASCII data is in which format?", "", "", 3);
    ascii_import_command(wb, host, by_columns);
    EXPECT_EQ(0, wb.data.variable_count);

    dialogs.expect_file("Import a Dataset", path);
    dialogs.expect_choice("ASCII data is in which format?", "", "", 2);
    ascii_import_command(wb, host, by_columns);
    EXPECT_EQ((Strings{"row0=1,2", "row1=3,4"}), contents());

    // No button: the layout chosen last time.
    dialogs.expect_file("Import a Dataset", path);
    dialogs.expect_choice("ASCII data is in which format?", "", "", 0);
    // The call changes by_columns: the rows chosen before left it false, so this import is by rows
    // again and adds row2 and row3.
    ascii_import_command(wb, host, by_columns);
    EXPECT_EQ(4, wb.data.variable_count);
    EXPECT_STREQ("row3", wb.data.variables[3].name);
    EXPECT_EQ("Ready", state.status);
    EXPECT_FALSE(state.busy);
    EXPECT_FALSE(by_columns);
}

}  // namespace

// A row import whose file is cut short while it is read (at the warning of the
// first row, which is longer than a variable may be; the second row stands past
// a window of blank lines) fails with the alert and adds nothing.
TEST_F(Import, ARowImportCutShortWhileItIsReadAddsNothing) {
    add("kept", {7, 8});
    wb.data.present = 1;
    wb.data.saved = 1;
    wb.data.observation_limit = 3;
    std::string path =
        file("1 2 3 4\n" + std::string(ChunkedFile::DEFAULT_CHUNK + (4u << 20), '\n') + "5 6\n");
    CuttingDialogs boxes;
    boxes.path = path;
    // 2000 bytes keep the whole first row, which takes 8, but cut off the second, so the loss
    // shows only when reading goes on after the warning.
    boxes.size = 2000;
    Host cutting{boxes, state};
    boxes.expect_warn("Data being Row Imported has Too Many Observations", "I'm truncating it",
                      "A variable holds at most 3 observations");
    boxes.expect_alert("Cannot Load all data in Dataset",
                       "The file was cut short or could not be read to its end",
                       "(the data in memory is as it was)");
    ascii_import_rows(wb, cutting, fopen(path.c_str(), "r"), path.c_str());
    // The first row was read before the cut and still does not appear: rows already read are given
    // up with the rest.
    EXPECT_EQ(std::vector<std::string>{"kept=7,8"}, contents());
    // The dataset is as it was, so it still counts as saved.
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_TRUE(area.lines.empty());
}
