#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Blocking work off the GUI thread, and the hop back to it. Reading files, running programs and
// waiting on devices all go through here, so that a result never reaches an object that has gone
// while the work ran.
namespace offthread {

// Queues `call` for the main thread; callable from any thread. The call is posted to the
// application object, which outlives every worker, so the poster's owner may go first; the one
// receiver keeps the calls in the order they were posted. Nothing runs once the program has ended.
void post(std::function<void()> call);

// The same, dropped when `context` has gone by the time the call would run. Make the guard where
// `context` lives (the main thread), before the work starts: a QPointer may not be made elsewhere.
void post(QPointer<QObject> context, std::function<void()> call);

// The pool every blocking task runs on: Qt's shared pool, with at least `kMinimumWorkers` workers.
// Its tasks mostly wait (on a disk, a child process, a remote) instead of computing, so the
// processor count is no measure of how many may run at once: sized by it, a one- or two-core
// machine queued the git panel's status behind a fetch waiting on a silent remote.
inline constexpr int kMinimumWorkers = 8;
QThreadPool& pool();

// Runs `work` on a worker of the shared pool and hands its result to `done` on the main thread,
// unless `context` has gone by then. `work` touches nothing of `context`: it holds only copies.
template <typename Work, typename Done> void run(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(context);
    pool().start([guard, work = std::move(work), done = std::move(done)]() mutable {
        // Shared, so that the posted call stays copyable whatever the result is.
        auto result = std::make_shared<Result>(work());
        post(guard, [done, result]() mutable { done(std::move(*result)); });
    });
}

} // namespace offthread
