#include "git/KeptReaders.h"

#include "git/ReaderAnswer.h"
#include "localisation/PlatformTexts.h"
#include "platform/OwnFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcessEnvironment>
#include <QSet>
#include <csignal>
#include <mutex>
#include <vector>

namespace keptreaders {

namespace {

// A kept reader costs a few megabytes and nothing else while it waits; these bound how many wait,
// and for how long one serves before a fresh process takes over (a library's slow leaks and
// caches do not grow with the program's uptime).
constexpr int kMaxKept = 8;
constexpr qint64 kIdleMs = 5 * 60 * 1000;
constexpr qint64 kLifeMs = 30 * 60 * 1000; // within the reader's own processor-time limit (Lockdown.cpp)
constexpr qsizetype kMaxFolders = 64;

struct Kept {
    Lease lease;
    qint64 lastUsed = 0;
};

struct Pool {
    QMutex mutex;
    QElapsedTimer clock;
    std::vector<Kept> kept;
    QSet<pid_t> atWork;
    std::optional<SealedFile> program;
    Starter testStarter;

    Pool() { clock.start(); }
    ~Pool() { endAllLocked(); }

    void endAllLocked() {
        kept.clear(); // each ends its process
        for (const pid_t pid : std::as_const(atWork)) ::kill(-pid, SIGKILL);
    }
};

Pool& pool() {
    static Pool p;
    return p;
}

bool inside(const QString& folder, const QString& top) {
    return !top.isEmpty() &&
           (folder == top || (folder.startsWith(top) &&
                              (top.endsWith(QLatin1Char('/')) || folder.at(top.size()) == QLatin1Char('/'))));
}

// What the reader needs of the program's environment: the user's home and configuration folder,
// where git's own global settings and ignore file are. Nothing else reaches it.
QList<QByteArray> readerEnvironment() {
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QList<QByteArray> env;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
        const QString key = QString::fromLatin1(name);
        if (own.contains(key)) env << (QByteArray(name) + '=' + own.value(key).toLocal8Bit());
    }
    env << QByteArrayLiteral("LC_ALL=C");
    return env;
}

void endAllAtQuit() {
    static std::once_flag once;
    std::call_once(once, [] {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { endAll(); });
    });
}

} // namespace

std::optional<Lease> take(const QString& folder, QString& error) {
    endAllAtQuit();
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    const qint64 now = p.clock.elapsed();
    const QList<QByteArray> environment = readerEnvironment();
    std::erase_if(p.kept, [&](const Kept& k) {
        return !k.lease.process->running() || now - k.lastUsed > kIdleMs || now - k.lease.started > kLifeMs ||
               k.lease.environment != environment;
    });
    // The reader of the innermost repository that holds the folder; else the spare.
    int best = -1;
    for (int i = 0; i < int(p.kept.size()); ++i) {
        const Kept& k = p.kept[i];
        const bool fits = k.lease.folders.contains(folder) || inside(folder, k.lease.repository);
        if (fits && (best < 0 || k.lease.repository.size() > p.kept[best].lease.repository.size())) best = i;
    }
    if (best < 0)
        for (int i = 0; i < int(p.kept.size()); ++i)
            if (p.kept[i].lease.repository.isEmpty()) best = i;
    if (best >= 0) {
        Kept k = std::move(p.kept[best]);
        p.kept.erase(p.kept.begin() + best);
        p.atWork.insert(k.lease.process->pid());
        k.lease.folder = folder;
        return std::move(k.lease);
    }
    if (p.testStarter) {
        std::unique_ptr<ReaderProcess> process = p.testStarter(error);
        if (!process) return std::nullopt;
        p.atWork.insert(process->pid());
        return Lease{std::move(process), QString(), folder, {}, environment, now};
    }
    if (!p.program) {
        SealedOpening sealed = sealProgramFile(kGitReaderFile);
        if (!sealed.file) {
            error = QString::fromStdString(moduleFaultText(*sealed.fault));
            return std::nullopt;
        }
        p.program = std::move(sealed.file);
    }
    std::unique_ptr<ReaderProcess> process = ReaderProcess::start(
        *p.program, {kReaderFormatVersion, QByteArrayLiteral("serve")}, environment, error);
    if (!process) return std::nullopt;
    p.atWork.insert(process->pid());
    return Lease{std::move(process), QString(), folder, {}, environment, now};
}

void giveBack(Lease lease, const ReaderAnswer* answer) {
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    if (!lease.process) return;
    p.atWork.remove(lease.process->pid());
    if (!answer || !lease.process->running()) return;
    // A reader that found no repository has read none: it stays as the spare. One that read a
    // repository stays with it, and one that read another than its own is ended.
    QString repository;
    if (answer->kind == RepoKind::workTree)
        repository = answer->topLevel;
    else if (answer->kind != RepoKind::none)
        return;
    if (!lease.repository.isEmpty() && repository != lease.repository) return;
    for (const Kept& k : p.kept)
        if (k.lease.repository == repository) return; // one for each repository, one spare
    lease.repository = repository;
    if (!repository.isEmpty() && lease.folders.size() < kMaxFolders) lease.folders.insert(lease.folder);
    p.kept.push_back(Kept{std::move(lease), p.clock.elapsed()});
    if (int(p.kept.size()) > kMaxKept) {
        const auto oldest = std::min_element(p.kept.begin(), p.kept.end(), [](const Kept& a, const Kept& b) {
            return a.lastUsed < b.lastUsed;
        });
        p.kept.erase(oldest);
    }
}

void endAll() {
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    p.endAllLocked();
}

void startForTests(Starter starter) {
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    p.endAllLocked();
    p.testStarter = std::move(starter);
}

QList<pid_t> keptProcesses() {
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    QList<pid_t> pids;
    for (const Kept& k : p.kept) pids << k.lease.process->pid();
    return pids;
}

} // namespace keptreaders
