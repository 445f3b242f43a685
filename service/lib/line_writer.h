#pragma once
// The lines of a save written ahead, while they arrive, in a transaction held open for
// the save on a thread of its own, so that the completion has only to check and commit.
// It is only a head start: the lines kept in memory (open_save.h) stay what the save
// stores. On any trouble (a database error, no line for kIdle, the save ended) the held
// transaction is rolled back, and the completion writes the kept lines itself.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QString>

#include "db_pool.h"

namespace service {

class LineWriter {
  public:
    // Without a new line for this long the writer gives up its transaction, so that no
    // save left half-way holds one (nor the lines it wrote, which a save of the same
    // transaction sent again through another instance of the service waits for).
    static constexpr std::chrono::seconds kIdle{2};
    // Lines are written in batches: once kBatch wait, else every kBatchWait.
    static constexpr size_t kBatch = 16;
    static constexpr std::chrono::milliseconds kBatchWait{2};

    LineWriter(DbPool& pool, QString notran) : pool_(pool), notran_(std::move(notran)) {}

    // Queued, never waiting on the database: the transaction's lines go; a line is
    // written in place of the one under its number.
    void clear();
    void write(int nourut, const KeptLine& line);
    // Rolls the transaction back and ends (on the writer's thread; does not wait).
    void stop();
    // The same, waiting until the transaction is rolled back.
    void stopAndWait();

    // The transaction holding every line queued so far, handed over to the caller, who
    // commits or rolls it back; none when the writer gave up. Ends the writer.
    struct Held {
        DbPool::Lease lease;
        std::unique_ptr<core::db::Transaction> tr;
    };
    std::unique_ptr<Held> finish();

    // The writer's thread (LineWriters::start).
    void run();
    bool done();

  private:
    struct Step {
        bool clear = false;
        int nourut = 0;
        KeptLine line;
    };
    void push(Step step);
    // Runs the queued steps until told to stop or hand over; false when it gave up.
    bool serve(core::db::Transaction& tr);

    DbPool& pool_;
    const QString notran_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Step> steps_;
    bool stop_ = false, handOver_ = false, done_ = false;
    std::unique_ptr<Held> held_; // set when the writer ends with its lines all written
};

// The writers' threads: at most kRunning at once (a save beyond that writes its lines at
// its completion), all stopped and joined when the service stops.
class LineWriters {
  public:
    static constexpr size_t kRunning = 8;
    ~LineWriters();
    // A writer on its own thread; none when kRunning run already.
    std::shared_ptr<LineWriter> start(DbPool& pool, const QString& notran);

  private:
    std::mutex mutex_;
    std::list<std::pair<std::shared_ptr<LineWriter>, std::thread>> running_;
};

} // namespace service
