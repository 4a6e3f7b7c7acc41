/*
 * Talks to the code-hosting REST API for the git panel. It finds a token once, from the
 * command-line tool first and then the keyring store, and builds GET requests that follow
 * redirects themselves and turn bodies into JSON answers. fetchRemoteDataIfNeeded reads the
 * folder's origin off the GUI thread and starts three list requests at once. Their results are
 * copied into `cache` only when all three are in and no clearCache ran meanwhile. createRepo posts
 * a new repository and hands back its clone address only after checking that it names one of git's
 * own transports.
 */
#include "git/GitHubClient.h"

#include "git/ChildProcess.h"
#include "git/GitHubJson.h"
#include "git/GitHubKeychainStore.h"
#include "git/GitReader.h"
#include "git/GitRunner.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "localisation/PlatformTexts.h"
#include "platform/FetchData.h"
#include "platform/OffThread.h"

#include <QJsonObject>
#include <QPointer>
#include <memory>

namespace {

// Percent-encodes one path or query piece so that it stays a single segment: the branch
// "feature/x" becomes "feature%2Fx".
QString encoded(const QString& piece) {
    return QString::fromLatin1(QUrl::toPercentEncoding(piece));
}

// The service's address for a new repository, which git is then given to push to: a URL of one of
// git's own network or file transports. Anything else ("ext::<command>", "<helper>::<address>", a
// word git would read as an option) would have git run a program it names wherever the
// repository's configuration allows that transport.
std::optional<QString> cloneAddress(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    // Text over 2048 characters is refused before it is parsed.
    if (text.size() > 2048) return std::nullopt;
    // Any control character (below 0x20, or DEL) rejects the address, so a line break cannot slip
    // into what git is given.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    // StrictMode makes QUrl reject malformed escapes and invalid characters instead of repairing
    // them.
    const QUrl url(text, QUrl::StrictMode);
    static const QStringList kTransports{"https", "http", "ssh", "git", "file"};
    // A URL with no scheme, such as a word beginning with "-", has an empty scheme and is refused
    // like any scheme outside the five.
    if (!url.isValid() || !kTransports.contains(url.scheme())) return std::nullopt;
    return text;
}

// Only these five statuses are followed; any other answer, 304 included, goes back to the caller
// as it is.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(-1) == b.port(-1);
}

} // namespace

GitHubClient::GitHubClient(GitHubEndpoints endpoints, QObject* parent)
    : QObject(parent), endpoints_(std::move(endpoints)) {}

void GitHubClient::resolveToken() {
    // The lookup runs at most once per client, even when called again while it is still under way.
    if (tokenLookupStarted_) return;
    tokenLookupStarted_ = true;
    const int limit = endpoints_.cliTimeLimitMs;
    // ghCliToken blocks on a child process, so it runs off the GUI thread and its answer is handed
    // to the second lambda.
    offthread::run(
        this, [limit] { return ghCliToken(limit); },
        [this](std::optional<QString> cliToken) {
            // A token set by setToken or logout in the meantime wins over the lookup's.
            // keyringUnavailable_ and initialTokenResolved_ are set either way, and the hook
            // fires.
            auto settle = [this](std::optional<QString> found, std::optional<ModuleFault> unavailable) {
                if (!tokenChosen_) token_ = std::move(found);
                keyringUnavailable_ = std::move(unavailable);
                initialTokenResolved_ = true;
                if (onInitialTokenResolved) onInitialTokenResolved();
            };
            // A token from the command-line tool ends the search: the keyring is not asked and no
            // keyring fault is recorded.
            if (cliToken) {
                settle(cliToken, std::nullopt);
                return;
            }
            // The keyring answers later and the client may be gone by then; the QPointer turns
            // that answer into nothing.
            QPointer<GitHubClient> self(this);
            GitHubKeychainStore::load(
                tokenKey(),
                [self, settle](std::optional<QString> stored, const std::optional<ModuleFault>& unavailable) {
                    if (self) settle(std::move(stored), unavailable);
                });
        });
}

void GitHubClient::setToken(const QString& token,
                            std::function<void(bool, const std::optional<ModuleFault>&)> kept) {
    // Marking the choice first keeps a keyring answer still due from resolveToken from replacing
    // this token. An empty token is not saved, so `kept` is never called for it.
    tokenChosen_ = true;
    token_ = token;
    if (!token.isEmpty()) GitHubKeychainStore::save(tokenKey(), token, std::move(kept));
}

