/*
 * Counts how often each palette command runs, in the settings store under one key, and picks the
 * commands that have run most for the empty palette. record reads the stored dictionary member by
 * member, bumps and prunes the whole-number counts, carries every other member through as its raw
 * text, then writes the merged map back. mostUsed reads the same key and ranks the given commands
 * by their counts. Both go through keyOf, so titles that differ only in a trailing parenthesised
 * value share one count.
 */
#include "palette/CommandUsage.h"

#include "platform/Defaults.h"
#include "platform/DefaultsFormat.h"
#include "platform/StoredRecords.h"

#include <algorithm>
#include <limits>

namespace commandusage {

namespace {

// A missing, non-integer or negative count reads as zero, so such an entry never ranks and is the
// first to be pruned.
qint64 countIn(const QVariantMap& counts, const QString& key) {
    const QVariant value = counts.value(key);
    return Defaults::isInteger(value) ? std::max<qint64>(0, value.toLongLong()) : 0;
}

} // namespace

QString keyOf(const QString& title) {
    const qsizetype open = title.indexOf(QStringLiteral(" ("));
    // open > 0 keeps a title that begins with " (" whole; "Opacity (99%)" finds open at 7 and
    // gives "Opacity", while "Zoom (x" does not end in ')' and stays whole.
    return (open > 0 && title.endsWith(QLatin1Char(')')) ? title.left(open) : title).trimmed();
}

void record(Defaults& defaults, const QString& title) {
    const QString key = keyOf(title);
    if (key.isEmpty()) return;
    // A count that is not a whole number (an edited file) is not trusted and not counted; it stays
    // in the store as it was written.
    QVariantMap counts, kept;
    for (const jsontext::Part& member :
         storedrecords::parts(defaults, kStoreKey, storedrecords::Shape::object)) {
        const QVariant value = defaultsformat::fromJson(member.value);
        if (Defaults::isInteger(value))
            counts.insert(member.key, value);
        else
            kept.insert(member.key, QVariant::fromValue(jsontext::RawJson{member.text}));
    }
    // Without this, the merge below would write an old non-integer value back over the fresh
    // count.
    kept.remove(key);
    const qint64 now = countIn(counts, key);
    // The count stops at the qint32 maximum instead of growing past it.
    counts.insert(key, now < std::numeric_limits<qint32>::max() ? now + 1 : now);
    while (counts.size() > kMaxCounted) {
        // The least used other than the one just counted; among equals the first in order.
        auto least = counts.end();
        // A strict < keeps the first of equal counts, in the map's key order.
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it.key() != key &&
                (least == counts.end() || countIn(counts, it.key()) < countIn(counts, least.key())))
                least = it;
        // Only the key just counted is left, so there is nothing more to remove.
        if (least == counts.end()) break;
        counts.erase(least);
    }
    // Non-integer members go back as they were and do not count toward kMaxCounted.
    counts.insert(kept);
    defaults.setValue(kStoreKey, counts);
}

std::vector<PaletteCommand> mostUsed(const Defaults& defaults, const std::vector<PaletteCommand>& commands,
                                     int limit) {
    const QVariantMap counts = defaults.dictionary(kStoreKey);
    std::vector<std::pair<qint64, const PaletteCommand*>> used;
    for (const PaletteCommand& command : commands)
        if (const qint64 n = countIn(counts, keyOf(command.title)); n > 0) used.emplace_back(n, &command);
    // Stable, so equal counts keep list order: A 3, B 5, C 3 gives B, A, C.
    std::stable_sort(used.begin(), used.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PaletteCommand> out;
    for (const auto& [n, command] : used) {
        if (int(out.size()) >= limit) break;
        out.push_back(*command);
    }
    return out;
}

} // namespace commandusage
