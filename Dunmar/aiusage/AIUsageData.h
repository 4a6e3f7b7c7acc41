#pragma once

#include "localisation/LocText.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

// One usage window: how much of its allowance is used, in percent, and when it starts afresh.
struct AIUsageCategory {
    double utilization = 0;
    std::optional<QDateTime> resetsAt;

    bool operator==(const AIUsageCategory&) const = default;
};

// One answer of the usage endpoint.
struct AIUsageData {
    std::optional<AIUsageCategory> fiveHour;
    std::optional<AIUsageCategory> sevenDay;
    std::optional<AIUsageCategory> sevenDayOpus;
    std::optional<AIUsageCategory> sevenDaySonnet;
    bool extraUsageEnabled = false;
    std::optional<double> extraUsageUtilization;
    QDateTime fetchedAt;

    bool operator==(const AIUsageData&) const = default;

    // The stored form: the field names as keys, absent windows left out, dates as seconds since
    // 2001-01-01 00:00:00 UTC. Reading needs "extraUsageEnabled", "fetchedAt" and every present
    // window's "utilization".
    QJsonObject toJson() const;
    static std::optional<AIUsageData> fromJson(const QJsonObject& object);
};

// Why the last request gave nothing to show, or why none went. Kept until an answer is shown again.
struct AIUsageFailure {
    enum class Kind {
        noAnswer,   // no connection, a time-out
        cutShort,   // the answer broke off, or passed its size limit
        httpStatus, // an error status (other than a refused token)
        unreadable, // 200, but no JSON object
        noToken,    // no usable token: `reason` says what is wrong with it or with its file
    };
    Kind kind = Kind::noAnswer;
    int httpStatus = 0;
    QDateTime at = {};
    // When the server asked to be left alone until (Retry-After): no request goes before then.
    std::optional<QDateTime> retryAt = {};
    // noToken: what is wrong with the token; cutShort and noAnswer: why the answer did not come whole.
    LocText reason = {};
};
namespace aiusage {

// The endpoint's answer: "five_hour", "seven_day", "seven_day_opus", "seven_day_sonnet" and
// "extra_usage"; other keys are ignored. `fetchedAt` is `now`.
AIUsageData parseUsageJSON(const QJsonObject& object, const QDateTime& now);
// An ISO 8601 date-time with or without fractional seconds; none for anything else.
std::optional<QDateTime> parseResetDate(const QString& text);
// The seconds a Retry-After value asks to wait from `now`: a number of seconds, or an HTTP date
// (one in the past is 0); none for anything else.
std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now);

// Seconds since 2001-01-01 00:00:00 UTC, the epoch of the stored dates.
double toReferenceSeconds(const QDateTime& date);
QDateTime fromReferenceSeconds(double seconds);

} // namespace aiusage