void GitHubClient::clearCache() {
    cache = RemoteCache();
    // Bumping the generation makes a fetchRemoteDataIfNeeded still collecting its lists drop them
    // instead of filling the emptied cache.
    ++cacheGeneration_;
}

void GitHubClient::logout() {
    // tokenChosen_ keeps a late initial lookup from signing the client back in.
    tokenChosen_ = true;
    token_.reset();
    username_.reset();
    clearCache();
    GitHubKeychainStore::deleteKey(tokenKey());
}

QUrl GitHubClient::tokenPageUrl() const {
    return QUrl(QStringLiteral("https://%1/settings/tokens/new?scopes=repo&description=Dunmar")
                    .arg(endpoints_.webHost));
}

std::optional<QString> GitHubClient::ghCliToken(int timeLimitMs) {
    // A failed run, a missing tool and blank output all give no token; trimming removes the
    // trailing newline.
    const ChildRun run = runChild(QStringLiteral("/usr/bin/env"), {"gh", "auth", "token"}, QString(),
                                  QProcessEnvironment::systemEnvironment(), timeLimitMs);
    if (!run.succeeded()) return std::nullopt;
    const QString token = QString::fromUtf8(run.out).trimmed();
    if (token.isEmpty()) return std::nullopt;
    return token;
}

std::optional<OwnerRepo> GitHubClient::originOwnerRepo(const QString& cwd, const QString& host,
                                                       int timeLimitMs) {
    GitTimeLimits limits;
    limits.localMs = timeLimitMs;
    // Reads the remotes with the repository reader, within the given limit. Only "origin" counts,
    // and extractOwnerRepo decides whether its URL names a repository on `host`.
    const gitreader::ReaderRun run = gitreader::look(gitreader::Look::remotes, cwd, limits);
    if (!run.answer) return std::nullopt;
    for (const auto& [name, url] : run.answer->remotes)
        if (name == u"origin") return extractOwnerRepo(url.trimmed(), host);
    return std::nullopt;
}

// ---- Requests -----------------------------------------------------------------------------------

QUrl GitHubClient::apiUrl(const QString& path) const {
    // Trailing slashes are dropped so that a base ending in "/" plus "/user" gives no double
    // slash. Rejoining strictly makes a malformed path yield an invalid URL, which apiGet reports.
    QString base = endpoints_.apiBase.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl::fromEncoded((base + path).toUtf8(), QUrl::StrictMode);
}

QString GitHubClient::repoPath(const QString& owner, const QString& repo) {
    // Gives "/repos/<owner>/<repo>", each part encoded so that neither can add path segments or a
    // query.
    return QStringLiteral("/repos/") + encoded(owner) + QLatin1Char('/') + encoded(repo);
}

HttpRequest GitHubClient::request(const QUrl& url, bool withToken) const {
    HttpRequest req(url);
    // Redirects are followed here, not by the network layer, which would carry the token along
    // to whatever host the answer names.
    req.redirects = HttpRequest::Redirects::manual;
    req.transferTimeoutMs = endpoints_.transferTimeoutMs;
    req.setHeader("Accept", "application/vnd.github+json");
    // The token goes only with requests that ask for it, and only when one is set.
    if (withToken && token_) req.setHeader("Authorization", "Bearer " + token_->toUtf8());
    return req;
}

void GitHubClient::getFollowingRedirects(const QUrl& url, bool withToken, int hopsLeft,
                                         std::function<void(FetchResult)> done) {
    QPointer<GitHubClient> self(this);
    // Follows at most hopsLeft redirects here. A relative Location is resolved against the current
    // URL, and the token stays only while the next hop has the same origin; once dropped, it stays
    // off for every later hop. When the hops run out or the client is gone, the redirect answer
    // itself reaches done.
    fetchData(request(url, withToken), this, [self, url, withToken, hopsLeft, done](FetchResult result) {
        if (self && result.ok() && isRedirect(result.httpStatus) && result.redirectTarget.isValid() &&
            hopsLeft > 0) {
            const QUrl next = url.resolved(result.redirectTarget);
            self->getFollowingRedirects(next, withToken && sameOrigin(url, next), hopsLeft - 1, done);
            return;
        }
        done(std::move(result));
    });
}

