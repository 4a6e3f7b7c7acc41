#pragma once

#include <QObject>
#include <QPointer>
#include <deque>
#include <vector>

class PtySession;

// One budget of reading for all panes per turn of the event loop. A pane whose shell has output
// does not read it at once: it joins the queue, and one pass reads the queued panes in turn, the
// pane the user sees (and types into) first, until the budget is spent (a second pane is always
// served too, so none starves); panes left over go first at the next pass, after the event loop
// has handled input and painting. With a budget per pane,
// twenty tabs each flooding output took twenty budgets per turn and typing lagged by a third of a
// second. Main thread only.
class ReadScheduler : public QObject {
    Q_OBJECT
public:
    static ReadScheduler& shared();

    // The pane has output waiting; it is read at the next pass (once, however often it asks).
    void enqueue(PtySession* session);
    // A pane with a running shell. The one that has the keyboard is looked at in every pass, even
    // before its notifier has told: the notifier is dispatched after the pass that opens the
    // event loop's turn, so the echo of a key would otherwise wait a whole pass more.
    void watch(PtySession* session);
    // The read priority of the pane that has the keyboard (see PtySession::readPriority).
    static constexpr int kKeyboardPriority = 2;
    bool isQueued(const PtySession* session) const;

    // A shown pane has asked for a frame, or drawn it. A pass lets an asked-for frame be drawn
    // before it reads on: the repaint is a low-priority event that would otherwise wait behind
    // the next pass, and the echo of a key would be seen a pass or two after it was read.
    void wantFrame() {
        frameWanted_ = true;
        ++frameRequests_;
    }
    void frameDrawn() { frameWanted_ = false; }
    // How many frames have been asked for so far: a pass ends early once one is asked for during it.
    quint64 frameRequests() const { return frameRequests_; }

    // What one pass may read, over all panes together.
    static constexpr qsizetype kBudgetBytes = 1 << 20;
    static constexpr int kBudgetMs = 8;

private:
    void schedule();
    void runPass();

    std::deque<QPointer<PtySession>> pending_;
    std::vector<QPointer<PtySession>> watched_;
    bool scheduled_ = false;
    bool frameWanted_ = false;
    bool yielded_ = false;
    quint64 frameRequests_ = 0;
};
