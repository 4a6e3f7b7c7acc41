// What the git panel costs against git run by hand, on a generated repository of 100,000 files and
// on a small one, each with a remote that never answers (so any fetch that could hold the status
// back would):
//   - from a change of folder to the status shown, against one `git status` by hand;
//   - the processor time of an idle panel per minute (git's and the panel's own), against two
//     `git status` by hand;
//   - from the end of a command in the terminal to the change shown: a file written (the prompt's
//     return starts the refresh) and a commit (git's own files change).
// Targets: status within 1.5 x git by hand + 50 ms in the small repository and within 1.2 x git by
// hand in the large one; idle at most two statuses a minute; a change within 1 s. Every wait has an
// end (a step that does not happen within it is reported as such and the bench goes on), and an
// interrupt (Ctrl+C, SIGTERM) ends the bench with its repositories removed.
// Usage: git_panel_cost_bench [idle seconds, default 60] [files, default 100000]
#include "git/GitPanelModel.h"
#include "git/KeptReaders.h"
#include "platform/GitPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The pause the program leaves after a pane's output before it reads the shell's folder and
// foreground (ShellActivityWatch::kSettleMs): part of every "after the command" figure.
constexpr double kSettleMs = 40;
constexpr int kRounds = 5;

bool git(const QString& dir, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(gitExecutablePath(), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One commit adding `files` files (all one blob, so the import is quick), in folders of 1,000.
QByteArray history(int files) {
    QByteArray s = "blob\nmark :1\ndata 6\nfirst\n";
    s += "commit refs/heads/main\ncommitter B <b@x> 1700000000 +0000\ndata 5\nfirst\n";
    for (int i = 0; i < files; ++i)
        s += "M 100644 :1 d" + QByteArray::number(i / 1000) + "/f" + QByteArray::number(i) + ".txt\n";
    return s;
}

bool makeRepository(const QString& dir, int files, quint16 deadPort) {
    QDir().mkpath(dir);
    return git(dir, {"init", "-q", "-b", "main"}) && git(dir, {"fast-import", "--quiet"}, history(files)) &&
           git(dir, {"checkout", "-q", "-f", "main"}) &&
           git(dir, {"remote", "add", "origin", QStringLiteral("http://127.0.0.1:%1/r.git").arg(deadPort)}) &&
           git(dir, {"update-ref", "refs/remotes/origin/main", "main"}) &&
           git(dir, {"config", "branch.main.remote", "origin"}) &&
           git(dir, {"config", "branch.main.merge", "refs/heads/main"}) &&
           git(dir, {"-c", "user.name=B", "-c", "user.email=b@x", "status", "--porcelain"});
}

double childCpuMs() {
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The processor time of the readers the panel keeps: they run on, so they are no ended children.
double keptReadersCpuMs() {
    double ms = 0;
    const double tick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    for (const pid_t pid : keptreaders::keptProcesses()) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        // The fields after the name (which may hold blanks) in brackets: utime and stime are the
        // 12th and 13th of them.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) ms += (fields[11].toDouble() + fields[12].toDouble()) * tick;
    }
    return ms;
}

double ownCpuMs() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

// The median, or -1 when no round gave a figure.
double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// An interrupt asks every wait to end at once; the bench then leaves through main's return, which
// removes its repositories. The handler only writes a byte; the event loop reads it.
int interruptPipe[2] = {-1, -1};
bool interrupted = false;
QEventLoop* waiting = nullptr;

void onInterrupt(int) {
    const char byte = 1;
    (void)!::write(interruptPipe[1], &byte, 1);
}

QSocketNotifier* watchInterrupts() {
    if (::pipe(interruptPipe) != 0) return nullptr;
    auto* notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        (void)!::read(interruptPipe[0], &byte, 1);
        interrupted = true;
        std::fprintf(stderr, "interrupted: removing the repositories\n");
        if (waiting) waiting->quit();
    });
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    return notifier;
}

constexpr int kWaitMs = 60000;

// Runs the event loop until `done` holds (looked at every 5 ms), at most `timeoutMs`; the elapsed
// ms, or nothing (said on stderr as `what` not happening) when it did not hold in time.
std::optional<double> until(const char* what, const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || interrupted || t.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start(5);
    if (!done()) loop.exec();
    if (done()) return t.nsecsElapsed() / 1e6;
    if (!interrupted) std::fprintf(stderr, "  (%s did not happen within %d s)\n", what, timeoutMs / 1000);
    return std::nullopt;
}

// Runs the event loop for `ms` without waking on its own (an interrupt ends it early).
void idleFor(int ms) {
    if (interrupted) return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    waiting = &loop;
    loop.exec();
    waiting = nullptr;
}

struct ByHand {
    double wallMs;
    double cpuMs;
};

ByHand statusByHand(const QString& repo) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < kRounds; ++i) {
        const double before = childCpuMs();
        QElapsedTimer t;
        t.start();
        git(repo, {"status", "--porcelain"});
        wall.push_back(t.nsecsElapsed() / 1e6);
        cpu.push_back(childCpuMs() - before);
    }
    return {median(wall), median(cpu)};
}

const char* verdict(double value, double target) {
    return value < 0 ? "not measured" : value <= target ? "met" : "missed";
}

