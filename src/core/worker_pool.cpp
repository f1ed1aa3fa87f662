#include "core/worker_pool.h"

#include <algorithm>
#include <system_error>

namespace {

// Set while a thread runs a batch's jobs: a batch started from inside one runs
// on that thread alone.
thread_local bool in_batch = false;

}  // namespace

WorkerPool& worker_pool() {
    // Never destroyed: threads still waiting at exit must not join a pool that
    // static destruction has taken away.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Jobs are handed out one at a time under the lock: a job is a block of rows or a
// whole variable, so the lock is never what the threads wait for.
void WorkerPool::take_jobs() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < jobs_) {
        int i = next_++;
        lock.unlock();
        in_batch = true;
        (*job_)(i);
        in_batch = false;
        lock.lock();
        if (++finished_ == jobs_) done_.notify_all();
    }
}

void WorkerPool::work(int index) {
    long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
            if (index >= helpers_) continue;  // not wanted in this batch
        }
        take_jobs();
    }
}

void WorkerPool::run(int jobs, const std::function<void(int)>& job, int threads) {
    if (jobs <= 0) return;
    int helpers = std::min(threads, jobs) - 1;
    if (helpers <= 0 || in_batch) {
        for (int i = 0; i < jobs; i++) job(i);
        return;
    }
    std::lock_guard<std::mutex> batch(run_mutex_);
    try {
        while ((int)workers_.size() < helpers) {
            int index = (int)workers_.size();
            workers_.emplace_back([this, index] { work(index); });
        }
    } catch (const std::system_error&) {
        // fewer workers: the caller's thread does the rest
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        jobs_ = jobs;
        helpers_ = std::min(helpers, (int)workers_.size());
        next_ = 0;
        finished_ = 0;
        batch_++;
    }
    start_.notify_all();
    take_jobs();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_ == jobs_; });
    job_ = nullptr;
    jobs_ = 0;
}
