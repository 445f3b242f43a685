#pragma once
// The service's log: one line per request and the details of every failure. Request
// values are never written (a password travels in some of them).
#include <cstdio>

#include <QString>

namespace service {

class Log {
  public:
    // Empty path: standard error. Throws core::Error when the file cannot be opened.
    explicit Log(const QString& path = {});
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(const QString& line);

  private:
    FILE* file_ = nullptr;
    bool own_ = false;
};

} // namespace service
