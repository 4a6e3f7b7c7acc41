#include "git/ChildProcess.h"

#include "platform/NativePath.h"
#include "platform/ProcessGroup.h"

#include <QCoreApplication>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <mutex>
#include <unistd.h>

namespace {

// The process groups of the children running now. When the program quits they are ended: the
// thread pool they block is waited for before the program can leave, and a fetch may hang on its
// remote for its whole time limit.
struct RunningChildren {
    QMutex mutex;
    QSet<qint64> groups;
};

RunningChildren& running() {
    static RunningChildren r;
    return r;
}

void endRunningChildrenAtQuit() {
    static std::once_flag once;
    std::call_once(once, [] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
            QMutexLocker lock(&running().mutex);
            for (const qint64 group : std::as_const(running().groups)) processgroup::killGroup(group);
        });
    });
}

} // namespace

ChildRun runChild(const QString& program, const QStringList& args, const QString& cwd,
                  const QProcessEnvironment& env, int timeLimitMs) {
    ChildRun run;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    // QProcess enters its folder by the name's text as UTF-8, which misses a folder whose name
    // holds other bytes: such a folder is entered by its bytes in the child instead.
    const bool plainFolder = nativepath::isPlainText(cwd);
    const QByteArray folderBytes = plainFolder ? QByteArray() : nativepath::encode(cwd);
    if (!cwd.isEmpty() && plainFolder) process.setWorkingDirectory(cwd);
    // A temporary folder of its own, removed after its end: git keeps a blob it hands to a diff
    // program, or a signature it has gpg check, in a file there, and a child killed at its time
    // limit can no longer remove it itself.
    const QTemporaryDir scratch;
    QProcessEnvironment childEnv = env;
    if (scratch.isValid()) childEnv.insert(QStringLiteral("TMPDIR"), scratch.path());
    process.setProcessEnvironment(childEnv);
    process.setStandardInputFile(QProcess::nullDevice());
    // Its own process group, so that a time-out also ends the helpers it started (a fetch waits
    // in git-remote-http or ssh, not in git itself).
    if (plainFolder)
        processgroup::startInOwnGroup(process);
    else
        process.setChildProcessModifier([&folderBytes] {
            ::setsid();
            if (::chdir(folderBytes.constData()) != 0) ::_exit(127);
        });
    process.start();
    if (!process.waitForStarted(-1)) {
        run.launchError = process.errorString();
        return run;
    }
    run.started = true;
    const qint64 pid = process.processId();
    endRunningChildrenAtQuit();
    {
        QMutexLocker lock(&running().mutex);
        running().groups.insert(pid);
    }
    // Output is taken as each pipe load arrives on either channel (QProcess reads both while it
    // waits for the end), so that a child writing without end is stopped at the cap instead of
    // filling memory until its time is up. The wait sleeps until output or the end: a fetch hanging
    // on a silent remote for its whole time limit wakes nobody meanwhile.
    const auto takeOutput = [&] {
        run.out += process.readAllStandardOutput();
        run.err += process.readAllStandardError();
        return run.out.size() <= kChildOutputLimit && run.err.size() <= kChildOutputLimit;
    };
    const QMetaObject::Connection reader = QObject::connect(&process, &QProcess::channelReadyRead, [&] {
        if (run.outputCut || takeOutput()) return;
        run.outputCut = true;
        processgroup::killGroup(pid);
    });
    process.waitForFinished(std::max(timeLimitMs, 0));
    if (process.state() != QProcess::NotRunning) {
        run.timedOut = !run.outputCut;
        processgroup::killGroup(pid);
        process.waitForFinished(-1);
    }
    {
        QMutexLocker lock(&running().mutex);
        running().groups.remove(pid);
    }
    QObject::disconnect(reader);
    if (!run.outputCut) takeOutput();
    run.out.truncate(kChildOutputLimit);
    run.err.truncate(kChildOutputLimit);
    if (!run.timedOut && !run.outputCut && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}
