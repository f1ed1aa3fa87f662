/*
 * Saves and loads the preferences file through the two commands, with HOME pointing at a scratch
 * directory so that the user's own file is left alone. A save writes wb.prefs out to .zorvatrc,
 * and a load reads that file back into wb.prefs; failures are expected as alerts and a false
 * result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "config/preferences_commands.h"
#include "core_fixture.h"
#include "default_zorvatrc.h"

namespace {

// HOME is the scratch directory for the test.
struct PreferencesFileTest : CoreTest {
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    // Worked out while the fixture is constructed, so dir must have its value before SetUp runs.
    std::string rc = dir + "/.zorvatrc";
    void SetUp() override {
        CoreTest::SetUp();
        setenv("HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", old_home.c_str(), 1);
        CoreTest::TearDown();
    }
};

TEST_F(PreferencesFileTest, SaveWritesTheSixtyTwoLinesOverTheOldFile) {
    // This setting must not survive: a save writes the settings in memory and merges nothing from
    // the old file.
    write_file(rc, "numb_bars 15\n");
    chmod(rc.c_str(), 0644);
    EXPECT_TRUE(save_preferences_command(wb, host));
    EXPECT_EQ(DEFAULT_ZORVATRC, read_file(rc));
    struct stat st;
    ASSERT_EQ(0, stat(rc.c_str(), &st));
    EXPECT_EQ(0644u, st.st_mode & 0777);
    // No temporary file is left beside it.
    std::string listing = dir + ".ls";
    std::string cmd = "ls -A '" + dir + "' > '" + listing + "'";
    ASSERT_EQ(0, system(cmd.c_str()));
    EXPECT_EQ(".zorvatrc\n", read_file(listing));
    unlink(listing.c_str());
}

TEST_F(PreferencesFileTest, SaveThroughALinkReplacesTheFileItNames) {
    std::string target = dir + "/dotfiles";
    write_file(target, "old\n");
    ASSERT_EQ(0, symlink(target.c_str(), rc.c_str()));
    wb.prefs.numb_bars = 12;
    EXPECT_TRUE(save_preferences_command(wb, host));
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to the target.
    ASSERT_EQ(0, lstat(rc.c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(std::string::npos, read_file(target).find("\nnumb_bars 12\n"));
}

TEST_F(PreferencesFileTest, ASaveThatCannotBeWrittenSaysSo) {
    setenv("HOME", (dir + "/no/such/dir").c_str(), 1);
    dialogs.expect_alert("Very Strange: I can't overwrite your .zorvatrc file!",
                         "(" + dir + "/no/such/dir/.zorvatrc: No such file or directory)", "");
    EXPECT_FALSE(save_preferences_command(wb, host));
    unsetenv("HOME");
    dialogs.expect_alert("Very Strange: I can't overwrite your .zorvatrc file!",
                         "(HOME is not set)", "");
    EXPECT_FALSE(save_preferences_command(wb, host));
}

TEST_F(PreferencesFileTest, LoadReadsAnOutsideEditOverTheSettingsInForce) {
    wb.prefs.ga_cycles = 77;  // not in the file: kept
    // The print command contains spaces, so its value runs to the end of the line.
    write_file(rc, "numb_bars 15\nmain_font 3\nprint_command lp -d office\n");
    EXPECT_TRUE(load_preferences_command(wb, host));
    EXPECT_EQ(15, wb.prefs.numb_bars);
    EXPECT_EQ(3, wb.prefs.main_font);
    EXPECT_STREQ("lp -d office", wb.prefs.print_command);
    EXPECT_EQ(77, wb.prefs.ga_cycles);
}

TEST_F(PreferencesFileTest, LoadWithoutAFileChangesNothing) {
    wb.prefs.numb_bars = 20;
    dialogs.expect_alert("Very Strange: I can't load your .zorvatrc file!",
                         "(" + rc + ": No such file or directory)", "");
    EXPECT_FALSE(load_preferences_command(wb, host));
    EXPECT_EQ(20, wb.prefs.numb_bars);
}

}  // namespace
