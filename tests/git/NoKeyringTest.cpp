// Signing in on a desktop without a keyring service: the token works for this run, and the sign-in
// says it will not be kept past quit (it used to be lost without a word).
#include "GitTestSupport.h"
#include "LocalHttpServer.h"
#include "git/GitHubKeychainStore.h"
#include "git/GitPanelActions.h"
#include "git/GitPanelModel.h"
#include "localisation/Loc.h"

#include <gtest/gtest.h>

using namespace gittest;

TEST(NoKeyring, ASignInSaysTheTokenIsKeptOnlyUntilQuit) {
    Sandbox box;
    const QString repo = makeRepo(box, "r");
    LocalHttpServer server;
    server.handler = [](const LocalHttpServer::Request&) { return jsonResponse(200, R"({"login":"octo"})"); };
    GitHubEndpoints endpoints;
    endpoints.apiBase = server.url();
    endpoints.transferTimeoutMs = 2000;
    GitPanelModel model(endpoints);
    GitPanelActions actions(model);
    actions.feedbackMs = 60000;
    model.startRefreshing(repo);
    model.github().resolveToken();
    ASSERT_TRUE(waitFor([&] { return model.github().initialTokenResolved() && !model.isRefreshing(); }));
    EXPECT_FALSE(model.github().isAuthenticated());

    actions.saveTokenClicked("typed-token");
    ASSERT_TRUE(waitFor([&] { return !actions.checkingToken(); }));
    EXPECT_TRUE(model.github().isAuthenticated()) << "signed in for this run";
    EXPECT_EQ(model.github().username(), "octo");
    ASSERT_TRUE(waitFor([&] { return actions.feedbackVisible(); }));
    EXPECT_EQ(actions.feedback().text(), QString::fromStdString(Loc::tokenNotKept()));
    EXPECT_FALSE(actions.feedback().success);

    // Nothing is there for the next start to find.
    std::optional<std::optional<QString>> stored;
    GitHubKeychainStore::load(
        GitHubClient::tokenKey(),
        [&](std::optional<QString> v, const GitHubKeychainStore::Unavailable&) { stored = v; });
    ASSERT_TRUE(waitFor([&] { return stored.has_value(); }));
    EXPECT_FALSE(stored->has_value());
}
