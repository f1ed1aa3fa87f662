#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "data/csv_export.h"
#include "data/csv_import.h"
#include "data/file_items.h"
#include "data/table_import.h"
#include "data/zvd_file.h"

namespace {

using Strings = std::vector<std::string>;

struct Csv : CoreTest {
    int files = 0;
    std::string file(const std::string& text, const char* suffix = ".csv") {
        // The counter gives each text a new path, so files made earlier in a test stay as they
        // were.
        std::string path = dir + "/data" + std::to_string(files++) + suffix;
        write_file(path, text);
        return path;
    }
    bool import(const std::string& text, const CsvOptions& options = {}) {
        return import_csv_file(wb, host, file(text).c_str(), options);
    }
    // Every variable as name=v1,v2,... with missing values as NA.
    Strings contents() {
        Strings out;
        for (int v = 0; v < wb.data.variable_count; v++) {
            const Variable& var = wb.data.variables[v];
            std::string s = std::string(var.name) + "=";
            for (int k = 0; k < var.count; k++) {
                // Nine significant digits tell any two floats apart, so equal strings mean equal
                // values. They also show single-precision rounding: 22.8 appears as 22.7999992.
                char n[64];
                if (is_missing(wb, var.values[k]))
                    snprintf(n, sizeof n, "%sNA", k ? "," : "");
                else
                    snprintf(n, sizeof n, "%s%.9g", k ? "," : "", var.values[k]);
                s += n;
            }
            out.push_back(s);
        }
        return out;
    }
    // The report's lines after the first, without their tag.
    Strings report() {
        Strings out;
        // Index 0 is passed over. The tag is taken to be 7 characters long; substr throws if a
        // line is shorter than that.
        for (size_t i = 1; i < area.lines.size(); i++) out.push_back(area.lines[i].substr(7));
        return out;
    }
};

// One rule per fixture: what the file says, what the dataset holds.
TEST_F(Csv, EachRuleOfTheFormat) {
    struct Case {
        const char* what;
        std::string text;
        // In order: delimiter, decimal comma, header, extra missing words. A delimiter of 0 has it
        // found from the text, as in the -99 case, which is separated by commas.
        CsvOptions options;
        Strings want;
    } cases[] = {
        {"header, comma", "x,y\n1,2\n3,4\n", {}, {"x=1,3", "y=2,4"}},
        {"no header: the first row is all numbers", "1,2\n3,4\n", {}, {"V1=1,3", "V2=2,4"}},
        {"a data row with a text column is no header", "1,a\n2,b\n", {}, {"V1=1,2", "V2=1,2"}},
        {"quoted delimiter, quote and line break",
         "name,v\n\"a,b\",1\n\"say \"\"hi\"\"\",2\n\"two\nlines\",3\n",
         {},
         {"name=1,2,3", "v=1,2,3"}},
        {"NA forms and extra missing words",
         "a,b\nNA,1\nNaN,.\n,-99\n7,\"\"\n",
         {0, false, CSV_HEADER_AUTO, {"-99"}},
         {"a=NA,NA,NA,7", "b=1,NA,NA,NA"}},
        {"decimal comma with semicolons, found",
         "x;y\n1,5;2\n-0,25;3\n",
         {},
         {"x=1.5,-0.25", "y=2,3"}},
        {"decimal comma told, tab-separated",
         "x\ty\n1,5\t2\n",
         {'\t', true, CSV_HEADER_AUTO, {}},
         {"x=1.5", "y=2"}},
        {"BOM and CRLF", "\xEF\xBB\xBFx,y\r\n1,2\r\n3,4\r\n", {}, {"x=1,3", "y=2,4"}},
        {"tab found, spaces kept in names",
         "first name\tage\n1\t20\n",
         {},
         {"first name=1", "age=20"}},
        {"runs of blanks",
         "  a   b\n 1  2\n3 4\n",
         {' ', false, CSV_HEADER_AUTO, {}},
         {"a=1,3", "b=2,4"}},
        {"header told no: the names are text cells of numeric columns",
         "a,b\n1,2\n",
         {0, false, CSV_HEADER_NO, {}},
         {"V1=NA,1", "V2=NA,2"}},
        {"header told yes", "1,2\n3,4\n", {0, false, CSV_HEADER_YES, {}}, {"1=3", "2=4"}},
        {"names made valid and unique",
         "x,x,,\" y \",a\tb\n1,2,3,4,5\n",
         {',', false, CSV_HEADER_AUTO, {}},
         {"x=1", "x.2=2", "V3=3", "y=4", "a b=5"}},
        {"a long name cut", "abcdefghijklmnopqrstuvwxyz\n1\n", {}, {"abcdefghijklmnopqrs=1"}},
        {"blank lines are no rows", "x\n\n1\n\n2\n", {}, {"x=1,2"}},
        {"a plus sign and exponents", "x\n+1.5\n2e3\n-4E-2\n", {}, {"x=1.5,2000,-0.0399999991"}},
    };
    for (const Case& c : cases) {
        // The importer adds behind what is there, so without this reset the columns of the case
        // before would remain and a second x would become x.2.
        wb.data.variable_count = 0;
        area.clear();
        EXPECT_TRUE(import(c.text, c.options)) << c.what;
        EXPECT_EQ(c.want, contents()) << c.what;
    }
}

// R: write.csv(data.frame(Ozone=c(41,NA), Solar.R=c(190,118)))
TEST_F(Csv, RowLabelsOfWriteCsvAreKept) {
    // The empty heading over the row labels becomes row.names, and the report says so. The labels
    // 1 and 2 are read as numbers in spite of their quotes, so no coding is reported for them.
    EXPECT_TRUE(import("\"\",\"Ozone\",\"Solar.R\"\n\"1\",41,190\n\"2\",NA,118\n"));
    EXPECT_EQ((Strings{"row.names=1,2", "Ozone=41,NA", "Solar.R=190,118"}), contents());
    EXPECT_EQ((Strings{"Read as comma-separated (found), the first line the names",
                       "1 missing cell(s)", "Unnamed first column of row labels: row.names"}),
              report());

    // mtcars' labels are text: a category variable.
    wb.data.variable_count = 0;
    area.clear();
    EXPECT_TRUE(import("\"\",\"mpg\"\n\"Mazda RX4\",21\n\"Datsun 710\",22.8\n"));
    EXPECT_EQ((Strings{"row.names=1,2", "mpg=21,22.7999992"}), contents());
    EXPECT_STREQ("1=Mazda RX4 2=Datsun 710", wb.data.variables[0].label);

    // write.table leaves the labels' name out of the header.
    wb.data.variable_count = 0;
    // Two names stand over rows of three fields, so the first field is taken as the row label and
    // the names apply to the other two. r1 and r2 are text and become categories 1 and 2.
    EXPECT_TRUE(import("a b\nr1 1 2\nr2 3 4\n", {' ', false, CSV_HEADER_AUTO, {}}));
    EXPECT_EQ((Strings{"row.names=1,2", "a=1,3", "b=2,4"}), contents());
}

TEST_F(Csv, TextColumnsBecomeCategoriesInOrderOfFirstAppearance) {
    // setosa comes first and gets 1, versicolor gets 2, the third row uses 1 again, and virginica
    // gets 3. The variable's label holds the key to these codes.
    EXPECT_TRUE(
        import("Sepal.Length,Species\n5.1,setosa\n7,versicolor\n4.9,setosa\n6.3,virginica\n"));
    EXPECT_EQ((Strings{"Sepal.Length=5.0999999,7,4.9000001,6.30000019", "Species=1,2,1,3"}),
              contents());
    EXPECT_STREQ("1=setosa 2=versicolor 3=virginica", wb.data.variables[1].label);
    EXPECT_EQ("Species coded as categories: 1=setosa 2=versicolor 3=virginica", report().back());

    // The coding survives a save and a load.
    std::string saved = dir + "/iris.zvd";
    wb.data.label[0] = 0;
    dialogs.expect_file("Save a Dataset", saved);
    save_command(wb, host);
    dialogs.expect_file("Load a Dataset", saved);
    load_command(wb, host);
    // The codes mean nothing without the words they stand for, so it is the label that has to come
    // back from the file.
    EXPECT_STREQ("1=setosa 2=versicolor 3=virginica", wb.data.variables[1].label);
}

TEST_F(Csv, ALongCodingIsShortenedWithinTheDescription) {
    std::string text = "c\n";
    // In full the coding would take 1381 characters, from 1=category0 to 100=category99 with
    // blanks between. Only the label is shortened, ending in " ..."; the values still run up to
    // code 100.
    for (int i = 0; i < 100; i++) text += "category" + std::to_string(i) + "\n";
    EXPECT_TRUE(import(text));
    std::string label = wb.data.variables[0].label;
    EXPECT_LE(label.size(), (size_t)LABEL_SIZE - 1);
    EXPECT_EQ(0u, label.find("1=category0 2=category1 3=category2"));
    EXPECT_EQ(" ...", label.substr(label.size() - 4));
    EXPECT_EQ(100, wb.data.variables[0].count);
    EXPECT_FLOAT_EQ(100, wb.data.variables[0].values[99]);
}

TEST_F(Csv, MixedColumnsRaggedRowsAndBadQuotesAreReported) {
    EXPECT_TRUE(import("a,b\n1,2\nx,3\n4\n5,6,7\n\"bad\"q,8\n9,1e39\n10,Inf\n"));
    EXPECT_EQ((Strings{"a=1,NA,4,5,9,10", "b=2,3,NA,6,NA,NA"}), contents());
    EXPECT_EQ((Strings{"Read as comma-separated (found), the first line the names",
                       "4 missing cell(s)", "Line 3: \"x\" in a is not a number: missing",
                       "Line 4: 1 field(s) where 2 were expected: the rest are missing",
                       "Line 5: 3 field(s) where 2 were expected: the rest are dropped",
                       "Line 6: a quote out of place: the record is skipped",
                       "Line 7: \"1e39\" in column 2 is no number single precision holds: missing",
                       "Line 8: \"Inf\" in column 2 is no number single precision holds: missing"}),
              report());
}

TEST_F(Csv, ManyProblemsAreListedFirstAndThenCounted) {
    std::string text = "a,b\n";
    for (int i = 0; i < 30; i++) text += i % 2 ? "1,2\n" : "1\n";
    EXPECT_TRUE(import(text));
    Strings r = report();
    ASSERT_EQ(2u + 10 + 1, r.size());
    EXPECT_EQ("Line 2: 1 field(s) where 2 were expected: the rest are missing", r[2]);
    EXPECT_EQ("Line 20: 1 field(s) where 2 were expected: the rest are missing", r[11]);
    EXPECT_EQ("... and 5 more line(s) or cell(s) not read", r[12]);
}

TEST_F(Csv, AFileThatYieldsNothingIsAnAlert) {
    std::string empty = file("");
    dialogs.expect_alert("I can't import anything from " + empty, "It is empty");
    EXPECT_FALSE(import_csv_file(wb, host, empty.c_str(), {}));
    std::string names = file("a,b\n");
    dialogs.expect_alert("I can't import anything from " + names, "It holds no rows of data");
    EXPECT_FALSE(import_csv_file(wb, host, names.c_str(), {}));
    std::string open_quote = file("\"a,b\n1,2\n");
    dialogs.expect_alert("I can't import anything from " + open_quote,
                         "Line 1: a quoted field is not closed: the rest of the file is skipped");
    EXPECT_FALSE(import_csv_file(wb, host, open_quote.c_str(), {}));
    dialogs.expect_alert("Could not open requested file for reading",
                         "(" + dir + "/none.csv: No such file or directory)");
    EXPECT_FALSE(import_csv_file(wb, host, (dir + "/none.csv").c_str(), {}));
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_EQ(0, wb.data.present);
}

TEST_F(Csv, ImportGoesAfterTheVariablesThereAndKeepsNamesUnique) {
    add("x", {1});
    EXPECT_TRUE(import("x,y\n5,6\n"));
    EXPECT_EQ((Strings{"x=1", "x.2=5", "y=6"}), contents());
    // Entries 0 and 1 are the format line and the count of missing cells; notes on single columns
    // come after them.
    EXPECT_EQ("Column 1 \"x\" named x.2", report()[2]);
    EXPECT_EQ(0, wb.data.saved);
}

TEST_F(Csv, ExportThenImportGivesTheSameValuesAndNames) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so it is 16777216 before the export begins.
    // The others are written with enough digits to read back as the same float, such as 123456.79.
    add("x", {1.5f, 0.1f, -3e-7f, 16777217.0f, 123456.789f});
    add("with, comma", {2, wb.prefs.missing_value, 4});
    add("say \"hi\"", {7});
    std::string path = dir + "/out.csv";
    // An empty list of indexes stands for all variables. Rows run to the longest one, and a
    // missing value and a place past a variable's end both become an empty field, so the import
    // cannot tell the two apart.
    EXPECT_TRUE(export_csv_file(wb, host, path.c_str(), {}));
    EXPECT_EQ(
        "x,\"with, comma\",\"say \"\"hi\"\"\"\n1.5,2,7\n0.1,,\n-3e-07,4,\n16777216,,\n"
        "123456.79,,\n",
        read_file(path));
    Strings before = contents();
    wb.data.variable_count = 0;
    EXPECT_TRUE(import_csv_file(wb, host, path.c_str(), {}));
    Strings after = contents();
    // Shorter variables come back padded with missing values.
    EXPECT_EQ(before[0], after[0]);
    EXPECT_EQ("with, comma=2,NA,4,NA,NA", after[1]);
    EXPECT_EQ("say \"hi\"=7,NA,NA,NA,NA", after[2]);

