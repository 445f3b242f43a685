/*
 * Runs one save callable; when it fails with a cut-off error it waits the next pause, drops the
 * kept connection and runs the whole save again, until the pauses run out.
 */
#include "save_runner.h"

#include <thread>

#include "web_client.h"

namespace core {

bool saveCutOff(const WebError& e) {
    return e.resendSave() || e.noAnswer() || e.status() == 502 || e.status() == 503 ||
           e.status() == 504;
}

void runSave(const std::function<void()>& save, const SaveRetries& retries) {
    for (size_t run = 0;; ++run) {
        try {
            save();
            return;
        } catch (const WebError& e) {
            // With the default five pauses the sixth failure (run 5) is rethrown as it came; any
            // failure saveCutOff rejects is rethrown at once.
            if (!saveCutOff(e) || run == retries.pauses.size()) throw;
            std::this_thread::sleep_for(retries.pauses[run]);
            // a connection the cut left behind is not used again
            closeKeptConnection();
        }
    }
}

} // namespace core
