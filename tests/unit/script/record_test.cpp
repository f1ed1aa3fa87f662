// Recording what the core is asked to do as a script, and the script forms the
// record uses: the record replayed by batch mode must do the same again.
#include <cstdio>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "app/command_line.h"
#include "batch_run.h"
#include "core_fixture.h"
#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/generate.h"
#include "data/input.h"
#include "data/zvd_file.h"
#include "fit/ga_fit.h"
#include "fit/nn_fit.h"
#include "output/logs.h"
#include "script/batch.h"
#include "script/script_parser.h"
#include "script/script_recorder.h"
#include "stats/correlation.h"
#include "stats/regression.h"
#include "stats/summarize.h"

namespace {

// Splits at newlines and drops them. A closing newline adds no empty line, but blank lines inside
// are kept and a last piece without a newline still counts: "a\n\nb" gives "a", "" and "b", and
// empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The log without the header line that holds the date.
std::string undated(const std::string& log) {
    std::string kept;
    // Every kept line gets its newline back, so two logs that differ only in a missing newline at
    // the very end compare equal.
    for (const std::string& line : lines_of(log))
        if (line.find("This file was created/appended by") == std::string::npos)
            kept += line + "\n";
    return kept;
}

// The path is passed as the script's name as well, which is why the alerts expected further down
// begin with the full path and a line number.
BatchRun run_script_file(const std::string& path) {
    return run_batch_stream(path.c_str(), fopen(path.c_str(), "r"));
}

// Writes run.zb anew at each call, so a test can run several scripts in one directory, and its
// expected messages name that file.
BatchRun run_script(const std::string& dir, const std::string& script) {
    write_file(dir + "/run.zb", script);
    return run_script_file(dir + "/run.zb");
}

// Fills the viewer argument of log_settings_action without opening a window: it answers false for
// whatever file it is given.
class NoViewer : public FileViewer {
public:
    bool show_file(const char*) override { return false; }
};

// Joins a recorder to the core fixture. Commands given the watched host have their dialogs pass
// through the recorder, which is how answers and alerts reach the record, while the fixture's
// plain host bypasses it. The recorder must stay declared before watched, whose initializer calls
// it.
struct RecordTest : CoreTest {
    ScriptRecorder recorder;
    std::string record = dir + "/session.zb";
    Host watched{recorder.watch(dialogs), state};

    // The base fixture is set up first. Opening the record writes its two header lines, and
    // setting wb.recorder then connects the workbench to it; tests that clear this pointer stop
    // recording from there on.
    void SetUp() override {
        CoreTest::SetUp();
        ASSERT_TRUE(recorder.open(record.c_str()));
        wb.recorder = &recorder;
    }
    // What the record holds after its two header lines, read while it is open.
    std::vector<std::string> body() {
        // The recorder still has the file open here, so the tests rely on each line having reached
        // the file by the time its command returns. A record with only its header gives an empty
        // list.
        std::vector<std::string> lines = lines_of(read_file(record));
        return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end())
                                : std::vector<std::string>{};
    }
};

using Lines = std::vector<std::string>;

TEST_F(RecordTest, HeaderThenEachCommandAsItEnds) {
    Lines all = lines_of(read_file(record));
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(0u, all[0].find("# zorvat v0.80: a session in the windows, recorded on "));
    time_t now = time(nullptr);
    char year[8];
    strftime(year, sizeof year, "%Y", localtime(&now));
    // The date's wording is left open except for its end: the last four characters of the line
    // must be the current year.
    EXPECT_EQ(all[0].size() - 4, all[0].rfind(year)) << all[0];
    EXPECT_EQ("# Run it again with zorvat -batch " + record, all[1]);

    // The variables differ in length, and the longer one sets the whole range: with 3 and 2
    // values, a request from 1 to 3 is recorded without limits, while one ending at 2 gets "to 2"
    // although y has no more.
    add("x", {1, 2, 3});
    add("y", {4, 5});
    summarize(wb, watched, SummarizeRequest{{0, 1}, 1, 3});
    EXPECT_EQ(Lines{"summarize x y"}, body());
    // From and To only where they are not the whole range.
    summarize(wb, watched, SummarizeRequest{{0}, 2, 3});
    correlate(wb, watched, CorrelationRequest{{0, 1}, 1, 2});
    EXPECT_EQ((Lines{"summarize x y", "summarize x from 2", "correlate x y to 2"}), body());
}

