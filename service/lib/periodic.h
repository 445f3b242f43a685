#pragma once
// A thread of its own that runs a piece of work every period until it is destroyed
// (declare it after what the work uses, so that it stops first).
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace service {

class Periodic {
  public:
    Periodic(std::chrono::milliseconds period, std::function<void()> work)
        : thread_([this, period, work = std::move(work)] {
              std::unique_lock lock(mutex_);
              while (!stop_.wait_for(lock, period, [&] { return stopping_; })) {
                  lock.unlock();
                  work();
                  lock.lock();
              }
          }) {}
    ~Periodic() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        thread_.join();
    }
    Periodic(const Periodic&) = delete;
    Periodic& operator=(const Periodic&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the rest is there
};

} // namespace service
