// A fixed set of threads that run one batch of independent jobs at a time. The
// caller's thread takes part and returns when every job has ended, so the caller
// sees the batch as one ordinary call.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // threads counts the caller: 1 runs every job on the caller's thread.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return (int)workers_.size() + 1; }
    // Calls job(i) once for every i from 0 to jobs - 1, in any order and on any
    // of the threads.
    void run(int jobs, const std::function<void(int)>& job);

private:
    void work();
    void take_jobs();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_, done_;
    const std::function<void(int)>* job_ = nullptr;
    int jobs_ = 0;
    int next_ = 0;      // the next job to hand out
    int finished_ = 0;  // jobs ended in this batch
    long batch_ = 0;    // counts batches, so a worker sees each one once
    bool stopping_ = false;
};
