// Independent jobs on several threads, for the procedures that have many of them
// (a variable each, a block of rows each). Every job writes only its own results
// and the jobs are cut the same way whatever the number of threads, so the outcome
// does not depend on it. A job must not throw.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>

#include "core/worker_pool.h"

// ZORVAT_THREADS when it holds a count from 1 to 1024, otherwise 0.
inline int threads_setting() {
    if (const char* text = getenv("ZORVAT_THREADS")) {
        char* end;
        long n = strtol(text, &end, 10);
        if (end != text && *end == '\0' && n >= 1 && n <= 1024) return (int)n;
    }
    return 0;
}

// ZORVAT_THREADS when it holds a count, otherwise every core: the threads of
// every procedure that uses several, the fits' included.
inline int parallel_threads() {
    if (int n = threads_setting()) return n;
    unsigned cores = std::thread::hardware_concurrency();
    return cores >= 1 ? (int)cores : 1;
}

// The threads that a procedure over `bytes` of data repays: one for each MiB, at
// least one and at most every core. A thread woken costs the kernel tens of
// microseconds (its wake-up, its first touches of memory), which less than a
// millisecond or so of work on it does not make up for. ZORVAT_THREADS, when
// set, is the count whatever the size.
inline int parallel_threads_for(double bytes) {
    if (int n = threads_setting()) return n;
    return (int)std::clamp(bytes / (1 << 20), 1.0, (double)parallel_threads());
}

// The cap of the current ParallelShare on this thread; 0 for none.
inline thread_local int parallel_share_cap = 0;

// While it lives, parallel_for on this thread uses no more threads than data of
// `bytes` repays (parallel_threads_for). The procedures over the dataset open one
// with the size of what they read; the fits, whose work is not their data's size,
// do not.
class ParallelShare {
public:
    explicit ParallelShare(double bytes) : outer_(parallel_share_cap) {
        parallel_share_cap = parallel_threads_for(bytes);
    }
    ~ParallelShare() { parallel_share_cap = outer_; }
    ParallelShare(const ParallelShare&) = delete;
    ParallelShare& operator=(const ParallelShare&) = delete;

private:
    int outer_;
};

// parallel_threads(), within the current ParallelShare's cap unless ZORVAT_THREADS
// is set.
inline int parallel_threads_here() {
    if (int n = threads_setting()) return n;
    int threads = parallel_threads();
    return parallel_share_cap > 0 ? std::min(threads, parallel_share_cap) : threads;
}

// Calls job(i) once for every i from 0 to jobs - 1, on the caller's thread and up
// to threads - 1 of the program's workers (core/worker_pool.h), and returns when
// all have ended.
template <class Job>
void parallel_for(int jobs, const Job& job, int threads = parallel_threads_here()) {
    worker_pool().run(jobs, std::function<void(int)>(std::cref(job)), threads);
}