void measure(const char* name, const QString& repo, const QString& away, int idleSeconds, bool small) {
    const ByHand hand = statusByHand(repo);
    std::printf("\n%s repository\n", name);
    std::printf("  git status by hand:              %8.1f ms, %7.1f ms of processor time (median of %d)\n",
                hand.wallMs, hand.cpuMs, kRounds);

    GitPanelModel model;
    // Without a keyring service the token is never resolved; the panel works without it.
    until(
        "the token lookup", [&] { return model.github().initialTokenResolved(); }, 10000);
    const auto shows = [&](const QString& folder) {
        return !model.awaitingStatus() && !model.isRefreshing() && model.shown().cwd == folder;
    };
    model.startRefreshing(away);
    until("the first status", [&] { return shows(away); });

    // A change of folder: from the shell's new folder to its status on screen.
    std::vector<double> cd;
    for (int i = 0; i < kRounds && !interrupted; ++i) {
        model.updateCwd(repo);
        if (const std::optional<double> ms = until("the status after cd", [&] { return shows(repo); }))
            cd.push_back(*ms + kSettleMs);
        model.updateCwd(away);
        until("the status after cd away", [&] { return shows(away); });
    }
    model.updateCwd(repo);
    until("the status after cd", [&] { return shows(repo); });
    const double cdMs = median(cd);
    const double cdTarget = small ? 1.5 * hand.wallMs + 50 : 1.2 * hand.wallMs;
    std::printf(
        "  cd to status shown:              %8.1f ms (target %.1f ms: %.2f of it) %s; %d readers kept\n",
        cdMs, cdTarget, cdMs / cdTarget, verdict(cdMs, cdTarget), int(keptreaders::keptProcesses().size()));
    std::printf("  the background fetch meanwhile:  %s\n",
                model.isFetching() ? "still waiting on the silent remote" : "ended");

    // A change in the terminal: a file written, told by the prompt's return; a commit, told by git's
    // own files.
    std::vector<double> written, committed;
    for (int i = 0; i < kRounds && !interrupted; ++i) {
        const QString file = QStringLiteral("bench-%1.txt").arg(i);
        QFile f(repo + QLatin1Char('/') + file);
        f.open(QIODevice::WriteOnly);
        f.write("x\n");
        f.close();
        QElapsedTimer t;
        t.start();
        model.refresh(); // what the prompt's return starts
        const auto listed = [&] {
            for (const GitFileEntry& e : model.fileEntries())
                if (e.path == file) return true;
            return false;
        };
        if (const std::optional<double> ms = until("the written file listed", listed))
            written.push_back(*ms + kSettleMs);

        git(repo, {"add", "--", file});
        git(repo, {"-c", "user.name=B", "-c", "user.email=b@x", "commit", "-q", "-m", file});
        if (const std::optional<double> ms = until("the commit shown", [&] {
                return model.lastCommitSummary().value_or(QString()).endsWith(file) && !listed();
            }))
            committed.push_back(*ms);
    }
    const double writtenMs = median(written), committedMs = median(committed);
    std::printf("  a file written, then shown:      %8.1f ms after the command (target 1000 ms) %s\n",
                writtenMs, verdict(writtenMs, 1000));
    std::printf("  a commit made, then shown:       %8.1f ms after the command (target 1000 ms) %s\n",
                committedMs, verdict(committedMs, 1000));

    // Idle: a minute after the last change, as long again measured.
    idleFor(idleSeconds * 1000);
    const double children = childCpuMs() + keptReadersCpuMs(), own = ownCpuMs();
    int refreshes = 0;
    model.onUpdated = [&](const QString&) { ++refreshes; };
    idleFor(idleSeconds * 1000);
    model.onUpdated = nullptr;
    const double gitMs = (childCpuMs() + keptReadersCpuMs() - children) * 60.0 / idleSeconds;
    const double panelMs = (ownCpuMs() - own) * 60.0 / idleSeconds;
    const double idleMs = gitMs + panelMs;
    const double idleTarget = 2 * hand.cpuMs;
    std::printf(
        "  processor time per idle minute:  %8.1f ms (target %.1f ms: %.2f of it) %s; git %.1f ms, the panel "
        "%.1f ms; %d refreshes in %d s\n",
        idleMs, idleTarget, idleMs / idleTarget, interrupted ? "not measured" : verdict(idleMs, idleTarget),
        gitMs, panelMs, refreshes, idleSeconds);
    model.stopRefreshing();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::unique_ptr<QSocketNotifier> interrupts(watchInterrupts());
    const int idleSeconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;
    const int largeFiles = argc > 2 ? std::max(1000, atoi(argv[2])) : 100000;
    // A remote that takes the connection and never answers: a fetch to it hangs until its limit.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    QTemporaryDir dir;
    const QString away = dir.filePath("away");
    QDir().mkpath(away);
    std::printf("building repositories of %d and 20 files...\n", largeFiles);
    if (!makeRepository(dir.filePath("large"), largeFiles, silent.serverPort()) ||
        !makeRepository(dir.filePath("small"), 20, silent.serverPort())) {
        std::fprintf(stderr, "could not build the repositories\n");
        return 1;
    }
    measure("large", dir.filePath("large"), away, idleSeconds, false);
    if (!interrupted) measure("small", dir.filePath("small"), away, idleSeconds, true);
    keptreaders::endAll();
    return interrupted ? 130 : 0;
}
