/*
 * Checks how offthread hands work between threads. run does the work on another thread and
 * delivers its result to done on the main thread, even a result that can only be moved. The result
 * is dropped when the context object is gone first. post queues calls made on a worker, with or
 * without a QPointer guard, so they run on the main thread in the order they were made.
 */
#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <vector>

TEST(OffThread, WorkRunsOnAWorkerAndItsResultComesBackOnTheMainThread) {
    QObject context;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    std::unique_ptr<int> result;
    offthread::run(
        &context,
        [&workThread] {
            workThread = QThread::currentThread();
            // A result that can only be moved reaches `done` as well.
            return std::make_unique<int>(42);
        },
        [&](std::unique_ptr<int> value) {
            doneThread = QThread::currentThread();
            result = std::move(value);
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result != nullptr; }));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
}

TEST(OffThread, AResultForAContextThatHasGoneIsDropped) {
    auto context = std::make_unique<QObject>();
    std::atomic<bool> release{false};
    bool delivered = false;
    // The work spins until release is set, so the context is destroyed while the work is still
    // running; waitForDone followed by processEvents delivers anything posted, and done must not
    // run.
    offthread::run(
        context.get(),
        [&release] {
            while (!release) QThread::yieldCurrentThread();
            return 1;
        },
        [&delivered](int) { delivered = true; });
    context.reset();
    release = true;
    QThreadPool::globalInstance()->waitForDone(); // the result has been posted
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST(OffThread, PostsFromAWorkerArriveInTheOrderTheyWereMade) {
    QObject context;
    const QPointer<QObject> guard(&context);
    std::vector<int> seen;
    QThreadPool::globalInstance()->start([guard, &seen] {
        for (int i = 0; i < 200; ++i) {
            // Odd values go through the guarded post and even ones through the plain post, so both
            // kinds must share one order, 0 to 199.
            if (i % 2)
                offthread::post(guard, [i, &seen] { seen.push_back(i); });
            else
                offthread::post([i, &seen] { seen.push_back(i); });
        }
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 200; }));
    std::vector<int> want(200);
    std::iota(want.begin(), want.end(), 0);
    EXPECT_EQ(seen, want);
}
