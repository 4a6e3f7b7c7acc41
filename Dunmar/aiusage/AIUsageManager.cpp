#include "aiusage/AIUsageManager.h"

#include "aiusage/AITokenStore.h"
#include "aiusage/AIUsageCache.h"
#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/Defaults.h"
#include "platform/FetchData.h"
#include "platform/LateResult.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QStringDecoder>
#include <cmath>

namespace {

constexpr int kLoggedBodyChars = 500;

} // namespace

AIUsageManager::AIUsageManager(Defaults& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    connect(&pollTimer_, &QTimer::timeout, this, [this] { fetchUsage(); });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { fetchUsage(); });
}

std::optional<QString> AIUsageManager::readToken() {
    if (!tokenChecked_) {
        AITokenStore::Notes notes;
        cachedToken_ = AITokenStore::readClaudeCodeToken(&notes);
        tokenChecked_ = true;
        tokenProblem_ = notes.problem;
        if (!notes.refused.isEmpty())
            log_.write(QStringLiteral("Credentials file not read (%1): %2")
                           .arg(notes.refused, AITokenStore::credentialsPath()));
        // Used all the same, as ssh uses a key that others may read; said once a run, not at
        // every reading.
        if (notes.facts.readableByOthers() && !notedReadableByOthers_) {
            notedReadableByOthers_ = true;
            const QString mode =
                QString::number(notes.facts.permissions, 8).rightJustified(4, QLatin1Char('0'));
            log_.write(
                QStringLiteral("Permissions %1 of %2 let other users read the token; chmod 600 keeps it "
                               "private")
                    .arg(mode, AITokenStore::credentialsPath()));
            // The log is for the curious; the user hears of it where they look.
            if (onNotice)
                onNotice(QString::fromStdString(Loc::credentialsReadableByOthers(
                    AITokenStore::credentialsPath().toStdString(), mode.toStdString())));
        }
    }
    return cachedToken_;
}

void AIUsageManager::clearData() {
    latestData_.reset();
    cachedToken_.reset();
    tokenChecked_ = false;
}

void AIUsageManager::setLatestData(const AIUsageData& data) {
    latestData_ = data;
    aiusagecache::store(defaults_, data);
}

void AIUsageManager::loadCachedData() {
    // Shown, not written again: the stored copy stays as it was until the server's next answer
    // replaces it. One that cannot be read is set aside, where the user finds it.
    const std::optional<AIUsageData> data = aiusagecache::load(defaults_);
    if (!data) return;
    latestData_ = *data;
    if (onUpdate) onUpdate(latestData_);
}

void AIUsageManager::fetchUsage(bool manual) {
    if (manual && tokenChecked_ && !cachedToken_) tokenChecked_ = false;
    const std::optional<QString> token = readToken();
    if (!token) {
        log_.write(QStringLiteral("No token found \u2014 stopping polling"));
        lastStatusCode_ = kNoTokenStatus;
        stopPolling();
        lastFailure_.reset();
        // A file that is there but gives no token says what is wrong with it.
        if (!tokenProblem_.isEmpty()) {
            log_.write(tokenProblem_());
            lastFailure_ = AIUsageFailure{
                AIUsageFailure::Kind::noToken, 0, QDateTime::currentDateTimeUtc(), {}, tokenProblem_};
        }
        if (onUpdate) onUpdate(std::nullopt);
        return;
    }
    if (const std::optional<QDateTime> wait = retryAt()) {
        log_.write(QStringLiteral("Rate limited \u2014 next try at %1").arg(wait->toString(Qt::ISODate)));
        // The poll's tick waits for the one try at that time; a refresh hears when that is.
        scheduleRetry();
        if (manual && onFailure) onFailure();
        return;
    }
    log_.write(QStringLiteral("Token loaded (%1 chars), fetching...").arg(token->size()));
    // A token found at last: what is shown now is the wait for its first answer.
    if (lastStatusCode_ == kNoTokenStatus) lastStatusCode_ = 0;

    QUrl url = baseUrl_;
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) +
                QStringLiteral("/api/oauth/usage"));
    HttpRequest request(url);
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.setHeader("anthropic-beta", "oauth-2025-04-20");
    request.transferTimeoutMs = kRequestTimeoutMs;
    request.tls = tls_;
    const quint64 sequence = nextSequence_++;
    ++requestsSent_;
    // The answer is about the account whose token asked: once the credentials are read afresh to
    // another token (a new sign-in) or let go, it says nothing about what is shown.
    const late::Target account(this, tokenFingerprint(*token), [this]() -> std::optional<QString> {
        if (!tokenChecked_ || !cachedToken_) return std::nullopt;
        return tokenFingerprint(*cachedToken_);
    });
    // The usage answer is a small JSON object; a server that sends on and on is cut off.
    fetchData(
        request, this,
        [this, sequence, account](const FetchResult& result) {
            // Dropped, it still frees whatever waited for it (the refresh button).
            if (!late::land(late::Path::usageRefresh, account, [&] { handleReply(result, sequence); }) &&
                onFailure)
                onFailure();
        },
        FetchOptions{{kMaxAnswerBytes, answerTimeLimitMs}, {}, {}});
}

