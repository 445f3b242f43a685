/*
 * Batches waiting requests onto one background thread: add queues a wait and starts that thread on
 * first use, and run swaps out every queued wait, runs one change count and answers each wait
 * whose kept rows carry that count's stamp, passing the others on. The destructor stops the thread
 * and passes what is still queued.
 */
#include "group_waits.h"

#include <pthread.h>

namespace service {

GroupWaits::~GroupWaits() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the counter's wait predicate cannot miss it between its check
        // and its sleep.
        stopping_ = true;
    }
    arrived_.notify_all();
    // Joined before passing leftovers, so only this thread touches waits_ afterwards.
    if (counter_.joinable()) counter_.join();
    for (Wait& wait : waits_)
        wait.pass();
}

void GroupWaits::add(Wait wait) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        waits_.push_back(std::move(wait));
        wake = idle_;
        if (!counter_.joinable())
            counter_ = std::thread([this] {
                ::pthread_setname_np(::pthread_self(), "group-waits");
                run();
            });
    }
    // a count running takes the new waits when it ends
    if (wake) arrived_.notify_one();
}

unsigned long long GroupWaits::counts() {
    std::lock_guard lock(mutex_);
    return counts_;
}

void GroupWaits::run() {
    for (;;) {
        std::vector<Wait> waits;
        {
            std::unique_lock lock(mutex_);
            idle_ = true;
            arrived_.wait(lock, [&] { return stopping_ || !waits_.empty(); });
            idle_ = false;
            if (stopping_) return;
            waits.swap(waits_);
            ++counts_;
        }
        // Begun after every request taken here came.
        std::optional<ChangeWatch::Stamp> stamp;
        try {
            stamp = count_();
        } catch (...) {
            stamp.reset(); // each request reads for itself, and says what failed
        }
        for (Wait& wait : waits) {
            // Kept rows answer only when read under this very stamp: rows kept at stamp 5 while
            // the count returns 6 are passed.
            const auto kept = stamp ? kept_(wait.group) : std::nullopt;
            if (kept && kept->stamp == stamp)
                wait.answer(kept->value);
            else
                wait.pass();
        }
    }
}

} // namespace service
