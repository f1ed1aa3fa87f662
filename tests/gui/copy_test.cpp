// Copying lines of the output area: selected in the real browser, copied with
// Ctrl-C or the Log menu's item, read back by another program (xclip) from both X
// selections.
#include "gui_harness.h"
#include "pointer.h"

#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace {

// What xclip prints of a selection, the toolkit answering its requests meanwhile;
// nullopt when xclip failed or did not finish.
std::optional<std::string> paste(const char* selection) {
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {"xclip", "-o", "-selection", selection, nullptr};
    pid_t pid;
    int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::nullopt;
    }
    std::string text;
    int status = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        fl_check_forms();
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, (size_t)n);
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        usleep(2000);
    }
    ssize_t n;
    char buffer[4096];
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, (size_t)n);
    close(out[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

// Ctrl-C as the keyboard sends it to the main window.
void press_ctrl_c(Application& a) {
    Display* d = fl_get_display();
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.display = d;
    e.xkey.window = a.main.form->window;
    e.xkey.root = fl_root;
    e.xkey.same_screen = True;
    e.xkey.state = ControlMask;
    e.xkey.keycode = XKeysymToKeycode(d, XK_c);
    e.xkey.x = e.xkey.y = 10;
    XSendEvent(d, a.main.form->window, True, KeyPressMask, &e);
    e.xkey.type = KeyRelease;
    XSendEvent(d, a.main.form->window, True, KeyReleaseMask, &e);
    settle();
}

struct CopyTest : GuiTest {
    FL_OBJECT* area() { return a.main.output_area; }
    // The line of the area that reads text, from 1; 0 when there is none.
    int line_of(const char* text) {
        for (int i = 1; i <= fl_get_browser_maxline(area()); i++)
            if (strcmp(fl_get_browser_line(area(), i), text) == 0) return i;
        return 0;
    }
    void print_table() {
        Output& out = a.wb.out;
        out.print_line("note", "before the table  ");
        out.open_table(3, "Scores by Group");
        table_cell(out, true, ALIGN_CENTRE, "%-10s", "Group");
        table_cell(out, false, ALIGN_CENTRE, "%12s", "Mean");
        table_cell(out, false, ALIGN_CENTRE, "%12s", "Std Dev");
        out.end_row();
        out.print_rule(3);
        table_cell(out, true, ALIGN_LEFT, "%-10s", "two words");
        table_cell(out, false, ALIGN_RIGHT, "%12.4f", 1.5);
        table_cell(out, false, ALIGN_RIGHT, "%12s", "");
        out.end_row();
        table_cell(out, true, ALIGN_LEFT, "%-10s", "b");
        table_cell(out, false, ALIGN_RIGHT, "%12.4f", -20.25);
        table_cell(out, false, ALIGN_RIGHT, "%12.4f", 3.0);
        out.end_row();
        out.close_table(3);
        a.area.flush();
    }
};

TEST_F(CopyTest, SelectedLinesGoToBothSelectionsAsTabSeparatedCells) {
    ASSERT_EQ(FL_MULTI_BROWSER, area()->type);
    print_table();
    // The area shows the rows as they always were: cells side by side.
    int title = line_of("@f@Stbl>  Scores by Group");
    ASSERT_GT(title, 0);
    ASSERT_EQ(title + 3, line_of("@f@Stbl>  two words       1.5000            "));
    // From the line before the table to the first row, and the last row on its own.
    for (int i = title - 2; i <= title + 3; i++) fl_select_browser_line(area(), i);
    fl_select_browser_line(area(), title + 4);
    press_ctrl_c(a);
    const std::string want =
        "note>\tbefore the table\n"  // a plain line as it is, without trailing blanks
        "\n"                         // the blank line that opens a table
        "Scores by Group\n"
        "Group\tMean\tStd Dev\n"     // the rule is left out
        "two words\t1.5000\t\n"      // an empty cell stays a cell
        "b\t-20.2500\t3.0000\n";
    EXPECT_EQ(want, paste("clipboard").value_or("(no paste)"));
    EXPECT_EQ(want, paste("primary").value_or("(no paste)"));

    // The menu's item copies the same way.
    fl_deselect_browser(area());
    fl_select_browser_line(area(), title + 4);
    run_menu_item(a, MenuItem::LOG_COPY);
    EXPECT_EQ("b\t-20.2500\t3.0000\n", paste("clipboard").value_or("(no paste)"));
    EXPECT_EQ("b\t-20.2500\t3.0000\n", paste("primary").value_or("(no paste)"));

    // Nothing selected copies nothing: the selections keep what they held.
    fl_deselect_browser(area());
    press_ctrl_c(a);
    run_menu_item(a, MenuItem::LOG_COPY);
    EXPECT_EQ("b\t-20.2500\t3.0000\n", paste("clipboard").value_or("(no paste)"));
    EXPECT_EQ("b\t-20.2500\t3.0000\n", paste("primary").value_or("(no paste)"));
}

TEST_F(CopyTest, AfterClearNewRowsHaveTheirOwnCells) {
    print_table();
    run_button(a, BUTTON_CLEAR);
    a.wb.out.open_table(2, "T");
    table_cell(a.wb.out, true, ALIGN_LEFT, "%-6s", "x");
    table_cell(a.wb.out, false, ALIGN_RIGHT, "%8s", "7");
    a.wb.out.end_row();
    a.wb.out.close_table(2);
    a.area.flush();
    int row = line_of("@f@Stbl>  x            7");
    ASSERT_GT(row, 0);
    fl_select_browser_line(area(), row);
    run_menu_item(a, MenuItem::LOG_COPY);
    EXPECT_EQ("x\t7\n", paste("clipboard").value_or("(no paste)"));
}

// Past its limit the area lets its oldest lines go, says so on its first line, and
// the rows it keeps still copy as cells.
TEST_F(CopyTest, AFullAreaKeepsItsNewestLinesAndTheirCells) {
    a.area.clear();
    a.area.set_line_limit(8, 4);
    for (int i = 1; i <= 8; i++) a.wb.out.print_linef("n", "line %d", i);
    print_table();  // 7 lines more: 15 > 8 + 4
    a.area.set_line_limit(BrowserSink::KEPT_LINES, BrowserSink::SLACK_LINES);
    // The table brings 8 lines (a blank one before and after it); at the 13th line
    // the newest 8 were kept (lines 6 to 13), and 3 more came.
    ASSERT_EQ(1 + 8 + 3, fl_get_browser_maxline(area()));
    EXPECT_STREQ(BrowserSink::DROPPED_LINE, fl_get_browser_line(area(), 1));
    EXPECT_STREQ("n>\tline 6", fl_get_browser_line(area(), 2));
    int last = line_of("@f@Stbl>  b             -20.2500      3.0000");
    ASSERT_EQ(11, last);
    fl_select_browser_line(area(), last);
    run_menu_item(a, MenuItem::LOG_COPY);
    EXPECT_EQ("b\t-20.2500\t3.0000\n", paste("clipboard").value_or("(no paste)"));
}

}  // namespace
