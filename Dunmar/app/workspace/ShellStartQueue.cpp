/*
 * Holds restored panes whose shell start is pending, and once begin() is called starts them in
 * order from a single-shot timer, a few per turn of the event loop. hold() records each pane with
 * its stored snapshot, and storedAs() hands that snapshot back only while the pane's start is
 * still pending. startSome() walks held_ from next_, skips closed or already started panes, and
 * tracks each pane it starts in starting_ until the shell stops running, reports ready, or has had
 * kStartingPatienceMs. Once every entry has been looked at, held_, next_ and starting_ are reset.
 */
#include "app/workspace/ShellStartQueue.h"

#include "terminalview/TerminalView.h"

#include <algorithm>

ShellStartQueue::ShellStartQueue(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ShellStartQueue::startSome);
}

void ShellStartQueue::hold(TerminalView* pane, const session::PaneSnapshot& asStored) {
    // A null pane, or one whose shell already started, is not held, so storedAs() can never answer
    // for it.
    if (!pane || !pane->process().isStartPending()) return;
    held_.push_back({pane, asStored});
    // A pane held after begin() schedules another turn so that it starts too; before begin()
    // nothing is scheduled.
    if (begun_ && !timer_.isActive()) timer_.start(0);
}

void ShellStartQueue::begin() {
    begun_ = true;
    if (!timer_.isActive()) timer_.start(0);
}

std::optional<session::PaneSnapshot> ShellStartQueue::storedAs(const TerminalView* pane) const {
    if (!pane || !pane->process().isStartPending()) return std::nullopt;
    for (const Held& entry : held_)
        if (entry.pane == pane) return entry.asStored;
    return std::nullopt;
}

int ShellStartQueue::waiting() const {
    // Counts only from next_ on, because entries before it have already been started or skipped.
    return int(std::count_if(held_.begin() + std::ptrdiff_t(next_), held_.end(), [](const Held& entry) {
        return entry.pane && entry.pane->process().isStartPending();
    }));
}

int ShellStartQueue::stillStarting() {
    // Pruned before each count so that only shells still busy take a slot: one that printed
    // output, ended, or has waited 2000 ms frees its place.
    std::erase_if(starting_, [](const Starting& s) {
        return !s.pane || !s.pane->process().isRunning() || s.pane->process().shellReady() ||
               s.since.elapsed() >= kStartingPatienceMs;
    });
    return int(starting_.size());
}

void ShellStartQueue::startSome() {
    int started = 0;
    // Stops at 4 starts per turn or at 16 busy shells. In the second case the rest wait for a
    // recheck 15 ms later.
    while (next_ < held_.size() && started < kStartsPerTurn && stillStarting() < kStartingAtOnce) {
        Held& entry = held_[next_++];
        // Closed meanwhile, or started because it came on show.
        if (!entry.pane || !entry.pane->process().isStartPending()) continue;
        entry.pane->process().startPending();
        QElapsedTimer since;
        since.start();
        starting_.push_back({entry.pane, since});
        ++started;
    }
    if (next_ < held_.size()) {
        // Room now: the next few on the next turn; else once the busy ones have had a moment.
        timer_.start(stillStarting() < kStartingAtOnce ? 0 : kRecheckMs);
        return;
    }
    // Everything is started: what the saved entries held is no longer needed.
    held_.clear();
    next_ = 0;
    starting_.clear();
}
