#pragma once

#include "aiusage/AIUsageCache.h"
#include "aiusage/AIUsageData.h"
#include "aiusage/AIUsageLog.h"
#include "platform/HttpRequest.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class Defaults;
struct FetchResult;

// Polls the provider's usage endpoint with the command-line tool's token, keeps the last answer
// (also in the defaults, for the next start) and publishes every result through `onUpdate`.
// Main thread.
class AIUsageManager : public QObject {
    Q_OBJECT
public:
    static inline const QString& kCacheKey = aiusagecache::kKey;
    static inline const QString kDefaultBaseUrl = QStringLiteral("https://api.anthropic.com");
    static constexpr int kRequestTimeoutMs = 60000;
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    // The status while no token was found: nothing could be asked.
    static constexpr int kNoTokenStatus = -1;
    // The longest wait a Retry-After can ask for: a server's answer never keeps the badge from
    // asking for longer.
    static constexpr qint64 kMaxRetryAfterSeconds = 3600;

    explicit AIUsageManager(Defaults& defaults, QObject* parent = nullptr);

    // Called with a snapshot after an answer was read and after `loadCachedData`, with none when
    // there is no token or the token was refused; not called for other failures.
    std::function<void(const std::optional<AIUsageData>&)> onUpdate;
    // Called when a request ends in a failure (`lastFailure` says which), or gives an answer older
    // than one already shown: whatever waited for it (the refresh button) is free again.
    std::function<void()> onFailure;
    // How long the whole answer may take; tests shorten it.
    int answerTimeLimitMs = kRequestTimeoutMs;
    // Called once a run with a text for the user: the credentials file can be read by other users
    // (it is used all the same, as ssh uses such a key).
    std::function<void(const QString&)> onNotice;

    // Where "/api/oauth/usage" is asked; and the authorities trusted besides the system's (a test's
    // own certificate).
    void setBaseUrl(const QUrl& url) { baseUrl_ = url; }
    void setTlsTrust(const TlsTrust& trust) { tls_ = trust; }
    void setLogPath(const QString& path) { log_ = AIUsageLog(path); }
    QString logPath() const { return log_.path(); }

    // The token as last read; the credentials are read again only after a reset (a refused
    // token) or, when none was found, on a manual refresh.
    std::optional<QString> readToken();
    bool hasToken() { return readToken().has_value(); }
    void clearData();

    void loadCachedData();
    // One request. `manual` (the popover's refresh) reads the credentials again when the last
    // reading found no token, so that signing in later needs no restart. Before the time a rate
    // limit asked for (Retry-After) none goes: a poll's tick is skipped (one try is made at that
    // time while polling), a manual refresh is answered with the failure that says when.
    void fetchUsage(bool manual = false);
    void startPolling(double intervalSeconds = 60);
    void stopPolling();
    // Restarts running polling at the new interval (and fetches at once); nothing while stopped.
    void updateInterval(double intervalSeconds);

    const std::optional<AIUsageData>& latestData() const { return latestData_; }
    // The HTTP status of the last answer; 0 before the first, kNoTokenStatus while there is no token.
    int lastStatusCode() const { return lastStatusCode_; }
    // Why the newest request gave nothing to show; none once an answer has been shown since.
    const std::optional<AIUsageFailure>& lastFailure() const { return lastFailure_; }
    bool isPolling() const { return pollTimer_.isActive(); }
    // When the next request may go, after a rate limit that said; none when it may go now.
    std::optional<QDateTime> retryAt() const;
    int pollIntervalMs() const { return pollTimer_.interval(); }
    // Requests sent so far (the tests count them).
    int requestsSent() const { return requestsSent_; }

private:
    void setLatestData(const AIUsageData& data);
    void handleReply(const FetchResult& result, quint64 sequence);
    void fail(AIUsageFailure failure, quint64 sequence);
    void scheduleRetry();
    // Tells tokens apart without keeping a second copy of one.
    static QString tokenFingerprint(const QString& token);

    Defaults& defaults_;
    QUrl baseUrl_{kDefaultBaseUrl};
    TlsTrust tls_;
    AIUsageLog log_;
    std::optional<AIUsageData> latestData_;
    int lastStatusCode_ = 0;
    std::optional<AIUsageFailure> lastFailure_;
    QTimer pollTimer_;
    QTimer retryTimer_;
    std::optional<QDateTime> retryAt_;
    std::optional<QString> cachedToken_;
    bool tokenChecked_ = false;
    bool notedReadableByOthers_ = false;
    LocText tokenProblem_;
    // Requests are numbered as they go out; an answer older than one already applied is dropped,
    // so a slow early answer cannot overwrite a newer one.
    quint64 nextSequence_ = 1;
    quint64 newestApplied_ = 0;
    int requestsSent_ = 0;
};
