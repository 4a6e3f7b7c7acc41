#include "git/GitPanelModel.h"

#include "git/FileDiff.h"
#include "git/WorkedRepositories.h"
#include "platform/LateResult.h"
#include "platform/OffThread.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace {

// Folders of references watched at most: a repository with thousands of branch folders is watched
// at its top folders only, and the timer catches the rest.
constexpr int kMaxWatchedFolders = 256;

bool sameState(const RepositorySnapshot& a, const RepositorySnapshot& b) {
    return a.cwd == b.cwd && a.isRepo == b.isRepo && a.topLevel == b.topLevel && a.branch == b.branch &&
           a.entries == b.entries && a.ahead == b.ahead && a.behind == b.behind &&
           a.hasUpstream == b.hasUpstream && a.remotes == b.remotes && a.lastCommit == b.lastCommit &&
           a.statusFailed == b.statusFailed && a.kind == b.kind && a.head == b.head && a.headId == b.headId &&
           a.operation == b.operation;
}

void addFolders(QStringList& folders, const QString& root) {
    if (!QFileInfo(root).isDir() || folders.size() >= kMaxWatchedFolders) return;
    folders << root;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext() && folders.size() < kMaxWatchedFolders) folders << it.next();
}

} // namespace

GitPanelModel::GitPanelModel(GitHubEndpoints endpoints, QObject* parent)
    : QObject(parent), workTree_(new WorkTreeWatch(this)),
      github_(new GitHubClient(std::move(endpoints), this)) {
    settleTimer_.setSingleShot(true);
    connect(&settleTimer_, &QTimer::timeout, this, &GitPanelModel::refresh);
    treeTimer_.setSingleShot(true);
    connect(&treeTimer_, &QTimer::timeout, this, [this] {
        lastTreeRefresh_.start();
        refresh();
    });
    fetchTimer_.setSingleShot(true);
    connect(&fetchTimer_, &QTimer::timeout, this, &GitPanelModel::fetchIfDue);
    workTree_->onChanged = [this] { workTreeChanged(); };
}

GitPanelModel::~GitPanelModel() {
    stopWatchers();
}

void GitPanelModel::follow(const QString& cwd) {
    if (cwd == lastCwd_) return;
    lastCwd_ = cwd;
    fetchWaitMs_ = 0;
    github_->clearCache();
    stopWatchers();
    // Nothing shown describes the new folder: no files, no commit, no buttons, until its status.
    RepositorySnapshot waiting;
    waiting.cwd = cwd;
    waiting.projectName = QFileInfo(cwd).fileName();
    shown_ = waiting;
    awaitingStatus_ = !cwd.isEmpty();
    if (onUpdated) onUpdated(shown_.projectName);
}

void GitPanelModel::startRefreshing(const QString& cwd) {
    follow(cwd);
    following_ = true;
    noteChange();
}

void GitPanelModel::updateCwd(const QString& cwd) {
    if (cwd == lastCwd_) return;
    follow(cwd);
    if (following_)
        noteChange();
    else
        refresh();
}

void GitPanelModel::stopRefreshing() {
    following_ = false;
    paused_ = false;
    stale_ = false;
    settleTimer_.stop();
    treeTimer_.stop();
    fetchTimer_.stop();
    stopWatchers();
}

void GitPanelModel::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // A refresh that was about to run is owed on resuming.
        if (settleTimer_.isActive() || treeTimer_.isActive()) stale_ = true;
        settleTimer_.stop();
        treeTimer_.stop();
        fetchTimer_.stop();
        return;
    }
    if (!following_) return;
    if (stale_) {
        stale_ = false;
        refresh();
    } else {
        scheduleFetch();
    }
}

void GitPanelModel::noteChange() {
    if (paused_) {
        stale_ = true;
        return;
    }
    refresh();
}

