#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/workbench.h"
#include "core_fixture.h"
#include "data/zvd_file.h"
#include "testutil.h"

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
        for (float x : values) wb.data.variables[v].values[wb.data.variables[v].count++] = x;
        wb.data.present = 1;
        return v;
    }
    const Variable& var(int v) { return wb.data.variables[v]; }
};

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
    std::vector<float> values = {0.0f, -0.0f, 1e-7f, -1e-7f, 0.0000005f, 0.0000015f, 2.5e-7f,
                                 1.5f, -999999, 3.4028235e38f, -3.4028235e38f, 1e-45f,
                                 INFINITY, -INFINITY, NAN, -NAN, 16777216.0f, 0.1f};
    std::mt19937 random(21);
    while (values.size() < 3000) {
        uint32_t bits = random();
        float f;
        memcpy(&f, &bits, 4);
        values.push_back(f);
    }
    int v = add_variable(wb.data, "v", "");
    for (float x : values) wb.data.variables[v].values[wb.data.variables[v].count++] = x;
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
    load(path, 2);
    EXPECT_EQ(0, wb.data.variable_count);  // the old dataset is already gone
    EXPECT_STREQ("", wb.data.label);

    load(path, 1);
    EXPECT_EQ(1, wb.data.variable_count);
    EXPECT_STREQ("oneword", wb.data.label);

    dialogs.expect_file("Append a Dataset", path)
        .expect_choice("Hmmm. The File being Appended Seems Strange", STRANGE[1], STRANGE[2], 3);
    append_command(wb, host);
    EXPECT_EQ(1, var(0).count);
}

TEST_F(ZvdTest, AHundredAndOneBlocks) {
    std::string text = "many_vars\n-999999\n";
    for (int i = 0; i < 101; i++) text += block("v" + std::to_string(i), 2);
    dialogs.expect_warn("Dataset Contains Too Many Variables",
                        "It was probably built with a bigger version of zorvat",
                        "Please adjust MAX_VARS in zorvat.h and recompile zorvat");
    load(file("many.zvd", text));
    EXPECT_EQ(MAX_VARS, wb.data.variable_count);
    EXPECT_EQ("load>\tLoaded 100 variable(s) into memory from " + dir + "/many.zvd",
              area.lines.back());
}

TEST_F(ZvdTest, TwelveThousandObservationsAreTruncatedInStep) {
    std::string text = "long_one\n-999999\n" + block("big", 12000) + block("next", 3);
    dialogs.expect_warn("The Following Variable Contains Too Many Observations", "big",
                        "(I'm truncating it)");
    load(file("big.zvd", text));
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_EQ(MAX_OBS, var(0).count);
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

TEST_F(ZvdTest, AppendNeverGrowsAVariablePastTheLimit) {
    int v = add("x", "", {});
    wb.data.variables[v].count = MAX_OBS - 1;
    std::string path = file("app.zvd", "a_b\n0\n" + block("x", 3) + block("w", 1));
    dialogs.expect_file("Append a Dataset", path)
        .expect_warn("The Following Variable Contains Too Many Observations", "x",
                     "(I'm truncating it)");
    append_command(wb, host);
    EXPECT_EQ(MAX_OBS, var(0).count);
    EXPECT_EQ(0.5f, var(0).values[MAX_OBS - 1]);
    EXPECT_STREQ("w", var(1).name);  // still in step with the file
}

TEST_F(ZvdTest, AppendIntoAFullDatasetRefusesTheFirstBlock) {
    for (int i = 0; i < MAX_VARS; i++) add(("v" + std::to_string(i)).c_str(), "", {1});
    std::string path = file("app.zvd", "a_b\n0\n" + block("v0", 1) + block("w", 1));
    dialogs.expect_file("Append a Dataset", path)
        .expect_warn("Dataset Contains Too Many Variables",
                     "It was probably built with a bigger version of zorvat",
                     "Please adjust MAX_VARS in zorvat.h and recompile zorvat");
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
        .expect_alert("Could not open requested file for reading", "", "");
    load_command(wb, host);
    dialogs.expect_file("Save a Dataset", dir + "/no/such/dir/x.zvd")
        .expect_alert("Could not open requested file for writing", "", "");
    save_command(wb, host);
    EXPECT_TRUE(area.lines.empty());
    EXPECT_FALSE(state.busy);
    EXPECT_EQ("status:Ready", state.calls.back());
}

TEST_F(ZvdTest, ADirectoryIsNoDatasetFile) {
    add("x", "", {1});
    wb.data.saved = 1;
    dialogs.expect_file("Load a Dataset", dir)
        .expect_alert("Could not open requested file for reading", "", "");
    load_command(wb, host);
    dialogs.expect_file("Append a Dataset", dir)
        .expect_alert("Could not open requested file for reading", "", "");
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
    // A directory cannot be replaced by the file: the write succeeds, the rename fails.
    std::string target = dir + "/adir";
    mkdir(target.c_str(), 0755);
    write_file(target + "/inside", "keep me");
    dialogs.expect_file("Save a Dataset", target)
        .expect_alert("Could not open requested file for writing",
                      "(writing the file failed: Is a directory)", "");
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
            .expect_alert("Could not open requested file for writing", "", "");
        Host child_host{child, state};
        save_command(wb, child_host);
        bool refused = child.shown.size() == 2 && child.shown[1].kind == "alert" &&
                       child.shown[1].l1 == "Could not open requested file for writing" &&
                       child.shown[1].l2.empty() && wb.data.saved == 0;
        child.expected.clear();
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ("locked contents\n", read_file(path));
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
    EXPECT_STREQ("", wb.data.label);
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
        set_default_preferences(fresh.prefs, nullptr);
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
// (cut at the 1023 characters of the field; missing when it is no number), and
// the blocks stay in step: the second variable follows the first's count.
TEST_F(ZvdTest, ValuesReadAsStrtofWhateverSeparatesThem) {
    const std::vector<std::string> kinds = {
        "1.5",  "-0.000001", "123456.789012", "16777217", "16777217.0000000001", "+2",
        "0x10", "1,5",       "1e",            "inf",      "-nan",                "x",
        ".",    "1e-50",     "1e50",          "5" + std::string(1500, '0'), std::string("7\0" "8", 3)};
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
        if (end == cut.c_str()) want = -999999;
        float got = var(0).values[i];
        EXPECT_TRUE((std::isnan(want) && std::isnan(got)) || want == got)
            << i << ": " << items[i].substr(0, 30) << " " << want << " " << got;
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
        set_default_preferences(fresh.prefs, nullptr);
        fresh.out.set_area(&area);
        std::swap(wb, fresh);
        ScriptedDialogs lenient;
        Host any{lenient, state};
        // Whatever the garbage announces, only warnings about limits may come.
        for (int i = 0; i < 8; i++)
            lenient.expected.push_back({"warn", "", "", "", 0, std::nullopt});
        std::string path = file("garbage.zvd", text);
        EXPECT_TRUE(load_from_argument(wb, any, path.c_str()));
        EXPECT_LE(wb.data.variable_count, MAX_VARS);
        for (int v = 0; v < wb.data.variable_count; v++) EXPECT_LE(var(v).count, MAX_OBS);
        lenient.expected.clear();
    }
}

}  // namespace
