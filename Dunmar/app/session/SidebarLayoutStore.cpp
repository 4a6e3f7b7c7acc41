/*
 * Merges the live sidebar order and panel heights into what the store already holds, working on
 * stored parts (key, text as written, parsed value) so that elements this program does not read
 * stay as written. write builds the merged lists, compares their texts and keys with the stored
 * ones, and sets a key only when they differ or nothing is stored under it. Values the live layout
 * owns go out as plain strings or numbers; every other part goes back as its RawJson text.
 */
#include "app/session/SidebarLayoutStore.h"

#include "app/session/SessionFormat.h"
#include "platform/Defaults.h"
#include "platform/DefaultsFormat.h"
#include "platform/StoredRecords.h"

#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace sidebarlayout {

namespace {

// The value a save writes for a part: what the live layout gave as its own type, what it kept as
// it was written.
QVariant valueOf(const jsontext::Part& part, bool own) {
    // Only a string or number the live layout owns is written as its own type; anything else keeps
    // its stored bytes.
    if (own && part.value.isString()) return part.value.toString();
    if (own && part.value.isDouble()) return part.value.toDouble();
    return QVariant::fromValue(jsontext::RawJson{part.text});
}

jsontext::Part made(const QString& key, const QJsonValue& value) {
    // An empty key marks an array element, which has no quoted key text.
    return {key, key.isEmpty() ? QByteArray() : jsontext::quote(key), jsontext::compact(value), value};
}

// Parsed values are not compared: two lists are the same only when every part would be written
// identically.
bool sameTexts(const QList<jsontext::Part>& a, const QList<jsontext::Part>& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].key != b[i].key) return false;
    return true;
}

std::optional<double> numberOf(const QJsonValue& value) {
    // Goes through the defaults' own conversion so that only what Defaults counts as a number
    // yields one; anything else gives none, which equals no height.
    const QVariant v = defaultsformat::fromJson(value);
    if (!Defaults::isNumber(v)) return std::nullopt;
    return v.toDouble();
}

} // namespace

QList<jsontext::Part> mergedOrder(const QList<jsontext::Part>& stored, const QStringList& live) {
    // The stored names the live order holds, in their stored order: their places are its. A
    // hand-written order may be long: each name is looked up once.
    const QSet<QString> known(live.begin(), live.end());
    const auto isKnown = [&](const jsontext::Part& element) {
        return element.value.isString() && known.contains(element.value.toString());
    };
    QSet<QString> placed;
    QSet<qsizetype> places;
    // Only the first occurrence of each live name becomes a place; a later duplicate is neither a
    // place nor unknown, so the second loop drops it. Example: stored ["b", 7, "a", "x"], live
    // ["a", "b", "c"]: places are 0 and 2, giving ["a", 7, "b", "x", "c"].
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (!isKnown(stored[i]) || placed.contains(stored[i].value.toString())) continue;
        placed.insert(stored[i].value.toString());
        places.insert(i);
    }
    QList<jsontext::Part> out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const jsontext::Part& element = stored[i];
        if (places.contains(i)) {
            // The stored text stands where it names the same panel.
            const QString& id = live[next++];
            out << (element.value.toString() == id ? element : made(QString(), id));
        } else if (!isKnown(element)) {
            out << element;
        }
    }
    // Live names no stored element held come last, in live order.
    for (; next < live.size(); ++next) out << made(QString(), live[next]);
    return out;
}

QList<jsontext::Part> mergedHeights(const QList<jsontext::Part>& stored, const QMap<QString, double>& live) {
    const auto part = [](const QString& key, double height) { return made(key, height); };
    QList<jsontext::Part> out;
    QSet<QString> written;
    for (const jsontext::Part& member : stored) {
        const auto it = live.constFind(member.key);
        // A member whose name the live layout lacks stays, whatever its value.
        if (it == live.constEnd()) {
            out << member;
            continue;
        }
        // A name stored twice keeps its first member only.
        if (written.contains(member.key)) continue;
        written.insert(member.key);
        // An equal number keeps its stored text; a different one, or a value that is no number, is
        // rewritten.
        out << (numberOf(member.value) == *it ? member : part(member.key, *it));
    }
    // New heights follow in the map's key order, that is sorted by name.
    for (auto it = live.begin(); it != live.end(); ++it)
        if (!written.contains(it.key())) out << part(it.key(), it.value());
    return out;
}

void write(Defaults& defaults, const QStringList& order, const QMap<QString, double>& heights) {
    const QList<jsontext::Part> storedOrder =
        storedrecords::parts(defaults, session::kSidebarOrder, storedrecords::Shape::array);
    const QList<jsontext::Part> elements = mergedOrder(storedOrder, order);
    // With nothing stored yet an empty merge still writes, so the key exists afterwards.
    if (!sameTexts(elements, storedOrder) || !defaults.hasStoredValue(session::kSidebarOrder)) {
        QVariantList list;
        const QSet<QString> known(order.begin(), order.end());
        for (const jsontext::Part& element : elements)
            list << valueOf(element, element.value.isString() && known.contains(element.value.toString()));
        defaults.setValue(session::kSidebarOrder, list);
    }

    // Nothing to say where the user set no height: what the store holds stays, whatever it is.
    if (heights.isEmpty()) return;
    const QList<jsontext::Part> storedHeights =
        storedrecords::parts(defaults, session::kSidebarPanelHeights, storedrecords::Shape::object);
    const QList<jsontext::Part> members = mergedHeights(storedHeights, heights);
    if (sameTexts(members, storedHeights) && defaults.hasStoredValue(session::kSidebarPanelHeights)) return;
    QVariantMap map;
    for (const jsontext::Part& member : members)
        map.insert(member.key, valueOf(member, heights.contains(member.key) && numberOf(member.value)));
    defaults.setValue(session::kSidebarPanelHeights, map);
}

} // namespace sidebarlayout
