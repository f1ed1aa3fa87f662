// Small helpers shared by the unit tests: temporary directories and files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Defined in a build with the address sanitizer, which reserves more address space
// than the tests that limit it leave.
#if defined(__SANITIZE_ADDRESS__)
#define UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UNDER_ASAN 1
#endif
#endif

inline std::string make_temp_dir() {
    char path[] = "/tmp/zorvat-test-XXXXXX";
    if (!mkdtemp(path)) abort();
    return path;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Sets or clears ZORVAT_THREADS for the life of the guard, and puts back what was
// there.
struct ThreadsGuard {
    std::string before;
    bool had = false;
    ThreadsGuard() {
        if (const char* saved = getenv("ZORVAT_THREADS")) {
            had = true;
            before = saved;
        }
    }
    ThreadsGuard(const ThreadsGuard&) = delete;
    ThreadsGuard& operator=(const ThreadsGuard&) = delete;
    void set(const char* threads) { setenv("ZORVAT_THREADS", threads, 1); }
    void unset() { unsetenv("ZORVAT_THREADS"); }
    ~ThreadsGuard() {
        if (had)
            setenv("ZORVAT_THREADS", before.c_str(), 1);
        else
            unsetenv("ZORVAT_THREADS");
    }
};

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline void remove_tree(const std::string& dir) {
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) {
    }
}
