#pragma once

#include "terminalview/PaneSettings.h"
#include "terminalview/Utf8StreamDecoder.h"
#include "terminalview/WriteQueue.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <sys/types.h>
#include <termios.h>

class QSocketNotifier;

// Where a session finds the home directory (tests point it elsewhere), and the settings its pane
// starts with.
struct PtySessionSettings {
    PtySessionSettings() = default;
    PtySessionSettings(QString home, PaneSettings paneSettings)
        : homeDirectory(std::move(home)), pane(std::move(paneSettings)) {}

    QString homeDirectory; // empty: the user's home directory
    PaneSettings pane;
    // The pane's shell waits until it is asked for (startPending) or the pane is shown: a restore
    // of many tabs starts the one on show first and the others behind it.
    bool startLater = false;
    // Where the program's shell files are (the prompt themes, the start-up files that load them);
    // empty: the folder beside the executable.
    QString shellConfigDir;
};

// Traffic with the shell, for the diagnostics overlay.
struct PtyCounters {
    quint64 readBytes = 0;
    quint64 readCount = 0; // pieces of output
    quint64 writeBytes = 0;
    quint64 writeCount = 0; // calls of write(), empty ones included
};

// The window size record of a pseudo-terminal; every field is 16 bits wide.
struct PtyWindowSize {
    quint16 rows = 24;
    quint16 cols = 80;
    quint16 pixelWidth = 0;
    quint16 pixelHeight = 0;
    bool operator==(const PtyWindowSize&) const = default;
};

// One login shell on a pseudo-terminal, for one terminal pane. Reads its output on the GUI thread
// in bounded slices, queues input that the terminal cannot take yet, reports the window size, and
// hands an ended or replaced shell to the ChildReaper. Main thread only.
class PtySession : public QObject {
    Q_OBJECT
public:
    // tabId names the history file; empty gives a fresh UUID.
    explicit PtySession(const QString& tabId = {}, PtySessionSettings settings = {},
                        QObject* parent = nullptr);
    // Closes the master (the shell sees its terminal hang up) and leaves the child to the reaper.
    ~PtySession() override;

    // What the next shell starts with; a running shell keeps what it started with.
    void setPaneSettings(const PaneSettings& pane);

    // Starts a login shell and begins reading. A shell that is not executable is replaced by the
    // user's login shell. An empty cwd means the home directory. False when no pseudo-terminal or
    // process could be made (the session then stays empty) or a shell is already running.
    bool start(const QString& shellPath, const QString& cwd = {});
    // Chooses the shell now (currentShell answers it) and keeps the folder; nothing runs until
    // startPending(). False when a shell is already running.
    bool prepare(const QString& shellPath, const QString& cwd = {});
    // A prepared shell that has not been started yet.
    bool isStartPending() const { return startPending_; }
    // The folder that shell is to start in (the home directory when none was given).
    QString pendingFolder() const { return pendingFolder_.isEmpty() ? homeDirectory() : pendingFolder_; }
    // Starts the prepared shell; false when none was pending or it could not start.
    bool startPending();
    // Replaces the running shell by a new one in the home directory, keeping the history file.
    // The replaced shell gets SIGHUP and produces no end-of-output notification.
    void switchShell(const QString& shellPath);

    // Input for the shell, delivered whole and in order; what the terminal cannot take now waits,
    // and so does everything written before the shell's first output (typing ahead of a slow
    // start), for at most kTypeaheadHoldMs after the start: a program that prints nothing
    // (`exec cat > file`) still gets its input.
    void write(QByteArrayView bytes);
    // As UTF-8; a text holding unpaired surrogates is not written at all.
    void write(const QString& text);

    // SIGKILL to the foreground job's process group, unless the shell itself is in the foreground.
    void killForegroundProcess();
    // Kills the foreground job, restores the start attributes and sends Control-L.
    void resetTermiosModes();

    // The size reported to the shell. The first report after a start goes out at once; later ones
    // wait kWindowSizeDebounceMs after the last change, so a burst reaches the shell once. Without
    // a shell the size is kept for the next start. Values are clamped to 0..65535.
    void setWindowSize(int rows, int cols, int pixelWidth, int pixelHeight);