// A record whose disk fills is warned of once, as a failed log write is: the file
// keeps the whole commands written before, and nothing is written to it again.
TEST_F(RecordTest, AFullDiskIsWarnedOfOnceAndTheRecordStaysWhole) {
    add("x", {1, 2, 3});
    summarize(wb, watched, SummarizeRequest{{0}, 1, 3});
    std::string before = read_file(record);
    // No file may grow past the record's present size.
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    // Only the soft limit is lowered to the file's present size; the hard limit stays, so the old
    // value can be put back without special rights. The next byte added to the record then fails
    // with "File too large".
    struct rlimit limit = {(rlim_t)before.size(), old.rlim_max};
    // Passing the size limit raises SIGXFSZ, whose default action ends the process. Ignoring it
    // lets the write return an error that the recorder can report.
    signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limit));
    dialogs.expect_warn("Could not write the record file " + record,
                        "(" + record + ": writing failed: File too large)",
                        "Recording to it is off");
    summarize(wb, watched, SummarizeRequest{{0}, 2, 3});
    // A second command fails to be recorded under the same limit, but only one warning was
    // scripted, so this one must pass silently.
    summarize(wb, watched, SummarizeRequest{{0}, 1, 2});
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    // There is room again now, yet recording stays off: this command must leave the file exactly
    // as it was before the limit.
    summarize(wb, watched, SummarizeRequest{{0}, 1, 2});
    EXPECT_EQ(before, read_file(record));
    EXPECT_EQ(Lines{"summarize x"}, body());
}

TEST_F(RecordTest, RefusalsAnswersAndPreferences) {
    add("x", {1, 2, 3});
    add("y", {4, 5, 6});
    dialogs.expect_alert("From Value Greater than to Value!");
    // A range from 3 to 1 is refused before any result. Its record line begins with #, so a replay
    // passes over it instead of meeting the alert again.
    correlate(wb, watched, CorrelationRequest{{0, 1}, 3, 1});

    // The overwrite question's answer goes before its line.
    dialogs.expect_choice("Variable Name already Exists", "Overwrite exisiting values?", "", 1);
    Calculator c;
    reset_calculator(wb, c);
    press_digit(c, '5');
    press_go(wb, c);
    write_values(wb, watched, c, WriteRequest{"x", ""}, false);

    // The layout question is a word of the import line, not an answer.
    std::string rows = dir + "/rows.txt";
    write_file(rows, "1 2 3\n");
    dialogs.expect_file("Import a Dataset", rows);
    dialogs.expect_choice("ASCII data is in which format?", "", "", 2);
    // Starts as true, the opposite of the layout chosen in the dialog, so the word "rows" in the
    // record must come from the answer.
    bool by_columns = true;
    ascii_import_command(wb, watched, by_columns);

    // Preferences changed in between are set first; texts quoted as the parser reads.
    wb.prefs.numb_bars = 12;
    snprintf(wb.prefs.print_command, TEXT_SIZE, "%s", "lpr -P \"office\"");
    describe_command(wb, watched);
    // The repeat shows that a changed preference is written once: the two set lines stand before
    // the first describe, and none before the second.
    describe_command(wb, watched);
    // Nothing highlighted: nothing done, nothing recorded.
    summarize(wb, watched, SummarizeRequest{{}, 1, 3});

    EXPECT_EQ((Lines{"# refused: correlate x y from 3 to 1 (From Value Greater than to Value!)",
                     "answer Yes", "generate x 5 go", "import rows " + rows, "set numb_bars 12",
                     "set print_command \"lpr -P \"\"office\"\"\"", "describe", "describe"}),
              body());
}