void GitHubClient::apiGet(const QString& path, std::function<void(ApiAnswer)> done) {
    // httpStatus stays 0 when no request was made, so fetchUser does not read these answers as a
    // refused token.
    if (!isAuthenticated()) {
        done({std::nullopt, 0, qs(Loc::gitNotSignedIn())});
        return;
    }
    const QUrl url = apiUrl(path);
    if (!url.isValid()) {
        done({std::nullopt, 0, qs(Loc::gitInvalidUrl())});
        return;
    }
    // At most five redirects, starting with the token.
    getFollowingRedirects(url, true, 5, [done](FetchResult result) {
        ApiAnswer answer;
        answer.httpStatus = result.httpStatus;
        // Only a 2xx body that parses fills json; a transport failure, any other status or bad
        // JSON fills error. httpStatus is kept in every case.
        if (!result.ok()) {
            answer.error = fetchErrorText(*result.error);
        } else if (result.httpStatus < 200 || result.httpStatus > 299) {
            answer.error = qs(Loc::gitHttpError(result.httpStatus));
        } else {
            QJsonParseError parseError;
            QJsonDocument json = QJsonDocument::fromJson(result.data, &parseError);
            if (parseError.error == QJsonParseError::NoError)
                answer.json = std::move(json);
            else
                answer.error = parseError.errorString();
        }
        done(std::move(answer));
    });
}

void GitHubClient::fetchUser(std::function<void(UserLookup)> done) {
    QPointer<GitHubClient> self(this);
    apiGet(QStringLiteral("/user"), [self, done](ApiAnswer answer) {
        UserLookup lookup;
        // Only 401 and 403 mark the token rejected; a network or server failure leaves the outcome
        // failed.
        if (answer.httpStatus == 401 || answer.httpStatus == 403) {
            lookup.outcome = UserLookup::Outcome::rejected;
            lookup.error = answer.error;
        } else if (!answer.json || !answer.json->isObject()) {
            lookup.error = answer.error.isEmpty() ? qs(Loc::gitUnexpectedAnswer()) : answer.error;
        } else {
            const QJsonValue login = answer.json->object().value(QLatin1String("login"));
            if (login.isString()) {
                lookup.outcome = UserLookup::Outcome::signedIn;
                lookup.login = login.toString();
            } else {
                lookup.error = qs(Loc::gitUnexpectedAnswer());
            }
            // username_ follows each object answer, its login or none; error answers leave it as
            // it was.
            if (self)
                self->username_ = login.isString() ? std::optional<QString>(login.toString()) : std::nullopt;
        }
        if (done) done(lookup);
    });
}

void GitHubClient::fetchPRs(const QString& owner, const QString& repo,
                            std::function<void(QList<PullRequestInfo>)> done) {
    // The lists ask for small pages: ten open pull requests, eight commits and five runs. Any
    // failure gives an empty list, not an error.
    apiGet(repoPath(owner, repo) + QStringLiteral("/pulls?state=open&per_page=10"),
           [done](ApiAnswer a) { done(a.json ? parsePullRequests(*a.json) : QList<PullRequestInfo>()); });
}

void GitHubClient::fetchRemoteCommits(const QString& owner, const QString& repo, const QString& branch,
                                      std::function<void(QList<RemoteCommitInfo>)> done) {
    apiGet(repoPath(owner, repo) + QStringLiteral("/commits?sha=") + encoded(branch) +
               QStringLiteral("&per_page=8"),
           [done](ApiAnswer a) { done(a.json ? parseRemoteCommits(*a.json) : QList<RemoteCommitInfo>()); });
}

void GitHubClient::fetchWorkflowRuns(const QString& owner, const QString& repo,
                                     std::function<void(QList<WorkflowRunInfo>)> done) {
    apiGet(repoPath(owner, repo) + QStringLiteral("/actions/runs?per_page=5"),
           [done](ApiAnswer a) { done(a.json ? parseWorkflowRuns(*a.json) : QList<WorkflowRunInfo>()); });
}

