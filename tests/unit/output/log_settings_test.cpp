/*
 * Drives the log settings windows through log_settings_action and compares the outcome with the
 * log files on disk, the LogEntry fields, the status line and the scripted dialogs. The fixture
 * gives each test a temporary directory and a fresh Workbench, and its helpers send one control's
 * action at a time. The tests read the files while the logs are still open, so they also require
 * that output reaches the disk as it is written. They follow a log through opening, switching on
 * and off, viewing, losing its file and being opened again by name.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "config/preferences.h"
#include "workbench/workbench.h"
#include "fakes.h"
#include "output/logs.h"
#include "testutil.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    // The search resumes one character after the start of a match, so overlapping matches would be
    // counted too.
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) n++;
    return n;
}

// Records what it was asked to show and what the file held at that moment.
class RecordingViewer : public FileViewer {
public:
    // A name is recorded even when the file is missing, but contents grows only when it could be
    // read, so the two may differ in length.
    std::vector<std::string> names, contents;
    std::function<void()> during;
    bool show_file(const char* file_name) override {
        names.push_back(file_name);
        if (!file_exists(file_name)) return false;
        contents.push_back(read_file(file_name));
        // The hook runs after the contents were taken and before control returns to the program,
        // which lets a test look at or disturb the log while it is being viewed.
        if (during) during();
        return true;
    }
};

// The header line goes on with a date, so the tests search for this fixed part and count it to see
// how often a file was opened as new.
const char* const HEADER = "This file was created/appended by zorvat v0.80 on ";

struct LogSettings : ::testing::Test {
    std::string dir = make_temp_dir();
    Workbench wb;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    RecordingViewer viewer;

    void SetUp() override { set_default_preferences(wb.prefs); }
    // Open logs are closed before their directory is removed; the pointer is null for a log that
    // has no open file.
    void TearDown() override {
        for (LogEntry& e : wb.out.logs.log)
            if (e.file) fclose(e.file);
        remove_tree(dir);
    }
    LogEntry& entry(LogKind k) { return wb.out.logs.log[k]; }
    std::string path(const char* name) { return dir + "/" + name; }
    // button is the state of a checkbutton and typed the text of the file name field; a control
    // that uses neither can leave them at their defaults. The result is true when the window may
    // close, as after a successful Done.
    bool act(LogKind kind, LogControl control, bool button = false, const std::string& typed = "") {
        return log_settings_action(wb, host, viewer, {kind, control, button, typed.c_str()});
    }
    bool type(LogKind kind, const std::string& name) {
        return act(kind, LOG_FILE_NAME, false, name);
    }
    // Writes the smallest table, one row with one cell, which a test finds in the standard log as
    // "tbl>  cell".
    void table() {
        wb.out.open_table(1, "T");
        wb.out.first_cell("cell", ALIGN_LEFT);
        wb.out.end_row();
        wb.out.close_table(1);
    }
};

TEST_F(LogSettings, TypedFileNameAppendsTheHeaderAfterWhatTheFileHolds) {
    write_file(path("old.log"), "earlier session\n");
    EXPECT_FALSE(type(LOG_STANDARD, path("old.log")));
    LogEntry& e = entry(LOG_STANDARD);
    EXPECT_EQ(path("old.log"), e.name);
    EXPECT_EQ(1, e.logging);
    EXPECT_EQ(1, e.verbose);
    std::string text = read_file(path("old.log"));
    EXPECT_EQ(0u, text.find("earlier session\n#\n#"));
    // "earlier session" and its newline take 16 characters and "#\n#" takes 3, so the header
    // starts at offset 19, right after the second comment sign.
    EXPECT_EQ(16 + 3, text.find(HEADER));
    EXPECT_EQ("#\n", text.substr(text.size() - 2));

    // The TeX log's header carries the preamble.
    type(LOG_TEX, path("t.tex"));
    std::string tex = read_file(path("t.tex"));
    // The TeX log marks its header lines with % where the standard log uses #, so that TeX skips
    // them.
    EXPECT_EQ(0u, tex.find(std::string("%\n%") + HEADER));
    std::string end = "%\n\\input epsf \\input pictex\n";
    EXPECT_EQ(end, tex.substr(tex.size() - end.size()));
    // The HTML log's header line opens the body of a document.
    type(LOG_HTML, path("h.html"));
    std::string html = read_file(path("h.html"));
    EXPECT_EQ(0u, html.find("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"));
    EXPECT_NE(std::string::npos, html.find(std::string("<body>\n<P> ") + HEADER));
}

TEST_F(LogSettings, FailedOpenKeepsThePreviousFile) {
    type(LOG_STANDARD, path("a.log"));
    dialogs.expect_alert("Sorry, could not open the requested file for writing",
                         "(" + path("no/such/dir/b.log") + ": No such file or directory)", "");
    type(LOG_STANDARD, path("no/such/dir/b.log"));
    // The name alone would not prove that the old file is still in use, so a line is written and
    // looked for in it.
    EXPECT_EQ(path("a.log"), entry(LOG_STANDARD).name);
    wb.out.print_line("t", "still here");
    EXPECT_EQ(1u, count(read_file(path("a.log")), "t>\tstill here\n"));

    // Never opened: still nothing.
    dialogs.expect_alert("Sorry, could not open the requested file for writing",
                         "(no file name was given)", "");
    type(LOG_HTML, "");
    EXPECT_STREQ("", entry(LOG_HTML).name);
    EXPECT_EQ(nullptr, entry(LOG_HTML).file);
}

TEST_F(LogSettings, LoggingAndVerboseBelongToTheirOwnLog) {
    type(LOG_STANDARD, path("s.log"));
    type(LOG_TEX, path("t.tex"));
    // The first table is written with the standard log switched off and must be missing from it;
    // the second, after switching on again, must be its only one.
    act(LOG_STANDARD, LOG_LOGGING, false);
    table();
    act(LOG_STANDARD, LOG_LOGGING, true);
    EXPECT_EQ(0u, count(read_file(path("s.log")), "tbl>  cell"));
    table();
    EXPECT_EQ(1u, count(read_file(path("s.log")), "tbl>  cell"));

    act(LOG_TEX, LOG_VERBOSE, false);
    EXPECT_EQ(0, entry(LOG_TEX).verbose);
    EXPECT_EQ(1, entry(LOG_STANDARD).verbose);
    // The TeX log stayed on through both tables above, so the tables are counted first and the
    // check is for one more.
    size_t tables = count(read_file(path("t.tex")), "\\endinsert");
    wb.out.print_line("t", "plain line");
    table();
    std::string tex = read_file(path("t.tex"));
    // With verbose off a log drops plain lines but still takes tables; the standard log, whose
    // verbose is still on, gets the plain line.
    EXPECT_EQ(0u, count(tex, "plain line"));
    EXPECT_EQ(tables + 1, count(tex, "\\endinsert"));
    EXPECT_EQ(1u, count(read_file(path("s.log")), "t>\tplain line\n"));
}

TEST_F(LogSettings, DoneWithTheSameNameWritesNoSecondHeader) {
    type(LOG_STANDARD, path("s.log"));
    state.calls.clear();
    // Done passes on whatever the field holds, so an unchanged name must be recognised as the file
    // already open. Otherwise every Done would append another header.
    EXPECT_TRUE(act(LOG_STANDARD, LOG_DONE, false, path("s.log")));
    EXPECT_EQ(1u, count(read_file(path("s.log")), HEADER));
    EXPECT_EQ((std::vector<std::string>{"leave_busy", "status:Ready"}), state.calls);

    // Retyping the same name in the field is no new file either.
    type(LOG_STANDARD, path("s.log"));
    EXPECT_EQ(1u, count(read_file(path("s.log")), HEADER));
}

TEST_F(LogSettings, DoneOpensANewNameAndStaysOpenWhenThatFails) {
    // Done also opens a name that was typed without being entered first, here for a log that had
    // no file yet.
    EXPECT_TRUE(act(LOG_TEX, LOG_DONE, false, path("t.tex")));
    EXPECT_EQ(path("t.tex"), entry(LOG_TEX).name);
    EXPECT_EQ(1u, count(read_file(path("t.tex")), HEADER));

    state.calls.clear();
    dialogs.expect_alert("Sorry, could not open the requested file for writing",
                         "(" + path("none/t.tex") + ": No such file or directory)", "");
    EXPECT_FALSE(act(LOG_TEX, LOG_DONE, false, path("none/t.tex")));
    EXPECT_TRUE(state.calls.empty());  // still busy, the window stays

    // The same empty text entered through LOG_FILE_NAME raises an alert; with Done it means that
    // no log is wanted, and the window closes.
    EXPECT_TRUE(act(LOG_HTML, LOG_DONE, false, ""));  // an empty field opens nothing
    EXPECT_STREQ("", entry(LOG_HTML).name);
}

TEST_F(LogSettings, ViewShowsEverythingSoFarAndLoggingGoesOn) {
    type(LOG_HTML, path("h.html"));
    wb.out.print_line("t", "first");
    table();
    // The pointer starts as a non-null dummy, so finding it null afterwards proves both that the
    // hook ran and that the log was closed while the viewer had the file.
    FILE* during = (FILE*)1;
    viewer.during = [&] { during = entry(LOG_HTML).file; };
    state.calls.clear();
    act(LOG_HTML, LOG_VIEW);
    ASSERT_EQ(1u, viewer.contents.size());
    EXPECT_EQ(path("h.html"), viewer.names[0]);
    // The viewer sees a whole document; logging goes on inside its body.
    const std::string end = "</TABLE> </CENTER><BR>\n</body>\n</html>\n";
    ASSERT_LT(end.size(), viewer.contents[0].size());
    EXPECT_EQ(end, viewer.contents[0].substr(viewer.contents[0].size() - end.size()));
    // The closing "</body>\n</html>\n" is 16 characters long. It is there for the viewer and gone
    // from the file afterwards, so that later output lands inside the body.
    std::string body = viewer.contents[0].substr(0, viewer.contents[0].size() - 16);
    EXPECT_EQ(body, read_file(path("h.html")));
    EXPECT_EQ(nullptr, during);
    EXPECT_EQ((std::vector<std::string>{"status:Viewing File"}), state.calls);

    wb.out.print_line("t", "after");
    std::string text = read_file(path("h.html"));
    EXPECT_EQ(1u, count(text, HEADER));
    // The new line follows the old body directly: neither a second header nor leftover closing
    // tags stand between them.
    EXPECT_EQ(body + "<P> t>\tafter\n</P>\n", text);
}

// The LaTeX log is a document pdflatex can read while it is viewed; the Markdown log
// has no frame to close.
TEST_F(LogSettings, TheLatexLogIsWholeWhileViewedAndGoesOnAfter) {
    type(LOG_LATEX, path("l.tex"));
    type(LOG_MARKDOWN, path("m.md"));
    table();
    act(LOG_LATEX, LOG_VIEW);
    act(LOG_MARKDOWN, LOG_VIEW);
    ASSERT_EQ(2u, viewer.contents.size());
    const std::string end = "\\end{tabular}}\n\\end{table}\n\n\\end{document}\n";
    ASSERT_LT(end.size(), viewer.contents[0].size());
    EXPECT_EQ(end, viewer.contents[0].substr(viewer.contents[0].size() - end.size()));
    // The Markdown log is the same during and after viewing, since nothing was added that would
    // have to be taken off again.
    EXPECT_EQ(viewer.contents[1], read_file(path("m.md")));
    wb.out.print_line("t", "after");
    std::string text = read_file(path("l.tex"));
    // "\\end{document}\n" is 15 characters long; what the viewer saw without it, plus the new
    // line, must be the whole file.
    EXPECT_EQ(viewer.contents[0].substr(0, viewer.contents[0].size() - 15) + "after\n\n", text);
    EXPECT_EQ(viewer.contents[1] + "after\n\n", read_file(path("m.md")));
}

TEST_F(LogSettings, LogWhoseFileCannotBeReopenedIsLeftAlone) {
    std::string sub = dir + "/sub";
    mkdir(sub.c_str(), 0755);
    type(LOG_STANDARD, sub + "/s.log");
    // Removing the directory, and not just the file, makes the reopening fail, because opening for
    // append would create a missing file but not a missing directory.
    viewer.during = [&] { remove_tree(sub); };
    act(LOG_STANDARD, LOG_VIEW);
    LogEntry& e = entry(LOG_STANDARD);
    EXPECT_TRUE(log_file_lost(e));
    EXPECT_EQ(0, e.logging);
    EXPECT_EQ("Could not reopen the log file: logging is off", state.status);
    act(LOG_STANDARD, LOG_LOGGING, true);  // cannot be switched back on while there is no file
    EXPECT_EQ(0, e.logging);
    // Output must be harmless while the entry has no file; both a plain line and a table are
    // tried.
    wb.out.print_line("t", "goes nowhere");
    table();

    // The window greys Logging, but the actions stay available although the file is lost.
    LogWindowState s = log_window_state(e);
    EXPECT_EQ(0, s.logging);
    EXPECT_EQ(0, s.logging_available);
    EXPECT_EQ(1, s.actions_available);

    // Opening the window again shows the reason in the status line in place of the usual
    // "Adjusting ..." text.
    open_log_settings(wb, host, LOG_STANDARD);
    EXPECT_EQ("Could not reopen the log file: logging is off", state.status);

    // A new name brings it back.
    type(LOG_STANDARD, path("new.log"));
    EXPECT_FALSE(log_file_lost(e));
    EXPECT_EQ(1, e.logging);
}

TEST_F(LogSettings, UnreadableFileIsSaidSo) {
    type(LOG_STANDARD, path("s.log"));
    // The name is changed behind the open log to a path whose directory does not exist, so the
    // viewer reports failure and the alert must name that path.
    snprintf(entry(LOG_STANDARD).name, TEXT_SIZE, "%s", path("gone/s.log").c_str());
    dialogs.expect_alert("Sorry, could not read the requested file", path("gone/s.log"), "");
    act(LOG_STANDARD, LOG_VIEW);
}

TEST_F(LogSettings, WindowStateFollowsTheLog) {
    // A fresh entry stands for a log that has never been opened: no name, and every control
    // greyed.
    LogEntry e;
    LogWindowState s = log_window_state(e);
    EXPECT_STREQ("", s.file_name);
    EXPECT_EQ(0, s.logging);
    EXPECT_EQ(0, s.logging_available);
    EXPECT_EQ(0, s.verbose_available);
    EXPECT_EQ(0, s.actions_available);

    type(LOG_TEX, path("t.tex"));
    // Switching logging off keeps the file, so the checkbutton stays available to switch it on
    // again, unlike for a log whose file is lost.
    act(LOG_TEX, LOG_LOGGING, false);
    s = log_window_state(entry(LOG_TEX));
    EXPECT_EQ(path("t.tex"), s.file_name);
    EXPECT_EQ(0, s.logging);
    EXPECT_EQ(1, s.verbose);
    EXPECT_EQ(1, s.logging_available);
    EXPECT_EQ(1, s.verbose_available);
    EXPECT_EQ(1, s.actions_available);
}

TEST_F(LogSettings, MenuItemsEnterTheBusyStateWithTheirTexts) {
    // The texts are indexed by LogKind, so they must stand in the order of that enum and there
    // must be one for each of the LOG_KINDS.
    const char* texts[] = {"Adjusting Log File Status", "Adjusting TeXLog File Status",
                           "Adjusting HTML Log File Status", "Adjusting LaTeX Log File Status",
                           "Adjusting Markdown Log File Status"};
    for (int k = 0; k < LOG_KINDS; k++) {
        state.calls.clear();
        open_log_settings(wb, host, (LogKind)k);
        EXPECT_EQ((std::vector<std::string>{"enter_busy", std::string("status:") + texts[k]}),
                  state.calls);
    }
}

TEST_F(LogSettings, ControlsALogsWindowLacksDoNothing) {
    type(LOG_HTML, path("h.html"));
    type(LOG_STANDARD, path("s.log"));
    type(LOG_LATEX, path("l.tex"));
    type(LOG_MARKDOWN, path("m.md"));
    std::string before = read_file(path("h.html"));
    std::string latex = read_file(path("l.tex")), markdown = read_file(path("m.md"));
    struct Case {
        LogKind kind;
        LogControl control;
    } cases[] = {{LOG_STANDARD, LOG_VIEW_DVI}, {LOG_HTML, LOG_VIEW_DVI}, {LOG_HTML, LOG_PRINT},
                 {LOG_LATEX, LOG_VIEW_DVI},    {LOG_LATEX, LOG_PRINT},    {LOG_MARKDOWN, LOG_PRINT}};
    // An ignored control must leave no trace: the window stays open, no viewer is started, and the
    // files compared below are unchanged with their logs still open.
    for (const Case& c : cases) EXPECT_FALSE(act(c.kind, c.control, true)) << c.kind << c.control;
    EXPECT_TRUE(viewer.names.empty());
    EXPECT_EQ(before, read_file(path("h.html")));
    EXPECT_EQ(latex, read_file(path("l.tex")));
    EXPECT_EQ(markdown, read_file(path("m.md")));
    EXPECT_NE(nullptr, entry(LOG_HTML).file);
    EXPECT_NE(nullptr, entry(LOG_LATEX).file);
}

}  // namespace

namespace {

// A disk that fills under a log: the first failed write warns once, naming the log
// and the error, and that log is written no more; the others go on.
TEST_F(LogSettings, AFailedWriteStopsThatLogAndSaysSo) {
    // The output code reports a failed write through this callback, and report_log_failure turns
    // it into the warning and the status text. It has to be set before the write that fails.
    wb.out.on_log_failure([this](LogKind k) { report_log_failure(wb, host, k); });
    type(LOG_STANDARD, path("s.log"));
    type(LOG_TEX, path("t.tex"));
    LogEntry& e = entry(LOG_STANDARD);
    std::string before = read_file(path("s.log"));
    // The same log, now on a device where every write fails with ENOSPC.
    fclose(e.file);
    // Opening /dev/full succeeds and only writing to it fails, so the error comes up during output
    // and not at the opening. The entry keeps its name, which is why the warning still speaks of
    // s.log.
    e.file = fopen("/dev/full", "a");
    ASSERT_NE(nullptr, e.file);

    // One warning is scripted although a table and a plain line follow: after the first failure
    // the log is off, so the later writes do not try it again.
    dialogs.expect_warn("Could not write the log file " + path("s.log"), "No space left on device",
                        "Logging to it is off");
    table();
    wb.out.print_line("t", "after the failure");
    // The entry keeps the error number, which is how its window can later tell a failed write from
    // a file that could not be reopened.
    EXPECT_EQ(ENOSPC, e.error);
    EXPECT_EQ(0, e.logging);
    EXPECT_EQ("Could not write the log file: logging is off", state.status);
    EXPECT_EQ(before, read_file(path("s.log")));
    // The TeX log must have both the table and the plain line, so the failure in one log may not
    // cut short the output to the others.
    std::string tex = read_file(path("t.tex"));
    EXPECT_NE(std::string::npos, tex.find("&\t cell \\hfill\t&\\cr\n"));
    EXPECT_NE(std::string::npos, tex.find("%\tt>\tafter the failure\n"));

    // Its window greys Logging and says why; the checkbutton cannot bring it back.
    LogWindowState s = log_window_state(e);
    EXPECT_FALSE(s.logging);
    EXPECT_FALSE(s.logging_available);
    EXPECT_TRUE(s.actions_available);
    act(LOG_STANDARD, LOG_LOGGING, true);
    EXPECT_EQ(0, e.logging);
    open_log_settings(wb, host, LOG_STANDARD);
    EXPECT_EQ("Could not write the log file: logging is off", state.status);

    // Typing the name again opens it again, with a new header.
    type(LOG_STANDARD, path("s.log"));
    EXPECT_EQ(0, e.error);
    EXPECT_EQ(1, e.logging);
    wb.out.print_line("t", "written again");
    std::string text = read_file(path("s.log"));
    // One header comes from the first opening and one from this; the text before the failure is
    // kept, since the file is appended to.
    EXPECT_EQ(2u, count(text, HEADER));
    EXPECT_NE(std::string::npos, text.find("t>\twritten again\n"));
}

}  // namespace