    // Only the variables named, in the order given.
    EXPECT_TRUE(export_csv_file(wb, host, path.c_str(), {2, 0}));
    EXPECT_EQ(0u, read_file(path).find("\"say \"\"hi\"\"\",x\n7,1.5\n"));
    dialogs.expect_alert("Could not open requested file for writing",
                         "(" + dir + "/no/such.csv: No such file or directory)");
    EXPECT_FALSE(export_csv_file(wb, host, (dir + "/no/such.csv").c_str(), {}));
}

TEST(CsvCell, NumbersMissingWordsAndText) {
    float v;
    EXPECT_EQ(CELL_NUMBER, read_cell(" 2.5 ", false, {}, &v));
    EXPECT_FLOAT_EQ(2.5f, v);
    EXPECT_EQ(CELL_NUMBER, read_cell("1,5", true, {}, &v));
    EXPECT_FLOAT_EQ(1.5f, v);
    EXPECT_EQ(CELL_TEXT, read_cell("1.5", true, {}, &v));  // a thousands mark, maybe
    EXPECT_EQ(CELL_TEXT, read_cell("1,5", false, {}, &v));
    EXPECT_EQ(CELL_MISSING, read_cell("nan", false, {}, &v));
    EXPECT_EQ(CELL_MISSING, read_cell("n/a", false, {"n/a"}, &v));
    // An infinity has the form of a number but cannot be stored as one, so it gets a result apart
    // from text. The C library's strtof would read 0x10 as 16; here it counts as text.
    EXPECT_EQ(CELL_UNREADABLE, read_cell("-Inf", false, {}, &v));
    EXPECT_EQ(CELL_TEXT, read_cell("0x10", false, {}, &v));
    EXPECT_EQ(CELL_TEXT, read_cell("+-1", false, {}, &v));
    EXPECT_EQ(CELL_TEXT, read_cell("12abc", false, {}, &v));
}