void GitHubClient::fetchRemoteDataIfNeeded(const QString& cwd, const QString& branch,
                                           std::function<void()> done) {
    auto finish = [done] {
        if (done) done();
    };
    // With the default 30.0, a fetch 29 s old is reused and one 31 s old is not. An invalid
    // lastFetch, as markCacheStale leaves it, always counts as stale.
    const bool fresh = cache.lastFetch.isValid() &&
                       cache.lastFetch.msecsTo(QDateTime::currentDateTimeUtc()) < qint64(cacheTTL * 1000);
    // One refresh at a time: the three answers of an earlier one are still being collected.
    if (!isAuthenticated() || fresh || remoteFetchRunning_) {
        finish();
        return;
    }
    remoteFetchRunning_ = true;
    // A clearCache before all three answers arrive changes the generation, and the collected
    // results are then dropped.
    const quint64 generation = cacheGeneration_;
    offthread::run(
        this,
        [cwd, host = endpoints_.webHost, limit = endpoints_.gitTimeLimitMs] {
            return originOwnerRepo(cwd, host, limit);
        },
        [this, branch, generation, finish](std::optional<OwnerRepo> found) {
            // With no origin on the service there is nothing to fetch; clearing the flag lets the
            // next call try again.
            if (!found) {
                remoteFetchRunning_ = false;
                finish();
                return;
            }
            // Answers collect in a separate cache, so `cache` never mixes old and new lists.
            auto fresh = std::make_shared<RemoteCache>();
            auto pending = std::make_shared<int>(3);
            QPointer<GitHubClient> self(this);
            auto oneDone = [self, fresh, pending, generation, finish] {
                // The answer that brings the count to zero publishes. The running flag is cleared
                // even when the results are dropped, and finish runs whether or not the client
                // still exists.
                if (--*pending > 0) return;
                if (self) {
                    self->remoteFetchRunning_ = false;
                    if (generation == self->cacheGeneration_) {
                        fresh->lastFetch = QDateTime::currentDateTimeUtc();
                        self->cache = *fresh;
                    }
                }
                finish();
            };
            fetchPRs(found->owner, found->repo, [fresh, oneDone](QList<PullRequestInfo> l) {
                fresh->pullRequests = std::move(l);
                oneDone();
            });
            fetchRemoteCommits(found->owner, found->repo, branch,
                               [fresh, oneDone](QList<RemoteCommitInfo> l) {
                                   fresh->remoteCommits = std::move(l);
                                   oneDone();
                               });
            fetchWorkflowRuns(found->owner, found->repo, [fresh, oneDone](QList<WorkflowRunInfo> l) {
                fresh->workflowRuns = std::move(l);
                oneDone();
            });
        });
}

void GitHubClient::createRepo(const QString& name, bool isPrivate,
                              std::function<void(CreateRepoResult)> done) {
    // Signed out means no request is made at all.
    if (!isAuthenticated()) {
        done({false, qs(Loc::gitNotSignedIn())});
        return;
    }
    const QJsonObject body{{"name", name}, {"private", isPrivate}, {"auto_init", false}};
    // A redirect is not followed here: its answer is not 201, so it ends as an error.
    HttpRequest post = request(apiUrl(QStringLiteral("/user/repos")), true);
    post.verb = QByteArrayLiteral("POST");
    post.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    post.setHeader("Content-Type", "application/json");
    fetchData(post, this, [done](FetchResult result) {
        if (!result.ok()) {
            const QString why = fetchErrorText(*result.error);
            // A transport failure with no text of its own falls back to a generic network message.
            done({false, why.isEmpty() ? qs(Loc::gitNetworkError()) : why});
            return;
        }
        // An unparsable body gives an empty object, so the checks below fall through to the HTTP
        // status text.
        const QJsonObject answer = QJsonDocument::fromJson(result.data).object();
        const QJsonValue cloneUrl = answer.value(QLatin1String("clone_url"));
        const QJsonValue message = answer.value(QLatin1String("message"));
        // Only 201 with a string clone_url counts, and the address must also pass cloneAddress
        // before git is given it.
        if (result.httpStatus == 201 && cloneUrl.isString()) {
            if (const std::optional<QString> address = cloneAddress(cloneUrl))
                done({true, *address});
            else
                done({false, qs(Loc::gitInvalidUrl())});
        } else if (message.isString())
            done({false, message.toString()});
        else
            done({false, qs(Loc::gitHttpError(result.httpStatus))});
    });
}
