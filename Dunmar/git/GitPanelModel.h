#pragma once

#include "git/GitHubClient.h"
#include "git/GitRunner.h"
#include "git/GitStatus.h"
#include "git/RepositorySnapshot.h"
#include "git/SyncLine.h"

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
// What starts a refresh: the folder changing, the owner saying that the terminal's program has
// returned to the prompt, git's own files changing (HEAD, the index, the references), and a timer
// that backs off while nothing changes. A fetch runs rarely and on its own, never before a status.
class GitPanelModel : public QObject {
    Q_OBJECT
public:
    explicit GitPanelModel(GitHubEndpoints endpoints = {}, QObject* parent = nullptr);
    ~GitPanelModel() override;

    // Follow `cwd` and refresh on the timer from now on.
    void startRefreshing(const QString& cwd);
    // Follow another folder; nothing happens when it is the one followed.
    void updateCwd(const QString& cwd);
    // No timer and no watchers; explicit refreshes still run.
    void stopRefreshing();
    // One refresh now; one asked for while another runs follows it.
    void refresh();
    void startWatchers(const QString& gitRoot);
    void stopWatchers();
    // The diff of one of `fileEntries`, loaded off the GUI thread; `done` does not run when the
    // model has gone first.
    void loadDiff(const GitFileEntry& entry, std::function<void(const QString& diff)> done);

    const QString& lastCwd() const { return lastCwd_; }
    // A refresh runs or waits to run.
    bool isRefreshing() const { return isRefreshing_; }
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
    // The timer's interval in ms; 0 without a timer.
    int refreshInterval() const { return refreshTimer_ ? refreshTimer_->interval() : 0; }

    GitHubClient& github() { return *github_; }

    GitTimeLimits timeLimits;
    // The timer: this often after a change inside a repository (outside one), doubling while
    // nothing changes up to `idleIntervalMs`. Changes made in the terminal or by git arrive through
    // the prompt and the watchers; the timer only catches what neither sees (another program).
    int repoIntervalMs = 5000;
    int outsideIntervalMs = 30000;
    int idleIntervalMs = 120000;
    // git writes HEAD, the index and references as several renames: one refresh after they settle.
    int settleMs = 30;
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
    void adjustTimer(bool changed);
    void fetchIfDue();
    void watch(const RepositorySnapshot& snap);
    void gitFilesChanged();

    QString lastCwd_;
    QTimer* refreshTimer_ = nullptr;
    QTimer settleTimer_;
    bool isRefreshing_ = false;
    bool refreshAgain_ = false;
    bool awaitingStatus_ = false;
    bool fetching_ = false;
    QHash<QString, QElapsedTimer> lastFetch_; // per top level
    int fetchWaitMs_ = 0;                     // 0: fetchIntervalMs
    QFileSystemWatcher* gitWatcher_ = nullptr;
    std::optional<QString> watchedGitRoot_;
    GitHubClient* github_;
    RepositorySnapshot shown_;
    std::optional<SyncLine> syncLine_;
};
