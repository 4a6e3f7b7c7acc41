/*
 * Converts usage answers between three forms: the endpoint's JSON, AIUsageData, and the stored
 * JSON. It also reads the date texts and Retry-After values that come with answers. parseUsageJSON
 * accepts a loose answer: a missing or mistyped value becomes an absent window, 0, false or none.
 * AIUsageData::fromJson refuses the whole stored object when any member has the wrong type. Stored
 * dates count seconds from the reference epoch, and each stored window is found by its position in
 * kCategoryKeys.
 */
#include "aiusage/AIUsageData.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

namespace aiusage {

namespace {

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 kReferenceEpochMs = 978307200000LL;

// The positions here must match the field arrays in toJson and categoryField, because index i
// names the same window in all three.
const char* const kCategoryKeys[] = {"fiveHour", "sevenDay", "sevenDayOpus", "sevenDaySonnet"};

// A percentage the answer gives: a number, and a finite one (a number too large for a double
// reads as infinite), else none.
std::optional<double> percentOf(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble())) return std::nullopt;
    return value.toDouble();
}

std::optional<AIUsageCategory> parseCategory(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isObject()) return std::nullopt;
    const QJsonObject window = value.toObject();
    AIUsageCategory category;
    // A window whose "utilization" is missing or not a number still counts as present, with 0
    // percent.
    category.utilization = percentOf(window.value(QLatin1String("utilization"))).value_or(0);
    const QJsonValue resets = window.value(QLatin1String("resets_at"));
    // A "resets_at" that is not a string, or not a date in the accepted form, leaves resetsAt
    // empty and keeps the window.
    if (resets.isString()) category.resetsAt = parseResetDate(resets.toString());
    return category;
}

} // namespace

