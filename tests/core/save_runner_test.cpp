// A save cut off on its way is sent again whole by the web client's save runner; a save
// refused is not. Against a real HTTP server on the loopback interface.
#include <atomic>

#include "common/loopback_http.h"
#include "core/error.h"
#include "core/save_runner.h"
#include "core/web_client.h"
#include "test_support.h"

namespace {

using namespace core;

// Pauses short enough for a test; three runs again at most.
const SaveRetries kQuick{
    {std::chrono::milliseconds(1), std::chrono::milliseconds(1), std::chrono::milliseconds(1)}};

class SaveRunnerTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The first `failing` requests of /inp_trans/post_detl.php answer `status` (with
        // the resend mark when asked), the rest 200.
        http_.server().Get("/inp_trans/post_detl.php",
                           [this](const httplib::Request&, httplib::Response& res) {
                               if (answered_++ < failing_) {
                                   res.status = status_;
                                   if (resend_) res.set_header(kResendHeader, "save");
                                   res.set_content(R"({"error": "ditolak"})", "application/json");
                                   return;
                               }
                               res.set_content(R"({"NOTRAN": "N1"})", "application/json");
                           });
    }
    // The runs the save took; -1 when it failed in the end.
    int runs(int status, bool resend, int failing, bool unreachable = false) {
        status_ = status;
        resend_ = resend;
        failing_ = unreachable ? 0 : failing; // (the unreachable runs never reach it)
        answered_ = 0;
        int runs = 0;
        const QString base = unreachable && failing > 0
                                 ? QStringLiteral("http://127.0.0.1:1") // nobody listens
                                 : http_.base();
        try {
            runSave(
                [&] {
                    ++runs;
                    const QString at = unreachable && runs > failing ? http_.base() : base;
                    httpGet(at + "/inp_trans/post_detl.php?notran=N1");
                },
                kQuick);
        } catch (const WebError&) {
            return -runs;
        }
        return runs;
    }

    LoopbackHttp http_;
    std::atomic<int> answered_{0};
    int status_ = 200, failing_ = 0;
    bool resend_ = false;
};

TEST_F(SaveRunnerTest, ACutOffSaveIsSentAgainWholeARefusedOneIsNot) {
    struct Case {
        const char* what;
        int status;
        bool resend, unreachable;
        int failing;
        int runs; // negative: failed after that many
    };
    const Case cases[] = {
        {"the service asks for it", 409, true, false, 1, 2},
        {"asked twice", 409, true, false, 2, 3},
        {"a proxy found no instance", 502, false, false, 1, 2},
        {"the database was busy", 503, false, false, 1, 2},
        {"a proxy's time ran out", 504, false, false, 1, 2},
        {"no answer came", 0, false, true, 1, 2},
        {"the retries run out", 409, true, false, 10, -4},
        {"another session saves it", 409, false, false, 1, -1},
        {"a value that does not fit", 400, false, false, 1, -1},
        {"not allowed", 403, false, false, 1, -1},
        {"too many numbers", 429, false, false, 1, -1},
        {"a failure of the service", 500, false, false, 1, -1},
        {"nothing wrong", 200, false, false, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runs(c.status, c.resend, c.failing, c.unreachable), c.runs) << c.what;
}

// The refusal a user reads when the retries ran out is the service's own.
TEST_F(SaveRunnerTest, TheLastRefusalIsThrownAsItCame) {
    status_ = 409;
    resend_ = true;
    failing_ = 100;
    const QString message = messageOf<WebError>(
        [&] { runSave([&] { httpGet(http_.base() + "/inp_trans/post_detl.php"); }, kQuick); });
    EXPECT_TRUE(message.startsWith("ditolak (")) << message.toStdString();
}

} // namespace