TEST_F(RecordTest, TypedValuesGoToAFileBesideTheRecord) {
    dialogs.expect_choice("Blank Lines Exist in Input", "Handle as:", "", 2);
    // The blank second line brings up the question, answered with Missing. The values file keeps
    // that line blank rather than storing the missing code, so a replay meets the same question
    // and needs the answer line before input.
    read_input_window(wb, watched, InputRequest{"v", "typed in", {"1.5", "", "3"}});
    EXPECT_EQ((Lines{"answer Missing", "input v " + record + ".1.values desc \"typed in\""}),
              body());
    EXPECT_EQ("1.5\n\n3\n", read_file(record + ".1.values"));
    EXPECT_EQ(std::string::npos, read_file(record).find("1.5"));

    // Edit: the variable is dropped and read back as new.
    InputRequest edited = take_for_edit(wb, 0);
    edited.lines[0] = "2.5";
    read_input_window(wb, watched, edited);
    Lines b = body();
    ASSERT_EQ(4u, b.size());
    EXPECT_EQ("drop v", b[2]);
    EXPECT_EQ("input v " + record + ".2.values desc \"typed in\"", b[3]);
    EXPECT_EQ("2.5\n-999999.000000\n3.000000\n", read_file(record + ".2.values"));

    // Without its values file the line would stop the whole script before it ran.
    mkdir((record + ".3.values").c_str(), 0700);
    // A directory now stands where the third values file belongs, so that file cannot be opened
    // for writing. The command is then recorded as a comment.
    read_input_window(wb, watched, InputRequest{"w", "", {"1"}});
    EXPECT_EQ("# not replayable: input w", body().back());
}

