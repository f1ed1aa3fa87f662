// Names and words from outside holding control bytes: a record replays only what
// was done, a terminal shows them without obeying them, and a fit stopped with
// Abort is not replayed as a whole one.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "batch_run.h"
#include "core_fixture.h"
#include "data/input.h"
#include "data/zvd_file.h"
#include "fit/ga_fit.h"
#include "fit/nn_fit.h"
#include "script/script_commands.h"
#include "script/script_parser.h"
#include "script/script_recorder.h"
#include "stats/correlation.h"
#include "stats/summarize.h"
#include "testutil.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Every control byte a name can hold: all below 0x20 but NUL, and DEL.
std::vector<char> control_bytes() {
    std::vector<char> bytes;
    for (int c = 1; c < 0x20; c++) bytes.push_back((char)c);
    bytes.push_back('\x7f');
    return bytes;
}

bool has_control_byte_but_line_ends(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
    return false;
}

// The program's own tabs lay out what it prints.
bool has_control_byte_but_layout(const std::string& text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) return true;
    return false;
}

// Polls press Abort at once, as the Abort window's button would.
class AbortingState : public RecordingState {
public:
    Workbench* wb = nullptr;
    void poll() override { wb->abort_requested = 1; }
};

struct HostileRecord : CoreTest {
    ScriptRecorder recorder;
    std::string record = dir + "/rec\x01\x1b[2J\n.zb";
    Host watched{recorder.watch(dialogs), state};

    void SetUp() override {
        CoreTest::SetUp();
        ASSERT_TRUE(recorder.open(record.c_str()));
        wb.recorder = &recorder;
    }
    std::vector<std::string> body() {
        std::vector<std::string> lines = lines_of(read_file(record));
        return std::vector<std::string>(lines.begin() + 2, lines.end());
    }
};

TEST_F(HostileRecord, NoControlByteLeavesTheRecordRaw) {
    std::vector<int> all;
    std::vector<std::string> names;
    for (char c : control_bytes()) {
        names.push_back(std::string("n") + c + "m");
        all.push_back(add(names.back().c_str(), {1, 2, 3}));
    }
    summarize(wb, watched, SummarizeRequest{all, 1, 3});
    dialogs.expect_alert("From Value Greater than to Value!");
    correlate(wb, watched, CorrelationRequest{all, 3, 1});
    // Its values file cannot be written: the line is a comment, the name in it escaped.
    mkdir((record + ".1.values").c_str(), 0700);
    read_input_window(wb, watched, InputRequest{"w\nsave PWNED.zvd", "", {"1"}});

    std::string text = read_file(record);
    EXPECT_FALSE(has_control_byte_but_line_ends(text)) << text;
    std::vector<std::string> lines = lines_of(text);
    ASSERT_EQ(5u, lines.size()) << text;
    EXPECT_EQ("# Run it again with zorvat -batch " + dir + "/rec\\001\\033[2J\\n.zb", lines[1]);
    EXPECT_EQ(0u, lines[3].find("# refused: correlate \"n\\001m\" \"n\\002m\"")) << lines[3];
    EXPECT_EQ("# not replayable: input \"w\\012save PWNED.zvd\"", lines[4]);

    // The summarize line reads back as the same names, in one line.
    Args args;
    std::string error;
    ASSERT_TRUE(parse_line(lines[2], args, error)) << lines[2] << ": " << error;
    EXPECT_STREQ("summarize", args.command->name);
    EXPECT_EQ(names, args.slots[0]);
}

// A dataset file named to smuggle lines into the record: the replay loads that
// file and nothing else.
TEST_F(HostileRecord, AFileNameCannotAddLinesToTheReplay) {
    std::string hostile = "hh\nload household.zvd\nsave PWNED.zvd #";
    std::string path = dir + "/" + hostile;
    write_file(path, "hostile_data\n-999999\nx\n_\n2\n1\n2\n");
    write_file(dir + "/household.zvd", "other_data\n-999999\nincome\n_\n1\n5\n");
    dialogs.expect_file("Load a Dataset", path);
    load_command(wb, watched);
    std::string text = read_file(record);
    EXPECT_FALSE(has_control_byte_but_line_ends(text)) << text;
    ASSERT_EQ(3u, lines_of(text).size()) << text;

    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(0, chdir(dir.c_str()));
    wb.recorder = nullptr;
    BatchRun replay = run_batch_stream("rec.zb", fopen(record.c_str(), "r"));
    ASSERT_EQ(0, chdir(here));
    EXPECT_EQ(0, replay.status) << replay.err;
    EXPECT_NE(std::string::npos, replay.out.find("Loaded 1 variable(s) into memory from " + dir +
                                                 "/hh\\nload household.zvd\\nsave PWNED.zvd #"))
        << replay.out;
    EXPECT_EQ(std::string::npos, replay.out.find("household.zvd\n"));
    struct stat st;
    EXPECT_NE(0, stat((dir + "/PWNED.zvd").c_str(), &st));
}

