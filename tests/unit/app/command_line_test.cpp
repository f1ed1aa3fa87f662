/*
 * Checks what the program does with its start-up arguments, and the question it asks before
 * quitting. The help and version options are run against a stream in memory and compared as whole
 * texts. The other options go through run, which hands an argument list to run_command_line; the
 * tests then look at the lines shown in area, the log files on disk and the dataset in wb. A
 * dialog that a run should raise is queued in dialogs before that run, together with the button to
 * press where there is a choice.
 */
#include <gtest/gtest.h>

#include <regex>

#include "app/command_line.h"
#include "app/quit.h"
#include "workbench/workbench.h"
#include "core_fixture.h"
#include "testutil.h"

namespace {

// Compared character for character, so the tabs and blank lines count as much as the words.
const char HELP_TEXT[] =
    "\nzorvat v0.80 -- A Program for Statistics\n"
    "\nThe following command line options are available:\n\n"
    "\t-h\t\t\tDisplay this help\n"
    "\t-help\t\t\tDisplay this help\n"
    "\t--help\t\t\tDisplay this help\n"
    "\t-v\t\t\tDisplay version information\n"
    "\t-version\t\tDisplay version information\n"
    "\t--version\t\tDisplay version information\n"
    "\t-display name\t\tRun on display specified by name\n"
    "\t-private\t\tUse a private colourmap\n"
    "\t-shared\t\t\tShare the colourmap (ie. avoid flashing)\n"
    "\t-stdcmp\t\t\tUse a standard colourmap\n"
    "\t-double\t\t\tEnable double buffering\n"
    "\t-log name\t\tOpen standard log on file specified by name\n"
    "\t-tlog name\t\tOpen TeX format log on file specified by name\n"
    "\t-hlog name\t\tOpen HTML format log on file specified by name\n"
    "\t-latex name\t\tOpen LaTeX log on file specified by name\n"
    "\t-md name\t\tOpen Markdown log on file specified by name\n"
    "\t-batch file\t\tRun the commands in file without a display\n"
    "\t-record file\t\tWrite the commands done in the windows to file\n"
    "\t-irow name\t\tImport row-format ascii data from name\n"
    "\t-ical name\t\tImport column-format ascii data from name\n"
    "\t-icsv name\t\tImport CSV or other delimited text from name\n"
    "\t-istat name\t\tImport an SPSS, Stata or SAS file from name\n"
    "\tzvd_file_name\t\tLoad .zvd data from zvd_file_name\n"
    "\n";
const char VERSION_TEXT[] = "zorvat v0.80 -- A Program for Statistics\n";

// Returns what check_info_options prints for these arguments and stores its return value in
// result. The strings are taken by value because argv needs writable characters, and they live
// until the call is over.
std::string info(std::vector<std::string> args, int* result) {
    std::vector<char*> argv;
    std::string program = "zorvat";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    *result = check_info_options((int)argv.size(), argv.data(), out);
    // The stream sets buffer and size when it is flushed or closed, so the text can be read only
    // after this. The buffer comes from malloc and is freed by hand below.
    fclose(out);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// A file name ahead of -h does not hide it, and of two information options the first one wins:
// -version -h prints the version alone. With neither kind present the result is 0 and nothing is
// printed, which also holds for a bare program name.
TEST(InfoOptions, TheEarlierArgumentDecides) {
    struct Case {
        std::vector<std::string> args;
        int result;
        std::string text;
    } cases[] = {
        {{"-v"}, 1, VERSION_TEXT},
        {{"--version"}, 1, VERSION_TEXT},
        {{"-version", "-h"}, 1, VERSION_TEXT},
        {{"data.zvd", "-h"}, 1, HELP_TEXT},
        {{"-help"}, 1, HELP_TEXT},
        {{"--help", "-v"}, 1, HELP_TEXT},
        {{"-log", "x", "data.zvd"}, 0, ""},
        {{}, 0, ""},
    };
    for (const Case& c : cases) {
        int result;
        // The call fills result, so this line has to stay ahead of the check on it. The argument
        // count is printed to help tell which case failed.
        EXPECT_EQ(c.text, info(c.args, &result)) << c.args.size();
        EXPECT_EQ(c.result, result);
    }
}

// Both calls to run within one test work on the same wb, so variables, logs and shown lines add up
// from one run to the next.
struct CommandLine : CoreTest {
    void run(std::vector<std::string> args) {
        std::vector<char*> argv;
        std::string program = "zorvat";
        argv.push_back(program.data());
        for (std::string& a : args) argv.push_back(a.data());
        run_command_line(wb, host, (int)argv.size(), argv.data());
    }
    // Writes a dataset file that loads as one variable called var, and returns its path. The
    // underscore in the label is read back as a space: b.zvd_label becomes "b.zvd label".
    std::string dataset(const char* name, const char* var) {
        std::string path = dir + "/" + name;
        write_file(path, std::string(name) + "_label\n-999999\n" + var + "\n_\n2\n1\n2\n");
        return path;
    }
};

// The header's date is whatever ctime says; everything else is fixed.
std::string without_date(const std::string& text) {
    // ctime pads a one-digit day with a space, which is why the first place of the day may be a
    // space or a digit. The word "on" is part of the match, so a date without it stays as it is.
    return std::regex_replace(
        text, std::regex("on [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}"),
        "on DATE");
}

TEST_F(CommandLine, LogsAndTwoDatasets) {
    std::string log = dir + "/L", a = dataset("a.zvd", "x"), b = dataset("b.zvd", "y");
    // Each dataset holds one variable, yet the second message says 2: the count is the total in
    // memory after the load, not the number read from that file.
    run({"-log", log, a, b});
    std::vector<std::string> lines = {
        "start>\tLog File Opened on " + log,
        "start>\tLoaded 1 variable(s) into memory from " + a,
        "start>\tLoaded 2 variable(s) into memory from " + b,
    };
    EXPECT_EQ(lines, area.lines);
    // The header with the date goes to the log file alone; the lines shown in area, checked above,
    // do not have it.
    EXPECT_EQ("start>\tLog File Opened on " + log +
                  "\n#\n#This file was created/appended by zorvat v0.80 on DATE\n#\n"
                  "start>\tLoaded 1 variable(s) into memory from " +
                  a +
                  "\n"
                  "start>\tLoaded 2 variable(s) into memory from " +
                  b + "\n",
              without_date(read_file(log)));
    // The second file's label replaces the first one's, while its variable is added after x.
    EXPECT_STREQ("b.zvd label", wb.data.label);
    EXPECT_STREQ("x", wb.data.variables[0].name);
    EXPECT_STREQ("y", wb.data.variables[1].name);
    EXPECT_EQ(1, wb.data.saved);
    EXPECT_FALSE(state.busy);
}

TEST_F(CommandLine, TexAndHtmlHeaders) {
    std::string tex = dir + "/t.tex", html = dir + "/h.html";
    // The TeX log is already open when the HTML log opens, so it also records the HTML opening
    // line, as a TeX comment. The HTML log opens last and holds just its own.
    run({"-tlog", tex, "-hlog", html});
    EXPECT_EQ("%\tstart>\tTeXLog File Opened on " + tex +
                  "\n%\n%This file was created/appended by zorvat v0.80 on DATE\n%\n"
                  "\\input epsf \\input pictex\n"
                  "%\tstart>\tHTML Log File Opened on " +
                  html + "\n",
              without_date(read_file(tex)));
    EXPECT_EQ("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>zorvat log</title>\n"
              "</head>\n<body>\n<P> start>\tHTML Log File Opened on " +
                  html +
                  "\n</P>\n<P> This file was created/appended by zorvat v0.80 on DATE\n </P>\n",
              without_date(read_file(html)));
}

// A document's start comes before the line that says its log is open, and the header
// after that line, as in the other logs.
TEST_F(CommandLine, LatexAndMarkdownLogs) {
    std::string latex = dir + "/l.tex", md = dir + "/m.md";
    run({"-latex", latex, "-md", md});
    EXPECT_EQ("start>\tLaTeX Log File Opened on " + latex, area.lines[0]);
    EXPECT_EQ("start>\tMarkdown Log File Opened on " + md, area.lines[1]);
    std::string l = without_date(read_file(latex));
    EXPECT_EQ(0u, l.find("\\documentclass{article}\n")) << l;
    size_t body = l.find("\\begin{document}\n");
    ASSERT_NE(std::string::npos, body);
    size_t opened = l.find("LaTeX Log File Opened on ");
    size_t header = l.find("\n% This file was created/appended by zorvat v0.80 on DATE\n");
    size_t second = l.find("Markdown Log File Opened on ");
    // These three checks fix the order in the LaTeX file: document start, its own opening line,
    // the header comment, then the opening line of the Markdown log, which reaches this file
    // because LaTeX was opened first.
    EXPECT_LT(body, opened);
    EXPECT_LT(opened, header);
    EXPECT_LT(header, second);
    EXPECT_EQ(std::string::npos, l.find("start>"));  // a paper shows no tags
    std::string m = without_date(read_file(md));
    // Position 0 means that neither a preamble nor a start> tag stands before the opening line.
    EXPECT_EQ(0u, m.find("Markdown Log File Opened on ")) << m;
    EXPECT_NE(std::string::npos,
              m.find("\n\n<!-- This file was created/appended by zorvat v0.80 on DATE -->\n\n"));
}

TEST_F(CommandLine, OptionWithoutAFileName) {
    std::string tex = dir + "/t.tex";
    // The word after -log is itself an option, so it is not taken as a file name: -log reports an
    // error and -tlog is still carried out. The closing -hlog has no word after it at all.
    run({"-log", "-tlog", tex, "-hlog"});
    EXPECT_EQ("start>\tERROR: log option specified with no file name", area.lines[0]);
    EXPECT_EQ("start>\tTeXLog File Opened on " + tex, area.lines[1]);
    EXPECT_EQ("start>\tERROR: hlog option specified with no file name", area.lines[2]);
    EXPECT_EQ(tex, wb.out.logs.log[LOG_TEX].name);
    EXPECT_EQ(nullptr, wb.out.logs.log[LOG_STANDARD].file);
}

TEST_F(CommandLine, AnUnopenableLogStopsTheWalk) {
    std::string data = dataset("data.zvd", "x");
    dialogs.expect_alert("Sorry, could not open the requested file as a log.",
                         "(/no/such/dir/x.log: No such file or directory)", "");
    // A log that cannot be opened ends the walk, so the dataset named after it is not loaded and
    // no line is shown.
    run({"-log", "/no/such/dir/x.log", data});
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(CommandLine, InvalidOptionsAndUnreadableFilesGoOn) {
    std::string data = dataset("data.zvd", "x");
    // Unlike a failed log, an unknown option or an unreadable dataset costs one error line and the
    // walk continues. -x does not swallow the next word, which is tried as a dataset.
    run({"-x", dir + "/none.zvd", data});
    std::vector<std::string> lines = {
        "start>\tERROR: Command line option is invalid: -x",
        "start>\tERROR: Could not open requested file (" + dir + "/none.zvd) for reading",
        "start>\tLoaded 1 variable(s) into memory from " + data,
    };
    EXPECT_EQ(lines, area.lines);
}

TEST_F(CommandLine, CsvAndStatImports) {
    std::string table = dir + "/t.csv";
    // With semicolons between the fields, the comma is a decimal sign: the row gives 1.5 and 2,
    // two variables and not three.
    write_file(table, "a;b\n1,5;2\n");
    run({"-icsv", table});
    ASSERT_EQ(2, wb.data.variable_count);
    EXPECT_STREQ("a", wb.data.variables[0].name);
    EXPECT_FLOAT_EQ(1.5f, wb.data.variables[0].values[0]);
    EXPECT_FALSE(state.busy);
    run({"-icsv"});
    EXPECT_EQ("start>\tERROR: icsv option specified with no file name", area.lines.back());
    dialogs.expect_alert("I can't tell what kind of file this is",
                         "SPSS: .sav .zsav .por   Stata: .dta", "SAS: .sas7bdat .xpt");
    run({"-istat", table});
    std::string sav = dir + "/t.sav";
    // The .sav name gets this file past the question of its kind, so it fails later, on its
    // contents, with a different alert. Neither failure touches the two variables from the CSV
    // file.
    write_file(sav, "no SPSS file");
    dialogs.expect_alert("I can't import anything from " + sav, "Unable to read from file");
    run({"-istat", sav});
    EXPECT_EQ(2, wb.data.variable_count);
}

TEST_F(CommandLine, ColumnImportIsAcceptedUnderBothNames) {
    std::string table = dir + "/t.txt";
    write_file(table, "1 2\n3 4\n");
    run({"-icol", table, "-ical", table});
    // Two columns each time, and no "invalid option" line for -ical.
    EXPECT_EQ(4, wb.data.variable_count);
    for (const std::string& line : area.lines) EXPECT_EQ(std::string::npos, line.find("invalid"));
    EXPECT_FALSE(state.busy);
    // Both spellings share one message, so the error for -ical names icol.
    run({"-ical"});
    EXPECT_EQ("start>\tERROR: icol option specified with no file name", area.lines.back());
    run({"-irow"});
    EXPECT_EQ("start>\tERROR: irow option specified with no file name", area.lines.back());

    dialogs.expect_alert("Sorry, could not open the requested file to import data",
                         "(" + dir + "/none.txt: No such file or directory)", "");
    std::string data = dataset("data.zvd", "x");
    run({"-irow", dir + "/none.txt", data});
    EXPECT_EQ(4, wb.data.variable_count);  // the walk stopped before data.zvd
}

TEST_F(CommandLine, ImportedDataStaysUnsavedWhenADatasetFileFollows) {
    std::string table = dir + "/t.txt", data = dataset("data.zvd", "x");
    write_file(table, "1 2\n3 4\n");
    run({data});
    EXPECT_EQ(1, wb.data.saved);
    // Loading a dataset into an empty workbench leaves saved at 1, as checked above. Here the
    // import comes first, and the load after it must not set the flag back.
    run({"-icol", table, data});
    EXPECT_EQ(0, wb.data.saved);  // the imported columns are in no file
}

TEST_F(CommandLine, TheLaterFileBecomesTheLog) {
    std::string first = dir + "/one", second = dir + "/two";
    run({"-log", first, "-log", second});
    EXPECT_EQ(second, wb.out.logs.log[LOG_STANDARD].name);
    // The second -log took over the standard log, so this line goes to the second file and not the
    // first. The file is read while its log is still open, so the line must have reached it when
    // print_line returns.
    wb.out.print_line("t", "after");
    EXPECT_EQ(std::string::npos, read_file(first).find("after"));
    EXPECT_NE(std::string::npos, read_file(second).find("t>\tafter\n"));
}

TEST_F(CommandLine, DecliningTheUnderscoreQuestionStopsTheWalk) {
    std::string plain = dir + "/plain.zvd", data = dataset("data.zvd", "x");
    // No line here holds the underscore that the files from dataset have, which brings up the
    // question. Button 2 declines, and then nothing is loaded from this file or from the one after
    // it.
    write_file(plain, "plain\n0\n");
    dialogs.expect_choice("Hmmm. The File being loaded Seems Strange",
                          "I doubt it's in .zvd format", "Should I try to Continue?", 2);
    run({plain, data});
    EXPECT_EQ(0, wb.data.variable_count);
    EXPECT_STREQ("", wb.data.label);
}

// Unsaved data gets an alert and a refusal, with no question asked and no call made on state. With
// saved data, button 1 quits and buttons 2 and 3 both stay.
TEST(Quit, UnsavedDataIsRefusedAndSavedDataAsks) {
    Dataset d;
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    d.saved = 0;
    dialogs.expect_alert("There is unsaved data!", "Please Drop or Save before Exiting", "");
    EXPECT_FALSE(confirm_quit(d, host));
    EXPECT_TRUE(state.calls.empty());

    d.saved = 1;
    for (int button : {2, 3}) {
        dialogs.expect_choice("Are you sure you want to quit?", "", "", button);
        EXPECT_FALSE(confirm_quit(d, host));
        EXPECT_FALSE(state.busy);
    }
    dialogs.expect_choice("Are you sure you want to quit?", "", "", 1);
    EXPECT_TRUE(confirm_quit(d, host));
}

}  // namespace