    bool isRunning() const { return masterFd_ >= 0; }
    int masterFd() const { return masterFd_; }
    pid_t childPid() const { return childPid_; }
    // Which shell runs: a number of its own for every shell this program starts (in any pane), the
    // same for as long as it runs; 0 while none does.
    quint64 shellRun() const { return isRunning() ? generation_ : 0; }
    QString currentShell() const { return currentShell_; }
    QString tabId() const { return tabId_; }
    QString historyFilePath() const;
    bool shellReady() const { return shellReady_; }
    bool hasUserInput() const { return hasUserInput_; }
    const PtyCounters& counters() const { return counters_; }
    PtyWindowSize windowSize() const { return windowSize_; }
    const termios& savedTermios() const { return savedTermios_; }
    qsizetype pendingInputBytes() const { return writeQueue_.pendingBytes(); }

    // Each piece of output, as read.
    std::function<void(QByteArrayView)> onOutput;
    // The first piece after a start (the view then loads the shell history).
    std::function<void()> onFirstOutput;
    // The output as text, only whole UTF-8 characters; pieces that are not UTF-8 are left out.
    std::function<void(const QString&)> onRemoteOutput;
    // When set, output is decoded for onRemoteOutput only while this answers true (a remote viewer
    // is connected), so that an unwatched flood costs no decoding.
    std::function<bool()> remoteOutputWanted;
    // The shell's output ended (it exited or hung up); called once, on a later event-loop turn,
    // and not when switchShell replaced the shell in between.
    std::function<void()> onOutputEnded;

    // Which pane's output is read first when several have some (see ReadScheduler): higher first;
    // ReadScheduler::kKeyboardPriority for the pane that has the keyboard. Unset: 0.
    std::function<int()> readPriority;
    int currentReadPriority() const { return readPriority ? readPriority() : 0; }

    // What one pass of the ReadScheduler may still read, over all panes.
    struct ReadBudget {
        QElapsedTimer clock;
        qsizetype bytes = 0;
        quint64 frameRequestsAtStart = 0;
        bool spent() const;
    };
    enum class ReadResult {
        drained,  // nothing more to read now; the session waits for the next readiness
        moreLeft, // the budget ran out with output still waiting
        stopped,  // the output ended, or the shell or the session went away meanwhile
    };
    // Reads pieces until the terminal is drained or the budget is spent. Called by the scheduler.
    ReadResult readSome(ReadBudget& budget);

    static constexpr qsizetype kReadBufferSize = 32768;
    static constexpr int kWindowSizeDebounceMs = 50;
    // How long input typed ahead of a program's first output waits for it. Long enough for a
    // shell's start-up files on a loaded machine; a program that stays silent gets its keys then.
    static constexpr int kTypeaheadHoldMs = 2000;

private:
    bool launch(const QString& shellPath, const QString& cwd);
    void readReady();
    void flushInput();
    // Ends the hold on typed-ahead input and sends what waited.
    void releaseTypeahead();
    void endOfOutput();
    void releaseDescriptor();
    void applyWindowSize();
    QString homeDirectory() const;

    PtySessionSettings settings_;
    QString tabId_;
    QString currentShell_ = QStringLiteral("/bin/zsh");
    int masterFd_ = -1;
    pid_t childPid_ = 0;
    quint64 generation_ = 0; // the shell's run; one per started shell, over all sessions
    bool shellReady_ = false;
    bool startPending_ = false;
    QString pendingShell_;
    QString pendingFolder_;
    bool inputHeld_ = false; // input waits for the first output, or the end of the hold
    bool hasUserInput_ = false;
    termios savedTermios_{};
    PtyCounters counters_;
    PtyWindowSize windowSize_;
    bool isFirstResize_ = true;
    QTimer windowSizeTimer_;
    QTimer typeaheadTimer_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    WriteQueue writeQueue_;
    Utf8StreamDecoder remoteDecoder_;
};
