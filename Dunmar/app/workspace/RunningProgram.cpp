#include "app/workspace/RunningProgram.h"

#include "chrome/AlertSheetView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "terminalview/TerminalView.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

std::optional<QString> foregroundProgramName(int masterFd, pid_t shellPid) {
    if (masterFd < 0 || shellPid < 1) return std::nullopt;
    const pid_t foreground = ::tcgetpgrp(masterFd);
    const pid_t shellGroup = ::getpgid(shellPid);
    if (foreground <= 0 || shellGroup <= 0 || foreground == shellGroup) return std::nullopt;
    // The group's leader names the job: `vim` for vim, the first command of a pipeline.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(foreground));
    QString name;
    if (comm.open(QIODevice::ReadOnly)) name = QString::fromUtf8(comm.read(64)).trimmed();
    if (name.isEmpty()) return QStringLiteral("%1").arg(foreground);
    return wholeProgramName(name, foreground);
}

QString wholeProgramName(const QString& comm, pid_t pid) {
    // The kernel keeps only a name's first 15 bytes: the whole one is the file the command line
    // started (its first word, or the script an interpreter was given), read only so far.
    constexpr int kCommLength = 15;
    if (comm.toUtf8().size() < kCommLength) return comm;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly)) return comm;
    const QList<QByteArray> words = cmdline.read(64 * 1024).split('\0');
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        const QString word = QString::fromUtf8(words[i]);
        const QString file = word.section(u'/', -1);
        if (file.size() > comm.size() && file.startsWith(comm)) return file;
    }
    return comm;
}

QStringList runningPrograms(const QList<TerminalView*>& panes) {
    QStringList programs;
    for (const TerminalView* pane : panes)
        if (pane)
            if (std::optional<QString> name = foregroundProgramName(pane->masterFd(), pane->childPid()))
                programs << *name;
    return programs;
}

void askBeforeEndingPrograms(QWidget* sheetHost, const QList<TerminalView*>& panes,
                             std::function<void()> proceed) {
    const QStringList programs = runningPrograms(panes);
    if (programs.isEmpty() || !sheetHost) {
        proceed();
        return;
    }
    // Every program that ends is named, one per pane, so that a split's second pane is not
    // forgotten behind the first.
    const bool one = programs.size() == 1;
    const std::string names = programs.join(QStringLiteral(", ")).toStdString();
    const QString title = qs(one ? Loc::programRunningTitle() : Loc::programsRunningTitle());
    const QString message =
        QString::fromStdString(one ? Loc::programRunningMessage(names) : Loc::programsRunningMessage(names));
    // Cancel is the default: a Return typed in haste keeps the program.
    const AlertSheetView::Answer end{.label = qs(Loc::programRunningEnd()), .onChoose = std::move(proceed)};
    const AlertSheetView::Answer cancel{
        .label = qs(Loc::cancel()), .accent = true, .isDefault = true, .isCancel = true};
    AlertSheetView::show(sheetHost, title, message, {end, cancel});
}
