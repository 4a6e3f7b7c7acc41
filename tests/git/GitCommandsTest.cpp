// Every git command line the panel runs, as a table of inputs and argv, and the two environments:
// the hardened one of the background fetch, the user's of the buttons.
#include "git/GitCommands.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the command a gitcmd factory builds, next to the argv, starter and network
// flag it must carry. Automatic rows are compared with hardenedGit().argvPrefix followed by their
// own words, so the long prefix is spelled out only in the second test.
struct Case {
    const char* name;
    GitCommand command;
    QStringList argv; // after the hardened prefix for the automatic ones
    // The starter decides what the loop expects. It chooses both the argv form and which of the
    // two environments the command must carry.
    GitStarter starter;
    // Whether the command talks to a remote. It is true here only for the fetch, push and pull
    // rows.
    bool network;
};

} // namespace

TEST(GitCommands, EachOperationRunsItsArgv) {
    // The push rows show the two forms. An empty third argument gives "-u" and the bare branch
    // name. An upstream name gives a full refs/heads/topic:refs/heads/feature/topic refspec and no
    // -u. pull(false) adds --no-rebase, while pull(true) leaves the choice to the user's
    // pull.rebase. The "--" before remote names stops git from reading a name as an option.
    const Case cases[] = {
        {"background fetch",
         gitcmd::backgroundFetch("upstream"),
         {"fetch", "--quiet", "--no-recurse-submodules", "--no-auto-maintenance", "--no-write-fetch-head",
          "--upload-pack=git-upload-pack", "--", "upstream"},
         GitStarter::automatic,
         true},
        {"init", gitcmd::init(), {"init"}, GitStarter::user, false},
        {"unmerged",
         gitcmd::unmergedPaths(),
         {"ls-files", "-u", "-z"},
         GitStarter::user,
         false},
        {"add", gitcmd::addAll(), {"add", "-A"}, GitStarter::user, false},
        {"commit",
         gitcmd::commit("/scratch/message"),
         {"commit", "-F", "/scratch/message"},
         GitStarter::user,
         false},
        {"undo", gitcmd::undoCommit("0123abc"), {"reset", "--soft", "0123abc~1"}, GitStarter::user, false},
        {"push, new upstream",
         gitcmd::push("origin", "topic", ""),
         {"push", "-u", "--", "origin", "topic"},
         GitStarter::user,
         true},
        {"push to the upstream",
         gitcmd::push("fork", "topic", "feature/topic"),
         {"push", "--", "fork", "refs/heads/topic:refs/heads/feature/topic"},
         GitStarter::user,
         true},
        {"remote add",
         gitcmd::addRemote("origin", "u"),
         {"remote", "add", "--", "origin", "u"},
         GitStarter::user,
         false},
        {"remote set-url",
         gitcmd::setRemoteUrl("origin", "u"),
         {"remote", "set-url", "--", "origin", "u"},
         GitStarter::user,
         false},
        {"pull's fetch", gitcmd::fetch(), {"fetch", "--quiet"}, GitStarter::user, true},
        {"local changes", gitcmd::localChanges(), {"status", "--porcelain"}, GitStarter::user, false},
        {"stash tip",
         gitcmd::stashTip(),
         {"rev-parse", "-q", "--verify", "refs/stash"},
         GitStarter::user,
         false},
        {"stash", gitcmd::stashPush("m"), {"stash", "push", "-m", "m"}, GitStarter::user, false},
        {"stash pop", gitcmd::stashPop(), {"stash", "pop"}, GitStarter::user, false},
        {"strategy", gitcmd::pullStrategy(), {"config", "--get", "pull.rebase"}, GitStarter::user, false},
        {"pull, merging",
         gitcmd::pull(false),
         {"pull", "-X", "patience", "--no-rebase"},
         GitStarter::user,
         true},
        {"pull, the user's way", gitcmd::pull(true), {"pull", "-X", "patience"}, GitStarter::user, true},
        {"merge abort", gitcmd::abortMerge(), {"merge", "--abort"}, GitStarter::user, false},
    };
    const QStringList prefix = hardenedGit().argvPrefix;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starter alone selects the expectation. Automatic rows get prefix + argv and an
        // environment holding GIT_ALLOW_PROTOCOL. User rows get argv exactly as listed and no such
        // key.
        const bool automatic = c.starter == GitStarter::automatic;
        EXPECT_EQ(c.command.argv, automatic ? prefix + c.argv : c.argv);
        EXPECT_EQ(c.command.starter, c.starter);
        EXPECT_EQ(c.command.network, c.network);
        // GIT_ALLOW_PROTOCOL serves as the marker of which environment a command carries, because
        // only the automatic one sets it.
        EXPECT_EQ(c.command.environment.contains("GIT_ALLOW_PROTOCOL"), automatic);
    }
}

TEST(GitCommands, TheHardenedPrefixAndEnvironment) {
    // The prefix is compared whole and in order, because each "-c" must sit directly before its
    // key=value. Git reads an empty value such as "credential.helper=" as resetting that setting.
    EXPECT_EQ(hardenedGit().argvPrefix,
              (QStringList{"--no-pager", "-c", "core.fsmonitor=false", "-c", "core.hooksPath=/dev/null", "-c",
                           "protocol.ext.allow=never", "-c", "credential.helper=", "-c",
                           "core.alternateRefsCommand=", "-c", "log.showSignature=false"}));
    const QProcessEnvironment env = hardenedGit().environment;
    const std::pair<const char*, const char*> expected[] = {
        {"GIT_OPTIONAL_LOCKS", "0"},
        {"GIT_ALLOW_PROTOCOL", "file:git:ssh:http:https"},
        {"GIT_SSH_COMMAND", "ssh -o BatchMode=yes"},
        {"GIT_SSH_VARIANT", "ssh"},
        {"GIT_PROXY_COMMAND", ""},
        {"GIT_ASKPASS", ""},
        {"GIT_TERMINAL_PROMPT", "0"},
        {"GIT_EDITOR", ":"},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        // contains is checked as well as value, because value() of a missing key also returns an
        // empty string. Without it, GIT_PROXY_COMMAND and GIT_ASKPASS would pass even if they were
        // never set.
        EXPECT_TRUE(env.contains(key));
        EXPECT_EQ(env.value(key), value);
    }
    // The buttons' environment lacks both keys, so user-started git keeps the user's own protocol
    // rules and optional locks.
    EXPECT_FALSE(userGitEnvironment().contains("GIT_ALLOW_PROTOCOL"));
    EXPECT_FALSE(userGitEnvironment().contains("GIT_OPTIONAL_LOCKS"));
}