void GitPanelModel::refresh() {
    if (lastCwd_.isEmpty() || readsHeld_) return;
    if (isRefreshing_) {
        // The one under way may have read the repository before the change that asks for this one.
        refreshAgain_ = true;
        return;
    }
    isRefreshing_ = true;
    refreshAgain_ = false;
    ++refreshCount_;
    // What is read: the folder followed, in this generation of reads.
    const auto reading = [this]() -> std::optional<QString> {
        if (readsHeld_) return std::nullopt;
        return lastCwd_ + QLatin1Char('\n') + QString::number(readGeneration_);
    };
    const late::Target followed(this, *reading(), reading);
    offthread::run(
        this, [cwd = lastCwd_, limits = timeLimits] { return takeRepositorySnapshot(cwd, limits); },
        [this, followed](RepositorySnapshot snap) {
            isRefreshing_ = false;
            // Taken for a folder the panel has left, or read while an update had the user's changes
            // put aside: the folder followed now gets its own, read afresh.
            if (!late::land(late::Path::gitStatus, followed, [&] { apply(std::move(snap)); })) refresh();
        });
}

void GitPanelModel::holdReads(bool held) {
    readsHeld_ = held;
    ++readGeneration_;
    if (!held) refresh();
}

void GitPanelModel::apply(RepositorySnapshot snap) {
    // A reader that gave no answer (out of time on a loaded machine) says nothing about the
    // repository: what is shown stays, marked as not current.
    if (snap.lookFailed && !awaitingStatus_ && shown_.isRepo) {
        const QString error = snap.statusError;
        snap = shown_;
        snap.statusFailed = true;
        snap.statusUnreadable = false;
        snap.statusError = error;
    }
    // A failed status says nothing about the files: the list shown stays, unless it belonged to
    // another repository.
    // A list the reader says it cannot read (a format it does not know) is not shown at all.
    if (snap.statusFailed && !snap.statusUnreadable && !awaitingStatus_ && shown_.topLevel == snap.topLevel)
        snap.entries = shown_.entries;
    const bool changed = awaitingStatus_ || !sameState(shown_, snap);
    awaitingStatus_ = false;
    shown_ = std::move(snap);

    if (onUpdated) onUpdated(shown_.projectName);
    if (shown_.isRepo) {
        syncLine_ = syncLineFor(shown_.hasUpstream, shown_.ahead, shown_.behind);
        if (onSyncLine) onSyncLine(*syncLine_);
    }
    // Only a panel that follows its folder watches it; one refreshed on request (stopped) does not.
    if (shown_.isRepo && following_)
        watch(shown_);
    else
        stopWatchers();
    if (changed) fetchWaitMs_ = 0;
    if (refreshAgain_) {
        refresh();
    } else {
        fetchIfDue();
        scheduleFetch();
    }
}

bool GitPanelModel::fetchable() const {
    // Only a repository the user works with here is fetched: entering a folder never contacts the
    // host its configuration names. A partial clone's fetch may have git fetch missing objects on
    // its own, through programs its configuration names: it waits for the user's Update.
    return shown_.isRepo && shown_.topLevel && workedrepos::contains(shown_.commonDir) && !shown_.promisor &&
           !shown_.pushRemote().isEmpty();
}

void GitPanelModel::scheduleFetch() {
    fetchTimer_.stop();
    if (!following_ || paused_ || fetching_ || !fetchable()) return;
    const QElapsedTimer& last = lastFetch_[*shown_.topLevel];
    const qint64 left = last.isValid() ? std::max<qint64>(0, fetchWaitMs() - last.elapsed()) : 0;
    fetchTimer_.start(static_cast<int>(std::min<qint64>(left, std::numeric_limits<int>::max())));
}

