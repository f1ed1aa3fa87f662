// What the tests that drive gnuplot share: the real gnuplot when it is installed or
// the recording fake first on PATH, gnuplot's standard error captured, and a fresh
// workbench whose gnuplot is ended after each test, its temporary files in a
// scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "fakes.h"
#include "graph/gnuplot.h"
#include "testutil.h"
#include "workbench/workbench.h"

inline bool gnuplot_installed() { return system("command -v gnuplot >/dev/null 2>&1") == 0; }

// The recording fake gnuplot comes first on PATH while this lives; it writes what it
// reads to LOG_DIR/stdin.
class FakeGnuplotOnPath {
public:
    explicit FakeGnuplotOnPath(const std::string& log_dir) {
        std::string here = __FILE__;
        std::string bin = here.substr(0, here.rfind('/')) + "/fixtures/graph/bin";
        setenv("PATH", (bin + ":" + old_path_).c_str(), 1);
        log_to(log_dir);
    }
    ~FakeGnuplotOnPath() {
        setenv("PATH", old_path_.c_str(), 1);
        unsetenv("ZORVAT_FAKE_GNUPLOT_LOG");
    }
    FakeGnuplotOnPath(const FakeGnuplotOnPath&) = delete;
    FakeGnuplotOnPath& operator=(const FakeGnuplotOnPath&) = delete;
    // The gnuplot started next writes its input here instead.
    void log_to(const std::string& log_dir) {
        setenv("ZORVAT_FAKE_GNUPLOT_LOG", log_dir.c_str(), 1);
    }

private:
    std::string old_path_ = getenv("PATH") ? getenv("PATH") : "";
};

struct GnuplotTest : ::testing::Test {
    std::string dir = make_temp_dir();
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
    ScriptedDialogs dialogs;
    RecordingState state;
    Host host{dialogs, state};
    VectorSink area;

    void SetUp() override {
        set_default_preferences(wb->prefs);
        wb->out.set_area(&area);
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override {
        close_gnuplot(wb->gnuplot);
        for (LogEntry& e : wb->out.logs.log) {
            if (e.file) fclose(e.file);
            e.file = nullptr;
        }
        restore_stderr();
        unsetenv("TMPDIR");
        remove_tree(dir);
    }
    int add(const char* name, std::initializer_list<float> values) {
        Dataset& d = wb->data;
        int v = add_variable(d, name, "");
        for (float x : values) append_value(d.variables[v], x);
        d.present = 1;
        return v;
    }
    // gnuplot's complaints go to stderr_file() from here on: gnuplot inherits the
    // descriptor as it stands when it starts.
    void capture_stderr() {
        fflush(stderr);
        saved_stderr_ = dup(STDERR_FILENO);
        int fd = open(stderr_file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    // Ends the capture; what was captured.
    std::string restore_stderr() {
        if (saved_stderr_ < 0) return "";
        fflush(stderr);
        dup2(saved_stderr_, STDERR_FILENO);
        close(saved_stderr_);
        saved_stderr_ = -1;
        return read_file(stderr_file());
    }
    std::string stderr_file() const { return dir + "/.stderr"; }

private:
    int saved_stderr_ = -1;
};
