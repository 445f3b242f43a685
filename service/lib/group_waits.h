#pragma once
// Requests for the kept member rows of a group, each waiting for a change count begun
// after it came (change_watch.h): one count, run on a thread of its own, answers every
// request waiting on the database when it begins, whatever their groups. A request whose
// kept rows the count finds changed, or all of them when the count fails, are passed on
// to be read as any other. So a crowd asking for kept rows costs a count per wave, not
// one per request, and no worker waits for it.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "change_watch.h"

namespace service {

class GroupWaits {
  public:
    using Body = std::shared_ptr<const std::string>;
    struct Wait {
        std::string group; // the key of the kept rows
        std::function<void(const Body&)> answer;
        std::function<void()> pass;
    };
    // `count` counts the changes now (throws when it cannot; none for a database that
    // keeps nothing); `kept` is what is kept for a group, with the stamp it was read under.
    using Count = std::function<std::optional<ChangeWatch::Stamp>()>;
    using Kept = std::function<std::optional<ChangeCache<Body>::Read>(const std::string& group)>;

    GroupWaits(Count count, Kept kept) : count_(std::move(count)), kept_(std::move(kept)) {}
    // Waits still there pass on.
    ~GroupWaits();
    GroupWaits(const GroupWaits&) = delete;
    GroupWaits& operator=(const GroupWaits&) = delete;

    void add(Wait wait);
    // Counts begun so far.
    unsigned long long counts();

  private:
    void run();

    Count count_;
    Kept kept_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Wait> waits_;
    std::thread counter_; // started by the first wait
    bool stopping_ = false;
    bool idle_ = false; // the counter waits for requests
    unsigned long long counts_ = 0;
};

} // namespace service
