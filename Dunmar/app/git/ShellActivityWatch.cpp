#include "app/git/ShellActivityWatch.h"

#include "terminalview/TerminalView.h"

ShellActivityWatch::ShellActivityWatch(TerminalView* view, QObject* parent) : QObject(parent), view_(view) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &ShellActivityWatch::check);
    if (!view) return;
    lastCwd_ = view->process().workingDirectory();
    view->onInputWritten = [this](QByteArrayView bytes) { inputWritten(bytes); };
    view->onOutputArrived = [this] { outputArrived(); };
}

ShellActivityWatch::~ShellActivityWatch() {
    if (view_) {
        view_->onInputWritten = nullptr;
        view_->onOutputArrived = nullptr;
    }
}

void ShellActivityWatch::inputWritten(QByteArrayView bytes) {
    // A line entered: what it runs may change the work tree without git noticing (an editor's
    // save, `touch`, a build), so the panel looks again when the shell has its prompt back.
    if (bytes.contains('\r') || bytes.contains('\n')) commandPending_ = true;
}

void ShellActivityWatch::outputArrived() {
    if (!settle_.isActive()) settle_.start(kSettleMs);
}

void ShellActivityWatch::check() {
    if (!view_ || !view_->process().isRunning()) return;
    const QString cwd = view_->process().workingDirectory();
    if (!cwd.isEmpty() && cwd != lastCwd_) {
        lastCwd_ = cwd;
        commandPending_ = false; // the new folder's refresh shows what the command did
        if (onFolderChanged) onFolderChanged(cwd);
        return;
    }
    if (!view_->process().shellOwnsTerminal()) {
        commandPending_ = true; // a program holds the terminal; its end is a command's end
        return;
    }
    if (commandPending_) {
        commandPending_ = false;
        if (onCommandEnded) onCommandEnded();
    }
}
