// What the harnesses share: boxes that answer everything, no busy state, the input
// as a file for the readers that take a path, and the dataset's invariants, whose
// breach aborts so that libFuzzer reports it.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/host.h"
#include "workbench/workbench.h"

// Yes to every question, no text for any prompt, the given file for a selector.
class AnsweringDialogs : public Dialogs {
public:
    std::optional<std::string> file;
    void alert(const char*, const char*, const char*) override {}
    void warn(const char*, const char*, const char*) override {}
    int choice(const char*, const char*, const char*, const char*, const char*,
               const char*) override {
        return 1;
    }
    void message(const char*, const char*, const char*) override {}
    std::optional<std::string> input(const char*, const char*) override { return std::nullopt; }
    std::optional<std::string> select_file(int, const char*, const char*, const char*) override {
        return file;
    }
};

class IdleState : public CommandState {
public:
    void show_status(const char*) override {}
    void enter_busy() override {}
    void leave_busy() override {}
    void show_abort(const char*) override {}
    void poll() override {}
    void hide_abort() override {}
};

// A file of this process's own in the temporary directory, named by what it is for.
inline std::string scratch_path(const char* what) {
    const char* dir = getenv("TMPDIR");
    char path[TEXT_SIZE];
    snprintf(path, sizeof path, "%s/zorvat-fuzz-%d-%s", dir && *dir ? dir : "/tmp", (int)getpid(),
             what);
    return path;
}

inline std::string write_scratch(const char* what, const uint8_t* data, size_t size) {
    std::string path = scratch_path(what);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();
    return path;
}

inline void require(bool holds, const char* what) {
    if (holds) return;
    fprintf(stderr, "invariant broken: %s\n", what);
    abort();
}

// What every command must leave: limits kept, every name non-empty and terminated;
// and after a reader, every stored value finite (a non-finite one reads as missing).
inline void check_dataset(const Workbench& wb, bool values_read = true) {
    const Dataset& d = wb.data;
    require(d.variable_count >= 0 && d.variable_count <= d.variable_limit &&
                d.variable_count <= (int)d.variables.size(),
            "variable count");
    require(memchr(d.label, 0, sizeof d.label) != nullptr, "dataset label terminated");
    for (int v = 0; v < d.variable_count; v++) {
        const Variable& var = d.variables[v];
        require(memchr(var.name, 0, sizeof var.name) != nullptr, "name terminated");
        require(memchr(var.label, 0, sizeof var.label) != nullptr, "label terminated");
        require(var.name[0] != '\0', "name not empty");
        require(var.count >= 0 && var.count <= d.observation_limit, "observation count");
        require((size_t)var.count <= var.values.capacity(), "storage holds the count");
        for (int k = 0; values_read && k < var.count; k++)
            require(std::isfinite(var.values[k]), "value finite");
    }
    require(!values_read || std::isfinite(wb.prefs.missing_value), "missing code finite");
}

// A workbench as the program starts with it, printing nowhere.
struct FreshWorkbench {
    Workbench wb;
    AnsweringDialogs dialogs;
    IdleState state;
    Host host{dialogs, state};
    FreshWorkbench() { set_default_preferences(wb.prefs); }
};
