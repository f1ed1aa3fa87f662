// A whole session in the real windows, recorded, and the record replayed by batch
// mode: the same standard log and a byte-identical saved dataset.
#include "gui_harness.h"

#include "gnuplot_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "data/commands_window.h"
#include "data/generate_window.h"
#include "data/input_window.h"
#include "graph/graph_window.h"
#include "output/log_window.h"
#include "script/batch.h"
#include "script/script_recorder.h"
#include "stats/anova_window.h"
#include "stats/filters_window.h"
#include "stats/regression_window.h"
#include "stats/summarize_window.h"
#include "testutil.h"

namespace {

// Only text closed by a newline counts as a line: "a\nb\n" gives two, "a\nb" gives just "a", and
// empty text gives none. Blank lines are kept as empty strings.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The log without the header line that holds the date.
std::string undated(const std::string& log) {
    std::string kept;
    for (const std::string& line : lines_of(log))
        if (line.find("This file was created/appended by") == std::string::npos)
            kept += line + "\n";
    // Lines come back with their newlines, but an unterminated tail is gone, so the comparison of
    // two logs does not cover text after the last newline.
    return kept;
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs the object's callback as a click would, then lets the library handle pending events before
// the next step looks at the windows.
void press(FL_OBJECT* obj) {
    fl_trigger_object(obj);
    fl_check_forms();
}

// Setting a counter from code does not run its callback, so it is called by hand. Use this where
// the window acts on the change itself; a value that is read when OK or Go is pressed needs only
// fl_set_counter_value.
void set_counter(FL_OBJECT* counter, double value) {
    fl_set_counter_value(counter, value);
    fl_call_object_callback(counter);
}

struct RecordSession : GuiTest {
    std::string dir = make_temp_dir();
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::string record = dir + "/session.zb";
    ScriptRecorder recorder;

    void SetUp() override {
        GuiTest::SetUp();
        // Temporary files then land in the test's own directory. That removes them with it, and
        // lets graph_commands recognise their names by this prefix.
        setenv("TMPDIR", dir.c_str(), 1);
        ASSERT_TRUE(recorder.open(record.c_str()));
        a.wb.recorder = &recorder;
    }
    void TearDown() override {
        // The workbench holds the bare address of this fixture's recorder, so the link is cut
        // before the recorder is destroyed. The terminal flag is put back here too, so that it is
        // restored even when an ASSERT leaves the test early.
        a.wb.recorder = nullptr;
        a.wb.gnuplot.screen_terminal = true;
        unsetenv("TMPDIR");
        remove_tree(dir);
        GuiTest::TearDown();
    }
    // Runs the closed record through batch mode and returns its status, 0 being what the tests
    // expect. The output streams are closed before returning, so a failure message can read the
    // whole of replay.err.
    int replay() {
        FILE* script = fopen(record.c_str(), "r");
        FILE* out = fopen((dir + "/replay.out").c_str(), "w");
        FILE* err = fopen((dir + "/replay.err").c_str(), "w");
        int status = run_batch(record.c_str(), script, out, err);
        fclose(script);
        fclose(out);
        fclose(err);
        return status;
    }
};

TEST_F(RecordSession, TheRecordRedoesTheWindowsSession) {
    // The space in the input file's name makes the record carry a path that is not a single word.
    std::string data = dir + "/in data.zvd", log = dir + "/session.log", saved = dir + "/out.zvd",
                graph = dir + "/hist.eps";
    // For each variable the file gives a name, a description line, the number of values and then
    // the values: income has 8, from 10 to 13.
    write_file(data,
               "household_survey\n-999999\nincome\n_\n8\n10\n12\n15\n11\n19\n14\n16\n13\n"
               "size\n_\n8\n1\n2\n4\n2\n5\n3\n4\n3\n"
               "age\n_\n8\n30\n41\n35\n28\n52\n47\n39\n44\n");

    // The standard log, from its window.
    run_menu_item(a, MenuItem::LOG_STANDARD);
    LogWindow& lw = log_windows().log[LOG_STANDARD];
    fl_set_input(lw.file, log.c_str());
    fl_call_object_callback(lw.file);
    press(lw.done);

    // The answer is queued first because the question is asked while the button's callback runs.
    dialogs->expect_file("Load a Dataset", data);
    run_button(a, BUTTON_LOAD);

    // A variable typed in, a blank line handled as missing.
    InputWindow& in = input_window();
    run_menu_item(a, MenuItem::DATA_INPUT);
    fl_set_input(in.name, "rooms \"big\"");
    fl_set_input(in.desc, "typed in");
    // Eight entries, one of them blank, to match the eight observations of the loaded variables.
    // The blank is what brings up the question answered below.
    for (const char* v : {"3", "4", "", "5", "6", "4", "5", "3"}) {
        fl_set_input(in.values, v);
        values_entered();
    }
    // Answer 2 is the one the record must spell out as "answer Missing", so that the replay can
    // settle the same question without a dialog.
    dialogs->expect_choice("Blank Lines Exist in Input", "Handle as:", "", 2);
    press(in.done);

    // Generate: income per head, then random numbers on observations 3 to 6.
    GenerateWindow& g = generate_window();
    run_menu_item(a, MenuItem::DATA_GENERATE);
    fl_set_choice(g.operand_choice, 2);  // income
    fl_call_object_callback(g.operand_choice);
    press(g.go);
    // This operator is the division, as the expected line "var income go / var size go" shows. Go
    // enters one operand at a time, before and after it.
    press(g.op[3]);
    fl_set_choice(g.operand_choice, 3);  // size
    fl_call_object_callback(g.operand_choice);
    press(g.go);
    fl_set_input(g.name, "per head");
    fl_set_input(g.desc, "");  // the window keeps what an earlier session typed
    press(g.write);
    set_counter(g.from, 3);
    set_counter(g.to, 6);
    press(g.transform[TRANSFORM_RAND]);
    fl_set_input(g.name, "noise");
    fl_set_input(g.desc, "");
    press(g.write);
    press(g.done);

    SummarizeWindow& s = summarize_window();
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    // The list follows the order in which variables came to exist: income, size and age from the
    // file, then the typed rooms at 4, per head at 5 and noise at 6. The later selections by
    // number depend on this order.
    fl_select_browser_line(s.variables, 1);
    fl_select_browser_line(s.variables, 4);
    fl_set_counter_value(s.from, 2);
    press(s.ok);

    // By group, with the normality tests: the group list's line 1 is "(none)".
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    // From is not touched here although the last run used 2. The line expected below, "summarize
    // income by size normality", has no range, so reopening must have reset it.
    fl_select_browser_line(s.variables, 1);
    fl_select_browser_line(s.group, 3);  // size
    fl_set_button(s.normality, 1);
    press(s.ok);

    // A refusal: From after To.
    run_menu_item(a, MenuItem::ANALYSIS_SUMMARIZE);
    fl_select_browser_line(s.variables, 2);
    fl_set_counter_value(s.from, 7);
    fl_set_counter_value(s.to, 3);
    dialogs->expect_alert("Some Variables have no Observations", "Try adjusting From: value");
    press(s.ok);

    RegressionWindow& r = regression_window();
    run_menu_item(a, MenuItem::ANALYSIS_REGRESS);
    fl_select_browser_line(r.dependent, 1);
    fl_select_browser_line(r.independents, 2);
    fl_select_browser_line(r.independents, 3);
    fl_set_input(r.fitted_name, "fitted income");
    press(r.go);
    // The choice of errors and the diagnostics are words of the line.
    fl_set_input(r.fitted_name, "");
    fl_set_choice(r.errors, 3);  // HC1
    fl_set_button(r.diagnostics, 1);
    press(r.go);
    // The widgets keep their settings after Done, so both are put back for whoever opens the
    // window next.
    fl_set_choice(r.errors, 1);
    fl_set_button(r.diagnostics, 0);
    press(r.done);

    // A histogram saved, through the real gnuplot without a screen.
    a.wb.gnuplot.screen_terminal = false;
    GraphWindow& gw = graph_window();
    run_menu_item(a, MenuItem::GRAPH_HISTOGRAM);
    fl_select_browser_line(gw.x_browser, 3);
    set_counter(gw.bars, 4);
    fl_set_button(gw.normal, 0);
    fl_call_object_callback(gw.normal);
    fl_set_input(gw.save_as, graph.c_str());
    fl_set_input(gw.title, "Age, \"all\"");
    // Empty labels and an automatic axis must leave no words behind: the expected histogram line
    // ends with the title.
    fl_set_input(gw.x_label, "");
    fl_set_input(gw.y_label, "");
    fl_set_button(gw.x_auto, 1);
    press(gw.go);
    press(gw.done);

    AnovaWindow& an = anova_window();
    run_menu_item(a, MenuItem::ANALYSIS_ANOVA);
    fl_select_browser_line(an.variables, 1);
    fl_select_browser_line(an.variables, 2);
    press(an.go);
    // The list allows several selections, so income and size must be cleared first; otherwise age
    // would be added to them instead of standing alone.
    fl_deselect_browser(an.variables);
    fl_select_browser_line(an.variables, 3);  // age
    fl_select_browser_line(an.group, 3);      // by size
    press(an.go);
    press(an.done);

    FilterWindow& f = filter_window();
    run_menu_item(a, MenuItem::FILTER_DETREND);
    fl_select_browser_line(f.variables, 3);
    press(f.go);
    press(f.done);

    RenameWindow& rn = command_windows().rename;
    run_menu_item(a, MenuItem::DATA_RENAME);
    fl_select_browser_line(rn.list, 2);
    dialogs->expect_input("New Variable Name (May be truncated to Name Length)", "people here");
    press(rn.ok);
    fl_deselect_browser(rn.list);
    press(rn.ok);

    DropWindow& dw = command_windows().drop;
    run_menu_item(a, MenuItem::DATA_DROP);
    fl_select_browser_line(dw.list, 5);  // per head
    press(dw.drop);
    press(dw.done);

    dialogs->expect_file("Save a Dataset", saved);
    run_button(a, BUTTON_SAVE);
    // Closing the log flushes it, so that read_file below sees all of it. The pointer is cleared
    // because the stream is no longer valid, and the recorder is detached before its own file is
    // closed.
    fclose(a.wb.out.logs.log[LOG_STANDARD].file);
    a.wb.out.logs.log[LOG_STANDARD].file = nullptr;
    a.wb.recorder = nullptr;
    recorder.close();

    std::vector<std::string> script = lines_of(read_file(record));
    EXPECT_TRUE(has_line(script, "answer Missing"));
    // Quotes inside a name are doubled. The typed values are not in the line itself: it names a
    // side file, the record's path plus ".1.values", which the replay needs as well.
    EXPECT_TRUE(
        has_line(script, "input \"rooms \"\"big\"\"\" " + record + ".1.values desc \"typed in\""));
    EXPECT_TRUE(has_line(script, "generate \"per head\" var income go / var size go"));
    EXPECT_TRUE(has_line(script, "generate noise from=3 to=6 rand continue"));
    EXPECT_TRUE(has_line(script, "set numb_bars 4"));
    EXPECT_TRUE(has_line(script, "set graph_normal_on 0"));
    EXPECT_TRUE(has_line(script, "histogram age save " + graph + " title \"Age, \"\"all\"\"\""));
    // A refused command is kept as a comment, with the alert's two texts joined by a slash, so the
    // record tells what happened without the replay running it.
    EXPECT_TRUE(has_line(script,
                         "# refused: summarize size from 7 to 3 (Some Variables have no "
                         "Observations / Try adjusting From: value)"));
    EXPECT_TRUE(has_line(script, "rename size \"people here\""));
    EXPECT_TRUE(has_line(script, "summarize income by size normality"));
    EXPECT_TRUE(has_line(script, "anova age by size"));
    bool robust = false;
    // Searching backwards from position 0 tests only the start of the line. The variables in
    // between are left unchecked.
    for (const std::string& l : script)
        robust |= l.rfind("regress ", 0) == 0 && l.find(" robust hc1 diagnostics") != l.npos;
    EXPECT_TRUE(robust);
    EXPECT_TRUE(has_line(script, "drop \"per head\""));
    // 19 is one of the income values, so a line starting with it would mean that the column had
    // been copied into the record.
    EXPECT_EQ(std::string::npos, read_file(record).find("\n19")) << "no data in the record";
    std::string session_log = read_file(log), session_data = read_file(saved);
    ASSERT_TRUE(file_exists(graph));
    // The contents have been read by now. Removing the files proves that what is compared next was
    // written by the replay, and keeps a second session from being appended to the first one's
    // log.
    for (const std::string& file : {log, saved, graph}) remove(file.c_str());

    EXPECT_EQ(0, replay()) << read_file(dir + "/replay.err");
    EXPECT_EQ(undated(session_log), undated(read_file(log)));
    // Equal logs could both lack a result, so the session's own log is also searched for the main
    // ones.
    EXPECT_NE(std::string::npos, session_log.find("plot>\tPlotted age (saved to " + graph + ")"));
    EXPECT_NE(std::string::npos, session_log.find("anova"));
    EXPECT_NE(std::string::npos, session_log.find(" Std Deviation"));  // ANOVA by group
    EXPECT_NE(std::string::npos, session_log.find("Shapiro-Wilk W"));
    // The noise column is part of this file, so equality also requires the replay to draw the same
    // random numbers for observations 3 to 6.
    EXPECT_EQ(session_data, read_file(saved));
    EXPECT_TRUE(file_exists(graph));
}

// What gnuplot is sent for the graphs, from the first one on, with the temporary
// data file's name (which differs from run to run) taken out.
std::string graph_commands(const std::string& sent, const std::string& data_dir) {
    // When the marker is absent, find returns npos; taking the smaller of that and the size gives
    // an empty string where substr would otherwise throw.
    std::string text = sent.substr(std::min(sent.find("set autoscale\n"), sent.size()));
    // Replaces what stands between the quotes, so '/dir/abc' using 1:2 becomes 'DATA' using 1:2.
    // The loop ends because a replaced name no longer starts with the directory.
    for (size_t at; (at = text.find("'" + data_dir)) != std::string::npos;)
        text.replace(at + 1, text.find('\'', at + 1) - at - 1, "DATA");
    return text;
}

// The graph window's settings (texts, axis ranges, plot attributes) reach gnuplot
// from the record as they did from the window.
TEST_F(RecordSession, GraphSettingsReachGnuplotAgain) {
    // One directory for each run, so that the fake gnuplot's captured input from the replay does
    // not mix with that from the window.
    std::string window_sent = dir + "/window", script_sent = dir + "/script";
    mkdir(window_sent.c_str(), 0700);
    mkdir(script_sent.c_str(), 0700);
    FakeGnuplotOnPath fake(window_sent);
    std::string data = dir + "/d.zvd";
    // The underscore in y_2 is shown as a blank by the program, which is why the name is "y 2",
    // and quoted, in the record.
    write_file(data,
               "graph_data\n-999999\nx\n_\n4\n1\n2\n3\n4\ny1\n_\n4\n2\n3\n5\n4\n"
               "y_2\n_\n4\n7\n6\n8\n9\n");
    dialogs->expect_file("Load a Dataset", data);
    run_button(a, BUTTON_LOAD);

    GraphWindow& g = graph_window();
    PlotAttributesWindow& attr = plot_attributes_window();
    run_menu_item(a, MenuItem::GRAPH_PLOT);
    fl_select_browser_line(g.x_browser, 1);
    fl_select_browser_line(g.y_browser, 2);
    fl_select_browser_line(g.y_browser, 3);
    show_plot_attributes(g.y_browser, 0);  // the double-click on "y 2"
    fl_set_counter_value(attr.line_style, 0);
    fl_set_counter_value(attr.point_style, 5);
    press(attr.done);
    fl_set_input(g.save_as, "");
    fl_set_input(g.title, "It's \"t\"");
    fl_set_input(g.x_label, "the x");
    fl_set_input(g.y_label, "ys");
    // Automatic scaling is switched off, with its callback, before a limit is entered. Only one
    // end of each axis is set: the others are expected at the data's own limits, 1 for the lowest
    // x and 9 for the highest y. The 1 stands although From is 2.
    fl_set_button(g.x_auto, 0);
    fl_call_object_callback(g.x_auto);
    fl_set_counter_value(g.x_to, 3.5);
    fl_set_button(g.y_auto, 0);
    fl_call_object_callback(g.y_auto);
    fl_set_counter_value(g.y_from, -0.25);
    set_counter(g.from, 2);
    press(g.go);
    press(g.done);
    a.wb.recorder = nullptr;
    recorder.close();

    std::vector<std::string> script = lines_of(read_file(record));
    // Must stop the test when it fails, since script[3] is read next.
    ASSERT_EQ(4u, script.size());
    // The styles are line:point pairs in the order of the y variables: y1 keeps 2:0 and "y 2" has
    // the 0:5 set above. Line style 0 turns into plain points in the gnuplot command checked
    // below.
    EXPECT_EQ(
        "plot y1 \"y 2\" vs x from 2 title \"It's \"\"t\"\"\" xlabel \"the x\" ylabel ys "
        "xrange 1:3.5 yrange -0.25:9 styles 2:0,0:5",
        script[3]);
    fake.log_to(script_sent);
    EXPECT_EQ(0, replay()) << read_file(dir + "/replay.err");
    std::string from_window = graph_commands(read_file(window_sent + "/stdin"), dir);
    // graph_commands gives an empty string when nothing was plotted, and two empty strings would
    // compare equal; this check rules that out.
    EXPECT_NE(std::string::npos,
              from_window.find("lt 2 pt 0 , 'DATA' using 1:3 title 'y 2' w points pt 5"))
        << from_window;
    EXPECT_EQ(from_window, graph_commands(read_file(script_sent + "/stdin"), dir));
}

}  // namespace