// A whole session through the core, with names and file names holding blanks and
// double quotes, replayed by batch mode: the same log and the same saved dataset.
TEST_F(RecordTest, ASessionReplaysToTheSameLogAndDataset) {
    std::string data = dir + "/my \"data\" set.zvd", log = dir + "/s.log",
                saved = dir + "/out set.zvd";
    // After the dataset's label and missing code come, for each variable, its name, label, count
    // and values. Underscores read as blanks, so a_b becomes "a b", which needs quoting for its
    // blank; the second name, to, needs it because it is also a word of the script language.
    write_file(data, "session_data\n-999999\na_b\n_\n5\n1\n2\n3\n4\n5\nto\n_\n5\n2\n4\n5\n4\n5\n");
    NoViewer viewer;
    log_settings_action(wb, watched, viewer, {LOG_STANDARD, LOG_FILE_NAME, false, log.c_str()});
    dialogs.expect_file("Load a Dataset", data);
    load_command(wb, watched);
    summarize(wb, watched, SummarizeRequest{{1}, 2, 5});
    dialogs.expect_input("New Variable Name (May be truncated to Name Length)", "say \"hi\"");
    rename_variable(wb, watched, 0);

    // Builds g1 in two steps, each closed by a go: add variable 0 shifted by -1, which the record
    // writes as lag1, then multiply by 1.5, which it writes as "x 1.5". One calculator serves both
    // steps.
    Calculator c;
    reset_calculator(wb, c);
    press_operator(c, OPERATOR_ADD);
    choose_operand(c, variable_operand(0));
    shift_operand(c, -1);
    press_go(wb, c);
    press_operator(c, OPERATOR_MULTIPLY);
    for (char k : {'1', '.', '5'}) k == '.' ? press_point(c) : press_digit(c, k);
    press_go(wb, c);
    write_values(wb, watched, c, WriteRequest{"g1", "lagged \"x\""}, false);
    // The calculator is not reset after g1, so g2 carries on from its list and the record ends in
    // "continue". Moving To to 3 becomes "to=3" and leaves 3 observations.
    move_to(wb, c, 3);
    apply_transform(wb, c, TRANSFORM_RAND);
    write_values(wb, watched, c, WriteRequest{"g2", ""}, false);

    RegressionRequest r;
    // From 1 to 5 is the whole range, so the regress line carries no limits. The dependent is
    // variable 1, and the independent is variable 0 under its new name.
    r.from = 1;
    r.to = 5;
    r.dependent = 1;
    r.independents = {0};
    snprintf(r.fitted.name, NAME_SIZE, "%s", "fit");
    regression_go(wb, watched, r);
    // Go again: the tables, then the alert for the taken name.
    dialogs.expect_alert("Variable Name for Fitted Values Already Exists");
    // Unlike a refusal, this run prints its tables before the alert, so a replay has to run it
    // too. The record therefore holds a comment naming the alert, then "answer OK" to take the
    // replay past it, then the command.
    regression_go(wb, watched, r);
    dialogs.expect_alert("From Value Greater than to Value!");
    correlate(wb, watched, CorrelationRequest{{0, 1}, 4, 2});
    dialogs.expect_file("Save a Dataset", saved);
    save_command(wb, watched);
    // Closing the log puts everything on disk before it is read below. Clearing the pointer keeps
    // later code from using the closed file.
    fclose(wb.out.logs.log[LOG_STANDARD].file);
    wb.out.logs.log[LOG_STANDARD].file = nullptr;

    Lines b = body();
    ASSERT_EQ(13u, b.size());
    EXPECT_EQ("log standard " + log, b[0]);
    EXPECT_EQ("load \"" + dir + "/my \"\"data\"\" set.zvd\"", b[1]);
    EXPECT_EQ("summarize \"to\" from 2", b[2]);
    EXPECT_EQ("rename \"a b\" \"say \"\"hi\"\"\"", b[3]);
    EXPECT_EQ("generate g1 + var \"say \"\"hi\"\"\" lag1 go x 1.5 go desc \"lagged \"\"x\"\"\"",
              b[4]);
    // Random numbers are needed for g2, so a seed line comes before its generate line. The number
    // changes between runs, and only the start of the line is compared.
    EXPECT_EQ(0u, b[5].find("seed "));
    EXPECT_EQ("generate g2 to=3 rand continue", b[6]);
    EXPECT_EQ("regress \"to\" \"say \"\"hi\"\"\" fitted fit", b[7]);
    EXPECT_EQ((Lines{"# ended in an alert: Variable Name for Fitted Values Already Exists",
                     "answer OK", b[7]}),
              Lines(b.begin() + 8, b.begin() + 11));
    EXPECT_EQ(0u, b[11].find("# refused: correlate"));
    EXPECT_EQ("save \"" + saved + "\"", b[12]);

    // Both results are kept in memory and their files removed, so the comparisons below can only
    // read what the replay wrote. A log left in place could also be appended to.
    std::string session_log = read_file(log), session_data = read_file(saved);
    remove(log.c_str());
    remove(saved.c_str());
    wb.recorder = nullptr;
    BatchRun replay = run_script_file(record);
    EXPECT_EQ(0, replay.status) << replay.err;
    EXPECT_EQ(undated(session_log), undated(read_file(log)));
    EXPECT_NE(std::string::npos, session_log.find("gen>\tRead 3 observation(s) into g2"));
    EXPECT_EQ(session_data, read_file(saved));
}

