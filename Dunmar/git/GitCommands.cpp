#include "git/GitCommands.h"

namespace {

// The variables every git child gets: the user's identity and configuration (HOME,
// XDG_CONFIG_HOME), their SSH agent and PATH; nothing else of the program's own environment. git
// never asks on a terminal, and speaks the C locale so that its answers parse.
QProcessEnvironment baseEnvironment() {
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment env;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "SSH_AUTH_SOCK", "PATH"}) {
        const QString key = QString::fromLatin1(name);
        if (own.contains(key)) env.insert(key, own.value(key));
    }
    if (!env.contains(QStringLiteral("PATH")))
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/usr/local/bin:/opt/homebrew/bin"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return env;
}

GitCommand automatic(const QStringList& args) {
    HardenedGit hardened = hardenedGit();
    return {hardened.argvPrefix + args, hardened.environment, GitStarter::automatic, false};
}

GitCommand user(const QStringList& args, bool network = false) {
    return {args, userGitEnvironment(), GitStarter::user, network};
}

} // namespace

// git runs programs named by the repository's own configuration, and a folder's configuration is
// whatever came with it: an unpacked archive or a copied folder brings its ".git/config" and
// ".git/hooks". What the panel shows on its own is therefore read without git (GitReader.h). The
// background fetch is the one git command run without a press, and only for a repository the user
// has worked with in the panel (WorkedRepositories.h), which is not a partial clone; it still runs
// hardened, as a second line. What git 2.39 can run from a repository's configuration in a fetch,
// and what stops it:
//   - core.fsmonitor (a hook or a daemon): off.
//   - hooks, in .git/hooks or core.hooksPath (reference-transaction on the fetch's ref updates,
//     pre-auto-gc): the hooks folder is /dev/null, under which no file can exist.
//   - log.showSignature (runs gpg.program to check a commit's signature): off.
//   - transports other than file, git, ssh, http and https are refused whatever the configuration
//     allows (GIT_ALLOW_PROTOCOL overrides every protocol.<name>.allow, so "ext::", "fd::" and
//     remote helpers named by remote.<name>.vcs or "<helper>::" URLs never start);
//     protocol.ext.allow=never says the same for any git that reads only the configuration. The
//     upload-pack program is git's own (remote.<name>.uploadpack runs locally for a path remote),
//     ssh is plain ssh in batch mode (core.sshCommand and ssh.variant lose to the environment),
//     the git protocol has no proxy command (an empty GIT_PROXY_COMMAND makes core.gitProxy
//     unread), no alternate's refs are listed by a command (core.alternateRefsCommand).
//   - credentials: no helper (an empty credential.helper clears the list, including helpers for
//     one URL), no askpass program (an empty GIT_ASKPASS makes core.askPass unread), no terminal
//     prompt. A remote that needs a password is then simply not fetched.
//   - pager and editor: none (--no-pager; ":" is the editor git never starts).
HardenedGit hardenedGit() {
    HardenedGit h;
    h.argvPrefix = QStringList{"--no-pager"};
    for (const char* setting :
         {"core.fsmonitor=false", "core.hooksPath=/dev/null", "protocol.ext.allow=never",
          "credential.helper=", "core.alternateRefsCommand=", "log.showSignature=false"})
        h.argvPrefix << QStringLiteral("-c") << QString::fromLatin1(setting);

    QProcessEnvironment env = baseEnvironment();
    env.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_ALLOW_PROTOCOL"), QStringLiteral("file:git:ssh:http:https"));
    env.insert(QStringLiteral("GIT_PROTOCOL_FROM_USER"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("ssh -o BatchMode=yes"));
    env.insert(QStringLiteral("GIT_SSH_VARIANT"), QStringLiteral("ssh"));
    env.insert(QStringLiteral("GIT_PROXY_COMMAND"), QString());
    env.insert(QStringLiteral("GIT_ASKPASS"), QString());
    env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    env.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral(":"));
    env.insert(QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral(":"));
    h.environment = env;
    return h;
}

QProcessEnvironment userGitEnvironment() {
    return baseEnvironment();
}

namespace gitcmd {

GitCommand backgroundFetch(const QString& remote) {
    GitCommand c = automatic({"fetch", "--quiet", "--no-recurse-submodules", "--no-auto-maintenance",
                              "--no-write-fetch-head", "--upload-pack=git-upload-pack", "--", remote});
    // A remote that takes the connection and then says nothing would hold the fetch until its time
    // limit, and git's transfer loop wakes twenty times a second meanwhile: a transfer that moves
    // nothing for 15 s gives up.
    c.environment.insert(QStringLiteral("GIT_HTTP_LOW_SPEED_LIMIT"), QStringLiteral("1"));
    c.environment.insert(QStringLiteral("GIT_HTTP_LOW_SPEED_TIME"), QStringLiteral("15"));
    c.network = true;
    return c;
}

GitCommand gitPaths(const QStringList& names) {
    QStringList args{"rev-parse", "--path-format=absolute", "--git-common-dir"};
    for (const QString& name : names) args << "--git-path" << name;
    return automatic(args);
}

GitCommand init() {
    return user({"init"});
}

GitCommand unmergedPaths() {
    // Read from the index alone: "diff" would write back the stat data it refreshes, and this is
    // asked before a Save that must leave the index as it found it when it fails.
    return user({"ls-files", "-u", "-z"});
}

GitCommand addAll() {
    return user({"add", "-A"});
}

GitCommand commit(const QString& messageFile) {
    return user({"commit", "-F", messageFile});
}

GitCommand indexToHead() {
    return user({"reset", "-q"});
}

GitCommand undoCommit(const QString& commit) {
    return user({"reset", "--soft", commit + QStringLiteral("~1")});
}

GitCommand push(const QString& remote, const QString& branch, const QString& upstreamBranch) {
    if (upstreamBranch.isEmpty()) return user({"push", "-u", "--", remote, branch}, true);
    return user(
        {"push", "--", remote, QStringLiteral("refs/heads/%1:refs/heads/%2").arg(branch, upstreamBranch)},
        true);
}

GitCommand addRemote(const QString& name, const QString& url) {
    return user({"remote", "add", "--", name, url});
}

GitCommand setRemoteUrl(const QString& name, const QString& url) {
    return user({"remote", "set-url", "--", name, url});
}

GitCommand fetch() {
    return user({"fetch", "--quiet"}, true);
}

GitCommand localChanges() {
    return user({"status", "--porcelain"});
}

GitCommand trackedChanges() {
    return user({"status", "--porcelain", "--untracked-files=no"});
}

GitCommand stashTip() {
    return user({"rev-parse", "-q", "--verify", "refs/stash"});
}

GitCommand stashPush(const QString& message) {
    return user({"stash", "push", "-m", message});
}

GitCommand stashPop() {
    return user({"stash", "pop"});
}

GitCommand stashPopKeepingIndex() {
    return user({"stash", "pop", "--index"});
}

GitCommand pullStrategy() {
    return user({"config", "--get", "pull.rebase"});
}

GitCommand pull(bool userChoseStrategy) {
    QStringList args{"pull", "-X", "patience"};
    if (!userChoseStrategy) args << "--no-rebase";
    return user(args, true);
}

GitCommand abortMerge() {
    return user({"merge", "--abort"});
}

GitCommand abortRebase() {
    return user({"rebase", "--abort"});
}

} // namespace gitcmd
