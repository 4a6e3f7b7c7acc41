#pragma once

#include <QChar>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Who asked for a git command decides how far the repository's own configuration is trusted.
// What the panel shows on its own (status, diffs, branch, counts) is not read with git at all but
// by the repository reader (GitReader.h); the one git command that runs without a press is the
// background fetch of a repository the user works with in the panel.
enum class GitStarter {
    // The background fetch: runs hardened, so that nothing the folder configures is run.
    automatic,
    // A button that changes the repository (save, undo, upload, update, start tracking): runs as
    // git would from the user's own shell, hooks and filters included.
    user,
};

// One git command line: what follows the executable, the environment it runs in, and whether it
// talks to a remote (which gives it the longer time limit).
struct GitCommand {
    QStringList argv;
    QProcessEnvironment environment;
    GitStarter starter = GitStarter::automatic;
    bool network = false;
};

// What makes a command hardened: options before the command's own name, and the environment.
struct HardenedGit {
    QStringList argvPrefix;
    QProcessEnvironment environment;
};

// The one place that says how git runs when the user did not press for it.
HardenedGit hardenedGit();

// The environment of a command the user started: theirs, but only the parts git needs.
QProcessEnvironment userGitEnvironment();

// Every git command line the panel runs. The automatic ones carry the hardened prefix.
namespace gitcmd {

// ---- Automatic --------------------------------------------------------------------------------

// Brings one remote's tracking branches up to date, and nothing else: no submodules, no
// maintenance, FETCH_HEAD as the user left it.
GitCommand backgroundFetch(const QString& remote);

// ---- Read when a button is pressed ----------------------------------------------------------------

// One absolute path a line: the repository's common git folder, then where git keeps each of
// `names` in this work tree.
GitCommand gitPaths(const QStringList& names);

// ---- The user's ---------------------------------------------------------------------------------

GitCommand init();
GitCommand unmergedPaths();
GitCommand addAll();
// The message is read from `messageFile`: an argument would be cut at a NUL, and the system
// refuses one argument over 128 KiB, while a message is what the user wrote, whole.
GitCommand commit(const QString& messageFile);
// The index becomes HEAD's tree again; the work tree is left alone.
GitCommand indexToHead();
// Takes back `commit`, which is HEAD, keeping its changes staged.
GitCommand undoCommit(const QString& commit);
// Pushes `branch`: to its upstream branch when it has one, else to a branch of its own name on
// `remote`, which then becomes its upstream.
GitCommand push(const QString& remote, const QString& branch, const QString& upstreamBranch);
GitCommand addRemote(const QString& name, const QString& url);
GitCommand setRemoteUrl(const QString& name, const QString& url);

// The smart pull's steps.
GitCommand fetch();
GitCommand localChanges();
// Changes of tracked files only, staged or not: untracked files left out.
GitCommand trackedChanges();
GitCommand stashTip();
GitCommand stashPush(const QString& message);
GitCommand stashPop();
// Pops and puts back what was staged as it was staged.
GitCommand stashPopKeepingIndex();
GitCommand pullStrategy();
// Without a choice of the user's ("pull.rebase" unset), git refuses to pull into a branch that has
// diverged; this pull then merges.
GitCommand pull(bool userChoseStrategy);
GitCommand abortMerge();
GitCommand abortRebase();

} // namespace gitcmd
