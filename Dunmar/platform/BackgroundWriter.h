#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes one file's successive contents from a thread of its own, so that a slow disk never holds
// the thread that asked: a file replaced with a sync waits behind whatever else the disk is
// writing (a large file coming in, a build), and on the GUI thread that wait was a frozen window.
//
// Contents handed over while a write runs replace one another: the next write takes the newest,
// so writes never overtake each other and the file always ends as the last content given. The
// thread starts with the first content and ends with the writer, after the last pending write.
class BackgroundWriter {
public:
    // Writes `bytes` in full or not at all; false with `error` saying why. Runs on the writer's
    // thread.
    using Write = std::function<bool(const QByteArray& bytes, QString* error)>;

    struct Result {
        quint64 ticket = 0;  // the ticket of the content written (covers every earlier one)
        quint64 version = 0; // the version its owner gave with it
        bool ok = true;
        QString error;
    };
    // Told after each write, on the writer's thread.
    using Written = std::function<void(const Result&)>;

    BackgroundWriter(Write write, Written written = {});
    // Writes what is still pending, then ends the thread.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands over the file's next content with the owner's version of it; answers its ticket. A
    // content handed over before and not yet started is dropped for this one.
    quint64 submit(QByteArray bytes, quint64 version);
    // Blocks until the content of `ticket`, or a later one, is written, and answers that write.
    Result wait(quint64 ticket);

private:
    void run();

    const Write write_;
    const Written written_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<QByteArray> pending_;
    quint64 pendingVersion_ = 0;
    quint64 submitted_ = 0;
    Result last_;
    bool stopping_ = false;
    std::thread thread_;
};
