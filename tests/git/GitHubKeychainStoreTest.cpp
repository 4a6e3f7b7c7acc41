// The token in a real keyring (gnome-keyring on this test's private session bus), read back with
// secret-tool as another program would.
#include "git/GitHubKeychainStore.h"

#include "GitTestSupport.h"
#include "git/GitHubClient.h"
#include "git/GitPanelService.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace gittest;

namespace {

// What another program finds in the keyring under the token's service and account.
std::optional<QString> lookup(const QString& account) {
    // Runs secret-tool with the attributes server and user; these must be the names the store
    // writes under, or the lookup finds nothing even after a successful save.
    QProcess p;
    p.start("secret-tool", {"lookup", "server", GitHubKeychainStore::service(), "user", account});
    p.waitForFinished(10000);
    // A nonzero exit, as when no item matches, counts as absent, so callers compare against
    // std::nullopt.
    if (p.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True only if the callback ran within waitFor's limit and reported success; the Unavailable
// argument is ignored.
bool saved(const QString& key, const QString& value) {
    std::optional<bool> ok;
    GitHubKeychainStore::save(key, value, [&](bool s, const GitHubKeychainStore::Unavailable&) { ok = s; });
    return waitFor([&] { return ok.has_value(); }) && *ok;
}

// Returns std::nullopt both when nothing is stored and when the callback never came, so a timeout
// reads as an empty keyring.
std::optional<QString> loaded(const QString& key) {
    bool done = false;
    std::optional<QString> value;
    GitHubKeychainStore::load(key, [&](std::optional<QString> v, const GitHubKeychainStore::Unavailable&) {
        value = std::move(v);
        done = true;
    });
    waitFor([&] { return done; });
    return value;
}

// Only waits for the completion callback; a delete has no result to check.
void deleted(const QString& key) {
    bool done = false;
    GitHubKeychainStore::deleteKey(key, [&] { done = true; });
    waitFor([&] { return done; });
}

} // namespace

TEST(GitHubKeychainStore, RoundTripThroughTheKeyring) {
    ASSERT_TRUE(saved("oauth-token", "first"));
    ASSERT_TRUE(saved("oauth-token", "second"));
    // Two saves under one key: secret-tool prints the later value, so the second save replaced the
    // first item.
    EXPECT_EQ(lookup("oauth-token"), "second") << "one item, holding the newer value";
    EXPECT_EQ(loaded("oauth-token"), "second");

    deleted("oauth-token");
    EXPECT_FALSE(lookup("oauth-token"));
    EXPECT_FALSE(loaded("oauth-token")) << "asked again, and nothing is there";
    // The helper checks nothing, so this shows only that deleting an item already gone returns.
    deleted("oauth-token"); // a missing item is no error
}

TEST(GitHubKeychainStore, AValueReadOnceIsKeptUntilThisProgramChangesIt) {
    ASSERT_TRUE(saved("oauth-token", "mine"));
    EXPECT_EQ(loaded("oauth-token"), "mine");
    QProcess p;
    // Clears the item behind the store's back, so the next load can only be answered from what the
    // store kept after its earlier read.
    p.start("secret-tool", {"clear", "server", GitHubKeychainStore::service(), "user", "oauth-token"});
    p.waitForFinished(10000);
    EXPECT_FALSE(lookup("oauth-token"));
    EXPECT_EQ(loaded("oauth-token"), "mine") << "from memory";
}

TEST(GitHubKeychainStore, TheClientSavesSignsInFromAndForgetsTheToken) {
    {
        GitHubClient github;
        github.resolveToken();
        ASSERT_TRUE(waitFor([&] { return github.initialTokenResolved(); }));
        EXPECT_FALSE(github.isAuthenticated());
        // The write to the keyring is asynchronous, so the check below polls secret-tool.
        github.setToken("typed");
        EXPECT_TRUE(waitFor([] { return lookup("oauth-token") == "typed"; }));
    }
    // The first client is destroyed at the brace above, so this one can only get "typed" from the
    // keyring.
    GitHubClient next;
    next.resolveToken();
    ASSERT_TRUE(waitFor([&] { return next.initialTokenResolved(); }));
    EXPECT_EQ(next.token(), "typed");
    next.logout();
    EXPECT_TRUE(waitFor([] { return !lookup("oauth-token"); }));

    // The reset to defaults removes it through the controller's service.
    ASSERT_TRUE(saved("oauth-token", "again"));
    GitPanelService().deleteCodeHostingToken();
    EXPECT_TRUE(waitFor([] { return !lookup("oauth-token"); }));
}
