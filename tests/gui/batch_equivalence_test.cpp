// A script and the same commands done in the windows print the same standard log.
#include "gui_harness.h"

#include "output/log_window.h"
#include "script/batch.h"
#include "stats/regression_window.h"
#include "stats/summarize_window.h"
#include "testutil.h"

namespace {

// Gives what follows the first line that is a lone "#", taken as the end of the header. Searching
// from offset 2 keeps a "\n#\n" at the very start from being taken for that end; a log with no
// such line comes back whole.
std::string after_header(const std::string& log) {
    size_t end = log.find("\n#\n", 2);
    return end == std::string::npos ? log : log.substr(end + 3);
}

std::string run_script(const std::string& script) {
    std::string text = script;
    FILE* in = fmemopen(text.data(), text.size(), "r");
    char* buffer = nullptr;
    size_t size = 0;
    // The memory stream settles buffer and size only when it is flushed or closed, so out is
    // closed before result is built, and the buffer is then freed here.
    FILE* out = open_memstream(&buffer, &size);
    FILE* err = fopen("/dev/null", "w");
    EXPECT_EQ(0, run_batch("script", in, out, err));
    fclose(in);
    fclose(out);
    fclose(err);
    std::string result(buffer, size);
    free(buffer);
    return result;
}

using BatchEquivalence = GuiTest;

TEST_F(BatchEquivalence, WindowsAndScriptPrintTheSameStandardLog) {
    std::string dir = make_temp_dir();
    std::string data = dir + "/d.zvd", log = dir + "/window.log";
    write_file(data,
               "small_set\n-999999\nx\n_\n6\n1\n2\n3\n4\n5\n6\n"
               "y\n_\n6\n2.5\n3\n5.5\n7\n9.5\n12\nz\n_\n6\n1\n0\n1\n0\n1\n-999999\n");

    // In the windows: the standard log's File: input, Load, Summarize, Regression.
    run_menu_item(a, MenuItem::LOG_STANDARD);
    LogWindow& lw = log_windows().log[LOG_STANDARD];
    fl_set_input(lw.file, log.c_str());
    fl_call_object_callback(lw.file);
    fl_trigger_object(lw.done);
    fl_check_forms();

    // The answer is queued before the press, because the file dialog is asked for while the
    // button's callback runs.
    dialogs->expect_file("Load a Dataset", data);
    run_button(a, BUTTON_LOAD);

    SummarizeWindow& s = summarize_window();
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    // Browser lines count from 1 in the order of the data file, so 1 and 3 are x and z, matching
    // "summarize x z from 2" in the script.
    fl_select_browser_line(s.variables, 1);
    fl_select_browser_line(s.variables, 3);
    fl_set_counter_value(s.from, 2);
    fl_trigger_object(s.ok);
    fl_check_forms();

    RegressionWindow& r = regression_window();
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_select_browser_line(r.dependent, 2);
    fl_select_browser_line(r.independents, 1);
    fl_select_browser_line(r.independents, 3);
    fl_set_input(r.fitted_name, "yhat");
    fl_trigger_object(r.go);
    fl_check_forms();
    fl_trigger_object(r.done);
    fl_check_forms();
    // Closing pushes the buffered text to disk before read_file looks at it; the pointer is
    // cleared so that TearDown or later output cannot use a closed file.
    fclose(a.wb.out.logs.log[LOG_STANDARD].file);
    a.wb.out.logs.log[LOG_STANDARD].file = nullptr;

    std::string script = run_script("load " + data +
                                    "\nsummarize x z from 2\n"
                                    "regress y x z fitted yhat\n");
    EXPECT_EQ(script, after_header(read_file(log)));
    // Equal logs could both lack the regression, so this checks that it ran and stored its fitted
    // values.
    EXPECT_NE(std::string::npos, script.find("reg>\t6 fitted observations stored in yhat"));
    remove_tree(dir);
}

}  // namespace
