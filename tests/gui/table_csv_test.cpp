// File -> Save Last Table as CSV... on the real menu, recorded, and the record
// replayed by batch mode.
#include "gui_harness.h"

#include <string>

#include "script/batch.h"
#include "script/script_recorder.h"
#include "testutil.h"

namespace {

struct TableCsvMenu : GuiTest {
    std::string dir = make_temp_dir();
    std::string record = dir + "/session.zb";
    ScriptRecorder recorder;

    void SetUp() override {
        GuiTest::SetUp();
        ASSERT_TRUE(recorder.open(record.c_str()));
        a.wb.recorder = &recorder;
    }
    void TearDown() override {
        a.wb.recorder = nullptr;
        remove_tree(dir);
        GuiTest::TearDown();
    }
};

TEST_F(TableCsvMenu, SavesTheLastTableThroughASelectorAndIsRecorded) {
    std::string out = dir + "/table.csv";
    int v = add_variable(a.wb.data, "x", "with, a comma");
    append_value(a.wb.data.variables[v], 1);
    a.wb.data.present = 1;
    run_menu_item(a, MenuItem::DATA_DESCRIBE);
    dialogs->expect_file("Save the Last Table as CSV", "");  // Cancel
    run_menu_item(a, MenuItem::FILE_SAVE_TABLE_CSV);
    dialogs->expect_file("Save the Last Table as CSV", out);
    run_menu_item(a, MenuItem::FILE_SAVE_TABLE_CSV);
    std::string want =
        "\"Name                    \",\"Obs  \",Description\r\n"
        "\"x                   \",\"      1\",\"  with, a comma" +
        std::string(256 - 13, ' ') + "\"\r\n";
    EXPECT_EQ(want, read_file(out));
    EXPECT_EQ("@M@C3Ready", status());

    a.wb.recorder = nullptr;
    recorder.close();
    std::string script = read_file(record);
    EXPECT_NE(std::string::npos, script.find("\ndescribe\ntable csv " + out + "\n")) << script;
    EXPECT_FALSE(greyed_item(MenuItem::FILE_SAVE_TABLE_CSV));

    // The record does it again, without the dataset that was never loaded: describe
    // of nothing still prints the header row.
    remove(out.c_str());
    FILE* in = fopen(record.c_str(), "r");
    FILE* o = fopen((dir + "/replay.out").c_str(), "w");
    FILE* e = fopen((dir + "/replay.err").c_str(), "w");
    EXPECT_EQ(0, run_batch(record.c_str(), in, o, e));
    fclose(in);
    fclose(o);
    fclose(e);
    EXPECT_EQ("\"Name                    \",\"Obs  \",Description\r\n", read_file(out));
}

}  // namespace