double toReferenceSeconds(const QDateTime& date) {
    // Dates before the reference epoch give negative seconds. One minute after it gives 60.0.
    return double(date.toMSecsSinceEpoch() - kReferenceEpochMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds) {
    // Rounds to the nearest millisecond: 12.3456 seconds gives about 12345.6 ms, stored as 12346
    // ms, with the result in UTC.
    return QDateTime::fromMSecsSinceEpoch(kReferenceEpochMs + qint64(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

std::optional<QDateTime> parseResetDate(const QString& text) {
    // The internet date-time form: a full date, "T", a full time with optional fractional seconds
    // (any number of digits), and "Z" or an offset. Qt reads more than that, so the form is checked
    // first.
    static const QRegularExpression kForm(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}[Tt]\d{2}:\d{2}:\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = kForm.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // Qt keeps milliseconds; finer digits are cut rather than refused.
    QString fraction = match.captured(2);
    // The captured fraction includes its dot, so four characters means the dot plus three digits:
    // ".123456" becomes ".123".
    if (fraction.size() > 4) fraction.truncate(4);
    QString zone = match.captured(3);
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) zone = QStringLiteral("Z");
    // toUpper turns a lowercase "t" separator into "T" and leaves the digits and dashes unchanged.
    const QString normal = match.captured(1).toUpper() + fraction + zone;
    // A text can match the form and still name no real time, such as month 13 or hour 25. Qt then
    // gives an invalid date, and the answer is none.
    const QDateTime date = QDateTime::fromString(normal, Qt::ISODateWithMs);
    if (!date.isValid()) return std::nullopt;
    // The result is in UTC whatever offset the text gave.
    return date.toUTC();
}

// A missing window is left absent. Without an "extra_usage" object, extraUsageEnabled stays false
// and extraUsageUtilization stays none. An "is_enabled" that is not a boolean reads as false.
AIUsageData parseUsageJSON(const QJsonObject& object, const QDateTime& now) {
    AIUsageData data;
    data.fiveHour = parseCategory(object, "five_hour");
    data.sevenDay = parseCategory(object, "seven_day");
    data.sevenDayOpus = parseCategory(object, "seven_day_opus");
    data.sevenDaySonnet = parseCategory(object, "seven_day_sonnet");
    const QJsonValue extra = object.value(QLatin1String("extra_usage"));
    if (extra.isObject()) {
        const QJsonObject e = extra.toObject();
        const QJsonValue enabled = e.value(QLatin1String("is_enabled"));
        data.extraUsageEnabled = enabled.isBool() && enabled.toBool();
        data.extraUsageUtilization = percentOf(e.value(QLatin1String("utilization")));
    }
    data.fetchedAt = now;
    return data;
}

std::optional<qint64> retryAfterSeconds(const QByteArray& value, const QDateTime& now) {
    const QString text = QString::fromLatin1(value).trimmed();
    // delta-seconds: digits only.
    static const QRegularExpression kSeconds(QStringLiteral("^\\d{1,18}$"));
    // At most 18 digits, so toLongLong cannot overflow qint64, whose largest value has 19 digits.
    // Surrounding whitespace was trimmed away above.
    if (kSeconds.match(text).hasMatch()) return text.toLongLong();
    // An HTTP date in its one current form: "Sun, 06 Nov 1994 08:49:37 GMT".
    static const QRegularExpression kDate(QStringLiteral(
        "^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d{2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\\d{4}) "
        "(\\d{2}):(\\d{2}):(\\d{2}) GMT$"));
    const QRegularExpressionMatch m = kDate.match(text);
    if (!m.hasMatch()) return std::nullopt;
    static const QStringList kMonths =
        QStringLiteral("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec").split(u' ');
    // The pattern admits only names in kMonths, so indexOf finds each one, and the +1 turns the
    // 0-based index into the month number.
    const QDate date(m.captured(4).toInt(), int(kMonths.indexOf(m.captured(3))) + 1, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    // Values that fit the pattern can still give an invalid QDate or QTime, such as day 31 in a
    // 30-day month or hour 99; those give none.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // A date already past gives a negative secsTo, which is raised to 0.
    return std::max<qint64>(0, now.secsTo(QDateTime(date, time, Qt::UTC)));
}

} // namespace aiusage

namespace {

// `i` must be 0 to 3, in the same order as kCategoryKeys.
std::optional<AIUsageCategory>* categoryField(AIUsageData& data, int i) {
    std::optional<AIUsageCategory>* fields[] = {&data.fiveHour, &data.sevenDay, &data.sevenDayOpus,
                                                &data.sevenDaySonnet};
    return fields[i];
}

} // namespace

// Absent windows, absent reset dates and an absent extra utilization are left out.
// "extraUsageEnabled" and "fetchedAt" are always written, because fromJson requires both.
QJsonObject AIUsageData::toJson() const {
    QJsonObject object;
    const std::optional<AIUsageCategory>* fields[] = {&fiveHour, &sevenDay, &sevenDayOpus, &sevenDaySonnet};
    for (int i = 0; i < 4; ++i) {
        const std::optional<AIUsageCategory>& category = *fields[i];
        if (!category) continue;
        QJsonObject window{{QStringLiteral("utilization"), category->utilization}};
        if (category->resetsAt)
            window.insert(QStringLiteral("resetsAt"), aiusage::toReferenceSeconds(*category->resetsAt));
        object.insert(QLatin1String(aiusage::kCategoryKeys[i]), window);
    }
    object.insert(QStringLiteral("extraUsageEnabled"), extraUsageEnabled);
    if (extraUsageUtilization) object.insert(QStringLiteral("extraUsageUtilization"), *extraUsageUtilization);
    object.insert(QStringLiteral("fetchedAt"), aiusage::toReferenceSeconds(fetchedAt));
    return object;
}

// An absent or null window is skipped. A window of any other non-object type, or one whose
// utilization is not a number, makes the whole result none, not just that window.
std::optional<AIUsageData> AIUsageData::fromJson(const QJsonObject& object) {
    AIUsageData data;
    for (int i = 0; i < 4; ++i) {
        const QJsonValue value = object.value(QLatin1String(aiusage::kCategoryKeys[i]));
        if (value.isUndefined() || value.isNull()) continue;
        if (!value.isObject()) return std::nullopt;
        const QJsonObject window = value.toObject();
        const QJsonValue utilization = window.value(QLatin1String("utilization"));
        if (!utilization.isDouble()) return std::nullopt;
        AIUsageCategory category;
        category.utilization = utilization.toDouble();
        const QJsonValue resets = window.value(QLatin1String("resetsAt"));
        if (resets.isDouble())
            category.resetsAt = aiusage::fromReferenceSeconds(resets.toDouble());
        else if (!resets.isUndefined() && !resets.isNull())
            return std::nullopt;
        *categoryField(data, i) = category;
    }
    const QJsonValue enabled = object.value(QLatin1String("extraUsageEnabled"));
    const QJsonValue fetched = object.value(QLatin1String("fetchedAt"));
    // These two members are required, unlike the windows and the extra utilization.
    if (!enabled.isBool() || !fetched.isDouble()) return std::nullopt;
    data.extraUsageEnabled = enabled.toBool();
    const QJsonValue extra = object.value(QLatin1String("extraUsageUtilization"));
    if (extra.isDouble())
        data.extraUsageUtilization = extra.toDouble();
    else if (!extra.isUndefined() && !extra.isNull())
        return std::nullopt;
    data.fetchedAt = aiusage::fromReferenceSeconds(fetched.toDouble());
    return data;
}
