#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "testutil.h"

namespace {

// Every job once, whatever the number of threads asked for, and the same pool
// serves batch after batch.
TEST(WorkerPool, EveryJobRunsOnceForAnyThreadCount) {
    for (int threads : {1, 2, 3, 8, 64})
        for (int jobs : {0, 1, 5, 1000}) {
            std::vector<std::atomic<int>> ran(jobs);
            parallel_for(jobs, [&](int i) { ran[i]++; }, threads);
            for (int i = 0; i < jobs; i++) ASSERT_EQ(1, ran[i].load()) << threads << " " << i;
        }
}

// A job that runs a batch of its own, and two callers at once, finish: the inner
// batch runs on the job's thread and the second caller waits its turn.
TEST(WorkerPool, NestedBatchesAndConcurrentCallersFinish) {
    std::atomic<long> total{0};
    parallel_for(16, [&](int) { parallel_for(100, [&](int j) { total += j; }, 4); }, 4);
    EXPECT_EQ(16L * 4950, total.load());

    std::atomic<long> a{0}, b{0};
    std::thread other([&] { parallel_for(500, [&](int j) { a += j; }, 4); });
    parallel_for(500, [&](int j) { b += j; }, 4);
    other.join();
    EXPECT_EQ(124750, a.load());
    EXPECT_EQ(124750, b.load());
}

// Many short batches in a row, each calling a different number of workers: a
// worker called again before it has slept, or one left out of several batches,
// still sees each batch once (a lost or doubled call would hang or miscount).
TEST(WorkerPool, ShortBatchesOfChangingWidthEachRunOnce) {
    long total = 0, expected = 0;
    for (int b = 0; b < 20000; b++) {
        int jobs = 1 + b % 19, threads = 2 + (b * 7) % 15;
        std::vector<std::atomic<int>> ran(jobs);
        parallel_for(jobs, [&](int i) { ran[i]++; }, threads);
        for (int i = 0; i < jobs; i++) total += ran[i].load() * (i + 1);
        expected += (long)jobs * (jobs + 1) / 2;
    }
    EXPECT_EQ(expected, total);
}

// A batch runs on no more threads than it asked for, even right after a wider
// one whose workers were called but woke only once it had ended: a caller may
// count on taking one of its own jobs.
TEST(WorkerPool, ANarrowBatchAfterAWideOneKeepsToItsThreads) {
    int widest = 0;
    for (int b = 0; b < 300; b++) {
        parallel_for(16, [](int) {}, 16);
        std::mutex m;
        std::set<std::thread::id> ran;
        parallel_for(3, [&](int) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> lock(m);
            ran.insert(std::this_thread::get_id());
        }, 2);
        widest = std::max(widest, (int)ran.size());
    }
    EXPECT_LE(widest, 2);
}

// Small data is shared among few threads: a MiB for each, at least one; the cap
// holds for the share's life and nested shares keep their own. The cores of the
// machine bound it all, and ZORVAT_THREADS, when set, is the count at any size.
TEST(ParallelShare, CapsTheThreadsByTheDataSize) {
    ThreadsGuard guard;
    guard.unset();
    int cores = parallel_threads();
    EXPECT_EQ(1, parallel_threads_for(0));
    EXPECT_EQ(std::min(cores, 3), parallel_threads_for(3.5 * (1 << 20)));
    EXPECT_EQ(cores, parallel_threads_for(1e15));
    EXPECT_EQ(cores, parallel_threads_here());
    {
        ParallelShare small(100);
        EXPECT_EQ(1, parallel_threads_here());
        std::set<std::thread::id> ran;
        std::mutex m;
        parallel_for(64, [&](int) {
            std::lock_guard<std::mutex> lock(m);
            ran.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(1u, ran.size());
        {
            ParallelShare large(1e15);
            EXPECT_EQ(cores, parallel_threads_here());
        }
        EXPECT_EQ(1, parallel_threads_here());
        guard.set("5");
        EXPECT_EQ(5, parallel_threads_here());
        guard.unset();
    }
    EXPECT_EQ(cores, parallel_threads_here());
}

}  // namespace
