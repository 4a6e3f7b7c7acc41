/*
 * Keeps at most one pending content under a mutex. Submit replaces it and counts a ticket; run
 * takes it out, writes it without the lock, then publishes the result and wakes any waiters. A
 * write is tagged with the submission count at the moment it is taken, so it covers every earlier
 * ticket, even those whose content was dropped.
 */
#include "platform/BackgroundWriter.h"

BackgroundWriter::BackgroundWriter(Write write, Written written)
    : write_(std::move(write)), written_(std::move(written)) {}

BackgroundWriter::~BackgroundWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so that run's wait predicate cannot miss it.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

quint64 BackgroundWriter::submit(QByteArray bytes, quint64 version) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(bytes);
    pendingVersion_ = version;
    ++submitted_;
    // Started with the first content: a store that is only read costs no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    changed_.notify_all();
    return submitted_;
}

BackgroundWriter::Result BackgroundWriter::wait(quint64 ticket) {
    std::unique_lock lock(mutex_);
    // Returns once a write taken at or after this submission has finished.
    changed_.wait(lock, [&] { return last_.ticket >= ticket; });
    return last_;
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_.has_value() || stopping_; });
        // Stopping waits for nothing new, but what was handed over is still written.
        if (!pending_) return;
        Result result;
        result.ticket = submitted_;
        result.version = pendingVersion_;
        const QByteArray bytes = std::move(*pending_);
        pending_.reset();
        // The write runs unlocked, so submit and wait are never held up by the disk.
        lock.unlock();
        result.ok = write_(bytes, &result.error);
        if (written_) written_(result);
        lock.lock();
        last_ = result;
        changed_.notify_all();
    }
}
