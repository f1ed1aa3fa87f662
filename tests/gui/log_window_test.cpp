/*
 * Drives the logs' settings windows and the viewer they share through their widgets, and compares
 * what they show with the log entries and the files on disk. A table holds the expected layout of
 * each window. The fixture reaches the windows by reference and adds helpers that type a name,
 * press a button or set a check button. A test opens a window by its menu item, acts through the
 * helpers, then reads the widgets, the status line and the entry. Alerts and warnings must be
 * announced to the dialogs object before the action that raises them.
 */
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

#include "gui_harness.h"
#include "help/tips_window.h"
#include "output/log_window.h"
#include "testutil.h"

namespace {

// One expected widget. The pointer to member names it without a window, so the test applies it to
// the window at hand with lw.*o.member.
struct ObjectLayout {
    FL_OBJECT* LogWindow::*member;
    const char* label;
    int x, y, w, h;
    // Compared with the argument given to the object's callback. The tens digit is the window's
    // place in the table, from one, and the last digit tells the widget: 24 is view in the second
    // window, 34 is view in the third.
    long code;
    const char* tip;  // null: none
    // Comes last so that a row can leave it out; only the rows with a small label state it.
    int lsize = FL_NORMAL_SIZE;
};

struct WindowLayout {
    // The status line while the window is open, without the "@M@C3" that the test puts before it.
    const char* menu_status;
    const char* title;
    std::vector<ObjectLayout> objects;
};

// Indexed by log kind, so the rows must stay in the order of the LOG_ constants and of the menu
// items listed in the first test. A window that lacks a button has no row for it.
const WindowLayout WINDOWS[LOG_KINDS] = {
    {"Adjusting Log File Status",
     "Log File Settings",
     {{&LogWindow::logging, "Logging", 10, 20, 80, 20, 11, "Turn the current log on/off"},
      {&LogWindow::verbose, "Verbose", 100, 20, 80, 20, 12, "Log everything (or just tables)",
       FL_SMALL_SIZE},
      {&LogWindow::file, "File:", 40, 50, 160, 30, 13, nullptr},
      {&LogWindow::view, "View Log", 10, 100, 190, 30, 14, "View the current log file"},
      {&LogWindow::print, "Print", 10, 140, 90, 30, 16, "Print the current log file to via lpr"},
      {&LogWindow::done, "Done", 110, 140, 90, 30, 17, "I'm done setting log options"}}},
    {"Adjusting TeXLog File Status",
     "TeXLog File Settings",
     {{&LogWindow::logging, "Logging", 10, 20, 80, 20, 21, "Turn the TeX format log on/off"},
      {&LogWindow::verbose, "Verbose", 100, 20, 80, 20, 22, "Log everything (or just tables)",
       FL_SMALL_SIZE},
      {&LogWindow::file, "File:", 40, 50, 160, 30, 23, nullptr},
      {&LogWindow::view, "View Source", 10, 100, 90, 30, 24,
       "View the current TeX format log file (as source)", FL_SMALL_SIZE},
      {&LogWindow::view_dvi, "View DVI", 110, 100, 90, 30, 25,
       "View the current TeX format log file via xdvi"},
      {&LogWindow::print, "Print", 10, 140, 90, 30, 26, "Print the TeX log file via lpr"},
      {&LogWindow::done, "Done", 110, 140, 90, 30, 27, "I'm done setting TeX log options"}}},
    {"Adjusting HTML Log File Status",
     "HTML Log File Settings",
     {{&LogWindow::logging, "Logging", 10, 20, 80, 20, 31, "Turn the HTML format log on/off"},
      {&LogWindow::verbose, "Verbose", 100, 20, 80, 20, 32, "Log everything (or just tables)",
       FL_SMALL_SIZE},
      {&LogWindow::file, "File:", 40, 50, 160, 30, 33, nullptr},
      {&LogWindow::view, "View Log", 10, 100, 190, 30, 34,
       "View the current HTML log file (the source)"},
      {&LogWindow::done, "Done", 110, 140, 90, 30, 37, "I'm done setting HTML log options"}}},
    {"Adjusting LaTeX Log File Status",
     "LaTeX Log File Settings",
     {{&LogWindow::logging, "Logging", 10, 20, 80, 20, 41, "Turn the LaTeX log on/off"},
      {&LogWindow::verbose, "Verbose", 100, 20, 80, 20, 42, "Log everything (or just tables)",
       FL_SMALL_SIZE},
      {&LogWindow::file, "File:", 40, 50, 160, 30, 43, nullptr},
      {&LogWindow::view, "View Log", 10, 100, 190, 30, 44,
       "View the current LaTeX log file (the source)"},
      {&LogWindow::done, "Done", 110, 140, 90, 30, 47, "I'm done setting LaTeX log options"}}},
    {"Adjusting Markdown Log File Status",
     "Markdown Log File Settings",
     {{&LogWindow::logging, "Logging", 10, 20, 80, 20, 51, "Turn the Markdown log on/off"},
      {&LogWindow::verbose, "Verbose", 100, 20, 80, 20, 52, "Log everything (or just tables)",
       FL_SMALL_SIZE},
      {&LogWindow::file, "File:", 40, 50, 160, 30, 53, nullptr},
      {&LogWindow::view, "View Log", 10, 100, 190, 30, 54,
       "View the current Markdown log file (the source)"},
      {&LogWindow::done, "Done", 110, 140, 90, 30, 57,
       "I'm done setting Markdown log options"}}},
};

struct LogWindowTest : GuiTest {
    std::string dir = make_temp_dir();
    // A reference: what a test leaves open or typed in these windows is not undone by destroying
    // the fixture.
    LogWindows& w = log_windows();

