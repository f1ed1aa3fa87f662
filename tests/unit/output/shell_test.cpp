/*
 * Checks how names are quoted for the shell, what the outcomes of a command turn into, and how a
 * print command is put together. The commands are real: many of them run in a temporary directory
 * and leave files there, which the tests read back. An alert the user should see is announced to
 * the scripted dialogs before the call that raises it. The printing tests extend the same fixture
 * with a small script in the printer's place.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "config/preferences.h"
#include "workbench/workbench.h"
#include "fakes.h"
#include "output/shell.h"
#include "output/typeset.h"
#include "testutil.h"

namespace {

// Names that a shell would otherwise split, expand or run.
const char* const AWKWARD_NAMES[] = {
    "plain.log",
    "with space.log",
    "it's.log",
    "''",
    "$(touch PWNED).log",
    "`touch PWNED`; touch PWNED",
    "x'; touch PWNED; echo '",
    "star * and ~ and $HOME and \\ and \"",
    "-starts-with-dash",
    "tab\there",
    "new\nline",
    "",
};

// Members are built in the order they are declared, so dialogs and state have to stand before the
// host that is made from them.
struct Shell : ::testing::Test {
    std::string dir = make_temp_dir();
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    void TearDown() override { remove_tree(dir); }
};

TEST(ShellQuote, SingleQuotesWithEmbeddedQuotesEscaped) {
    char out[TEXT_SIZE];
    struct {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"a b", "'a b'"},
        {"it's", "'it'\\''s'"},
        {"", "''"},
        {"$x`y`", "'$x`y`'"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(1, shell_quote(c.text, out, sizeof out)) << c.text;
        EXPECT_STREQ(c.quoted, out);
    }
}

TEST(ShellQuote, RefusesWhatDoesNotFitRatherThanCutting) {
    char out[8];
    EXPECT_EQ(1, shell_quote("abcde", out, sizeof out));  // 'abcde' and the NUL
    EXPECT_STREQ("'abcde'", out);
    // Six letters, two quotes and the NUL make 9, one more than out holds.
    EXPECT_EQ(0, shell_quote("abcdef", out, sizeof out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, shell_quote("a'b", out, 8));  // 'a'\''b' needs 9 characters
    EXPECT_STREQ("", out);
}

// The shell itself reads every quoted name back as the one word it was.
TEST_F(Shell, QuotedNamesReachTheShellAsOneWordAndRunNothing) {
    for (const char* name : AWKWARD_NAMES) {
        char quoted[TEXT_SIZE];
        ASSERT_EQ(1, shell_quote(name, quoted, sizeof quoted));
        // printf repeats its format for every argument, so the bar marks where a word ends: a name
        // split in two would read back as with|space.log|.
        std::string line = std::string("printf '%s|' ") + quoted + " > words";
        EXPECT_EQ(0, run_shell_command_in(host, line.c_str(), dir.c_str(), nullptr)) << name;
        EXPECT_EQ(std::string(name) + "|", read_file(dir + "/words")) << name;
    }
    EXPECT_FALSE(file_exists(dir + "/PWNED"));
}

TEST_F(Shell, MissingCommandAlertsWithTheWholeCommandLine) {
    const char* line = "zorvat-no-such-command 'a file.log'";
    dialogs.expect_alert("The following system call failed:", line, "");
    EXPECT_EQ(127, run_shell_command(host, line));
}

TEST_F(Shell, OtherOutcomesAreSilent) {
    EXPECT_EQ(0, run_shell_command(host, "true"));
    EXPECT_EQ(3, run_shell_command(host, "exit 3"));
    // $$ is the shell's own process, which SIGTERM (15) ends; the status is then 128 plus the
    // signal.
    EXPECT_EQ(128 + 15, run_shell_command(host, "kill -TERM $$"));
}

TEST_F(Shell, DirectoryAndEnvironmentOfTheCommand) {
    // PATH is not in the list yet is expected below: the entries add to the inherited environment
    // or replace parts of it, they are not all of it.
    const char* env[] = {"ZORVAT_TEST_A=one two", "HOME=/elsewhere", nullptr};
    run_shell_command_in(
        host, "pwd > where; printf '%s|%s|%s' \"$ZORVAT_TEST_A\" \"$HOME\" \"$PATH\" > env",
        dir.c_str(), env);
    char real[TEXT_SIZE];
    ASSERT_TRUE(realpath(dir.c_str(), real));
    EXPECT_EQ(std::string(real) + "\n", read_file(dir + "/where"));
    EXPECT_EQ(std::string("one two|/elsewhere|") + getenv("PATH"), read_file(dir + "/env"));
}

TEST_F(Shell, UnusableDirectoryIsAFailedCall) {
    dialogs.expect_alert("The following system call failed:", "true", "");
    EXPECT_EQ(-1, run_shell_command_in(host, "true", (dir + "/missing").c_str(), nullptr));
}

struct Printing : Shell {
    Workbench wb;
    void SetUp() override {
        set_default_preferences(wb.prefs);
        // A stand-in printer that records each argument it was given on a line.
        write_file(dir + "/lpr", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> " +
                                     dir + "/printed\n");
        chmod((dir + "/lpr").c_str(), 0755);
    }
};

TEST_F(Printing, FileNameReachesThePrintCommandUnchanged) {
    // The print command stays unquoted, so that -P and office split into arguments; the file name
    // is quoted behind it.
    snprintf(wb.prefs.print_command, TEXT_SIZE, "%s/lpr -P office", dir.c_str());
    std::string name = dir + "/my log's copy; touch PWNED.log";
    print_text_file(wb, host, name.c_str());
    EXPECT_EQ("-P\noffice\n" + name + "\n", read_file(dir + "/printed"));
    EXPECT_FALSE(file_exists("PWNED.log"));
    EXPECT_EQ((std::vector<std::string>{"status:Printing File", "status:Ready"}), state.calls);
}

TEST_F(Printing, WithoutAPrinterTheUserSeesTheFailedCall) {
    snprintf(wb.prefs.print_command, TEXT_SIZE, "zorvat-no-such-lpr");
    dialogs.expect_alert("The following system call failed:", "zorvat-no-such-lpr 'a b.log'", "");
    print_text_file(wb, host, "a b.log");
    EXPECT_EQ("Ready", state.status);
}

TEST_F(Printing, OverlongCommandLineIsRefusedNotCut) {
    // With its quotes the name takes 1022 characters, so a print command and a space in front pass
    // the 1023 that TEXT_SIZE leaves for text.
    std::string name(1020, 'x');
    dialogs.expect_alert("The following system call failed:", "(the command line is too long)", "");
    print_text_file(wb, host, name.c_str());
}

}  // namespace
