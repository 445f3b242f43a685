#pragma once
// A value read again only when the copy in memory is older than its validity: for the
// lists that change rarely and are asked for by every sign-in form or entry window. A
// change made in the database (by the administrator or a desktop, outside the service)
// shows after the validity.
#include <chrono>
#include <mutex>
#include <optional>

namespace service {

template <typename T> class TimedCache {
  public:
    explicit TimedCache(std::chrono::milliseconds validity) : validity_(validity) {}

    // The kept value, or what `load` returns when there is none or it is too old.
    // A failing load keeps nothing and throws on.
    template <typename Load> T get(Load load) {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        if (!value_ || now - loaded_ >= validity_) {
            value_.reset();
            value_ = load();
            loaded_ = now;
        }
        return *value_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        value_.reset();
    }

  private:
    std::chrono::milliseconds validity_;
    std::mutex mutex_;
    std::optional<T> value_;
    std::chrono::steady_clock::time_point loaded_;
};

} // namespace service
