// What make install puts where, and the manual page as man shows it.
#include <gtest/gtest.h>

#include <string>

#include "../testutil.h"

namespace {

// Runs the real build products through the shell and checks their effect on disk. The first test
// installs into a temporary prefix, compares the installed files with those of the source tree,
// then runs the installed program on an installed script from another directory. The second
// formats the manual page with groff and reads the result. Both need cmake, groff and a finished
// build.
const char* const TOPICS[] = {"general",  "file", "data",   "log",     "graph",
                              "analysis", "test", "filter", "license", "tutorial"};

TEST(Install, PutsTheProgramItsHelpTheExamplesAndTheManualPageUnderThePrefix) {
    std::string prefix = make_temp_dir();
    // The log lies beside the prefix, not in it, so remove_tree(prefix) leaves it and it needs its
    // own unlink.
    std::string log = prefix + ".log";
    std::string cmd = std::string("cmake --install '") + ZORVAT_BUILD_DIR + "' --prefix '" +
                      prefix + "' > '" + log + "' 2>&1";
    // An ASSERT, since nothing below can hold without an installed tree.
    ASSERT_EQ(0, system(cmd.c_str())) << read_file(log);
    EXPECT_TRUE(file_exists(prefix + "/bin/zorvat"));
    for (const char* topic : TOPICS) {
        std::string name = std::string(topic) + ".help";
        EXPECT_EQ(read_file(std::string(ZORVAT_SOURCE_DIR) + "/help/" + name),
                  read_file(prefix + "/zorvat/help/" + name))
            << name;
    }
    EXPECT_TRUE(file_exists(prefix + "/zorvat/examples/household.zvd"));

    // The installed script runs from any directory: it names its dataset where that
    // is installed. The graph it saves goes to the directory it runs in.
    std::string elsewhere = make_temp_dir();
    // HOME points to the fresh directory too, so the result does not depend on the settings of
    // whoever runs the tests.
    std::string run = "cd '" + elsewhere + "' && HOME='" + elsewhere + "' '" + prefix +
                      "/bin/zorvat' -batch '" + prefix +
                      "/zorvat/examples/analysis.zb' > out 2> err";
    EXPECT_EQ(0, system(run.c_str())) << read_file(elsewhere + "/err");
    EXPECT_NE(std::string::npos,
              read_file(elsewhere + "/out")
                  .find("Loaded 4 variable(s) into memory from " + prefix +
                        "/zorvat/examples/household.zvd"))
        << read_file(elsewhere + "/out");
    remove_tree(elsewhere);
    EXPECT_EQ(read_file(std::string(ZORVAT_SOURCE_DIR) + "/zorvat.1"),
              read_file(prefix + "/share/man/man1/zorvat.1"));
    remove_tree(prefix);
    unlink(log.c_str());
}

TEST(ManualPage, RendersWithoutAWarning) {
    std::string dir = make_temp_dir();
    // The -P options make the terminal driver write plain text; overstruck bold would split the
    // section names searched for below. -ww turns on all warnings.
    std::string cmd = std::string("groff -man -Tutf8 -P-cbou -ww '") + ZORVAT_SOURCE_DIR +
                      "/zorvat.1' > '" + dir + "/out' 2> '" + dir + "/err'";
    ASSERT_EQ(0, system(cmd.c_str()));
    // groff can warn and still exit with 0, so its error output must be empty as well.
    EXPECT_EQ("", read_file(dir + "/err"));
    std::string page = read_file(dir + "/out");
    for (const char* section :
         {"SYNOPSIS", "OPTIONS", "BATCH MODE", "EXIT STATUS", "FILES", "ENVIRONMENT"})
        EXPECT_NE(std::string::npos, page.find(section)) << section;
    remove_tree(dir);
}

}  // namespace
