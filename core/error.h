#pragma once
// Errors of the core library. Every layer below the windows throws one of these;
// windows catch them at the event-handler boundary (ui/guard.h).
#include <stdexcept>
#include <string>

#include <QString>

namespace core {

class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A text that is no valid date or number ("'x' is not a valid date").
class ConvertError : public Error {
    using Error::Error;
};

// An answer of the web service that is not JSON or lacks a member that is read.
class AnswerError : public Error {
    using Error::Error;
};

// A web request that failed: unreachable server, lost connection, error status, redirect.
class WebError : public Error {
  public:
    using Error::Error;
    // `status`: the answer's HTTP status, 0 when none came; `resendSave`: the answer asked
    // for the whole save to be sent again (web_client.h, kResendHeader).
    WebError(const QString& message, long status, bool noAnswer, bool resendSave = false)
        : Error(message), status_(status), noAnswer_(noAnswer), resendSave_(resendSave) {}
    long status() const { return status_; }
    // The request left but no answer came (the service could not be reached, or the
    // connection broke).
    bool noAnswer() const { return noAnswer_; }
    bool resendSave() const { return resendSave_; }

  private:
    long status_ = 0;
    bool noAnswer_ = false;
    bool resendSave_ = false;
};

// A configuration file that cannot be written.
class ConfigError : public Error {
    using Error::Error;
};

} // namespace core
