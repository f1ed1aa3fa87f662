// Independent jobs on several threads, for the procedures that have many of them
// (a variable each, a block of rows each). Every job writes only its own results
// and the jobs are cut the same way whatever the number of threads, so the outcome
// does not depend on it. A job must not throw.
#pragma once

#include <cstdlib>
#include <functional>
#include <thread>

#include "core/worker_pool.h"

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
// to threads - 1 of the program's workers (core/worker_pool.h), and returns when
// all have ended.
template <class Job>
void parallel_for(int jobs, const Job& job, int threads = parallel_threads()) {
    worker_pool().run(jobs, std::function<void(int)>(std::cref(job)), threads);
}
