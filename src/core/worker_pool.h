// The program's one set of worker threads, started when first needed and kept for
// the rest of the run, so that a procedure run many times (a fit's every cycle, a
// summary of many variables) does not start threads each time. A batch of
// independent jobs runs on the caller's thread and on workers; the caller returns
// when every job has ended, so it sees the batch as one ordinary call.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls job(i) once for every i from 0 to jobs - 1, in any order, on the
    // caller's thread and up to threads - 1 workers (started here when fewer
    // exist; a system out of threads gives fewer, never a failure). Only the
    // workers a batch can use are woken: a batch of three jobs wakes two, however
    // many the pool holds. A job that itself runs a batch, or a second caller
    // while a batch runs, is served on its own thread alone or after the first,
    // never deadlocked. A job must not throw.
    void run(int jobs, const std::function<void(int)>& job, int threads);

private:
    struct Worker {
        std::thread thread;
        // Counts the calls to this worker: it sleeps until the count moves, so
        // waking one worker wakes no other.
        std::atomic<unsigned> call{0};
        int index = 0;  // in workers_
    };

    void work(Worker& self);
    void take_jobs();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::mutex run_mutex_;  // one batch at a time
    // The batch in hand, set while it is closed. A called worker joins it only
    // while it is open and only if the batch may use it (one called to an earlier,
    // wider batch may wake in this one), counted in `joined_` before it looks: the
    // caller closes the batch once every job is handed out and waits for the
    // joined alone, so a worker that wakes late delays nothing.
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0;
    int helpers_ = 0;  // workers 0 .. helpers_ - 1 may join it
    std::atomic<int> next_{0};  // the next job to hand out
    std::atomic<bool> open_{false};
    std::atomic<int> joined_{0};  // workers in the batch now
    std::atomic<bool> stopping_{false};
};

// The pool behind parallel_for.
WorkerPool& worker_pool();
