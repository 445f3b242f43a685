#pragma once
// An answer other than 200: the status and a short message for the caller. The
// service turns it into {"error": message} with that status. The desktop shows the
// message as it stands: it is Indonesian, says what the user should do, and ends with
// the technical detail in brackets (the key, the number or the user concerned).
#include <stdexcept>
#include <string>

#include <QString>

namespace service {

class HttpError : public std::runtime_error {
  public:
    HttpError(int status, const QString& message)
        : std::runtime_error(message.toStdString()), status_(status) {}
    int status() const { return status_; }
    // The answer asks the client to send the whole save again (core::kResendHeader):
    // nothing of the request was done, and a save sent again from its header completes.
    bool resendSave() const { return resendSave_; }
    HttpError& askResendSave() {
        resendSave_ = true;
        return *this;
    }

  private:
    int status_;
    bool resendSave_ = false;
};

// Thrown by code asked for an answer from memory (on an HTTP loop) that would need a
// database or wait on a lock; a worker then runs the request.
struct NotInMemory {};

// 400: a key that is missing or does not hold what it must.
inline HttpError badRequest(const QString& message) {
    return HttpError(400, message);
}

} // namespace service