TEST_F(HostileRecord, AnAbortedFitIsACommentNotAFit) {
    add("x", {1, 2, 3, 4, 5, 6});
    add("y", {2, 4, 7, 8, 11, 12});
    wb.prefs.ga_cycles = 50;
    wb.prefs.ga_poolsize = 6;
    wb.prefs.nn_cycles = 50;
    AbortingState aborting;
    aborting.wb = &wb;
    Host stopped{recorder.watch(dialogs), aborting};
    GaRequest ga;
    ga.dependent = 1;
    ga.independents = {0};
    ga.from = 1;
    ga.to = 6;
    snprintf(ga.fitted, sizeof ga.fitted, "%s", "g");
    start_ga_fit(wb, stopped, nullptr, ga);
    NnRequest nn;
    nn.output = 1;
    nn.inputs = {0};
    nn.from = 1;
    nn.to = 6;
    nn.hidden = 2;
    snprintf(nn.fitted, sizeof nn.fitted, "%s", "n");
    run_nn_fit(wb, stopped, nullptr, nn);
    EXPECT_EQ(2, wb.data.variable_count);  // nothing stored

    std::vector<std::string> commands;
    for (const std::string& line : body())
        if (line.rfind("set ", 0) != 0) commands.push_back(line);
    ASSERT_EQ(2u, commands.size());
    EXPECT_EQ(0u, commands[0].find("# aborted: gafit y x fitted g (GA Fit was aborted at cycle "))
        << commands[0];
    EXPECT_EQ("# aborted: nnfit y x hidden 2 fitted n (NN Fit was aborted at cycle 1)",
              commands[1]);
}

// What batch mode prints goes to a terminal: a name's escape sequence is shown, never
// run; the log keeps the name as it is.
TEST(HostileBatch, TheTerminalSeesEscapesTheLogKeepsTheBytes) {
    std::string dir = make_temp_dir();
    std::string name = "\x1b]0;pwn\a";
    write_file(dir + "/d.zvd", "t_data\n-999999\n" + name + "\n_\n2\n1\n2\n");
    BatchRun r = run_batch_text("log standard " + dir +
                                "/s.log\n"
                                "load " +
                                dir +
                                "/d.zvd\n"
                                "list \"\\033]0;pwn\\007\"\n"
                                "list \"\\033[2J\"\n");
    EXPECT_EQ(1, r.status);
    EXPECT_FALSE(has_control_byte_but_layout(r.out)) << r.out;
    EXPECT_FALSE(has_control_byte_but_layout(r.err)) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("Variables:  \\033]0;pwn\\007\n")) << r.out;
    EXPECT_EQ("s.zb:4: no variable named \"\\033[2J\"\n", r.err);
    std::string log = read_file(dir + "/s.log");
    EXPECT_NE(std::string::npos, log.find("Variables:  " + name + "\n"));

    BatchRun unknown = run_batch_text("describe\n\x1b[2Jx\n");
    EXPECT_EQ(2, unknown.status);
    EXPECT_NE(std::string::npos, unknown.err.find("not \"\\033[2Jx\"")) << unknown.err;
    remove_tree(dir);
}

TEST(HostileBatch, AKeyThatIsAlsoAVariableStaysTheKeyWithAWarning) {
    std::string dir = make_temp_dir();
    write_file(dir + "/d.zvd", "t_data\n-999999\nx\n_\n2\n3\n4\n");
    std::string load = "load " + dir + "/d.zvd\n";
    BatchRun key = run_batch_text(load + "generate g 2 x 3 go\n");
    EXPECT_EQ(0, key.status) << key.err;
    EXPECT_EQ("s.zb:2: \"x\" is taken as the calculator's key, not the variable of that name "
              "(write var x or \"x\" for the variable)\n",
              key.err);
    // Quoted, or after var, it is the variable, and nothing is said.
    BatchRun named = run_batch_text(load + "generate g + \"x\" go\ngenerate h + var x go\nsave " +
                                    dir + "/o.zvd\n");
    EXPECT_EQ(0, named.status) << named.err;
    EXPECT_EQ("", named.err);
    EXPECT_NE(std::string::npos,
              read_file(dir + "/o.zvd").find("g\n_\n2\n3.000000\n4.000000\nh\n_\n2\n3.000000\n"));
    remove_tree(dir);
}

TEST(HostileBatch, AnEndlessScriptStopsAtItsCapBeforeAnythingRuns) {
    std::string script;
    script.reserve(MAX_SCRIPT_SIZE + 64);
    while (script.size() <= MAX_SCRIPT_SIZE) script += "describe\n";
    BatchRun r = run_batch_text(script);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("s.zb: script longer than 16 MiB\n", r.err);
    EXPECT_TRUE(r.out.empty());
    // Comments and blank lines are not kept.
    ParsedScript parsed;
    std::string text = "# a comment\n\n  describe  # and more\n";
    FILE* f = fmemopen(text.data(), text.size(), "r");
    ASSERT_TRUE(parse_script("s.zb", f, stderr, parsed));
    fclose(f);
    ASSERT_EQ(1u, parsed.lines.size());
    EXPECT_EQ(3, parsed.lines[0].number);
    EXPECT_EQ("  describe  # and more", parsed.text);
}

// The child of the test below, in a fresh process so that no memory freed by other
// tests is at hand: its address space nearly full, a script it cannot hold.
TEST(HostileBatch, DISABLED_OutOfMemoryChild) {
    if (!getenv("ZORVAT_OOM_CHILD")) GTEST_SKIP();
    std::string script;
    while (script.size() < MAX_SCRIPT_SIZE - 64) script += "describe # padding the script\n";
    FILE* in = fmemopen(script.data(), script.size(), "r");
    FILE* err = fopen("/dev/null", "w");
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!in || !err || !statm || fscanf(statm, "%lu", &pages) != 1) _exit(90);
    fclose(statm);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (4 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(91);
    _exit(run_batch("s.zb", in, err, err));
}

// Out of memory is an alert with exit 1, never an abort.
TEST(HostileBatch, RunningOutOfMemoryIsAnAlertNotAnAbort) {
#ifdef UNDER_ASAN
    GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#else
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("ZORVAT_OOM_CHILD", "1", 1);
        execl("/proc/self/exe", "unit", "--gtest_also_run_disabled_tests",
              "--gtest_filter=HostileBatch.DISABLED_OutOfMemoryChild", (char*)nullptr);
        _exit(92);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(1, WEXITSTATUS(status));
#endif
}

}  // namespace