void GitPanelModel::fetchIfDue() {
    if (fetching_ || !fetchable()) return;
    const QString remote = shown_.pushRemote();
    const QString topLevel = *shown_.topLevel;
    QElapsedTimer& last = lastFetch_[topLevel];
    if (last.isValid() && last.elapsed() < fetchWaitMs()) {
        scheduleFetch();
        return;
    }
    last.start(); // a fetch that fails waits as long as one that succeeds
    // Unless what it brings changes what is shown, the next one waits twice as long.
    fetchWaitMs_ = std::min(fetchWaitMs() * 2, std::max(fetchIntervalMs, idleFetchIntervalMs));
    fetching_ = true;
    const late::Target fetchedFor(this, topLevel, [this] { return shown_.topLevel; });
    offthread::run(
        this, [topLevel, remote, limits = timeLimits] { return fetchRemote(topLevel, remote, limits); },
        [this, fetchedFor](bool fetched) {
            fetching_ = false;
            // The counts against the remote may have changed; the next fetch is timed after the
            // refresh, or from now when there is none. A fetch of a repository the panel has left
            // says nothing about the one it shows: that one's own fetch is timed from now.
            const bool here = late::land(late::Path::gitFetch, fetchedFor, [&] {
                if (fetched) refresh();
            });
            if (!here || !fetched) scheduleFetch();
        });
}

void GitPanelModel::watch(const RepositorySnapshot& snap) {
    if (!snap.topLevel) return;
    if (watchedGitRoot_ != snap.topLevel) {
        stopWatchers();
        watchedGitRoot_ = snap.topLevel;
        gitWatcher_ = new QFileSystemWatcher(this);
        connect(gitWatcher_, &QFileSystemWatcher::fileChanged, this, &GitPanelModel::gitFilesChanged);
        connect(gitWatcher_, &QFileSystemWatcher::directoryChanged, this, &GitPanelModel::gitFilesChanged);
    }
    workTree_->watch(*snap.topLevel);
    // git replaces HEAD, the index and every reference by renaming a new file over it: the
    // folders that hold them see each such change. The files are watched too, for a program that
    // writes them in place. A new repository has no index until its first staging, and new
    // branch folders come and go: the list is brought up to date after each refresh.
    QStringList wanted;
    for (const QString& dir : {snap.gitDir, snap.commonDir})
        if (!dir.isEmpty() && !wanted.contains(dir)) wanted << dir;
    if (!snap.commonDir.isEmpty()) {
        addFolders(wanted, snap.commonDir + QStringLiteral("/refs/heads"));
        addFolders(wanted, snap.commonDir + QStringLiteral("/refs/remotes"));
    }
    for (const char* name : {"/HEAD", "/index"})
        if (!snap.gitDir.isEmpty()) wanted << snap.gitDir + QLatin1String(name);
    const QStringList watched = gitWatcher_->files() + gitWatcher_->directories();
    for (const QString& path : watched)
        if (!wanted.contains(path)) gitWatcher_->removePath(path);
    for (const QString& path : wanted)
        if (!watched.contains(path) && QFileInfo::exists(path)) gitWatcher_->addPath(path);
}

void GitPanelModel::gitFilesChanged() {
    if (paused_) {
        stale_ = true;
        return;
    }
    // A watch on a file ends when git renames another over it; the list is renewed after the
    // refresh this starts.
    if (!settleTimer_.isActive()) settleTimer_.start(settleMs);
}

void GitPanelModel::workTreeChanged() {
    if (paused_) {
        stale_ = true;
        return;
    }
    if (treeTimer_.isActive()) return;
    const qint64 sinceLast = lastTreeRefresh_.isValid() ? lastTreeRefresh_.elapsed() : treeGapMs;
    treeTimer_.start(static_cast<int>(std::max<qint64>(treeSettleMs, treeGapMs - sinceLast)));
}

void GitPanelModel::stopWatchers() {
    delete gitWatcher_;
    gitWatcher_ = nullptr;
    watchedGitRoot_.reset();
    workTree_->stop();
}

void GitPanelModel::loadDiff(const GitFileEntry& entry, std::function<void(const QString&)> done) {
    const QString root = shown_.topLevel.value_or(lastCwd_);
    offthread::run(
        this, [root, path = entry.path, limits = timeLimits] { return loadFileDiff(root, path, limits); },
        [done](QString diff) { done(diff); });
}
