// A variable's storage across the sizes where it moves between the heap and a
// mapping of its own, with and without huge pages, and when memory runs out.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "data/dataset.h"
#include "testutil.h"

namespace {

const size_t LARGE = Values::LARGE_BYTES / sizeof(float);  // the first mapped count

// Value k of a column: distinct for every k below 2^24 and exact in float.
float at(size_t k) { return (float)(k & 0xFFFFFF); }

void fill(Values& v, size_t from) {
    for (size_t k = from; k < v.capacity(); k++) v[k] = at(k);
}

// The first index of v's first n values that is not at(k), or n.
size_t first_wrong(const Values& v, size_t n) {
    for (size_t k = 0; k < n; k++)
        if (v[k] != at(k)) return k;
    return n;
}

// Walks two columns through a table of sizes, growing them in turn so that
// neither can always grow in place: each step keeps the values both held, and a
// block is mapped exactly when it is large. With huge pages a mapped block starts
// at a 2 MiB boundary. Returns what went wrong, or "" when nothing did.
std::string walk_sizes(bool huge) {
    const size_t sizes[] = {1000,          LARGE - 1,     LARGE,     3 * LARGE + 77, LARGE + 5,
                            7 * LARGE / 2, 10 * LARGE + 1, LARGE - 1, 64,           2 * LARGE};
    Values a, b;
    size_t held = 0;
    char what[200];
    for (size_t n : sizes) {
        for (Values* v : {&a, &b}) {
            if (!v->set_capacity(n)) return "no memory for " + std::to_string(n);
            if (v->capacity() != n) return "capacity " + std::to_string(v->capacity());
            size_t kept = std::min(held, n);
            if (size_t k = first_wrong(*v, kept); k != kept) {
                snprintf(what, sizeof what, "value %zu of %zu lost going from %zu to %zu", k, kept,
                         held, n);
                return what;
            }
            if (v->mapped() != (n >= LARGE)) return "mapped wrongly at " + std::to_string(n);
            if (huge && v->mapped() && (uintptr_t)v->get() % HUGE_PAGE_SIZE != 0)
                return "mapped block not at a huge page boundary";
            fill(*v, kept);
        }
        held = n;
    }
    // A mapped block passed on by moving is the same block, and one moved over is
    // given back.
    const float* block = b.get();
    a = std::move(b);
    if (a.get() != block || b.get() != nullptr || b.capacity() != 0 || !a.mapped())
        return "move did not pass the block on";
    if (first_wrong(a, a.capacity()) != a.capacity()) return "moved block changed";
    a.reset();
    if (a.get() != nullptr || a.capacity() != 0 || a.mapped()) return "reset kept storage";
    return "";
}

// With the address space limited to about what is in use, a column cannot grow
// to 64 MB, neither from the heap nor from a mapping: set_capacity says so and
// leaves it as it was. Returns what went wrong, or "".
std::string refuse_when_out_of_memory() {
    Values small, large;
    if (!small.set_capacity(1000) || !large.set_capacity(3 * LARGE)) return "no memory at all";
    fill(small, 0);
    fill(large, 0);
    FILE* statm = fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || fscanf(statm, "%lu", &pages) != 1) return "no statm";
    fclose(statm);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = pages * sysconf(_SC_PAGESIZE) + (4 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) return "no limit";
    const size_t too_many = (64u << 20) / sizeof(float);
    for (Values* v : {&small, &large}) {
        const float* block = v->get();
        size_t n = v->capacity();
        bool mapped = v->mapped();
        if (v->set_capacity(too_many)) return "grew past the limit";
        if (v->get() != block || v->capacity() != n || v->mapped() != mapped)
            return "changed by a failed growth";
        if (first_wrong(*v, n) != n) return "values lost by a failed growth";
    }
    // Shrinking needs no new memory and still works.
    if (!large.set_capacity(LARGE + 1) || first_wrong(large, LARGE + 1) != LARGE + 1)
        return "shrinking failed under the limit";
    return "";
}

// Runs the checks in a process of its own with ZORVAT_HUGE_PAGES as given (read
// once per process); the exit status says which check failed.
int run_child(const char* huge_pages) {
    fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (huge_pages)
            setenv("ZORVAT_HUGE_PAGES", huge_pages, 1);
        else
            unsetenv("ZORVAT_HUGE_PAGES");
        setenv("ZORVAT_VALUES_CHILD", "1", 1);
        execl("/proc/self/exe", "unit", "--gtest_also_run_disabled_tests",
              "--gtest_filter=ValuesChild.DISABLED_Checks", (char*)nullptr);
        _exit(92);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -2;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(ValuesChild, DISABLED_Checks) {
    if (!getenv("ZORVAT_VALUES_CHILD")) GTEST_SKIP();
    const char* huge = getenv("ZORVAT_HUGE_PAGES");
    std::string wrong = walk_sizes(huge && std::string(huge) == "1");
    if (!wrong.empty()) {
        fprintf(stderr, "sizes: %s\n", wrong.c_str());
        _exit(2);
    }
#ifndef UNDER_ASAN  // the sanitizer reserves more address space than any limit leaves
    wrong = refuse_when_out_of_memory();
    if (!wrong.empty()) {
        fprintf(stderr, "out of memory: %s\n", wrong.c_str());
        _exit(3);
    }
#endif
    _exit(0);
}

TEST(Values, KeepTheirContentsAcrossTheHeapAndMappedSizes) {
    EXPECT_EQ("", walk_sizes(false));
}

// 2: the sizes went wrong, 3: running out of memory did.
TEST(Values, HeapMappedAndHugePageBlocksKeepContentsAndRefuseWhatDoesNotFit) {
    for (const char* huge : {(const char*)nullptr, "1"})
        EXPECT_EQ(0, run_child(huge)) << "ZORVAT_HUGE_PAGES=" << (huge ? huge : "(unset)");
}