TEST(ImportNames, ValidAndUnique) {
    EXPECT_EQ("Solar.R", valid_name("Solar.R", 1, false, {}));
    EXPECT_EQ("V4", valid_name(" \t", 4, false, {}));
    EXPECT_EQ("a b", valid_name("a\nb", 1, false, {}));
    // Cut on a whole character: 18 ASCII letters and a two-byte é do not fit 19.
    EXPECT_EQ(std::string(18, 'a'), valid_name(std::string(18, 'a') + "\xC3\xA9", 1, false, {}));
    // The first 19 letters are already taken as a name, so the cut moves back to 17 to make room
    // for .2 and the result is again 19 long.
    EXPECT_EQ("abcdefghijklmnopq.2",
              valid_name("abcdefghijklmnopqrstu", 1, false, {"abcdefghijklmnopqrs"}));
    EXPECT_EQ("x.3", valid_name("x", 1, false, {"x", "x.2"}));
    // No UTF-8 at all: cut at 19 bytes, never to nothing (a fuzzer's find).
    std::string bytes = "(" + std::string(30, '\x82');
    // 82 hex is a continuation byte in UTF-8, so looking back for the start of a character would
    // lead to the bracket at the front. The cut by bytes keeps 19 of them instead.
    EXPECT_EQ(bytes.substr(0, 19), valid_name(bytes, 1, false, {}));
}

}  // namespace

