// Every command that reads or writes a file the user names, given one that is no
// regular file (a FIFO, a device, a directory): each must answer at once with its
// "could not open" message, naming the file and the reason, and leave the thing
// as it was. Each case runs in a child process that is killed after a few seconds,
// so a hang fails the case instead of blocking the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/command_line.h"
#include "config/preferences_commands.h"
#include "workbench/workbench.h"
#include "data/ascii_import.h"
#include "data/zvd_file.h"
#include "fakes.h"
#include "graph/gnuplot.h"
#include "script/batch.h"
#include "script/script_recorder.h"
#include "testutil.h"

namespace {

// Records every box as "kind:l1|l2|l3"; the file selector names the file under test.
struct RecordingDialogs : Dialogs {
    std::string path;
    std::vector<std::string> boxes;
    void box(const char* kind, const char* l1, const char* l2, const char* l3) {
        boxes.push_back(std::string(kind) + ":" + l1 + "|" + l2 + "|" + l3);
    }
    void alert(const char* l1, const char* l2, const char* l3) override {
        box("alert", l1, l2, l3);
    }
    void warn(const char* l1, const char* l2, const char* l3) override { box("warn", l1, l2, l3); }
    int choice(const char* l1, const char* l2, const char* l3, const char*, const char*,
               const char*) override {
        box("choice", l1, l2, l3);
        return 1;
    }
    void message(const char* l1, const char* l2, const char* l3) override {
        box("message", l1, l2, l3);
    }
    std::optional<std::string> input(const char* msg, const char*) override {
        box("input", msg, "", "");
        return std::nullopt;
    }
    std::optional<std::string> select_file(int, const char* title, const char*,
                                           const char*) override {
        box("file", title, "", "");
        return path;
    }
};

// What a command did: its boxes, then its output lines, then (batch) its errors.
using Record = std::vector<std::string>;

// Runs body in a child; the child writes what it recorded, one item a line, to
// a pipe. Returns nullopt when the child did not end within the time allowed.
std::optional<Record> within_a_second(const std::function<Record()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string text;
        for (const std::string& s : body()) text += s + "\n";
        if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) text.append(chunk, (size_t)n);
    close(fds[0]);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    Record r;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        r.push_back(text.substr(at, end - at));
    return r;
}

// A command under test, given a fresh workbench and the path.
using Command = std::function<void(Workbench&, Host&, const std::string&)>;

Record run_core(const Command& command, const std::string& path) {
    Workbench wb;
    set_default_preferences(wb.prefs);
    VectorSink area;
    wb.out.set_area(&area);
    RecordingDialogs dialogs;
    dialogs.path = path;
    RecordingState state;
    Host host{dialogs, state};
    command(wb, host, path);
    Record r = dialogs.boxes;
    r.insert(r.end(), area.lines.begin(), area.lines.end());
    if (state.busy) r.push_back("still busy");
    if (wb.data.variable_count) r.push_back("variables were read");
    return r;
}

// A one-line script; its exit status and the lines it wrote to standard error.
Record run_script(const std::string& line) {
    std::string text = line + "\n";
    FILE* in = fmemopen(text.data(), text.size(), "r");
    char* err_text = nullptr;
    size_t err_size = 0;
    FILE* err = open_memstream(&err_text, &err_size);
    FILE* out = fopen("/dev/null", "w");
    int status = run_batch("s.zb", in, out, err);
    fclose(in);
    fclose(out);
    fclose(err);
    Record r{"status " + std::to_string(status)};
    std::string errors(err_text, err_size);
    free(err_text);
    size_t at = 0;
    for (size_t end; (end = errors.find('\n', at)) != std::string::npos; at = end + 1)
        r.push_back(errors.substr(at, end - at));
    return r;
}

void command_line(Workbench& wb, Host& host, std::vector<std::string> args) {
    std::vector<char*> argv;
    std::string program = "zorvat";
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    run_command_line(wb, host, (int)argv.size(), argv.data());
}