// The LaTeX and Markdown logs' settings are recorded, and the replay writes the
// same documents.
TEST_F(RecordTest, TheLatexAndMarkdownLogsReplayToTheSameDocuments) {
    std::string data = dir + "/d.zvd", latex = dir + "/l.tex", md = dir + "/m.md";
    write_file(data, "session_data\n-999999\nx\n_\n3\n1\n2\n4\n");
    NoViewer viewer;
    log_settings_action(wb, watched, viewer, {LOG_LATEX, LOG_FILE_NAME, false, latex.c_str()});
    log_settings_action(wb, watched, viewer, {LOG_MARKDOWN, LOG_FILE_NAME, false, md.c_str()});
    // Changes only the verbose setting of a log already open, so no file name is given and the
    // record gets "verbose markdown off".
    log_settings_action(wb, watched, viewer, {LOG_MARKDOWN, LOG_VERBOSE, false, ""});
    dialogs.expect_file("Load a Dataset", data);
    load_command(wb, watched);
    summarize(wb, watched, SummarizeRequest{{0}, 1, 3});
    // Logging to LaTeX stops here while Markdown continues, so the second summarize, over
    // observations 2 to 3, must be absent from the LaTeX document, both now and after the replay.
    log_settings_action(wb, watched, viewer, {LOG_LATEX, LOG_LOGGING, false, ""});
    summarize(wb, watched, SummarizeRequest{{0}, 2, 3});
    // Each document is closed through its own kind before it is read back, so the comparison is
    // between finished files.
    for (LogKind k : {LOG_LATEX, LOG_MARKDOWN}) close_log_file(wb.out.logs.log[k], k);

    EXPECT_EQ((Lines{"log latex " + latex, "log markdown " + md, "verbose markdown off",
                     "load " + data, "summarize x", "logging latex off", "summarize x from 2"}),
              body());
    std::string session_latex = read_file(latex), session_md = read_file(md);
    EXPECT_NE(std::string::npos, session_latex.find("\\caption{Summary of data between observations 1 and 3}"));
    EXPECT_EQ(std::string::npos, session_latex.find("observations 2 and 3"));
    remove(latex.c_str());
    remove(md.c_str());
    wb.recorder = nullptr;
    BatchRun replay = run_script_file(record);
    EXPECT_EQ(0, replay.status) << replay.err;
    EXPECT_EQ(undated(session_latex), undated(read_file(latex)));
    EXPECT_EQ(undated(session_md), undated(read_file(md)));
}

// A fit records the seed its random numbers start from before its line, so the
// replay draws the same numbers and stores the same values.
TEST_F(RecordTest, FitsRecordTheirSeedFirst) {
    add("x", {1, 2, 3, 4, 5, 6});
    add("y", {2, 4, 7, 8, 11, 12});
    // Changed preferences are recorded as set lines too, which the sorting loop below leaves out
    // of both lists.
    wb.prefs.ga_cycles = 5;
    wb.prefs.ga_poolsize = 6;
    wb.prefs.nn_cycles = 3;
    GaRequest ga;
    ga.dependent = 1;
    ga.independents = {0};
    ga.from = 1;
    ga.to = 6;
    snprintf(ga.fitted, sizeof ga.fitted, "%s", "g");
    start_ga_fit(wb, watched, nullptr, ga);
    NnRequest nn;
    nn.output = 1;
    nn.inputs = {0};
    nn.from = 1;
    nn.to = 6;
    nn.hidden = 2;
    snprintf(nn.fitted, sizeof nn.fitted, "%s", "n");
    run_nn_fit(wb, watched, nullptr, nn);

    Lines lines = body();
    std::vector<std::string> commands;
    std::vector<unsigned> seeds;
    // Finding a prefix with rfind at position 0 tests only the start of the line. The number
    // begins at offset 5, just after "seed ", so "seed 42" would give 42.
    for (const std::string& l : lines) {
        if (l.rfind("seed ", 0) == 0)
            seeds.push_back((unsigned)strtoul(l.c_str() + 5, nullptr, 10));
        else if (l.rfind("set ", 0) != 0)
            commands.push_back(l);
    }
    ASSERT_EQ(2u, seeds.size());
    EXPECT_EQ((Lines{"gafit y x fitted g", "nnfit y x hidden 2 fitted n"}), commands);

    // The same fits from the recorded seeds, without a recorder, store the same values.
    std::vector<float> g(wb.data.variables[2].values.get(), wb.data.variables[2].values.get() + 6);
    std::vector<float> n(wb.data.variables[3].values.get(), wb.data.variables[3].values.get() + 6);
    wb.recorder = nullptr;
    // Both names are taken by now, so the requests must allow overwriting. The plain host is used
    // from here on, as nothing more is to be recorded.
    ga.overwrite = nn.overwrite = true;
    // Each fit starts from its own seed: the first one draws random numbers, so without a second
    // srand the next would start elsewhere in the sequence. Equal seeds give equal draws, which is
    // why the floats are compared exactly.
    srand(seeds[0]);
    start_ga_fit(wb, host, nullptr, ga);
    srand(seeds[1]);
    run_nn_fit(wb, host, nullptr, nn);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(g[i], wb.data.variables[2].values[i]) << i;
        EXPECT_EQ(n[i], wb.data.variables[3].values[i]) << i;
    }
}

