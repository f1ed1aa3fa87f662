// The program's one set of worker threads, started when first needed and kept for
// the rest of the run, so that a procedure run many times (a fit's every cycle, a
// summary of many variables) does not start threads each time. A batch of
// independent jobs runs on the caller's thread and on workers; the caller returns
// when every job has ended, so it sees the batch as one ordinary call.
#pragma once

#include <condition_variable>
#include <functional>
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
    // exist; a system out of threads gives fewer, never a failure). A job that
    // itself runs a batch, or a second caller while a batch runs, is served on
    // its own thread alone or after the first, never deadlocked. A job must not
    // throw.
    void run(int jobs, const std::function<void(int)>& job, int threads);

private:
    void work(int index);
    void take_jobs();

    std::vector<std::thread> workers_;
    std::mutex run_mutex_;  // one batch at a time
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0;
    int helpers_ = 0;   // workers that take part in this batch
    int next_ = 0;      // the next job to hand out
    int finished_ = 0;  // jobs ended in this batch
    long batch_ = 0;    // counts batches, so a worker sees each one once
    bool stopping_ = false;
};

// The pool behind parallel_for.
WorkerPool& worker_pool();
