#pragma once

#include "app/session/SessionFormat.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>
#include <vector>

class TerminalView;

// The shells of restored tabs that start behind the tab on show. A restore of many tabs makes
// every pane at once but starts only the shown tab's shells; the others wait here and start a few
// at a time from the event loop, so that the window comes up, takes keys and hears a signal to end
// while hundreds of shells start. A pane that comes on show before its turn starts at once (the
// pane does that itself). Until its shell runs, a pane is saved as its entry was stored. Main
// thread only.
class ShellStartQueue : public QObject {
    Q_OBJECT
public:
    explicit ShellStartQueue(QObject* parent = nullptr);

    // A pane made with its shell to start later, and what its entry held: it is saved so until its
    // shell runs.
    void hold(TerminalView* pane, const session::PaneSnapshot& asStored);
    // Starts the held shells in tab order, a few per turn of the event loop, with never more than
    // kStartingAtOnce of them busy with their start-up files at a time.
    void begin();
    // The stored entry of a pane whose shell has not started; none once it runs (or for any other
    // pane).
    std::optional<session::PaneSnapshot> storedAs(const TerminalView* pane) const;
    // Panes still waiting for their shell.
    int waiting() const;

    // At most this many shells are started in one turn of the event loop.
    static constexpr int kStartsPerTurn = 4;
    // Shells that have not printed anything yet count as starting, for at most kStartingPatienceMs.
    static constexpr int kStartingAtOnce = 16;
    static constexpr int kStartingPatienceMs = 2000;
    // How soon the queue looks again while the shells it started are still busy.
    static constexpr int kRecheckMs = 15;

private:
    struct Held {
        QPointer<TerminalView> pane;
        session::PaneSnapshot asStored;
    };
    struct Starting {
        QPointer<TerminalView> pane;
        QElapsedTimer since;
    };
    void startSome();
    int stillStarting();

    std::vector<Held> held_;
    std::size_t next_ = 0; // the first entry of held_ not yet looked at
    std::vector<Starting> starting_;
    QTimer timer_;
    bool begun_ = false;
};
