#pragma once

#include "git/GitHubClient.h"
#include "git/GitRunner.h"
#include "git/GitStatus.h"
#include "git/RepositorySnapshot.h"
#include "git/SyncLine.h"
#include "git/WorkTreeWatch.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

// The state of the repository around the folder a git panel follows, and how it is kept current.
// A refresh runs git off the GUI thread and applies its snapshot here, but only a snapshot of the
// folder followed at that moment: one taken for a folder left meanwhile is dropped and the new
// folder refreshed, so the panel never shows (or acts on) another repository than the one it
// names. Until the first snapshot of a new folder has arrived the panel is `awaitingStatus`.
// What starts a refresh is a change, never the clock: the folder changing, the owner saying that
// the terminal's program has returned to the prompt, git's own files changing (HEAD, the index, the
// references) and the work tree's files changing (WorkTreeWatch), so that a panel on a repository
// nobody touches starts no reader at all. While paused (the window hidden) a change only marks the
// panel stale, and resuming reads once what changed meanwhile. A fetch runs rarely and on its own
// timer, never before a status.
class GitPanelModel : public QObject {
    Q_OBJECT
public:
    explicit GitPanelModel(GitHubEndpoints endpoints = {}, QObject* parent = nullptr);
    ~GitPanelModel() override;

    // Follow `cwd` and refresh on its changes from now on.
    void startRefreshing(const QString& cwd);
    // Follow another folder; nothing happens when it is the one followed.
    void updateCwd(const QString& cwd);
    // No watchers and no fetch timer; explicit refreshes still run.
    void stopRefreshing();
    // Whether changes refresh the panel (between startRefreshing and stopRefreshing).
    bool isFollowing() const { return following_; }
    // Paused, a change (of folder included) is only noted; resuming refreshes once if there was
    // one. The watchers stay: a change costs nothing until the panel is shown again.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }
    // Something outside may have changed the repository (a command ended in the terminal): a
    // refresh now, or on resuming when paused.
    void noteChange();
    // One refresh now; one asked for while another runs follows it.
    void refresh();
    void stopWatchers();
    // The diff of one of `fileEntries`, loaded off the GUI thread; `done` does not run when the
    // model has gone first.
    void loadDiff(const GitFileEntry& entry, std::function<void(const QString& diff)> done);

    const QString& lastCwd() const { return lastCwd_; }
    // A refresh runs or waits to run.
    bool isRefreshing() const { return isRefreshing_; }
    // While held, no read starts and none under way is shown: a button's git work has the user's
    // changes put aside, and the work tree does not show what the user has. What was shown stays;
    // let go, the repository is read afresh.
    void holdReads(bool held);
    // The folder followed has changed and its first snapshot has not arrived yet: nothing shown
    // describes it, and no action may run.
    bool awaitingStatus() const { return awaitingStatus_; }
    bool isFetching() const { return fetching_; }
    const std::optional<QString>& watchedGitRoot() const { return watchedGitRoot_; }
    const std::optional<QString>& lastCommitSummary() const { return shown_.lastCommit; }
    bool isGitRepo() const { return shown_.isRepo; }
    const QString& currentBranch() const { return shown_.branch; }
    int ahead() const { return shown_.ahead; }
    int behind() const { return shown_.behind; }
    bool hasRemote() const { return shown_.hasRemote; }
    bool hasUpstream() const { return shown_.hasUpstream; }
    // What is shown, with the folder and repository it describes; actions run there and nowhere else.
    const RepositorySnapshot& shown() const { return shown_; }
    // Paths are relative to the top level.
    const std::vector<GitFileEntry>& fileEntries() const { return shown_.entries; }
    // The last "status" failed; `fileEntries` still shows what it listed before.
    bool statusFailed() const { return shown_.statusFailed; }
    // The sync line last set (every refresh in a repository sets it).
    const std::optional<SyncLine>& syncLine() const { return syncLine_; }
    // How many readers refreshes have started (each is one run of the reader).
    int refreshCount() const { return refreshCount_; }
    // The work tree's watch (its folders are listed off the GUI thread).
    const WorkTreeWatch& workTreeWatch() const { return *workTree_; }

    GitHubClient& github() { return *github_; }

    GitTimeLimits timeLimits;
    // git writes HEAD, the index and references as several renames: one refresh after they settle.
    int settleMs = 30;
    // Work tree changes come in bursts (a build, a checkout by another program): one refresh after
    // they settle, and at most one per `treeGapMs` while they go on.
    int treeSettleMs = 300;
    int treeGapMs = 2000;
    // The background fetch, at most this often per repository; the wait doubles after each fetch
    // while nothing shown changes, up to `idleFetchIntervalMs`. A fetch costs far more than a status
    // (a connection, often TLS, and a remote that may not answer at all), so an idle panel on a
    // repository nobody touches fetches rarely.
    int fetchIntervalMs = 5 * 60 * 1000;
    int idleFetchIntervalMs = 60 * 60 * 1000;
    // The wait before the next background fetch of the repository followed.
    int fetchWaitMs() const { return fetchWaitMs_ > 0 ? fetchWaitMs_ : fetchIntervalMs; }

    // After every applied snapshot, and when a new folder starts waiting for its own, with the
    // project name (the folder's last component).
    std::function<void(const QString& projectName)> onUpdated;
    // When a refresh sets the sync line and the visibility of the upload and update buttons.
    std::function<void(const SyncLine&)> onSyncLine;

private:
    void follow(const QString& cwd);
    void apply(RepositorySnapshot snap);
    bool fetchable() const;
    void scheduleFetch();
    void fetchIfDue();
    void workTreeChanged();
    void watch(const RepositorySnapshot& snap);
    void gitFilesChanged();

    QString lastCwd_;
    bool following_ = false;
    bool paused_ = false;
    bool stale_ = false; // a change came while paused
    int refreshCount_ = 0;
    QTimer settleTimer_;
    QTimer treeTimer_;
    QElapsedTimer lastTreeRefresh_;
    QTimer fetchTimer_;
    WorkTreeWatch* workTree_ = nullptr;
    bool isRefreshing_ = false;
    bool refreshAgain_ = false;
    quint64 readGeneration_ = 0;
    bool readsHeld_ = false;
    bool awaitingStatus_ = false;
    bool fetching_ = false;
    QHash<QString, QElapsedTimer> lastFetch_; // per top level
    int fetchWaitMs_ = 0;                     // 0: fetchIntervalMs
    QFileSystemWatcher* gitWatcher_ = nullptr;
    std::optional<QString> watchedGitRoot_;
    GitHubClient* github_ = nullptr;
    RepositorySnapshot shown_;
    std::optional<SyncLine> syncLine_;
};
