#pragma once

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

// The signals that end a program politely (SIGTERM at logout, shutdown or `kill`; SIGHUP when its
// terminal or session goes; SIGINT and SIGQUIT from a terminal's keys) must not end it inside the
// signal handler: nothing would be saved, and almost nothing is safe to call there. The handler only
// writes a byte into a pipe; the main loop reads it and runs `onTerminate`, which keeps the unsaved
// text and quits without asking.
class TermSignalHandler : public QObject {
    Q_OBJECT
public:
    // The signals handled this way.
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

    // Installs the handler and the pipe. Called early by the entry point, before the application
    // object exists; a signal that arrives before the main loop runs waits in the pipe. Safe to
    // call more than once. False when the pipe or the handler could not be set up.
    static bool installEarly();

    // Starts reading the pipe on the main loop (installing the handler first when needed).
    explicit TermSignalHandler(QObject* parent = nullptr);
    ~TermSignalHandler() override;

    // Runs on the main thread, once per burst of signals.
    std::function<void()> onTerminate;

    // Whether such a signal has come and waits for the main loop. Long work that runs before the
    // main loop turns again (the restore of many saved tabs) asks this between its steps, so that
    // the end is not put off until the work is done.
    static bool signalPending();

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};
