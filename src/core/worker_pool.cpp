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
    stopping_.store(true);
    for (auto& w : workers_) {
        w->call.fetch_add(1, std::memory_order_release);
        w->call.notify_one();
    }
    for (auto& w : workers_) w->thread.join();
}

// Jobs are handed out one at a time from a shared counter: a job is a block of
// rows or a whole variable, so taking one costs nothing beside it.
void WorkerPool::take_jobs() {
    in_batch = true;
    for (int i; (i = next_.fetch_add(1, std::memory_order_relaxed)) < jobs_;) (*job_)(i);
    in_batch = false;
}

void WorkerPool::work(Worker& self) {
    unsigned seen = 0;
    for (;;) {
        self.call.wait(seen, std::memory_order_acquire);
        seen = self.call.load(std::memory_order_acquire);
        if (stopping_.load()) return;
        // Joined first, then open looked at: the caller closes first, then looks
        // at joined, so one of the two sees the other (both sequentially
        // consistent). A batch found closed is over, or not yet begun.
        joined_.fetch_add(1);
        if (open_.load() && self.index < helpers_) take_jobs();
        if (joined_.fetch_sub(1) == 1) joined_.notify_one();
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
            auto w = std::make_unique<Worker>();
            Worker& self = *w;
            self.index = (int)workers_.size();
            workers_.push_back(std::move(w));
            try {
                self.thread = std::thread([this, &self] { work(self); });
            } catch (...) {
                workers_.pop_back();
                throw;
            }
        }
    } catch (const std::system_error&) {
        // fewer workers: the caller's thread does the rest
    } catch (const std::bad_alloc&) {
    }
    helpers = std::min(helpers, (int)workers_.size());
    // No worker is in the pool's batch while it is closed: the fields are free.
    job_ = &job;
    jobs_ = jobs;
    helpers_ = helpers;
    next_.store(0, std::memory_order_relaxed);
    open_.store(true);
    for (int w = 0; w < helpers; w++) {
        workers_[w]->call.fetch_add(1, std::memory_order_release);
        workers_[w]->call.notify_one();
    }
    take_jobs();
    // Every job is handed out: closed, the batch ends when those in it have left.
    open_.store(false);
    for (int in; (in = joined_.load()) != 0;) joined_.wait(in);
    job_ = nullptr;
    jobs_ = 0;
}