// A file longer than the window it is read in: a quoted field with a line break
// stands across the first window's end, a record with a quote out of place after
// it. The records, their lines and the report come out as for a short file.
TEST_F(Csv, AFileLongerThanItsWindowReadsAsOne) {
    const std::string row = "1,2" + std::string(61, ' ') + "\n";  // 64 bytes
    std::string text = "a,b\n";
    long rows = 0;
    const size_t quoted_at = ChunkedFile::DEFAULT_CHUNK - 5;
    // Ends with more than one row's length still free before quoted_at. The padding worked out
    // below is unsigned and would wrap if text had already come too close.
    while (text.size() + 2 * row.size() < quoted_at) {
        text += row;
        rows++;
    }
    // This filler line brings text.size() to exactly quoted_at. The next five bytes, from the 3 to
    // the line break inside the quotes, then reach the end of the first window with the field
    // still open.
    text += "1,2" + std::string(quoted_at - text.size() - 4, ' ') + "\n";
    rows++;
    // Lines rows + 2 and rows + 3: the window ends after the first.
    text += "3,\"4\n4\"\n";
    text += "5,\"6\"x\n";  // line rows + 4: refused
    for (int k = 0; k < 1000; k++) text += row;
    text += "7,8\n";
    ASSERT_TRUE(import(text));
    ASSERT_EQ(2, wb.data.variable_count);
    const Variable& a = wb.data.variables[0];
    // The filler rows, the quoted record, the 1000 rows and the closing 7,8; the refused record
    // adds none. So values[rows] is the 3, and the 1 after it belongs to the first of the 1000.
    ASSERT_EQ(rows + 1 + 1000 + 1, a.count);
    EXPECT_EQ(3.0f, a.values[rows]);
    EXPECT_EQ(1.0f, a.values[rows + 1]);
    EXPECT_EQ(7.0f, a.values[a.count - 1]);
    std::string refused = "Line " + std::to_string(rows + 4) + ": a quote out of place";
    bool reported = false;
    for (const std::string& line : report())
        reported = reported || line.find(refused) != std::string::npos;
    EXPECT_TRUE(reported) << refused;
}
