// Every command that reads a data file, given a file that is no regular file: each
// must answer at once with its "could not open" message. Each case runs in a child
// process that is killed after a second, so a hang fails the case instead of
// blocking the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/command_line.h"
#include "workbench/workbench.h"
#include "data/ascii_import.h"
#include "data/zvd_file.h"
#include "fakes.h"
#include "script/batch.h"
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
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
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
    const std::string READING = "alert:Could not open requested file for reading||";
    const std::string IMPORTING =
        "alert:Sorry, could not open the requested file to import data|"
        "(Is it a legal file name?)|";

    for (const std::string& path : {std::string("/dev/zero"), fifo, dir}) {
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
        for (const char* line : {"load", "append", "import columns", "import rows"}) {
            SCOPED_TRACE(std::string("batch ") + line + " of " + path);
            std::string script = std::string(line) + " " + path;
            std::optional<Record> got = within_a_second([&] { return run_script(script); });
            if (!got) {
                ADD_FAILURE() << "no answer within a second";
                continue;
            }
            EXPECT_EQ((Record{"status 1", "s.zb:1: Could not open requested file for reading"}),
                      *got);
        }
    }
    remove_tree(dir);
}

}  // namespace
