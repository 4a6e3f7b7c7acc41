#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class TerminalView;

// Tells a git panel when the shell of a pane has probably changed what the panel shows: the shell's
// folder changed (a `cd`), or a command typed into it has ended (the shell is back in the
// foreground of its terminal after a line was entered, or after a program held the terminal). The
// checks are a few system calls, made once the pane's output has paused, so a flood of output
// costs one check per pause and typing at the prompt starts no git at all.
class ShellActivityWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSettleMs = 40;

    // Follows `view`'s output and input from now on; ends with `view` or with `parent`.
    ShellActivityWatch(TerminalView* view, QObject* parent);
    ~ShellActivityWatch() override;

    std::function<void(const QString& cwd)> onFolderChanged;
    std::function<void()> onCommandEnded;

private:
    void inputWritten(QByteArrayView bytes);
    void outputArrived();
    void check();

    QPointer<TerminalView> view_;
    QTimer settle_;
    QString lastCwd_;
    bool commandPending_ = false;
};