TEST_F(RecordTest, CommandLineOptionsAreStartupLines) {
    std::string data = dir + "/d.zvd", log = dir + "/l.log";
    write_file(data, "cl_data\n-999999\nx\n_\n1\n7\n");
    std::string args[] = {"zorvat", "-log", log, "-record", record, "-x", data};
    char* argv[7];
    // The pointers lead into the strings of args, which must outlive the call. The count of 7
    // appears in the array, the loop and the call, and has to change in all three together.
    for (int i = 0; i < 7; i++) argv[i] = args[i].data();
    run_command_line(wb, watched, 7, argv);
    // An option and its file share one startup line, while -x and the dataset get their own. The
    // -record pair is left out, although it stands between the others on the command line.
    EXPECT_EQ((Lines{"startup -log " + log, "startup -x", "startup " + data}), body());
    fclose(wb.out.logs.log[LOG_STANDARD].file);
    wb.out.logs.log[LOG_STANDARD].file = nullptr;
    std::string session_log = read_file(log);
    // With the session's log gone, the startup lines must open and fill it again during the
    // replay, and the two texts are then compared without their dated line.
    remove(log.c_str());
    BatchRun replay = run_script_file(record);
    EXPECT_EQ(0, replay.status) << replay.err;
    EXPECT_EQ(undated(session_log), undated(read_file(log)));
    EXPECT_EQ(0u, session_log.find("start>\tLog File Opened on " + log + "\n#\n"));
}

// The LaTeX and Markdown logs' options, with the file each takes.
TEST_F(RecordTest, TheNewLogOptionsAreStartupLines) {
    std::string latex = dir + "/l.tex", md = dir + "/m.md";
    std::string args[] = {"zorvat", "-latex", latex, "-md", md, "-record", record};
    char* argv[7];
    for (int i = 0; i < 7; i++) argv[i] = args[i].data();
    run_command_line(wb, watched, 7, argv);
    EXPECT_EQ((Lines{"startup -latex " + latex, "startup -md " + md}), body());
    // Besides being recorded, the options must have taken effect: each file name is now held by
    // the log of its own kind.
    EXPECT_STREQ(latex.c_str(), wb.out.logs.log[LOG_LATEX].name);
    EXPECT_STREQ(md.c_str(), wb.out.logs.log[LOG_MARKDOWN].name);
}

TEST(StartRecording, AFileThatCannotBeWrittenIsTheLogsAlert) {
    Workbench wb;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    ScriptRecorder recorder;
    std::string args[] = {"zorvat", "-record", "/no/such/dir/r.zb"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
    dialogs.expect_alert("Sorry, could not open the requested file as a record",
                         "(/no/such/dir/r.zb: No such file or directory)", "");
    // On failure the workbench must be left without a recorder, so that commands do not try to
    // write to a record that never opened.
    EXPECT_FALSE(start_recording(wb, host, recorder, 3, argv));
    EXPECT_EQ(nullptr, wb.recorder);
    // Without a file there is nothing to open.
    EXPECT_FALSE(start_recording(wb, host, recorder, 2, argv));
}

// The script forms the record uses.
TEST(RecordedForms, QuotedWordsReadBackAsGiven) {
    // Covers the reasons for quoting: a blank, double quotes, an empty word, a leading # that
    // would start a comment, and words of the script language. Splitting the quoted form must give
    // back exactly one word.
    const std::string words[] = {"plain", "a b", "say \"hi\"", "\"", "", "#x", "to", "from"};
    for (const std::string& w : words) {
        Words got;
        std::vector<bool> quoted;
        std::string error;
        ASSERT_TRUE(split_line(quote_word(w), got, error, &quoted)) << w << ": " << error;
        EXPECT_EQ(Words{w}, got) << quote_word(w);
    }
    EXPECT_EQ("plain", quote_word("plain"));
    EXPECT_EQ("\"to\"", quote_word("to"));
    Words got;
    std::vector<bool> quoted;
    std::string error;
    // Inside quotes a doubled quote stands for one, and "" alone is still a word. The flags tell
    // which words were quoted, so that a variable called "to" can be told from the limit to.
    ASSERT_TRUE(split_line("list \"a \"\"b\"\"\" c \"\"", got, error, &quoted));
    EXPECT_EQ((Words{"list", "a \"b\"", "c", ""}), got);
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), quoted);
}

