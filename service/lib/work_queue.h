#pragma once
// A fixed set of worker threads running jobs in the order they came.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>

namespace service {

// Work for a fixed set of threads; push() refuses when `capacity` jobs wait.
class WorkQueue {
  public:
    WorkQueue(int threads, size_t capacity, const char* name) : capacity_(capacity) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this, name] {
                ::pthread_setname_np(::pthread_self(), name);
                run();
            });
    }
    ~WorkQueue() { shutdown(); }

    bool push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() >= capacity_ || stopping_) return false;
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }

    // Jobs still waiting are dropped: those running finish.
    void shutdown() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            jobs_.clear();
        }
        ready_.notify_all();
        for (auto& t : workers_)
            if (t.joinable()) t.join();
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

} // namespace service
