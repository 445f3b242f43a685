// The requests for a group's kept rows that wait for a change count: the count that
// answers a request began after it came, one count answers all that came while the one
// before ran, and a change or a failed count passes them on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "lib/group_waits.h"

using namespace service;
using namespace std::chrono_literals;

namespace {

const ChangeWatch::Stamp kSame{10, 7};

// Polls `done` for a long while; false when it never held.
template <typename Done> bool eventually(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(5ms);
    return done();
}

class GroupWaitsTest : public ::testing::Test {
  protected:
    std::mutex mutex;
    std::condition_variable released;
    bool holdFirst = false, firstReleased = false;
    std::atomic<int> begun{0};
    std::map<std::string, int> answeredBy; // request -> the count that answered it
    std::map<std::string, bool> passed;
    std::optional<ChangeWatch::Stamp> counted = kSame;
    bool failing = false;
    GroupWaits::Body body = std::make_shared<const std::string>("[{\"NAMA\":\"SITI\"}]");
    std::unique_ptr<GroupWaits> waits;

    void SetUp() override {
        waits = std::make_unique<GroupWaits>(
            [this]() -> std::optional<ChangeWatch::Stamp> {
                const int mine = ++begun;
                std::unique_lock lock(mutex);
                if (mine == 1 && holdFirst) released.wait(lock, [&] { return firstReleased; });
                if (failing) throw std::runtime_error("no attachment");
                return counted;
            },
            [this](const std::string& group) -> std::optional<ChangeCache<GroupWaits::Body>::Read> {
                if (group != "D1\nM1") return std::nullopt;
                return ChangeCache<GroupWaits::Body>::Read{body, kSame};
            });
    }
    void TearDown() override {
        release();
        waits.reset();
    }
    void release() {
        std::lock_guard lock(mutex);
        firstReleased = true;
        released.notify_all();
    }
    void add(const std::string& name, const std::string& group = "D1\nM1") {
        waits->add({group,
                    [this, name](const GroupWaits::Body& answer) {
                        EXPECT_EQ(answer, body);
                        std::lock_guard lock(mutex);
                        answeredBy[name] = begun;
                    },
                    [this, name] {
                        std::lock_guard lock(mutex);
                        passed[name] = true;
                    }});
    }
    // What the next counts give.
    void counting(std::optional<ChangeWatch::Stamp> stamp, bool fail) {
        std::lock_guard lock(mutex);
        counted = stamp;
        failing = fail;
    }
    size_t ended() {
        std::lock_guard lock(mutex);
        return answeredBy.size() + passed.size();
    }
};

TEST_F(GroupWaitsTest, OneCountBegunAfterThemAnswersAllThatCameDuringTheLast) {
    holdFirst = true;
    add("a");
    ASSERT_TRUE(eventually([&] { return begun == 1; }));
    for (const char* name : {"b", "c", "d"})
        add(name);
    release();
    ASSERT_TRUE(eventually([&] { return ended() == 4; }));
    EXPECT_EQ(answeredBy, (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 2}, {"d", 2}}));
    EXPECT_TRUE(passed.empty());
    EXPECT_EQ(waits->counts(), 2u);
}

TEST_F(GroupWaitsTest, ChangedRowsAFailedCountOrNothingKeptPassOn) {
    add("kept");
    add("other group", "D1\nM2");
    ASSERT_TRUE(eventually([&] { return ended() == 2; }));
    EXPECT_EQ(answeredBy.count("kept"), 1u);
    EXPECT_TRUE(passed["other group"]);
    counting(ChangeWatch::Stamp{10, 8}, false); // a change since the rows were read
    add("changed");
    ASSERT_TRUE(eventually([&] { return ended() == 3; }));
    EXPECT_TRUE(passed["changed"]);
    counting(kSame, true);
    add("failed");
    ASSERT_TRUE(eventually([&] { return ended() == 4; }));
    EXPECT_TRUE(passed["failed"]);
    counting(std::nullopt, false); // a database without the change log keeps nothing
    add("unwatched");
    ASSERT_TRUE(eventually([&] { return ended() == 5; }));
    EXPECT_TRUE(passed["unwatched"]);
}

} // namespace