QString AIUsageManager::tokenFingerprint(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QDateTime> AIUsageManager::retryAt() const {
    if (!retryAt_ || QDateTime::currentDateTimeUtc() >= *retryAt_) return std::nullopt;
    return retryAt_;
}

void AIUsageManager::scheduleRetry() {
    const std::optional<QDateTime> wait = retryAt();
    if (!wait || !pollTimer_.isActive() || retryTimer_.isActive()) return;
    // A moment past the time, so that the try is not a few milliseconds early.
    retryTimer_.start(int(std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(*wait) + 50, 0,
                                             kMaxRetryAfterSeconds * 1000 + 50)));
}

void AIUsageManager::fail(AIUsageFailure failure, quint64 sequence) {
    failure.at = QDateTime::currentDateTimeUtc();
    // A failure older than an answer shown since says nothing about now.
    if (sequence >= newestApplied_) lastFailure_ = std::move(failure);
    if (onFailure) onFailure();
}

void AIUsageManager::handleReply(const FetchResult& result, quint64 sequence) {
    // A cut answer, or none at all; an error status is an answer and handled below.
    if (!result.ok()) {
        log_.write(QStringLiteral("Network error: ") + fetchErrorText(*result.error));
        // Begun and broken off, or stopped at its limits, is a cut answer; the rest never came.
        const bool cut = result.error->cutOff() || result.httpStatus != 0;
        AIUsageFailure failure{cut ? AIUsageFailure::Kind::cutShort : AIUsageFailure::Kind::noAnswer,
                               result.httpStatus};
        // What the log says, for the popover to say too: which limit the answer passed, or how it
        // broke off.
        failure.reason = [error = *result.error] { return fetchErrorText(error); };
        return fail(std::move(failure), sequence);
    }
    if (sequence < newestApplied_) {
        if (onFailure) onFailure();
        return;
    }
    newestApplied_ = sequence;

    const int code = result.httpStatus;
    const QByteArray& body = result.data;
    log_.write(QStringLiteral("HTTP %1").arg(code));
    if (!body.isEmpty()) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(body);
        if (!decoder.hasError()) log_.write(QStringLiteral("Response: ") + text.left(kLoggedBodyChars));
    }
    lastStatusCode_ = code;

    if (code == 401 || code == 403) {
        // Read the credentials again next time: the tool may have signed in afresh.
        cachedToken_.reset();
        tokenChecked_ = false;
        lastFailure_.reset();
        if (onUpdate) onUpdate(std::nullopt);
        return;
    }
    if (code == 429) {
        // Asked to wait: no request goes before then, whoever asks, and while polling one goes then.
        AIUsageFailure limited{AIUsageFailure::Kind::httpStatus, code};
        if (const std::optional<qint64> seconds =
                aiusage::retryAfterSeconds(result.header("Retry-After"), QDateTime::currentDateTimeUtc())) {
            retryAt_ = QDateTime::currentDateTimeUtc().addSecs(std::min(*seconds, kMaxRetryAfterSeconds));
            limited.retryAt = retryAt();
            scheduleRetry();
        }
        return fail(limited, sequence);
    }
    retryAt_.reset();
    if (code != 200) return fail({AIUsageFailure::Kind::httpStatus, code}, sequence);
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (body.isEmpty() || !document.isObject())
        return fail({AIUsageFailure::Kind::unreadable, code}, sequence);
    lastFailure_.reset();
    setLatestData(aiusage::parseUsageJSON(document.object(), QDateTime::currentDateTimeUtc()));
    if (onUpdate) onUpdate(latestData_);
}

void AIUsageManager::startPolling(double intervalSeconds) {
    stopPolling();
    pollTimer_.start(int(std::lround(std::clamp(intervalSeconds, 1.0, 86400.0) * 1000)));
    fetchUsage();
}

void AIUsageManager::stopPolling() {
    pollTimer_.stop();
    retryTimer_.stop();
}

void AIUsageManager::updateInterval(double intervalSeconds) {
    if (pollTimer_.isActive()) startPolling(intervalSeconds);
}
