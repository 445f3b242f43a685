/*
 * Writes the lines of one save ahead of time, on a dedicated thread, inside a database transaction
 * held open until the save completes. Callers queue steps with clear() and write() under mutex_;
 * serve() swaps out the queue and applies it through a LineStore. It ends when stop() is called,
 * after kIdle without a step, or on a database error, and in each case it rolls back. finish()
 * asks for the hand-over, waits for done_, and takes the open transaction, or nothing when the
 * writer gave up. LineWriters caps the number of running threads and joins finished ones.
 */
#include "line_writer.h"

#include "line_store.h"

namespace service {

using core::db::Transaction;
using core::db::TransactionOptions;

void LineWriter::push(Step step) {
    std::lock_guard lock(mutex_);
    // Once the writer is stopping, handing over or finished, new steps are dropped, because they
    // would never be written.
    if (stop_ || handOver_ || done_) return;
    steps_.push_back(std::move(step));
    // The writer looks every kBatchWait anyway; woken early only for a batch, so that a
    // line costs the loop no wake-up.
    if (steps_.size() >= kBatch) changed_.notify_all();
}

void LineWriter::clear() {
    push({true, 0, {}});
}

void LineWriter::write(int nourut, const KeptLine& line) {
    push({false, nourut, line});
}

void LineWriter::stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
}

void LineWriter::stopAndWait() {
    stop();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_; });
}

bool LineWriter::done() {
    std::lock_guard lock(mutex_);
    return done_;
}

std::unique_ptr<LineWriter::Held> LineWriter::finish() {
    std::unique_lock lock(mutex_);
    handOver_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_; });
    return std::move(held_);
}

bool LineWriter::serve(Transaction& tr) {
    // Prepared once for every line; a line sent again replaces the one under its number.
    LineStore lines(tr, notran_);
    std::unique_lock lock(mutex_);
    auto lastStep = std::chrono::steady_clock::now();
    for (;;) {
        changed_.wait_for(lock, kBatchWait,
                          [&] { return stop_ || handOver_ || steps_.size() >= kBatch; });
        if (stop_) return false;
        if (steps_.empty()) {
            // The hand-over waits until the queue is empty, so every queued line is written before
            // finish() gets the transaction.
            if (handOver_) { // every line written
                lock.unlock();
                DbPool::WriteTurn turn(pool_);
                lines.finish();
                return true;
            }
            // idle: the save was left half-way
            if (std::chrono::steady_clock::now() - lastStep >= kIdle) return false;
            continue;
        }
        lastStep = std::chrono::steady_clock::now();
        std::deque<Step> steps;
        // The queue is swapped out and the lock released before writing, so push() never waits on
        // the database.
        steps.swap(steps_);
        lock.unlock();
        {
            DbPool::WriteTurn turn(pool_);
            for (const Step& s : steps) {
                if (s.clear)
                    lines.clear();
                else
                    lines.write(s.nourut, s.line);
            }
        }
        lock.lock();
    }
}

void LineWriter::run() {
    std::unique_ptr<Held> held;
    bool written = false;
    try {
        // The transaction is rolled back below whenever serve() does not return true.
        held = std::make_unique<Held>(Held{pool_.acquire(), nullptr});
        // Read-committed: the completion's checks in this transaction see what others
        // committed up to then, as they would in a transaction of their own.
        TransactionOptions options = writeOptions();
        options.isolation = TransactionOptions::Isolation::ReadCommitted;
        held->tr = std::make_unique<Transaction>(held->lease.db(), options);
        held->tr->start();
        written = serve(*held->tr);
    } catch (const core::db::DbError&) {
        // After a database error the connection is discarded instead of being returned to the
        // pool.
        if (held) held->lease.discard();
    }
    if (!written && held) {
        try {
            if (held->tr && held->tr->isActive()) held->tr->rollback();
        } catch (const core::db::DbError&) {
            // If even the rollback fails, the connection is discarded.
            held->lease.discard();
        }
        held.reset();
    }
    std::lock_guard lock(mutex_);
    // held_ stays null when the writer gave up, which finish() passes on to its caller.
    held_ = std::move(held);
    done_ = true;
    changed_.notify_all();
}

LineWriters::~LineWriters() {
    std::lock_guard lock(mutex_);
    // Every writer is told to stop before any thread is joined, so their rollbacks run side by
    // side.
    for (auto& [writer, thread] : running_)
        writer->stop();
    for (auto& [writer, thread] : running_)
        thread.join();
}

std::shared_ptr<LineWriter> LineWriters::start(DbPool& pool, const QString& notran) {
    std::lock_guard lock(mutex_);
    for (auto it = running_.begin(); it != running_.end();) {
        if (!it->first->done()) {
            ++it;
            continue;
        }
        // The join returns at once because done() is only true after run() has finished its work.
        it->second.join(); // ended already: no wait
        it = running_.erase(it);
    }
    if (running_.size() >= kRunning) return nullptr;
    auto writer = std::make_shared<LineWriter>(pool, notran);
    // The thread holds its own shared_ptr, so the writer outlives the caller's reference.
    running_.emplace_back(writer, std::thread([writer] { writer->run(); }));
    return writer;
}

} // namespace service
