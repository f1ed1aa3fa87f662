// File -> Import CSV..., Import SPSS/Stata/SAS..., Import from SQLite... and Export
// CSV... in the real windows, recorded, and the record replayed by batch mode.
#include "gui_harness.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/import_window.h"
#include "script/batch.h"
#include "script/script_recorder.h"
#include "testutil.h"

namespace {

// The trigger is followed by a turn of the toolkit's event loop, so that what the press causes has
// happened when the caller checks it.
void press(FL_OBJECT* obj) {
    fl_trigger_object(obj);
    fl_check_forms();
}

// Each newline ends a line and is dropped. Text after the last newline is left out: "a\nb" gives
// only "a".
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

struct ImportWindows : GuiTest {
    // The record's path is built from dir, so dir must stay declared before it.
    std::string dir = make_temp_dir();
    std::string record = dir + "/session.zb";
    ScriptRecorder recorder;

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(recorder.open(record.c_str()));
        a.wb.recorder = &recorder;
    }
    // The recorder is a member of the fixture and the workbook holds its address, so the address
    // is cleared first. This also serves a test that stopped at a failed ASSERT.
    void TearDown() override {
        a.wb.recorder = nullptr;
        remove_tree(dir);
        GuiTest::TearDown();
    }
    std::string names() {
        std::string s;
        for (int v = 0; v < a.wb.data.variable_count; v++)
            s += std::string(v ? " " : "") + a.wb.data.variables[v].name;
        return s;
    }
};

TEST_F(ImportWindows, EachImportAndTheExportRecordedAndReplayed) {
    std::string csv = dir + "/eu.csv", out = dir + "/out.csv", db = dir + "/d.db";
    // With a semicolon as delimiter, "1,5" is one number, 1.5. NA and -1 must both come out
    // missing, and the words of kind become codes.
    write_file(csv, "x;y;kind\n1,5;NA;a\n2,5;-1;b\n");
    sqlite3* d;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &d));
    // One row against the two already in the data: the export's second line must therefore end in
    // an empty field.
    sqlite3_exec(d, "CREATE TABLE t(v REAL); INSERT INTO t VALUES(4.5);", nullptr, nullptr,
                 nullptr);
    sqlite3_close(d);

    CsvOptionsWindow& w = csv_options_window();
    // The answer to the file dialog is set before the menu item runs, because the dialog comes up
    // during that call.
    dialogs->expect_file("Import a CSV File", csv);
    run_menu_item(a, MenuItem::FILE_IMPORT_CSV);
    ASSERT_TRUE(w.form->visible);
    EXPECT_FALSE(active(a.main.menu[MENU_FILE]));
    fl_set_choice(w.delimiter, 3);  // Semicolon
    fl_set_button(w.decimal_comma, 1);
    fl_set_input(w.missing, "-1 n/a");
    press(w.ok);
    EXPECT_FALSE(w.form->visible);
    EXPECT_EQ("x y kind", names());
    EXPECT_FLOAT_EQ(2.5f, a.wb.data.variables[0].values[1]);
    EXPECT_EQ(a.wb.prefs.missing_value, a.wb.data.variables[1].values[1]);
    // The codes 1 and 2 are the values of kind, and the label keeps their words. The export below
    // writes the codes.
    EXPECT_STREQ("1=a 2=b", a.wb.data.variables[2].label);
    EXPECT_TRUE(active(a.main.menu[MENU_FILE]));

    // Cancel imports nothing and records nothing.
    dialogs->expect_file("Import a CSV File", csv);
    run_menu_item(a, MenuItem::FILE_IMPORT_CSV);
    press(w.cancel);
    EXPECT_EQ(3, a.wb.data.variable_count);

    SqliteWindow& s = sqlite_window();
    run_menu_item(a, MenuItem::FILE_IMPORT_SQLITE);
    ASSERT_TRUE(s.form->visible);
    // Here the file is asked for by Browse, not by the menu item, so the answer is set after the
    // window is open.
    dialogs->expect_file("Import from SQLite", db);
    press(s.browse);
    EXPECT_EQ(db, fl_get_input(s.file));
    // The quoted name with a space makes the recorder quote the whole query and double the quotes
    // inside it.
    fl_set_input(s.query, "SELECT v AS \"from db\" FROM t");
    press(s.ok);
    EXPECT_EQ("x y kind from db", names());

    dialogs->expect_file("Export a CSV File", out);
    run_menu_item(a, MenuItem::FILE_EXPORT_CSV);
    EXPECT_EQ("x,y,kind,from db\n1.5,,1,4.5\n2.5,,2,\n", read_file(out));

    a.wb.recorder = nullptr;
    recorder.close();
    std::vector<std::string> script = lines_of(read_file(record));
    // The two imports and the export follow two opening lines. Had the cancelled import been
    // recorded, there would be six.
    ASSERT_EQ(5u, script.size()) << read_file(record);
    EXPECT_EQ("import csv " + csv + " delimiter ; decimal comma missing -1 missing n/a", script[2]);
    EXPECT_EQ("import sqlite " + db + " \"SELECT v AS \"\"from db\"\" FROM t\"", script[3]);
    EXPECT_EQ("export csv " + out, script[4]);

    // The record does it all again.
    remove((out).c_str());
    FILE* in = fopen(record.c_str(), "r");
    FILE* o = fopen((dir + "/replay.out").c_str(), "w");
    FILE* e = fopen((dir + "/replay.err").c_str(), "w");
    EXPECT_EQ(0, run_batch(record.c_str(), in, o, e));
    // Closing flushes the streams, so the error file is complete when it is read.
    fclose(in);
    fclose(o);
    fclose(e);
    EXPECT_EQ("", read_file(dir + "/replay.err"));
    // The first export was removed before the replay, so this text can only come from the replay.
    EXPECT_EQ("x,y,kind,from db\n1.5,,1,4.5\n2.5,,2,\n", read_file(out));
}

}  // namespace
