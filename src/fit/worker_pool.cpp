#include "fit/worker_pool.h"

#include <cstdlib>
#include <system_error>

WorkerPool::WorkerPool(int threads) {
    // A system out of threads gives fewer of them, never a failed fit: the
    // results do not depend on the number.
    try {
        for (int i = 1; i < threads; i++) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Jobs are handed out one at a time under the lock: a job here is thousands of
// pow calls, so the lock is never what the threads wait for.
void WorkerPool::take_jobs() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (next_ < jobs_) {
        int i = next_++;
        lock.unlock();
        (*job_)(i);
        lock.lock();
        if (++finished_ == jobs_) done_.notify_all();
    }
}

void WorkerPool::work() {
    long seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
        }
        take_jobs();
    }
}

void WorkerPool::run(int jobs, const std::function<void(int)>& job) {
    if (jobs <= 0) return;
    if (workers_.empty()) {
        for (int i = 0; i < jobs; i++) job(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        jobs_ = jobs;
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
