/*
 * Keeps visited addresses in Defaults as a JSON array read through storedrecords, turns typed text
 * into an entry with a scheme, and answers suggestions from the list. storeVisit reads the stored
 * array, applies visited to its text elements and writes them back, with any non-text elements
 * after them unchanged.
 */
#include "webpicker/UrlHistory.h"

#include "platform/Defaults.h"

namespace urlhistory {

namespace {

const RecordCodec<QString>& codec() {
    // Only JSON strings decode; other elements come back as records without a value, which
    // storeVisit keeps as their raw text.
    static const RecordCodec<QString> codec{
        [](const QJsonValue& value) -> std::optional<QString> {
            if (!value.isString()) return std::nullopt;
            return value.toString();
        },
        [](const QString& url) { return jsontext::quote(url); },
        {},
    };
    return codec;
}

} // namespace

QList<StoredRecord<QString>> load(Defaults& defaults) {
    return storedrecords::read(storedrecords::parts(defaults, kHistoryKey, storedrecords::Shape::array),
                               codec());
}

void storeVisit(Defaults& defaults, const QString& typed) {
    const QList<StoredRecord<QString>> records = load(defaults);
    const QStringList before = storedrecords::values(records);
    const QStringList after = visited(before, typed);
    // An unchanged list, as for blank text or a revisit of the newest address, writes nothing.
    if (after == before) return;
    QVariantList list;
    for (const QString& url : after) list << url;
    for (const StoredRecord<QString>& record : records)
        if (!record.value) list << QVariant::fromValue(jsontext::RawJson{record.text});
    defaults.setValue(kHistoryKey, list);
}
QString trimBlanks(const QString& text) {
    qsizetype start = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

std::optional<QString> historyEntry(const QString& typed) {
    const QString text = trimBlanks(typed);
    if (text.isEmpty()) return std::nullopt;
    if (text.contains(QLatin1String("://"))) return text;
    const bool local = text.startsWith(QLatin1String("localhost")) ||
                       text.startsWith(QLatin1String("127.0.0.1")) ||
                       text.startsWith(QLatin1String("0.0.0.0"));
    return (local ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
}

QStringList visited(QStringList history, const QString& typed) {
    const std::optional<QString> url = historyEntry(typed);
    if (!url) return history;
    // removeAll before prepend keeps entries unique, so a revisit moves to the front instead of
    // appearing twice.
    history.removeAll(*url);
    history.prepend(*url);
    if (history.size() > kMaxEntries) history = history.mid(0, kMaxEntries);
    return history;
}

QStringList suggestions(const QStringList& history, const QString& query) {
    const QString q = trimBlanks(query).toLower();
    QStringList out;
    for (const QString& url : history) {
        // Stops at five matches, keeping the history's newest-first order.
        if (out.size() == kMaxSuggestions) break;
        if (q.isEmpty() || url.toLower().contains(q)) out << url;
    }
    return out;
}

} // namespace urlhistory