TEST(SpecialFiles, EveryReadingCommandRefusesThemAtOnce) {
    std::string dir = make_temp_dir();
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir}) {
        const std::string why =
            "(" + path + ": " + (path == dir ? "Is a directory" : "not a regular file") + ")";
        const std::string READING = "alert:Could not open requested file for reading|" + why + "|";
        const std::string IMPORTING =
            "alert:Sorry, could not open the requested file to import data|" + why + "|";
        struct Case {
            const char* what;
            Command command;
            Record expected;
        } cases[] = {
            {"load",
             [](Workbench& wb, Host& h, const std::string&) { load_command(wb, h); },
             {"file:Load a Dataset||", READING}},
            {"append",
             [](Workbench& wb, Host& h, const std::string&) { append_command(wb, h); },
             {"file:Append a Dataset||", READING}},
            {"import",
             [](Workbench& wb, Host& h, const std::string&) {
                 bool by_columns = true;
                 ascii_import_command(wb, h, by_columns);
             },
             {"file:Import a Dataset||", READING}},
            {"zvd argument",
             [](Workbench& wb, Host& h, const std::string& p) { command_line(wb, h, {p}); },
             {"start>\tERROR: Could not open requested file (" + path + ") for reading"}},
            {"-icol",
             [](Workbench& wb, Host& h, const std::string& p) {
                 command_line(wb, h, {"-icol", p});
             },
             {IMPORTING}},
            {"-irow",
             [](Workbench& wb, Host& h, const std::string& p) {
                 command_line(wb, h, {"-irow", p});
             },
             {IMPORTING}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " of " + path);
            std::optional<Record> got = within_a_second([&] { return run_core(c.command, path); });
            if (!got) {
                ADD_FAILURE() << "no answer within a second";
                continue;
            }
            EXPECT_EQ(c.expected, *got);
        }
        for (const char* line :
             {"load", "append", "import columns", "import rows", "input v", "startup"}) {
            SCOPED_TRACE(std::string("batch ") + line + " of " + path);
            std::string script = std::string(line) + " " + path;
            std::optional<Record> got = within_a_second([&] { return run_script(script); });
            if (!got) {
                ADD_FAILURE() << "no answer within a second";
                continue;
            }
            EXPECT_EQ(
                (Record{"status 1", "s.zb:1: Could not open requested file for reading / " + why}),
                *got);
        }
    }
    remove_tree(dir);
}

// A FIFO, a device and a directory, each as it was: the FIFO still a FIFO, the
// device the same device, the directory with its file.
struct Hostile {
    std::string dir = make_temp_dir();
    std::string fifo = dir + "/fifo", device = dir + "/full", folder = dir + "/folder";
    Hostile() {
        if (mkfifo(fifo.c_str(), 0600) != 0) abort();
        mkdir(folder.c_str(), 0700);
        write_file(folder + "/inside", "kept");
        // The same device as /dev/full, made here: a real node is never written.
        if (geteuid() == 0 && mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) abort();
    }
    ~Hostile() { remove_tree(dir); }
    std::vector<std::string> targets() const {
        if (geteuid() == 0) return {fifo, device, folder};
        return {fifo, folder};
    }
    // The reason given for name, which is path or a link to it.
    std::string why(const std::string& name, const std::string& path) const {
        return "(" + name + ": " + (path == folder ? "Is a directory" : "not a regular file") + ")";
    }
    std::string why(const std::string& path) const { return why(path, path); }
    bool intact(const std::string& path) const {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) return false;
        if (path == fifo) return S_ISFIFO(st.st_mode);
        if (path == device) return S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 7);
        return S_ISDIR(st.st_mode) && read_file(folder + "/inside") == "kept";
    }
};

