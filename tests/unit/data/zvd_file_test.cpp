#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "core_fixture.h"
#include "data/zvd_file.h"
#include "testutil.h"
#include "workbench/workbench.h"

namespace {

const char* const STRANGE[] = {"Hmmm. The File being loaded Seems Strange",
                               "I doubt it's in .zvd format", "Should I try to Continue?"};

struct ZvdTest : CoreTest {
    std::string file(const char* name, const std::string& text) {
        std::string path = dir + "/" + name;
        write_file(path, text);
        return path;
    }
    // The selector comes first, before any box the test queued; answer is the
    // button for the underscore question, 0 when none is expected.
    void load(const std::string& path, int answer = 0) {
        if (answer)
            dialogs.expected.push_front({"choice", STRANGE[0], STRANGE[1], STRANGE[2], answer, {}});
        dialogs.expected.push_front({"file", "Load a Dataset", "", "", 0, path});
        load_command(wb, host);
    }
    void save(const std::string& path) {
        dialogs.expect_file("Save a Dataset", path);
        save_command(wb, host);
    }
    int add(const char* name, const char* label, std::initializer_list<float> values) {
        int v = add_variable(wb.data, name, label);
        for (float x : values) append_value(wb.data.variables[v], x);
        wb.data.present = 1;
        return v;
    }
    const Variable& var(int v) { return wb.data.variables[v]; }
};

// Every name in a directory but . and .., sorted.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process, as an ordinary user when as_user and the test runs
// as root (root may write any file); true when body returned true.
bool in_child(bool as_user, const std::function<bool()>& body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (as_user && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A block of n values i + 0.5.
std::string block(const std::string& name, int n) {
    std::string s = name + "\n_\n" + std::to_string(n) + "\n";
    for (int i = 0; i < n; i++) s += std::to_string(i) + ".5\n";
    return s;
}

TEST_F(ZvdTest, SaveWritesTheDocumentedLines) {
    snprintf(wb.data.label, LABEL_SIZE, "wage data");
    add("x", "", {1.5f, 2.0f});
    wb.data.saved = 0;
    save(dir + "/w.zvd");
    EXPECT_EQ("wage_data\n-999999.000000\nx\n_\n2\n1.500000\n2.000000\n",
              read_file(dir + "/w.zvd"));
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_EQ(std::vector<std::string>{"save>\tSaved 1 variable(s) in " + dir + "/w.zvd"},
              area.lines);
    // What memory holds now is what the file will read back as.
    EXPECT_STREQ(" ", var(0).label);
    EXPECT_EQ("status:Ready", state.calls.back());
    EXPECT_FALSE(state.busy);
}

// Every value is written as printf's "%-f" writes it, whatever its size or sign.
TEST_F(ZvdTest, SavedValuesAreWhatPrintfWrites) {
    std::vector<float> values = {0.0f, -0.0f, 1e-7f, -1e-7f, 5e-7f, 1.5e-6f, 2.5e-7f, 1.5f, 0.1f};
    for (float v : {-999999.0f, 3.4028235e38f, -3.4028235e38f, 1e-45f, 16777216.0f})
        values.push_back(v);
    for (float v : {INFINITY, -INFINITY, NAN, -NAN}) values.push_back(v);
    std::mt19937 random(21);
    while (values.size() < 3000) {
        uint32_t bits = random();
        float f;
        memcpy(&f, &bits, 4);
        values.push_back(f);
    }
    int v = add_variable(wb.data, "v", "");
    for (float x : values) append_value(wb.data.variables[v], x);
    wb.data.present = 1;
    std::string path = dir + "/values.zvd";
    save(path);
    std::string want = "_\n-999999.000000\nv\n_\n" + std::to_string(values.size()) + "\n";
    for (float x : values) {
        char line[512];
        snprintf(line, sizeof line, "%-f\n", (double)x);
        want += line;
    }
    EXPECT_EQ(want, read_file(path));
}

// The file is written a batch of pieces at a time: variables longer than a piece,
// empty ones, and more pieces than a batch holds give the bytes of one printf
// after another.
TEST_F(ZvdTest, ASaveInPiecesWritesWhatPrintfWrites) {
    std::mt19937 random(8);
    std::string want = "pieces\n-999999.000000\n";
    for (int v = 0; v < 80; v++) {
        int count = v == 0 ? 70000 : v == 1 ? 0 : v == 2 ? 32768 : v % 7;
        std::string name = "v" + std::to_string(v);
        int slot = add_variable(wb.data, name.c_str(), v % 2 ? "" : "a_label");
        want += name + "\n" + (v % 2 ? "_" : "a_label") + "\n" + std::to_string(count) + "\n";
        for (int k = 0; k < count; k++) {
            uint32_t bits = random();
            float x;
            memcpy(&x, &bits, 4);
            if (k % 3) x = (float)(random() % 2000000) / 1000 - 1000;
            append_value(wb.data.variables[slot], x);
            char line[512];
            snprintf(line, sizeof line, "%-f\n", (double)x);
            want += line;
        }
    }
    snprintf(wb.data.label, sizeof wb.data.label, "pieces");
    wb.data.present = 1;
    std::string path = dir + "/pieces.zvd";
    save(path);
    EXPECT_TRUE(read_file(path) == want);
}

TEST_F(ZvdTest, SaveThenLoadGivesTheSameDataset) {
    snprintf(wb.data.label, LABEL_SIZE, "two words");
    add("first var", "label with spaces", {1, -999999, 0.0000001f, 123456.5f});
    add("b_c", "under_score", {7});
    save(dir + "/r.zvd");
    area.clear();
    load(dir + "/r.zvd");

    EXPECT_STREQ("two words", wb.data.label);
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_STREQ("first var", var(0).name);
    EXPECT_STREQ("label with spaces", var(0).label);
    EXPECT_EQ(4, var(0).count);
    float want[] = {1, -999999, 0, 123456.5f};
    for (int k = 0; k < 4; k++) EXPECT_EQ(want[k], var(0).values[k]);
    EXPECT_STREQ("b c", var(1).name);  // underscores come back as spaces
    EXPECT_STREQ("under score", var(1).label);
    EXPECT_EQ(1, wb.data.present);
    EXPECT_EQ(1, wb.data.saved);
    std::vector<std::string> lines = {
        "drop>\t1 observation(s) (all) dropped from b c",
        "drop>\t4 observation(s) (all) dropped from first var",
        "load>\tLoaded 2 variable(s) into memory from " + dir + "/r.zvd",
    };
    EXPECT_EQ(lines, area.lines);
}

TEST_F(ZvdTest, ItemsMayStandAnywhereAndTheFilesCodeReplacesOurs) {
    load(file("one.zvd", "a_b   -99 x _ 3 1 -99\t0x10   "));
    ASSERT_EQ(1, wb.data.variable_count);
    EXPECT_EQ(-99.0f, wb.prefs.missing_value);
    EXPECT_EQ(3, var(0).count);
    EXPECT_EQ(-99.0f, var(0).values[1]);
    EXPECT_EQ(16.0f, var(0).values[2]);
}

TEST_F(ZvdTest, TheUnderscoreQuestion) {
    std::string path = file("plain.zvd", "oneword\n-999999\nx\n_\n1\n5\n");
    add("old", "", {1});
    snprintf(wb.data.label, sizeof wb.data.label, "old label");
    load(path, 2);
    // Declined: the dataset in memory stays as it was.
    ASSERT_EQ(1, wb.data.variable_count);
    EXPECT_STREQ("old", var(0).name);
    EXPECT_STREQ("old label", wb.data.label);

    load(path, 1);
    EXPECT_EQ(1, wb.data.variable_count);
    EXPECT_STREQ("oneword", wb.data.label);

    dialogs.expect_file("Append a Dataset", path)
        .expect_choice("Hmmm. The File being Appended Seems Strange", STRANGE[1], STRANGE[2], 3);
    append_command(wb, host);
    EXPECT_EQ(1, var(0).count);
}

// nan, inf and values beyond float range tell nothing about an observation.
TEST_F(ZvdTest, ValuesThatAreNotFiniteReadAsMissing) {
    const float M = -999999.0f;
    std::string values = "1\nnan\n-NAN\ninf\n-Infinity\n1e39\n-4e38\n3e38\n";
    load(file("nan.zvd", "a_b\nnan\nx\n_\n8\n" + values));
    EXPECT_EQ(M, wb.prefs.missing_value);  // a code that is no number leaves ours
    ASSERT_EQ(1, wb.data.variable_count);
    float want[] = {1, M, M, M, M, M, M, 3e38f};
    ASSERT_EQ(8, var(0).count);
    for (int k = 0; k < 8; k++) EXPECT_EQ(want[k], var(0).values[k]) << k;

    // Append reads its values the same way, into an existing variable or a new one.
    std::string path = file("more.zvd", "c_d\n0\nx\n_\n2\ninf\n4\ny\n_\n1\nnan\n");
    dialogs.expect_file("Append a Dataset", path);
    append_command(wb, host);
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(10, var(0).count);
    EXPECT_EQ(M, var(0).values[8]);
    EXPECT_EQ(4.0f, var(0).values[9]);
    EXPECT_EQ(M, var(1).values[0]);
}

// A name that reads as empty (a NUL byte) becomes var<slot>, or the next free var<n>,
// so that a save writes no blank line and the file reads back whole.
TEST_F(ZvdTest, AnEmptyNameBecomesVarAndTheFileRoundTrips) {
    std::string nul(1, '\0');
    std::string text = "a_b\n0\n" + nul + "\n_\n1\n5\nvar2\n_\n1\n6\n" + nul + "\n_\n1\n7\n";
    load(file("nul.zvd", text));
    ASSERT_EQ(3, wb.data.variable_count);
    EXPECT_STREQ("var0", var(0).name);
    EXPECT_STREQ("var2", var(1).name);
    EXPECT_STREQ("var3", var(2).name);  // var2 is taken

    save(dir + "/again.zvd");
    EXPECT_EQ("a_b\n0.000000\nvar0\n_\n1\n5.000000\nvar2\n_\n1\n6.000000\nvar3\n_\n1\n7.000000\n",
              read_file(dir + "/again.zvd"));
    load(dir + "/again.zvd");
    ASSERT_EQ(3, wb.data.variable_count);
    EXPECT_STREQ("var3", var(2).name);
    EXPECT_EQ(7.0f, var(2).values[0]);

    // Append: an empty name matches no variable; it is a new one in the next slot.
    std::string path = file("app.zvd", "c_d\n0\n" + nul + "\n_\n1\n8\n");
    dialogs.expect_file("Append a Dataset", path);
    append_command(wb, host);
    ASSERT_EQ(4, wb.data.variable_count);
    EXPECT_STREQ("var4", var(3).name);
    EXPECT_EQ(8.0f, var(3).values[0]);
    EXPECT_EQ(1, var(0).count);
}

// 101 blocks once passed the dataset's limit; only a limit of 100 refuses one now.
TEST_F(ZvdTest, AHundredAndOneBlocks) {
    std::string text = "many_vars\n-999999\n";
    for (int i = 0; i < 101; i++) text += block("v" + std::to_string(i), 2);
    std::string path = file("many.zvd", text);
    load(path);
    EXPECT_EQ(101, wb.data.variable_count);
    EXPECT_EQ(1.5f, var(100).values[1]);
    EXPECT_EQ("load>\tLoaded 101 variable(s) into memory from " + path, area.lines.back());

    wb.data.variable_limit = 100;
    dialogs.expect_warn("Dataset Contains Too Many Variables",
                        "A dataset holds at most 100 variables",
                        "(the rest of the file is not read)");
    load(path);
    EXPECT_EQ(100, wb.data.variable_count);
    EXPECT_EQ("load>\tLoaded 100 variable(s) into memory from " + path, area.lines.back());
}

TEST_F(ZvdTest, TwelveThousandObservationsLoadWholeAndPastALimitAreTruncatedInStep) {
    std::string text = "long_one\n-999999\n" + block("big", 12000) + block("next", 3);
    std::string path = file("big.zvd", text);
    load(path);
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(12000, var(0).count);
    EXPECT_EQ(11999.5f, var(0).values[11999]);

    wb.data.observation_limit = 10000;
    dialogs.expect_warn("The Following Variable Contains Too Many Observations", "big",
                        "(I'm truncating it)");
    load(path);
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(10000, var(0).count);
    EXPECT_EQ(9999.5f, var(0).values[9999]);
    EXPECT_STREQ("next", var(1).name);
    EXPECT_EQ(3, var(1).count);
    EXPECT_EQ(2.5f, var(1).values[2]);
}

TEST_F(ZvdTest, AppendMergesByName) {
    add("x", "mine", {1, 2});
    add("y", "", {3});
    std::string path =
        file("app.zvd", "other_data\n-5\nx\nnot_mine\n2\n10\n-5\nz\nnew_one\n1\n9\n");
    dialogs.expect_file("Append a Dataset", path);
    append_command(wb, host);
    ASSERT_EQ(3, wb.data.variable_count);
    EXPECT_STREQ("mine", var(0).label);
    EXPECT_EQ(4, var(0).count);
    EXPECT_EQ(10.0f, var(0).values[2]);
    EXPECT_EQ(-5.0f, var(0).values[3]);  // not missing: our code stays in force
    EXPECT_EQ(-999999.0f, wb.prefs.missing_value);
    EXPECT_STREQ("z", var(2).name);
    EXPECT_STREQ("new one", var(2).label);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ("apnd>\tRead/Appended 2 variable(s) into memory from " + path, area.lines.back());
}

// A name twice in one file: the second block's values go after the first's,
// though the first's may still be waiting to be read when the storage grows (the
// first block fills x's storage to the last float, so the second must move it).
TEST_F(ZvdTest, AppendMergesANameTwiceInOneFile) {
    fit_storage(wb.data.variables[add("x", "", {100})]);
    std::string path =
        file("twice.zvd", "a_b\n0\n" + block("x", 3) + block("y", 2) + block("x", 4000));
    dialogs.expect_file("Append a Dataset", path);
    append_command(wb, host);
    ASSERT_EQ(2, wb.data.variable_count);
    ASSERT_EQ(4004, var(0).count);
    EXPECT_EQ(100.0f, var(0).values[0]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(i + 0.5f, var(0).values[1 + i]);
    for (int i = 0; i < 4000; i++) ASSERT_EQ(i + 0.5f, var(0).values[4 + i]);
    EXPECT_EQ(1.5f, var(1).values[1]);
}

TEST_F(ZvdTest, AppendNeverGrowsAVariablePastTheLimit) {
    wb.data.observation_limit = 10;
    int v = add("x", "", {});
    for (int k = 0; k < 9; k++) append_value(wb.data.variables[v], 1);
    std::string path = file("app.zvd", "a_b\n0\n" + block("x", 3) + block("w", 1));
    dialogs.expect_file("Append a Dataset", path)
        .expect_warn("The Following Variable Contains Too Many Observations", "x",
                     "(I'm truncating it)");
    append_command(wb, host);
    EXPECT_EQ(10, var(0).count);
    EXPECT_EQ(0.5f, var(0).values[9]);
    EXPECT_STREQ("w", var(1).name);  // still in step with the file
}

TEST_F(ZvdTest, AppendIntoAFullDatasetRefusesTheFirstBlock) {
    wb.data.variable_limit = 4;
    for (int i = 0; i < 4; i++) add(("v" + std::to_string(i)).c_str(), "", {1});
    std::string path = file("app.zvd", "a_b\n0\n" + block("v0", 1) + block("w", 1));
    dialogs.expect_file("Append a Dataset", path)
        .expect_warn("Dataset Contains Too Many Variables", "A dataset holds at most 4 variables",
                     "(the rest of the file is not read)");
    append_command(wb, host);
    EXPECT_EQ(1, var(0).count);
    EXPECT_EQ("apnd>\tRead/Appended 1 variable(s) into memory from " + path, area.lines.back());
}

TEST_F(ZvdTest, CancelAndUnreadableFiles) {
    dialogs.expect_file("Load a Dataset", std::nullopt);
    load_command(wb, host);
    dialogs.expect_file("Load a Dataset", "");
    load_command(wb, host);
    dialogs.expect_file("Load a Dataset", dir + "/missing.zvd")
        .expect_alert("Could not open requested file for reading",
                      "(" + dir + "/missing.zvd: No such file or directory)", "");
    load_command(wb, host);
    dialogs.expect_file("Save a Dataset", dir + "/no/such/dir/x.zvd")
        .expect_alert("Could not open requested file for writing",
                      "(" + dir + "/no/such/dir/x.zvd: No such file or directory)", "");
    save_command(wb, host);
    EXPECT_TRUE(area.lines.empty());
    EXPECT_FALSE(state.busy);
    EXPECT_EQ("status:Ready", state.calls.back());
}

TEST_F(ZvdTest, ADirectoryIsNoDatasetFile) {
    add("x", "", {1});
    wb.data.saved = 1;
    dialogs.expect_file("Load a Dataset", dir)
        .expect_alert("Could not open requested file for reading", "(" + dir + ": Is a directory)",
                      "");
    load_command(wb, host);
    dialogs.expect_file("Append a Dataset", dir)
        .expect_alert("Could not open requested file for reading", "(" + dir + ": Is a directory)",
                      "");
    append_command(wb, host);
    EXPECT_EQ(1, wb.data.variable_count);  // Load dropped nothing
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_TRUE(load_from_argument(wb, host, dir.c_str()));
    EXPECT_EQ(std::vector<std::string>{"start>\tERROR: Could not open requested file (" + dir +
                                       ") for reading"},
              area.lines);
    EXPECT_FALSE(state.busy);
}

TEST_F(ZvdTest, AFailedSaveKeepsTheOldFileAndTheUnsavedFlag) {
    add("x", "", {1});
    wb.data.saved = 0;
    // A directory is refused before anything is written.
    std::string target = dir + "/adir";
    mkdir(target.c_str(), 0755);
    write_file(target + "/inside", "keep me");
    dialogs.expect_file("Save a Dataset", target)
        .expect_alert("Could not open requested file for writing",
                      "(" + target + ": Is a directory)", "");
    save_command(wb, host);
    EXPECT_EQ(0, wb.data.saved);
    EXPECT_EQ("keep me", read_file(target + "/inside"));
    EXPECT_TRUE(area.lines.empty());
    EXPECT_STREQ("", var(0).label);  // memory untouched too

    // No temporary file is left behind.
    DIR* d = opendir(dir.c_str());
    int entries = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || strncmp(e->d_name, ".zorvat", 7) == 0) entries++;
    closedir(d);
    EXPECT_EQ(1, entries);
}

TEST_F(ZvdTest, SaveReplacesAnExistingFileKeepingItsPermissions) {
    std::string path = file("old.zvd", "old contents that are longer than the new ones\n");
    chmod(path.c_str(), 0640);
    snprintf(wb.data.label, LABEL_SIZE, "a_b");
    save(path);
    EXPECT_EQ("a_b\n-999999.000000\n", read_file(path));
    struct stat st;
    stat(path.c_str(), &st);
    EXPECT_EQ(0640u, st.st_mode & 0777);
}

TEST_F(ZvdTest, AWriteProtectedFileIsNotReplaced) {
    std::string path = file("locked.zvd", "locked contents\n");
    chmod(path.c_str(), 0444);
    chmod(dir.c_str(), 0777);
    add("x", "", {1});
    wb.data.saved = 0;
    // Root may write any file: the save then runs as an ordinary user.
    pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        wb.out.set_area(nullptr);
        ScriptedDialogs child;
        child.expect_file("Save a Dataset", path)
            .expect_alert("Could not open requested file for writing",
                          "(" + path + ": Permission denied)", "");
        Host child_host{child, state};
        save_command(wb, child_host);
        bool refused = child.shown.size() == 2 && child.shown[1].kind == "alert" &&
                       child.shown[1].l1 == "Could not open requested file for writing" &&
                       child.shown[1].l2 == "(" + path + ": Permission denied)" &&
                       wb.data.saved == 0;
        child.expected.clear();
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("locked contents\n", read_file(path));
}

// A writable file in a directory that holds no new file is written in place; a new
// file there is refused.
TEST_F(ZvdTest, SaveIntoAReadOnlyDirectoryWritesInPlace) {
    std::string ro = dir + "/ro", target = ro + "/data.zvd";
    mkdir(ro.c_str(), 0755);
    write_file(target, "old contents, longer than the new ones\n");
    chmod(target.c_str(), 0666);
    chmod(ro.c_str(), 0555);
    chmod(dir.c_str(), 0755);
    snprintf(wb.data.label, LABEL_SIZE, "r o");
    add("x", "", {1.5f});
    bool ok = in_child(true, [&] {
        char l1[TEXT_SIZE], l2[TEXT_SIZE];
        bool saved = write_dataset_file(wb, target.c_str(), l1, l2) == 0;
        bool refused = write_dataset_file(wb, (ro + "/new.zvd").c_str(), l1, l2) != 0 &&
                       strcmp(l1, "Could not open requested file for writing") == 0 &&
                       l2 == "(" + ro + "/new.zvd: Permission denied)";
        return saved && refused;
    });
    chmod(ro.c_str(), 0755);
    EXPECT_TRUE(ok);
    EXPECT_EQ("r_o\n-999999.000000\nx\n_\n1\n1.500000\n", read_file(target));
    EXPECT_EQ(std::vector<std::string>{"data.zvd"}, entries(ro));
}

// Both names of a hard-linked file see the new data; a write that fails puts the
// old contents back, in place as well as through a new file.
TEST_F(ZvdTest, SaveOntoAHardLinkedFileKeepsTheLink) {
    std::string a = dir + "/a.zvd", b = dir + "/b.zvd", single = dir + "/c.zvd";
    write_file(a, "old\n");
    ASSERT_EQ(0, link(a.c_str(), b.c_str()));
    snprintf(wb.data.label, LABEL_SIZE, "l_l");
    add("x", "", {2});
    save(a);
    const std::string NEW = "l_l\n-999999.000000\nx\n_\n1\n2.000000\n";
    EXPECT_EQ(NEW, read_file(a));
    EXPECT_EQ(NEW, read_file(b));
    struct stat sa, sb;
    stat(a.c_str(), &sa);
    stat(b.c_str(), &sb);
    EXPECT_EQ(sa.st_ino, sb.st_ino);
    EXPECT_EQ(2u, sa.st_nlink);

    write_file(a, "old\n");
    write_file(single, "old\n");
    for (int k = 0; k < 10; k++) append_value(wb.data.variables[0], k);
    // No file may grow past 16 bytes: every save fails at its second write.
    bool failed = in_child(false, [&] {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        char l1[TEXT_SIZE], l2[TEXT_SIZE];
        bool ok = true;
        for (const std::string& path : {a, single})
            ok = ok && write_dataset_file(wb, path.c_str(), l1, l2) != 0 &&
                 strcmp(l1, "Could not open requested file for writing") == 0 &&
                 l2 == "(" + path + ": writing failed: File too large)";
        return ok;
    });
    EXPECT_TRUE(failed);
    EXPECT_EQ("old\n", read_file(a));
    EXPECT_EQ("old\n", read_file(b));
    EXPECT_EQ("old\n", read_file(single));
    EXPECT_EQ((std::vector<std::string>{"a.zvd", "b.zvd", "c.zvd"}), entries(dir));
}

// The saved file keeps its owner and group: root gives the new file to them; a
// user who may not, writes the old file in place instead.
TEST_F(ZvdTest, SaveKeepsTheOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    std::string path = dir + "/owned.zvd";
    write_file(path, "old\n");
    ASSERT_EQ(0, chown(path.c_str(), 4321, 4322));
    chmod(path.c_str(), 0640);
    add("x", "", {3});
    save(path);
    const std::string NEW = "_\n-999999.000000\nx\n_\n1\n3.000000\n";
    EXPECT_EQ(NEW, read_file(path));
    struct stat st;
    stat(path.c_str(), &st);
    EXPECT_EQ(4321u, st.st_uid);
    EXPECT_EQ(4322u, st.st_gid);
    EXPECT_EQ(0640u, st.st_mode & 07777);

    std::string shared = dir + "/shared.zvd";
    write_file(shared, "old\n");
    chmod(shared.c_str(), 0666);
    chmod(dir.c_str(), 0777);
    EXPECT_TRUE(in_child(true, [&] {
        char l1[TEXT_SIZE], l2[TEXT_SIZE];
        return write_dataset_file(wb, shared.c_str(), l1, l2) == 0;
    }));
    EXPECT_EQ(NEW, read_file(shared));
    stat(shared.c_str(), &st);
    EXPECT_EQ(0u, st.st_uid);
    EXPECT_EQ(0u, st.st_gid);
    EXPECT_EQ((std::vector<std::string>{"owned.zvd", "shared.zvd"}), entries(dir));
}

// A save killed while it writes leaves the old file, or none, and nothing else.
// The kill comes from the kernel: past the file size limit, SIGXFSZ ends the
// process in the middle of a write.
TEST_F(ZvdTest, ASaveKilledWhileWritingLeavesNoStrayFile) {
    for (const char* name : {"a", "b"}) {
        int v = add(name, "", {});
        for (int k = 0; k < 10000; k++) append_value(wb.data.variables[v], k + 0.25f);
    }
    std::string target = dir + "/k.zvd";
    for (bool exists : {false, true}) {
        if (exists) write_file(target, "old\n");
        for (rlim_t size : {1, 4096, 100000}) {
            SCOPED_TRACE(std::to_string(size) + (exists ? " over an old file" : " as a new file"));
            fflush(nullptr);
            pid_t pid = fork();
            if (pid == 0) {
                struct rlimit none = {0, 0}, limit = {size, size};
                setrlimit(RLIMIT_CORE, &none);
                setrlimit(RLIMIT_FSIZE, &limit);
                char l1[TEXT_SIZE], l2[TEXT_SIZE];
                write_dataset_file(wb, target.c_str(), l1, l2);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
            EXPECT_EQ(exists ? std::vector<std::string>{"k.zvd"} : std::vector<std::string>{},
                      entries(dir));
            if (exists) {
                EXPECT_EQ("old\n", read_file(target));
            }
        }
    }
}

TEST_F(ZvdTest, CommandLineLoadsAddToTheDataset) {
    std::string a = file("a.zvd", "first_file\n-1\n" + block("x", 2));
    std::string b = file("b.zvd", "second_file\n-2\n" + block("y", 1) + block("z", 1));
    EXPECT_TRUE(load_from_argument(wb, host, a.c_str()));
    EXPECT_TRUE(load_from_argument(wb, host, b.c_str()));
    EXPECT_EQ(3, wb.data.variable_count);
    EXPECT_STREQ("second file", wb.data.label);
    EXPECT_EQ(-2.0f, wb.prefs.missing_value);
    std::vector<std::string> lines = {
        "start>\tLoaded 1 variable(s) into memory from " + a,
        "start>\tLoaded 3 variable(s) into memory from " + b,
    };
    EXPECT_EQ(lines, area.lines);

    std::string plain = file("c.zvd", "plain\n0\n");
    dialogs.expect_choice(STRANGE[0], STRANGE[1], STRANGE[2], 3);
    EXPECT_FALSE(load_from_argument(wb, host, plain.c_str()));
    EXPECT_STREQ("second file", wb.data.label);
    EXPECT_EQ(3, wb.data.variable_count);
    EXPECT_TRUE(load_from_argument(wb, host, (dir + "/none.zvd").c_str()));
    EXPECT_EQ("start>\tERROR: Could not open requested file (" + dir + "/none.zvd) for reading",
              area.lines.back());
}

TEST_F(ZvdTest, MalformedFilesNeverOverrunAField) {
    std::string longname(300, 'n'), longlabel(5000, 'l');
    struct Case {
        const char* what;
        std::string text;
        int variables;
        int first_count;
    } cases[] = {
        {"long name and label", "a_b\n0\n" + longname + "\n" + longlabel + "\n1\n4\n", 1, 1},
        {"huge count", "a_b\n0\nx\n_\n99999999999\n1\n", 1, 1},
        {"negative count", "a_b\n0\nx\n_\n-5\ny\n_\n1\n3\n", 2, 0},
        {"count cut short by the end", "a_b\n0\nx\n_\n1000\n1\n2\n", 1, 2},
        {"block without a count", "a_b\n0\nx\n_\n", 0, 0},
        {"name only", "a_b\n0\nx", 0, 0},
        {"values that are not numbers", "a_b\n0\nx\n_\n2\nabc\n7\n", 1, 2},
        {"empty file", "", 0, 0},
    };
    for (const Case& c : cases) {
        Workbench fresh;
        set_default_preferences(fresh.prefs);
        fresh.out.set_area(&area);
        std::swap(wb, fresh);
        if (c.text.find("99999999999") != std::string::npos)
            dialogs.expect_warn("The Following Variable Contains Too Many Observations", "x",
                                "(I'm truncating it)");
        load(file("bad.zvd", c.text), c.text.find('_') == std::string::npos ? 1 : 0);
        EXPECT_EQ(c.variables, wb.data.variable_count) << c.what;
        if (c.variables > 0) {
            EXPECT_EQ(c.first_count, var(0).count) << c.what;
            EXPECT_EQ(c.text.size() > 4000 ? 19u : strlen(var(0).name), strlen(var(0).name));
            EXPECT_LT(strlen(var(0).name), (size_t)NAME_SIZE);
            EXPECT_LT(strlen(var(0).label), (size_t)LABEL_SIZE);
        }
    }
}

// Whatever white space separates them, each value reads as strtof reads its item
// (cut at the 1023 characters of the field; missing when it is no finite number), and
// the blocks stay in step: the second variable follows the first's count.
TEST_F(ZvdTest, ValuesReadAsStrtofWhateverSeparatesThem) {
    std::vector<std::string> kinds;
    std::istringstream words(
        "1.5 -0.000001 123456.789012 16777217 16777217.0000000001 +2 0x10 1,5 1e inf -nan x . "
        "1e-50 1e50");
    for (std::string w; words >> w;) kinds.push_back(w);
    kinds.push_back(std::string("7") + '\0' + "8");
    kinds.push_back("5" + std::string(1500, '0'));
    const std::vector<std::string> gaps = {" ", "\t", "\n", "\r\n", "\v", "\f", "  \n\t", "\r"};
    std::mt19937 random(8);
    std::vector<std::string> items;
    for (int i = 0; i < 500; i++) items.push_back(kinds[random() % kinds.size()]);
    std::string text = "a_b\n-999999\nx\n_\n" + std::to_string(items.size());
    for (const std::string& item : items) text += gaps[random() % gaps.size()] + item;
    text += "\f y \r\n_\v2\t7 8";  // no line end at the end
    load(file("rules.zvd", text));
    ASSERT_EQ(2, wb.data.variable_count);
    ASSERT_EQ((int)items.size(), var(0).count);
    for (size_t i = 0; i < items.size(); i++) {
        std::string cut = items[i].substr(0, TEXT_SIZE - 1);
        char* end;
        float want = strtof(cut.c_str(), &end);
        if (end == cut.c_str() || !std::isfinite(want)) want = -999999;  // unknown: missing
        float got = var(0).values[i];
        EXPECT_TRUE(want == got) << i << ": " << items[i].substr(0, 30) << " " << want << " "
                                 << got;
    }
    EXPECT_STREQ("y", var(1).name);
    ASSERT_EQ(2, var(1).count);
    EXPECT_EQ(8.0f, var(1).values[1]);
}

TEST_F(ZvdTest, BinaryGarbageLoadsWithoutHarm) {
    std::mt19937 random(12345);
    for (int round = 0; round < 20; round++) {
        std::string text = "x_y\n";
        for (int i = 0; i < 4000; i++) text += (char)(random() % 256);
        Workbench fresh;
        set_default_preferences(fresh.prefs);
        fresh.out.set_area(&area);
        std::swap(wb, fresh);
        ScriptedDialogs lenient;
        Host any{lenient, state};
        // Whatever the garbage announces, only warnings about limits may come.
        for (int i = 0; i < 8; i++)
            lenient.expected.push_back({"warn", "", "", "", 0, std::nullopt});
        std::string path = file("garbage.zvd", text);
        EXPECT_TRUE(load_from_argument(wb, any, path.c_str()));
        // An item takes two bytes at least; storage is what was read, whatever
        // count a block claimed.
        long items = 0;
        for (int v = 0; v < wb.data.variable_count; v++) {
            items += var(v).count;
            EXPECT_EQ((size_t)var(v).count, var(v).values.capacity());
        }
        EXPECT_LE(items, 2001);
        lenient.expected.clear();
    }
}

}  // namespace

namespace {

// The variables read from path by TokenReader windows of chunk bytes, as
// name:label:v1,v2,...: a block at a time, or all blocks with the values of a
// window read together.
std::vector<std::string> read_in_windows(Workbench& wb, Dialogs& dialogs, const std::string& path,
                                         size_t chunk, bool together = false) {
    FILE* f = fopen(path.c_str(), "r");
    {
        TokenReader in(f, chunk);
        char item[TEXT_SIZE];
        in.next(item, sizeof item);  // the dataset's label
        in.next(item, sizeof item);  // its missing code
        if (together)
            read_variable_blocks(in, wb, dialogs);
        else
            while (!in.at_end())
                if (!read_variable_block(in, wb, dialogs)) break;
    }
    fclose(f);
    std::vector<std::string> out;
    for (int v = 0; v < wb.data.variable_count; v++) {
        const Variable& var = wb.data.variables[v];
        std::string s = std::string(var.name) + ":" + var.label + ":";
        char n[64];
        for (int k = 0; k < var.count; k++) {
            snprintf(n, sizeof n, "%s%.9g", k ? "," : "", var.values[k]);
            s += n;
        }
        out.push_back(s);
    }
    return out;
}

}  // namespace

// Items cut by a window's end, one longer than a window, blocks that end in the
// middle of one: windows of any size read the same variables. The expected
// values are the file's own, written here.
TEST_F(ZvdTest, WindowsOfAnySizeReadTheSameValues) {
    std::string text = "windows\n-1\n";
    std::vector<std::string> want;
    // The last variable spans several of the reader's 64 KiB blocks of counted
    // items, and windows of a few of them.
    for (int v = 0; v < 8; v++) {
        int n = v < 7 ? v * 37 + 1 : 60000;
        std::string name = "var" + std::to_string(v), values;
        text += name + "\nlabel_" + std::to_string(v) + "\n" + std::to_string(n) + "\n";
        for (int k = 0; k < n; k++) {
            // Plain decimals, exponents and unreadable words (missing, -1).
            std::string item = k % 11 == 3   ? std::to_string(k) + "e-2"
                               : k % 13 == 5 ? "word"
                                             : std::to_string(k) + "." + std::to_string(v);
            text += item + (k % 5 ? " " : "\n\t");
            char shown[64];
            float x = item == "word" ? -1.0f : strtof(item.c_str(), nullptr);
            snprintf(shown, sizeof shown, "%s%.9g", k ? "," : "", x);
            values += shown;
        }
        want.push_back(name + ":label_" + std::to_string(v) + ":" + values);
    }
    // An item far longer than a window: its field's first 1023 characters count,
    // a number beyond float's range, so unknown: missing.
    text += "long\n_\n2\n" + std::string(3000, '7') + " 4.5\n";
    want.push_back("long:_:-1,4.5");
    std::string path = file("windows.zvd", text);
    std::vector<size_t> chunks = {64, 100, 257, 4096, 1 << 20};
    // Windows of one to three blocks and a little, so that items start in every
    // place of a window's first and last blocks.
    for (size_t k = 0; k < 24; k++) chunks.push_back((1 << 16) + 1 + k * 5471);
    for (size_t chunk : chunks)
        for (bool together : {false, true}) {
            Workbench fresh;
            set_default_preferences(fresh.prefs);
            fresh.prefs.missing_value = -1;
            ScriptedDialogs quiet;
            std::vector<std::string> got = read_in_windows(fresh, quiet, path, chunk, together);
            EXPECT_EQ(want, got) << chunk << (together ? " together" : "");
        }
}

// Blocks that claim 10^9, 2^31 - 1 and 2^31 observations but hold three cost
// three floats each: storage grows only with values read. The last two claims are
// beyond any variable's limit, and are truncated as such.
TEST_F(ZvdTest, AHostileCountAllocatesOnlyWhatIsRead) {
    for (const char* count : {"1000000000", "2147483647", "2147483648"}) {
        std::string path =
            file("hostile.zvd", std::string("hostile_count\n0\nv\n_\n") + count + "\n1\n2\n3\n");
        if (count[0] == '2')
            dialogs.expect_warn("The Following Variable Contains Too Many Observations", "v",
                                "(I'm truncating it)");
        load(path);
        ASSERT_EQ(1, wb.data.variable_count);
        EXPECT_EQ(3, var(0).count);
        EXPECT_EQ(3u, var(0).values.capacity());
        EXPECT_EQ(3.0f, var(0).values[2]);
    }
}

// Another process cuts the file short while it is read: the reading ends where
// the file now ends, and says so, where a mapped file would have faulted.
TEST_F(ZvdTest, AFileCutShortWhileItIsReadEndsTheReading) {
    std::string text = "cut_short\n0\n" + block("a", 2000) + block("b", 2000);
    std::string path = file("cut.zvd", text);
    FILE* f = fopen(path.c_str(), "r");
    TokenReader in(f, 256);
    char item[TEXT_SIZE];
    ASSERT_TRUE(in.next(item, sizeof item));
    ASSERT_TRUE(in.next(item, sizeof item));
    ASSERT_TRUE(read_variable_block(in, wb, dialogs));
    EXPECT_FALSE(in.cut_short());
    ASSERT_EQ(0, truncate(path.c_str(), (off_t)text.size() / 2 + 100));
    while (!in.at_end())
        if (!read_variable_block(in, wb, dialogs)) break;
    fclose(f);
    EXPECT_TRUE(in.cut_short());
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(2000, var(0).count);
    EXPECT_GT(var(1).count, 0);
    EXPECT_LT(var(1).count, 2000);
    EXPECT_EQ(1.5f, var(1).values[1]);
}

namespace {

// Block a claims one value more than the dataset holds (a warning, while the first
// window is read); block b stands after more space than a window holds, so its
// values are read only after the file was cut short at the warning.
std::string cut_while_read_file(const std::string& dir) {
    std::string path = dir + "/cut_late.zvd";
    std::string text = "cut_late\n0\na\n_\n4\n1\n2\n3\n4\nb\n_\n2\n";
    text += std::string(TokenReader::WINDOW + (4u << 20), ' ');
    text += "5\n6\n";
    write_file(path, text);
    return path;
}

const char* const CUT_SHORT[] = {"Cannot Load all data in Dataset",
                                 "The file was cut short or could not be read to its end",
                                 "(the data in memory is as it was)"};

}  // namespace

// A Load, an Append and a command-line load whose file is cut short half-way fail
// with the alert, and the dataset in memory is as it was before the command: the
// old variables and label for a Load, no half-appended values for an Append.
TEST_F(ZvdTest, AReadingThatFailsHalfWayKeepsTheDataInMemory) {
    std::string path = cut_while_read_file(dir);
    for (const char* command : {"load", "append", "argument"}) {
        SCOPED_TRACE(command);
        Workbench fresh;
        set_default_preferences(fresh.prefs);
        VectorSink lines;
        fresh.out.set_area(&lines);
        int kept = add_variable(fresh.data, "a", "old");
        for (float x : {7.0f, 8.0f}) append_value(fresh.data.variables[kept], x);
        fresh.data.present = 1;
        fresh.data.saved = 0;
        snprintf(fresh.data.label, sizeof fresh.data.label, "before");
        fresh.prefs.missing_value = -5;
        fresh.data.observation_limit = 3;

        CuttingDialogs boxes;
        boxes.path = path;
        boxes.size = 2000;
        RecordingState quiet;
        Host cutting{boxes, quiet};
        boxes.expect_warn("The Following Variable Contains Too Many Observations", "a",
                          "(I'm truncating it)");
        boxes.expect_alert(CUT_SHORT[0], CUT_SHORT[1], CUT_SHORT[2]);
        if (command[0] == 'l') {
            load_dataset(fresh, cutting, DatasetFileRequest{path});
        } else if (command[1] == 'p') {
            append_dataset(fresh, cutting, DatasetFileRequest{path});
        } else {
            EXPECT_TRUE(load_from_argument(fresh, cutting, path.c_str()));
        }
        ASSERT_EQ(1, fresh.data.variable_count);
        const Variable& a = fresh.data.variables[0];
        EXPECT_STREQ("a", a.name);
        EXPECT_STREQ("old", a.label);
        ASSERT_EQ(2, a.count);
        EXPECT_EQ(8.0f, a.values[1]);
        EXPECT_STREQ("before", fresh.data.label);
        EXPECT_EQ(-5.0f, fresh.prefs.missing_value);
        EXPECT_EQ(0, fresh.data.saved);
        EXPECT_TRUE(lines.lines.empty());  // no drop, no Loaded line
        cut_while_read_file(dir);          // whole again for the next command
    }
}

namespace {

// The child of the test below, in a fresh process so that no memory freed by other
// tests is at hand: a dataset in memory, then its address space limited so that
// the window of the file fits and the values of its block do not. Exit 0 when the
// load failed with the alert and kept the dataset as it was.
TEST(ZvdMemory, DISABLED_LoadChild) {
    const char* path = getenv("ZORVAT_OOM_FILE");
    if (!path) GTEST_SKIP();
    Workbench wb;
    set_default_preferences(wb.prefs);
    int v = add_variable(wb.data, "kept", "");
    for (float x : {1.0f, 2.0f, 3.0f}) append_value(wb.data.variables[v], x);
    wb.data.present = 1;
    ScriptedDialogs boxes;
    RecordingState state;
    Host host{boxes, state};
    boxes.expected.push_back({"alert", "Cannot Load all data in Dataset", "Running low on Memory",
                              "(the data in memory is as it was)", 0, std::nullopt});
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || fscanf(statm, "%lu", &pages) != 1) _exit(90);
    fclose(statm);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (7 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(91);
    load_dataset(wb, host, DatasetFileRequest{path});
    bool alerted = boxes.expected.empty() && boxes.shown.size() == 1;
    bool kept = wb.data.variable_count == 1 && wb.data.variables[0].count == 3 &&
                wb.data.variables[0].values[2] == 3.0f;
    _exit(alerted && kept ? 0 : alerted ? 2 : 3);
}

}  // namespace

// Memory runs out for the values of a block (2 million values, 8 MB, where 7 MB
// are left): the load is an alert and the dataset in memory stays whole.
TEST_F(ZvdTest, ALoadOutOfMemoryKeepsTheDataInMemory) {
#ifdef UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#else
    std::string text = "no_room\n0\nbig\n_\n2000000\n";
    for (int k = 0; k < 2000000; k++) text += "1\n";
    std::string path = file("big.zvd", text);
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ZORVAT_OOM_FILE", path.c_str(), 1);
        execl("/proc/self/exe", "unit", "--gtest_also_run_disabled_tests",
              "--gtest_filter=ZvdMemory.DISABLED_LoadChild", (char*)nullptr);
        _exit(92);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(0, WEXITSTATUS(status));
#endif
}
