// Independent jobs on several threads, for the procedures that have many of them
// (a variable each, a block of rows each). Every job writes only its own results
// and the jobs are cut the same way whatever the number of threads, so the outcome
// does not depend on it. A job must not throw.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

// ZORVAT_THREADS when it holds a count of at least 1, otherwise every core: the
// threads of every procedure that uses several, the fits' included.
inline int parallel_threads() {
    if (const char* text = getenv("ZORVAT_THREADS")) {
        char* end;
        long n = strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= 1024) return (int)n;
    }
    unsigned cores = std::thread::hardware_concurrency();
    return cores >= 1 ? (int)cores : 1;
}

// Calls job(i) once for every i from 0 to jobs - 1, on the caller's thread and up
// to threads - 1 others, and returns when all have ended.
template <class Job>
void parallel_for(int jobs, const Job& job, int threads = parallel_threads()) {
    threads = std::min(threads, jobs);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < jobs;) job(i);
    };
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads > 1 ? threads - 1 : 0);
        for (int t = 1; t < threads; t++) helpers.emplace_back(work);
    } catch (const std::exception&) {
        // fewer threads, or none: the caller's thread does the rest
    }
    work();
    for (std::thread& t : helpers) t.join();
}