    // A test that stops at a failed ASSERT leaves its windows open, so the visible ones are hidden
    // here, and the toolkit gets a turn to deal with that before the base class tears down. The
    // directory goes last.
    void TearDown() override {
        for (LogWindow& lw : w.log)
            if (lw.form->visible) fl_hide_form(lw.form);
        if (w.viewer.form->visible) fl_hide_form(w.viewer.form);
        fl_check_forms();
        GuiTest::TearDown();
        remove_tree(dir);
    }
    std::string path(const char* name) { return dir + "/" + name; }
    // Setting an input from code does not run its callback, so the callback is called by hand, as
    // if the user had finished typing the name.
    void type_file(LogKind k, const std::string& name) {
        fl_set_input(w.log[k].file, name.c_str());
        fl_call_object_callback(w.log[k].file);
    }
    void press(FL_OBJECT* obj) {
        fl_trigger_object(obj);
        fl_check_forms();
    }
    // As with an input, setting the button changes only its state; the callback carries the new
    // state to the log.
    void toggle(FL_OBJECT* obj, int on) {
        fl_set_button(obj, on);
        fl_call_object_callback(obj);
    }
    // Both halves are needed: deactivating an object stops its input, while the label's colour is
    // what tells the user.
    bool greyed(FL_OBJECT* obj) const { return !active(obj) && obj->lcol == FL_INACTIVE; }
    // The log's own state behind the window, to check that a widget and its log agree.
    LogEntry& entry(LogKind k) { return a.wb.out.logs.log[k]; }
};

TEST_F(LogWindowTest, EachMenuItemOpensItsOwnSettingsWindow) {
    for (int k = 0; k < LOG_KINDS; k++) {
        const WindowLayout& layout = WINDOWS[k];
        LogWindow& lw = w.log[k];
        // In the order of WINDOWS, since the same k picks the menu item, the layout and the
        // window.
        const MenuItem items[] = {MenuItem::LOG_STANDARD, MenuItem::LOG_TEX, MenuItem::LOG_HTML,
                                  MenuItem::LOG_LATEX, MenuItem::LOG_MARKDOWN};
        run_menu_item(a, items[k]);
        fl_check_forms();
        EXPECT_TRUE(lw.form->visible) << k;
        EXPECT_EQ(210, lw.form->w);
        EXPECT_EQ(180, lw.form->h);
        EXPECT_STREQ(layout.title, lw.form->label);
        EXPECT_EQ(std::string("@M@C3") + layout.menu_status, status());
        EXPECT_TRUE(a.main_state.busy());
        // The Log menu is off while a settings window is open, which is why the other tests press
        // Done before they open the next one.
        EXPECT_FALSE(active(a.main.menu[MENU_LOG]));
        for (const ObjectLayout& o : layout.objects) {
            FL_OBJECT* obj = lw.*o.member;
            // An ASSERT, because the lines below read through the pointer.
            ASSERT_NE(nullptr, obj) << o.label;
            FL_Coord x, y, width, height;
            fl_get_object_geometry(obj, &x, &y, &width, &height);
            EXPECT_EQ(o.x, x) << o.label;
            EXPECT_EQ(o.y, y) << o.label;
            EXPECT_EQ(o.w, width) << o.label;
            EXPECT_EQ(o.h, height) << o.label;
            EXPECT_STREQ(o.label, obj->label);
            EXPECT_EQ(o.lsize, obj->lsize) << o.label;
            EXPECT_EQ(o.code, obj->argument) << o.label;
            if (o.tip)
                EXPECT_STREQ(o.tip, tip_text(obj)) << o.label;
            else
                EXPECT_EQ(nullptr, tip_text(obj)) << o.label;
        }
        EXPECT_EQ(FL_PUSH_BUTTON, lw.logging->type);
        EXPECT_EQ(FL_CHECKBUTTON, lw.logging->objclass);
        // Never opened: everything but the field and Done greyed.
        EXPECT_STREQ("", fl_get_input(lw.file));
        EXPECT_EQ(0, fl_get_button(lw.logging));
        // Not every window has a print or a DVI button; the missing ones are null and are skipped.
        for (FL_OBJECT* obj : {lw.logging, lw.verbose, lw.view, lw.view_dvi, lw.print})
            if (obj) {
                EXPECT_TRUE(greyed(obj)) << obj->label;
            }
        EXPECT_TRUE(active(lw.file));
        EXPECT_TRUE(active(lw.done));

        // Done with an empty field opens no log and raises no alert. It just closes the window and
        // ends the busy state.
        press(lw.done);
        EXPECT_FALSE(lw.form->visible);
        EXPECT_EQ("@M@C3Ready", status());
        EXPECT_FALSE(a.main_state.busy());
        EXPECT_TRUE(active(a.main.menu[MENU_LOG]));
    }
    // The buttons without a row in the table must really be absent, not merely unlisted.
    for (LogKind k : {LOG_HTML, LOG_LATEX, LOG_MARKDOWN}) EXPECT_EQ(nullptr, w.log[k].print);
    EXPECT_EQ(nullptr, w.log[LOG_STANDARD].view_dvi);
}

TEST_F(LogWindowTest, TypingAFileNameOpensTheLogAfterWhatItHolds) {
    // The file exists beforehand, so opening it must append and not truncate.
    write_file(path("s.log"), "kept\n");
    run_menu_item(a, MenuItem::LOG_STANDARD);
    LogWindow& lw = w.log[LOG_STANDARD];
    type_file(LOG_STANDARD, path("s.log"));
    EXPECT_EQ(path("s.log"), entry(LOG_STANDARD).name);
    // Nothing but the name was entered: opening the log turns on both logging and verbose.
    EXPECT_EQ(1, fl_get_button(lw.logging));
    EXPECT_EQ(1, fl_get_button(lw.verbose));
    EXPECT_TRUE(active(lw.logging));
    EXPECT_TRUE(active(lw.view));
    EXPECT_TRUE(active(lw.print));
    std::string text = read_file(path("s.log"));
    // Found at position 0, so the old line still comes first and the header follows it directly.
    EXPECT_EQ(0u, text.find("kept\n#\n#This file was created/appended by zorvat v0.80 on "));

    // Done with the same name: no second header.
    press(lw.done);
    text = read_file(path("s.log"));
    // The first and the last match are at the same place, so there is one header.
    EXPECT_EQ(text.find("#This"), text.rfind("#This"));
    EXPECT_FALSE(a.main_state.busy());

    // The window opens again on the log as it is.
    run_menu_item(a, MenuItem::LOG_STANDARD);
    EXPECT_EQ(path("s.log"), fl_get_input(lw.file));
    EXPECT_EQ(1, fl_get_button(lw.logging));
}

TEST_F(LogWindowTest, FailedOpenShowsThePreviousFileStill) {
    run_menu_item(a, MenuItem::LOG_TEX);
    LogWindow& lw = w.log[LOG_TEX];
    type_file(LOG_TEX, path("t.tex"));
    // The directory no/dir does not exist, so the open fails with the system's own reason in the
    // second line of the alert.
    dialogs->expect_alert("Sorry, could not open the requested file for writing",
                          "(" + path("no/dir/t.tex") + ": No such file or directory)", "");
    type_file(LOG_TEX, path("no/dir/t.tex"));
    // The field goes back to the log that is still open, so that it never shows a name nothing is
    // written to.
    EXPECT_EQ(path("t.tex"), fl_get_input(lw.file));
    EXPECT_EQ(path("t.tex"), entry(LOG_TEX).name);

    // Done with a name that fails keeps the window open and busy.
    fl_set_input(lw.file, path("no/dir/t.tex").c_str());
    // The name was set without its callback, so it is Done that tries to open it and meets the
    // same failure.
    dialogs->expect_alert("Sorry, could not open the requested file for writing",
                          "(" + path("no/dir/t.tex") + ": No such file or directory)", "");
    press(lw.done);
    EXPECT_TRUE(lw.form->visible);
    EXPECT_TRUE(a.main_state.busy());
    EXPECT_EQ(path("t.tex"), fl_get_input(lw.file));
}

TEST_F(LogWindowTest, CheckbuttonsSetTheirOwnLogsFlags) {
    run_menu_item(a, MenuItem::LOG_STANDARD);
    type_file(LOG_STANDARD, path("s.log"));
    // The standard log stays open with both flags on, so a toggle that reached the wrong log would
    // show in it.
    press(w.log[LOG_STANDARD].done);
    run_menu_item(a, MenuItem::LOG_TEX);
    type_file(LOG_TEX, path("t.tex"));
    toggle(w.log[LOG_TEX].verbose, 0);
    toggle(w.log[LOG_TEX].logging, 0);
    EXPECT_EQ(0, entry(LOG_TEX).verbose);
    EXPECT_EQ(0, entry(LOG_TEX).logging);
    EXPECT_EQ(1, entry(LOG_STANDARD).verbose);
    EXPECT_EQ(1, entry(LOG_STANDARD).logging);
    toggle(w.log[LOG_TEX].logging, 1);
    EXPECT_EQ(1, entry(LOG_TEX).logging);
    // Turning logging on again leaves verbose as the user set it; only opening a file turned it
    // on.
    EXPECT_EQ(0, fl_get_button(w.log[LOG_TEX].verbose));
}

TEST_F(LogWindowTest, ViewLogShowsEverythingWrittenSoFar) {
    run_menu_item(a, MenuItem::LOG_STANDARD);
    LogWindow& lw = w.log[LOG_STANDARD];
    type_file(LOG_STANDARD, path("s.log"));
    // A browser takes "@" at the start of text as a formatting code. The line must still appear as
    // written.
    a.wb.out.print_line("t", "@ a line that looks like a browser code");
    a.wb.out.open_table(1, "T");
    a.wb.out.first_cell("last cell", ALIGN_LEFT);
    a.wb.out.end_row();
    a.wb.out.close_table(1);
    press(lw.view);
    LogViewer& v = w.viewer;
    EXPECT_TRUE(v.form->visible);
    EXPECT_EQ(430, v.form->w);
    EXPECT_EQ(340, v.form->h);
    FL_Coord x, y, width, height;
    fl_get_object_geometry(v.browser, &x, &y, &width, &height);
    EXPECT_EQ((std::vector<int>{5, 5, 420, 290}), (std::vector<int>{x, y, width, height}));
    fl_get_object_geometry(v.dismiss, &x, &y, &width, &height);
    EXPECT_EQ((std::vector<int>{5, 300, 420, 30}), (std::vector<int>{x, y, width, height}));
    EXPECT_STREQ("Dismiss", v.dismiss->label);
    EXPECT_EQ(path("s.log"), v.form->label);
    EXPECT_EQ("@M@C3Viewing File", status());

    std::vector<std::string> lines;
    std::string text = read_file(path("s.log"));
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    // An ASSERT, because the loop below asks the browser for each of these lines.
    ASSERT_EQ((int)lines.size(), fl_get_browser_maxline(v.browser));
    // The browser counts its lines from 1, the vector from 0.
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_EQ(lines[i], fl_get_browser_line(v.browser, (int)i + 1)) << i;
    // Two more lines follow the last cell when the table is closed, so it stands third from the
    // end.
    EXPECT_EQ("tbl>  last cell", lines[lines.size() - 3]);
    EXPECT_EQ("t>\t@ a line that looks like a browser code", lines[3]);

    // Logging goes on into the same file.
    EXPECT_NE(nullptr, entry(LOG_STANDARD).file);
    EXPECT_EQ(1, fl_get_button(lw.logging));

    // Dismiss closes the viewer alone. The status line says Ready again although the settings
    // window behind it still holds the program busy.
    press(v.dismiss);
    EXPECT_FALSE(v.form->visible);
    EXPECT_EQ("@M@C3Ready", status());
    EXPECT_TRUE(lw.form->visible);  // the settings window is still open and busy
    EXPECT_TRUE(a.main_state.busy());
}

// The widest a line of the viewer can be scrolled: its width in the viewer's font
// less the visible width.
FL_Coord widest_scroll(LogViewer& v, const std::string& file, const std::string& line) {
    write_file(file, line + "\n");
    // Emptied first, so that only the line just written decides how far the browser can scroll.
    fl_clear_browser(v.browser);
    fl_load_browser(v.browser, file.c_str());
    // A relative offset of 1.0 is the far right end; the offset read back is in pixels.
    fl_set_browser_rel_xoffset(v.browser, 1.0);
    return fl_get_browser_xoffset(v.browser);
}

TEST_F(LogWindowTest, TheViewerShowsLogsInTheFixedWidthFont) {
    LogViewer& v = w.viewer;
    FL_Coord narrow = widest_scroll(v, path("i.log"), std::string(150, 'i'));
    FL_Coord wide = widest_scroll(v, path("m.log"), std::string(150, 'M'));
    // The line of i must be wider than the browser, or both offsets would be 0 and equal in any
    // font.
    EXPECT_GT(narrow, 0);
    // In a proportional font a line of M is several times wider than a line of i.
    EXPECT_EQ(narrow, wide);
}

// The LaTeX and Markdown logs' windows work as the others do: a typed name opens the
// log (the LaTeX log as a new document), View Log shows the source, Done closes.
TEST_F(LogWindowTest, TheLatexAndMarkdownWindowsOpenAndShowTheirLogs) {
    // Each first_line need only begin the log's first line; the match is tested at position 0.
    const struct {
        LogKind kind;
        MenuItem item;
        const char* file;
        const char* first_line;
    } cases[] = {{LOG_LATEX, MenuItem::LOG_LATEX, "l.tex", "\\documentclass{article}"},
                 {LOG_MARKDOWN, MenuItem::LOG_MARKDOWN, "m.md", "<!-- This file was created/appended"}};
    for (const auto& c : cases) {
        run_menu_item(a, c.item);
        LogWindow& lw = w.log[c.kind];
        type_file(c.kind, path(c.file));
        EXPECT_EQ(path(c.file), entry(c.kind).name);
        EXPECT_EQ(1, fl_get_button(lw.logging));
        EXPECT_TRUE(active(lw.view));
        press(lw.view);
        ASSERT_TRUE(w.viewer.form->visible);
        EXPECT_EQ(path(c.file), w.viewer.form->label);
        std::string first = fl_get_browser_line(w.viewer.browser, 1);
        EXPECT_EQ(0u, first.find(c.first_line)) << first;
        fl_hide_form(w.viewer.form);
        press(lw.done);
        EXPECT_FALSE(lw.form->visible);
        EXPECT_FALSE(a.main_state.busy());
    }
}

TEST_F(LogWindowTest, LostFileGreysLogging) {
    // The log gets a directory of its own, so that removing it takes away both the file and the
    // place where it could be created again.
    std::string sub = dir + "/sub";
    ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
    run_menu_item(a, MenuItem::LOG_HTML);
    LogWindow& lw = w.log[LOG_HTML];
    type_file(LOG_HTML, sub + "/h.html");
    remove_tree(sub);
    dialogs->expect_alert("Sorry, could not read the requested file", sub + "/h.html", "");
    press(lw.view);  // cannot be read, nor reopened
    EXPECT_TRUE(greyed(lw.logging));
    EXPECT_EQ(0, fl_get_button(lw.logging));
    // Logging is greyed but View Log is not, so the user can try the file again.
    EXPECT_TRUE(active(lw.view));
    EXPECT_EQ("@M@C3Could not reopen the HTML log file: logging is off", status());
}

// A file that may grow no further stands for a full disk: the header already fails.
TEST_F(LogWindowTest, AFailedWriteGreysLoggingWithItsReason) {
    run_menu_item(a, MenuItem::LOG_HTML);
    LogWindow& lw = w.log[LOG_HTML];
    std::string full = path("full.html");
    dialogs->expect_warn("Could not write the HTML log file " + full, "File too large",
                         "Logging to it is off");
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // Only the soft limit is lowered, to 10 bytes. The hard limit is kept, since without it the
    // old limit could not be put back.
    struct rlimit limit = {10, old.rlim_max};
    // By default this signal ends the process. Ignored, the write past the limit fails with EFBIG
    // instead, whose text is the "File too large" expected above.
    signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    type_file(LOG_HTML, full);
    // The limit holds for every file the process writes, so it is lifted as soon as the name has
    // been typed.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(EFBIG, entry(LOG_HTML).error);
    EXPECT_TRUE(greyed(lw.logging));
    EXPECT_EQ(0, fl_get_button(lw.logging));
    // The open itself worked and only the write failed, so the field keeps the name.
    EXPECT_EQ(full, fl_get_input(lw.file));
    EXPECT_EQ("@M@C3Could not write the HTML log file: logging is off", status());
    press(lw.done);

    // A later table is not written and raises no second warning; the window, opened
    // again, still says why.
    a.wb.out.open_table(1, "T");
    // Just one warning was announced to the dialogs object, and the header has used it up.
    a.wb.out.close_table(1);
    run_menu_item(a, MenuItem::LOG_HTML);
    EXPECT_TRUE(greyed(lw.logging));
    EXPECT_EQ("@M@C3Could not write the HTML log file: logging is off", status());

    // A file that can be written clears the error and gives the check button back.
    type_file(LOG_HTML, path("h.html"));
    EXPECT_TRUE(active(lw.logging));
    EXPECT_EQ(1, fl_get_button(lw.logging));
    EXPECT_EQ(0, entry(LOG_HTML).error);
}

TEST_F(LogWindowTest, WindowManagersCloseEndsTheBusyState) {
    run_menu_item(a, MenuItem::LOG_TEX);
    // The handler is called directly, without Done or a real close from the window manager. It
    // must end the busy state by itself; FL_OK tells the toolkit that the window may be closed.
    EXPECT_EQ(FL_OK, close_log_window(w.log[LOG_TEX].form, nullptr));
    EXPECT_FALSE(a.main_state.busy());
    EXPECT_EQ("@M@C3Ready", status());
}

}  // namespace
