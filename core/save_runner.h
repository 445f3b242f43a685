#pragma once
// Runs the requests of one save of a web module (number, header, lines, completing
// request: one callable) and runs them again, whole, when the save was cut off on its
// way rather than refused: the service asked for it (the instance that kept the save's
// lines stopped, or the proxy in front moved the session to another instance; the
// answer carries kResendHeader), or a request got no answer or a proxy's 502, 503 or
// 504 (an instance stopped under it). The callable keeps what it drew (the transaction
// number) for the next run, so the save is sent again under the same number; the
// service writes each line under its line number and the completion stores the header
// and the lines in one database transaction, so a save sent again never doubles a line
// nor leaves half of one. The user sees a short wait; any other failure, and the last
// one when the retries run out, is thrown as it came.
#include <chrono>
#include <functional>
#include <vector>

#include "error.h"

namespace core {

struct SaveRetries {
    // The pause before each further run; as many runs again as pauses.
    std::vector<std::chrono::milliseconds> pauses{
        std::chrono::milliseconds(200), std::chrono::milliseconds(500), std::chrono::seconds(1),
        std::chrono::seconds(2), std::chrono::seconds(4)};
};

// Whether the save that failed with `e` is to be sent again whole.
bool saveCutOff(const WebError& e);

void runSave(const std::function<void()>& save, const SaveRetries& retries = {});

} // namespace core