// ~/.zorvatrc (read at start-up, by Load in the preferences window and by
// "prefs load") and the help files, each a link to a hostile file: none hangs,
// none is taken, and none is replaced by a fresh preferences file.
TEST(SpecialFiles, PreferencesAndHelpFilesAreOnlyRegularFiles) {
    Hostile h;
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    std::string home = h.dir + "/home", rc = home + "/.zorvatrc";
    mkdir(home.c_str(), 0700);
    for (const std::string& path : {std::string("/dev/zero"), h.fifo, h.folder}) {
        SCOPED_TRACE(path);
        unlink(rc.c_str());
        ASSERT_EQ(0, symlink(path.c_str(), rc.c_str()));
        setenv("HOME", home.c_str(), 1);
        std::optional<Record> got = within_a_second([&] {
            Workbench wb;
            set_default_preferences(wb.prefs);
            VectorSink area;
            wb.out.set_area(&area);
            Record r{std::to_string(load_or_create_preferences(wb.prefs, wb.out))};
            RecordingDialogs dialogs;
            RecordingState state;
            Host host{dialogs, state};
            load_preferences_command(wb, host);
            r.insert(r.end(), dialogs.boxes.begin(), dialogs.boxes.end());
            Record batch = run_script("prefs load");
            r.insert(r.end(), batch.begin(), batch.end());
            return r;
        });
        const std::string why = "(" + rc + ": " +
                                (path == h.folder ? "Is a directory" : "not a regular file") + ")";
        ASSERT_TRUE(got) << "no answer in time";
        EXPECT_EQ((Record{std::to_string(PREFERENCES_UNREADABLE),
                          "alert:Very Strange: I can't load your .zorvatrc file!|" + why + "|",
                          "status 1",
                          "s.zb:1: Very Strange: I can't load your .zorvatrc file! / " + why}),
                  *got);
        struct stat st;
        ASSERT_EQ(0, lstat(rc.c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    }
    setenv("HOME", old_home.c_str(), 1);

    // The help directory: general.help a FIFO, file.help a link to /dev/zero.
    std::string help = h.dir + "/help";
    mkdir(help.c_str(), 0700);
    ASSERT_EQ(0, mkfifo((help + "/general.help").c_str(), 0600));
    ASSERT_EQ(0, symlink("/dev/zero", (help + "/file.help").c_str()));
    write_file(help + "/data.help", "Data\n");
    setenv("ZORVAT_HELPDIR", help.c_str(), 1);
    std::optional<Record> got = within_a_second([&] {
        Preferences p;
        probe_help_dir(p);
        Record r;
        for (int k = 0; k < HELP_TOPICS; k++)
            if (p.help_topic[k]) r.push_back(HELP_TOPIC_FILES[k]);
        return r;
    });
    unsetenv("ZORVAT_HELPDIR");
    ASSERT_TRUE(got) << "no answer in time";
    EXPECT_EQ(Record{"data.help"}, *got);
}

// Every writer: the dataset save, the graph save, the preferences save, the record
// and the three logs, from the windows' core and from a script.
TEST(SpecialFiles, EveryWritingCommandRefusesThemAtOnce) {
    Hostile h;
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    std::string here = __FILE__;
    std::string fake = here.substr(0, here.rfind("/unit/")) + "/fixtures/graph/bin";
    std::string home = h.dir + "/home", rc = home + "/.zorvatrc";
    mkdir(home.c_str(), 0700);
    setenv("ZORVAT_FAKE_GNUPLOT_LOG", h.dir.c_str(), 1);
    setenv("PATH", (fake + ":" + old_path).c_str(), 1);
    setenv("HOME", home.c_str(), 1);

    for (const std::string& path : h.targets()) {
        const std::string why = h.why(path);
        const std::string WRITING = "alert:Could not open requested file for writing|" + why + "|";
        unlink(rc.c_str());
        ASSERT_EQ(0, symlink(path.c_str(), rc.c_str()));
        struct Case {
            const char* what;
            Command command;
            Record expected;
        } cases[] = {
            {"save",
             [](Workbench& wb, Host& host, const std::string&) {
                 add_variable(wb.data, "x", "");
                 wb.data.present = 1;
                 save_command(wb, host);
             },
             {"file:Save a Dataset||", WRITING, "variables were read"}},
            {"graph save",
             [](Workbench& wb, Host& host, const std::string& p) {
                 wb.gnuplot.screen_terminal = false;
                 begin_graph_session(wb, host);
                 save_graph_as(wb, host, p.c_str(), "png", "");
                 close_gnuplot(wb.gnuplot);
             },
             {WRITING + "Nothing was saved to " + path}},
            {"preferences save",
             [](Workbench& wb, Host& host, const std::string&) {
                 save_preferences_command(wb, host);
             },
             {"alert:Very Strange: I can't overwrite your .zorvatrc file!|" + h.why(rc, path) +
              "|"}},
            {"record",
             [](Workbench& wb, Host& host, const std::string& p) {
                 ScriptRecorder recorder;
                 std::string args[] = {"zorvat", "-record", p};
                 char* argv[] = {args[0].data(), args[1].data(), args[2].data()};
                 start_recording(wb, host, recorder, 3, argv);
             },
             {"alert:Sorry, could not open the requested file as a record|" + why + "|"}},
            {"-log",
             [](Workbench& wb, Host& h, const std::string& p) { command_line(wb, h, {"-log", p}); },
             {"alert:Sorry, could not open the requested file as a log.|" + why + "|"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " onto " + path);
            std::optional<Record> got = within_a_second([&] { return run_core(c.command, path); });
            ASSERT_TRUE(got) << "no answer in time";
            EXPECT_EQ(c.expected, *got);
            EXPECT_TRUE(h.intact(path));
        }
        for (const char* line :
             {"save", "log standard", "log tex", "log html", "log latex", "log markdown"}) {
            SCOPED_TRACE(std::string("batch ") + line + " onto " + path);
            std::string script = std::string(line) + " " + path;
            std::optional<Record> got = within_a_second([&] { return run_script(script); });
            ASSERT_TRUE(got) << "no answer in time";
            std::string alert = std::string(line) == "save"
                                    ? "Could not open requested file for writing"
                                    : "Sorry, could not open the requested file for writing";
            EXPECT_EQ((Record{"status 1", "s.zb:1: " + alert + " / " + why}), *got);
            EXPECT_TRUE(h.intact(path));
        }
    }
    setenv("PATH", old_path.c_str(), 1);
    setenv("HOME", old_home.c_str(), 1);
    unsetenv("ZORVAT_FAKE_GNUPLOT_LOG");
}

}  // namespace