TEST(RecordedForms, InputStartupAndGenerateThatContinues) {
    std::string dir = make_temp_dir();
    write_file(dir + "/d.zvd", "forms_data\n-999999\nto\n_\n4\n1\n2\n3\n4\n");
    // The blank line is what "answer Missing" in the script replies to, and it is saved as -999999
    // between 1.5 and 3.
    write_file(dir + "/v.values", "1.5\n\n3\n");
    BatchRun r = run_script(dir, "startup " + dir +
                                     "/d.zvd\n"
                                     "answer Missing\n"
                                     "input typed " +
                                     dir +
                                     "/v.values desc \"by hand\"\n"
                                     "summarize \"to\" from 3\n"
                                     "generate a 5 go\n"
                                     "generate b + 1 go continue\n"
                                     "generate c 2 go to=2 + 1 go from=3\n"
                                     "save " +
                                     dir + "/o.zvd\n");
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("start>\tLoaded 1 variable(s) into memory from " + dir +
                             "/d.zvd\n"
                             "input>\t3 observation(s) read into typed\n"));
    // 5 + 1 on the list b continues; c: 2s shortened to two lines, plus 1, then From
    // moved past To keeps the last line alone at observation 2.
    EXPECT_EQ(
        "forms_data\n-999999.000000\n"
        "to\n_\n4\n1.000000\n2.000000\n3.000000\n4.000000\n"
        "typed\nby_hand\n3\n1.500000\n-999999.000000\n3.000000\n"
        "a\n_\n4\n5.000000\n5.000000\n5.000000\n5.000000\n"
        "b\n_\n4\n6.000000\n6.000000\n6.000000\n6.000000\n"
        "c\n_\n2\n-999999.000000\n3.000000\n",
        read_file(dir + "/o.zvd"));

    // A values file that does not exist is an alert while running, hence status 1; the malformed
    // lines below are found when the script is parsed and give status 2.
    BatchRun missing = run_script(dir, "input v " + dir + "/none.values\n");
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ(dir + "/run.zb:1: Could not open requested file for reading / (" + dir +
                  "/none.values: No such file or directory)\n",
              missing.err);
    // Refused are a range with one end, a range end that is no number, style numbers 8 and 0, and
    // a continue that is not the last word.
    for (const char* bad :
         {"plot y vs x xrange 1\n", "plot y vs x yrange a:2\n", "plot y vs x styles 1:8\n",
          "histogram x styles 1:0\n", "generate a 1 continue go\n"})
        EXPECT_EQ(2, run_script(dir, bad).status) << bad;
    remove_tree(dir);
}

// The alert's OK, as a script gives it: reported, and the script goes on.
TEST(RecordedForms, AnswerOkGoesPastAnAlert) {
    std::string dir = make_temp_dir();
    write_file(dir + "/d.zvd", "ok_data\n-999999\nx\n_\n2\n1\n2\n");
    // The common start of both scripts: its third line raises the alert, and the answer before it
    // lets the script go on. The message is still reported, but the status stays 0.
    std::string script = "load " + dir + "/d.zvd\nanswer OK\ncorrelate x from 2 to 1\n";
    BatchRun past = run_script(dir, script + "describe\n");
    EXPECT_EQ(0, past.status);
    EXPECT_EQ(dir + "/run.zb:3: From Value Greater than to Value!\n", past.err);
    EXPECT_NE(std::string::npos, past.out.find("desc>\tDataset label: ok data"));
    // Only for the command right after it.
    BatchRun stops = run_script(dir, script + "correlate x from 2 to 1\ndescribe\n");
    EXPECT_EQ(1, stops.status);
    EXPECT_EQ(std::string::npos, stops.out.find("desc>"));
    remove_tree(dir);
}

}  // namespace
