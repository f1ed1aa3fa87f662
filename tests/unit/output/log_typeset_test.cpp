// The TeX preview with the real tex and recording stand-ins for the DVI viewer and
// printer.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <set>

#include "config/preferences.h"
#include "workbench/workbench.h"
#include "fakes.h"
#include "output/logs.h"
#include "output/typeset.h"
#include "testutil.h"

namespace {

class NoViewer : public FileViewer {
public:
    bool show_file(const char*) override { return false; }
};

std::set<std::string> listing(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

const char EPS[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 144 72\n"
    "newpath 0 0 moveto 144 72 lineto stroke\nshowpage\n";

struct TexPreview : ::testing::Test {
    std::string root = make_temp_dir();
    std::string work = root + "/work";  // the user's current directory
    std::string rec = root + "/rec";
    std::string old_cwd;
    Workbench wb;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    NoViewer viewer;

    void SetUp() override {
        // tex waits for an answer on a terminal after an error; here it must stop.
        ASSERT_TRUE(freopen("/dev/null", "r", stdin));
        mkdir(work.c_str(), 0755);
        mkdir(rec.c_str(), 0755);
        char cwd[TEXT_SIZE];
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        old_cwd = cwd;
        ASSERT_EQ(0, chdir(work.c_str()));
        set_default_preferences(wb.prefs);
        // The stand-in viewer keeps what it was shown and where it ran.
        std::string viewer_script = root + "/viewer";
        write_file(viewer_script, "#!/bin/sh\npwd > " + rec + "/pwd\nprintf '%s\\n' \"$@\" > " +
                                      rec + "/args\nls > " + rec + "/listing\ncp zorvat_temp.* " +
                                      rec + "/\n");
        chmod(viewer_script.c_str(), 0755);
        snprintf(wb.prefs.dviview_command, TEXT_SIZE, "%s", viewer_script.c_str());
    }
    void TearDown() override {
        for (LogEntry& e : wb.out.logs.log)
            if (e.file) fclose(e.file);
        if (chdir(old_cwd.c_str()) != 0) {
        }
        remove_tree(root);
    }

    // A TeX log as the program writes it: header, preamble, a plain line, a table
    // with TeX's special characters, and a graph saved beside it.
    void write_tex_log() {
        ASSERT_EQ(1, open_log(wb.out, wb.prefs, LOG_TEX, "run.tex"));
        write_file("g.eps", EPS);
        wb.out.print_line("summ", "Variable Summary 100% of x_1 & y");
        wb.out.open_table(2, "Sums of x_1 & 100% $#");
        wb.out.first_cell(" Name ", ALIGN_CENTRE);
        wb.out.next_cell(" Mean ", ALIGN_CENTRE);
        wb.out.end_row();
        wb.out.print_rule(2);
        wb.out.first_cell("x_1", ALIGN_LEFT);
        wb.out.next_cell("  1.5000", ALIGN_RIGHT);
        wb.out.end_row();
        wb.out.close_table(2);
        std::string graph =
            std::string(wb.prefs.tex_graphmacrol) + "g.eps" + wb.prefs.tex_graphmacror + "\n";
        wb.out.write_log(LOG_TEX, graph.c_str());
    }
};

TEST_F(TexPreview, ViewDviTypesetsTheLogPlusByeAndLeavesNothingBehind) {
    write_tex_log();
    std::string log_before = read_file("run.tex");
    state.calls.clear();
    EXPECT_FALSE(log_settings_action(wb, host, viewer, {LOG_TEX, LOG_VIEW_DVI, false, "run.tex"}));
    EXPECT_EQ(
        (std::vector<std::string>{"status:Preview a TeXLog file ...", "status:Configuring TeXLog"}),
        state.calls);

    // The viewer ran on the DVI in a private directory that is gone now.
    EXPECT_EQ("zorvat_temp.dvi\n", read_file(rec + "/args"));
    std::string ran_in = read_file(rec + "/pwd");
    ASSERT_FALSE(ran_in.empty());
    ran_in.pop_back();
    char here[TEXT_SIZE];
    ASSERT_TRUE(realpath(work.c_str(), here));
    EXPECT_NE(here, ran_in);
    EXPECT_FALSE(file_exists(ran_in));
    EXPECT_EQ("zorvat_temp.dvi\nzorvat_temp.log\nzorvat_temp.tex\n", read_file(rec + "/listing"));

    EXPECT_EQ(log_before + "\n\n\\bye", read_file(rec + "/zorvat_temp.tex"));
    std::string tex_log = read_file(rec + "/zorvat_temp.log");
    EXPECT_EQ(std::string::npos, tex_log.find("\n!")) << tex_log;  // no TeX error
    EXPECT_NE(std::string::npos, tex_log.find("Output written on zorvat_temp.dvi (1 page"))
        << tex_log;
    std::string dvi = read_file(rec + "/zorvat_temp.dvi");
    ASSERT_GT(dvi.size(), 2u);
    EXPECT_EQ('\xF7', dvi[0]);  // pre, DVI format 2
    EXPECT_EQ('\x02', dvi[1]);
    // epsf found the graph beside the log and read its bounding box.
    EXPECT_NE(std::string::npos, dvi.find("PSfile=g.eps llx=0 lly=0 urx=144 ury=72"));

    EXPECT_EQ((std::set<std::string>{"g.eps", "run.tex"}), listing(work));

    // The log goes on in the same file, without a second header.
    wb.out.print_line("t", "after");
    EXPECT_EQ(log_before + "%\tt>\tafter\n", read_file("run.tex"));
}

TEST_F(TexPreview, PrintKeepsWhatTheDviPrinterWroteInTheCurrentDirectory) {
    write_tex_log();
    // Like dvips without a printer set up: a PostScript file beside the DVI.
    std::string printer = root + "/dvips";
    write_file(printer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + rec +
                            "/args\nhead -c 2 zorvat_temp.dvi > zorvat_temp.ps\n");
    chmod(printer.c_str(), 0755);
    snprintf(wb.prefs.dviprint_command, TEXT_SIZE, "%s", printer.c_str());
    log_settings_action(wb, host, viewer, {LOG_TEX, LOG_PRINT, false, "run.tex"});
    EXPECT_EQ("zorvat_temp.dvi\n", read_file(rec + "/args"));
    EXPECT_EQ((std::set<std::string>{"g.eps", "run.tex", "zorvat_temp.ps"}), listing(work));
    EXPECT_EQ("\xF7\x02", read_file("zorvat_temp.ps"));
}

TEST_F(TexPreview, UnreadableLogIsNeitherCopiedNorTypeset) {
    dialogs.expect_alert("Sorry, could not read the TeX log file", "missing.tex", "");
    EXPECT_EQ(0, typeset_tex_log(wb, host, "missing.tex", wb.prefs.dviview_command));
    EXPECT_FALSE(file_exists(rec + "/args"));
    EXPECT_TRUE(listing(work).empty());
    EXPECT_EQ("Configuring TeXLog", state.status);
}

// The line's status is that of its last rm, so a failed TeX run goes unnoticed,
// as for any other failure of the outside commands; it still cleans up.
TEST_F(TexPreview, FailedTexRunLeavesNothingBehind) {
    write_file("run.tex", "hello \\undefinedcontrolsequence\n");
    typeset_tex_log(wb, host, "run.tex", wb.prefs.dviview_command);
    EXPECT_NE(std::string::npos, read_file(rec + "/zorvat_temp.log").find("\n! Undefined"));
    EXPECT_EQ((std::set<std::string>{"run.tex"}), listing(work));
}

}  // namespace
