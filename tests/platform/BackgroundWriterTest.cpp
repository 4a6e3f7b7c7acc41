#include "platform/BackgroundWriter.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The real file write, held at its start until the test opens the gate, and noting what it wrote
// and on which thread.
struct HeldWrites {
    QString path;
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    std::vector<QByteArray> written;
    std::vector<std::thread::id> threads;

    BackgroundWriter::Write write() {
        return [this](const QByteArray& bytes, QString* error) {
            std::unique_lock lock(mutex);
            ++started;
            threads.push_back(std::this_thread::get_id());
            changed.notify_all();
            changed.wait(lock, [&] { return open; });
            written.push_back(bytes);
            return atomicfile::write(path, bytes, error);
        };
    }
    void waitForStart(int count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started >= count; });
    }
    void openGate() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace

// The caller hands over contents while a write is held and goes on; the held write finishes, then
// only the newest of the contents given meanwhile is written, on the writer's thread. Whether the
// caller waits for its last content or ends the writer (as the program's end does), that content
// is the file's.
TEST(BackgroundWriterTest, WritesOffTheCallersThreadInOrderAndTheLastContentWins) {
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "waiting for the last content" : "ending the writer");
        QTemporaryDir dir;
        HeldWrites held;
        held.path = dir.filePath(QStringLiteral("state.json"));
        {
            BackgroundWriter writer(held.write());
            writer.submit("first", 1);
            held.waitForStart(1);
            // The writer is stuck in its first write: these return at once all the same.
            writer.submit("second", 2);
            writer.submit("third", 3);
            const quint64 last = writer.submit("fourth", 4);
            held.openGate();
            if (waits) {
                const BackgroundWriter::Result result = writer.wait(last);
                EXPECT_TRUE(result.ok);
                EXPECT_EQ(result.version, 4u);
            }
        }
        EXPECT_EQ(readAll(held.path), "fourth");
        EXPECT_EQ(held.written, (std::vector<QByteArray>{"first", "fourth"}));
        for (const std::thread::id& thread : held.threads) EXPECT_NE(thread, std::this_thread::get_id());
    }
}

// A failure is answered with its reason, to the one waiting and to the owner's report alike.
TEST(BackgroundWriterTest, AFailedWriteIsAnsweredWithItsReason) {
    QTemporaryDir dir;
    // A folder where the file should be: it is not replaced.
    const QString path = dir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("state.json")));
    std::mutex mutex;
    std::vector<BackgroundWriter::Result> reported;
    BackgroundWriter writer(
        [path](const QByteArray& bytes, QString* error) { return atomicfile::write(path, bytes, error); },
        [&](const BackgroundWriter::Result& result) {
            std::lock_guard lock(mutex);
            reported.push_back(result);
        });
    const BackgroundWriter::Result result = writer.wait(writer.submit("content", 7));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    std::lock_guard lock(mutex);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FALSE(reported.front().ok);
    EXPECT_EQ(reported.front().version, 7u);
    EXPECT_TRUE(QFileInfo(path).isDir());
}
