#include "platform/StoreMerge.h"

#include "platform/JsonText.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace storemerge {

namespace {

using jsonscan::Problem;

QString nameOf(const QByteArray& quoted) {
    const std::optional<QJsonValue> name = jsontext::parse(quoted);
    if (name && name->isString()) return name->toString();
    // A name that is no UTF-8: known by its bytes as far as they read, the same at every read.
    return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
}

// --- Records ------------------------------------------------------------------------------------

struct Record {
    QString id;
    QByteArray full;  // as written: a member with its name, an element as it stands
    QByteArray value; // its value as written
};

struct Records {
    std::vector<Record> items;
    QByteArray open, separator, close; // the text around and between the records
    QByteArray text;                   // the whole value as written
};

// The identity of an array's record: the text of its `identity` member, else its whole text.
QString identityOf(const QByteArray& record, const QString& identity) {
    if (!identity.isEmpty() && record.startsWith('{')) {
        if (const std::optional<jsonscan::Container> members = jsonscan::scan(record)) {
            for (auto it = members->items.rbegin(); it != members->items.rend(); ++it)
                if (nameOf(it->name) == identity)
                    return QLatin1Char('=') +
                           QString::fromUtf8(record.mid(it->valueStart, it->end - it->valueStart));
        }
    }
    return QLatin1Char('#') + QString::fromUtf8(record);
}

std::optional<Records> recordsOf(const QByteArray& value, const RecordRule& rule) {
    Records out;
    out.text = value;
    QByteArray text = value;
    if (rule.shape == RecordRule::Shape::arrayInText) {
        const std::optional<QJsonValue> string = jsontext::parse(value);
        if (!string || !string->isString()) return std::nullopt;
        text = string->toString().toUtf8();
    }
    const std::optional<jsonscan::Container> scanned = jsonscan::scan(text);
    const char open = rule.shape == RecordRule::Shape::object ? '{' : '[';
    if (!scanned || scanned->open != open) return std::nullopt;
    const auto& items = scanned->items;
    const qsizetype first = items.empty() ? scanned->closeAt : items.front().start;
    out.open = text.mid(scanned->openAt, first - scanned->openAt);
    const qsizetype last = items.empty() ? scanned->openAt + 1 : items.back().end;
    out.close = text.mid(last, scanned->closeAt + 1 - last);
    if (items.empty()) out.open = text.mid(scanned->openAt, 1);
    out.separator = items.size() >= 2 ? text.mid(items[0].end, items[1].start - items[0].end) : ",";
    QHash<QString, int> seen;
    for (const jsonscan::Item& item : items) {
        Record record;
        record.full = text.mid(item.start, item.end - item.start);
        record.value = text.mid(item.valueStart, item.end - item.valueStart);
        record.id = rule.shape == RecordRule::Shape::object ? QLatin1Char('=') + nameOf(item.name)
                                                            : identityOf(record.value, rule.identity);
        // A second record of the same identity is a record of its own.
        const int n = seen[record.id]++;
        if (n > 0) record.id += QStringLiteral("\x01") + QString::number(n);
        out.items.push_back(std::move(record));
    }
    return out;
}

QByteArray layOut(const std::vector<Record>& items, const Records& layout, const RecordRule& rule) {
    QByteArray text = layout.open;
    if (items.empty() && text.size() > 1) text = text.left(1);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) text += layout.separator.isEmpty() ? QByteArray(",") : layout.separator;
        text += items[i].full;
    }
    text += items.empty() ? layout.close.right(1) : layout.close;
    if (rule.shape == RecordRule::Shape::arrayInText) return jsontext::quote(QString::fromUtf8(text));
    return text;
}

// Whether two texts hold the same value: a store that writes an unchanged record again in its own
// layout has not changed it.
bool same(const QByteArray& a, const QByteArray& b) {
    if (a == b) return true;
    // The settings file writes a double of integral value as {"$double": n}, where a hand wrote n.
    const auto number = [](std::optional<QJsonValue> v) {
        if (v && v->isObject() && v->toObject().size() == 1 && v->toObject().value("$double").isDouble())
            return std::optional<QJsonValue>(v->toObject().value("$double"));
        return v;
    };
    const std::optional<QJsonValue> x = number(jsontext::parse(a));
    const std::optional<QJsonValue> y = number(jsontext::parse(b));
    return x && y && *x == *y;
}

const Record* find(const Records& records, const QString& id) {
    for (const Record& record : records.items)
        if (record.id == id) return &record;
    return nullptr;
}

// Whether the program put the records it shares with the base in another order.
bool reordered(const Records& base, const Records& ours) {
    QStringList before, after;
    for (const Record& r : base.items)
        if (find(ours, r.id)) before << r.id;
    for (const Record& r : ours.items)
        if (find(base, r.id)) after << r.id;
    return before != after;
}

QByteArray mergeRecords(const QString& key, const Records& base, const Records& ours, const Records& theirs,
                        const RecordRule& rule, QList<Conflict>* conflicts) {
    std::vector<Record> result;
    std::vector<Record> lost;
    for (const Record& t : theirs.items) {
        const Record* o = find(ours, t.id);
        const Record* b = find(base, t.id);
        if (o) {
            if (b && same(o->value, b->value)) {
                result.push_back(t); // the program left it: the file's stands
            } else if (b && same(t.value, b->value)) {
                result.push_back(*o);
            } else {
                // Changed on both sides, or added on both: the program's wins, the other is kept.
                result.push_back(*o);
                if (!same(t.value, o->value)) lost.push_back(t);
            }
            continue;
        }
        if (!b) {
            result.push_back(t); // added outside
        } else if (!same(t.value, b->value)) {
            lost.push_back(t); // changed outside, removed by the program: the removal wins
        }
    }
    // The program's records the file lacks: added by it, or changed by it where the file removed
    // them. Each goes after the record it follows in the program's list.
    for (size_t i = 0; i < ours.items.size(); ++i) {
        const Record& o = ours.items[i];
        if (find(theirs, o.id)) continue;
        const Record* b = find(base, o.id);
        if (b && same(b->value, o.value)) continue; // removed outside, left by the program
        auto at = result.begin();
        for (size_t k = i; k-- > 0;) {
            const auto before = std::find_if(result.begin(), result.end(),
                                             [&](const Record& r) { return r.id == ours.items[k].id; });
            if (before != result.end()) {
                at = before + 1;
                break;
            }
        }
        result.insert(at, o);
    }
    if (reordered(base, ours)) {
        // The places the program's records hold are filled in the program's order; the file's
        // own records keep theirs.
        std::vector<size_t> places;
        for (size_t i = 0; i < result.size(); ++i)
            if (find(ours, result[i].id)) places.push_back(i);
        std::vector<Record> inOrder;
        for (const Record& o : ours.items)
            for (size_t place : places)
                if (result[place].id == o.id) inOrder.push_back(result[place]);
        for (size_t i = 0; i < places.size() && i < inOrder.size(); ++i) result[places[i]] = inOrder[i];
    }
    if (!lost.empty()) conflicts->append({key, layOut(lost, theirs, rule)});
    const bool asTheFileHasIt = result.size() == theirs.items.size() &&
                                std::equal(result.begin(), result.end(), theirs.items.begin(),
                                           [](const Record& a, const Record& b) { return a.full == b.full; });
    if (asTheFileHasIt) return theirs.text;
    return layOut(result, theirs.items.empty() && !ours.items.empty() ? ours : theirs, rule);
}

// --- The file -----------------------------------------------------------------------------------

struct Edit {
    qsizetype start, end;
    QByteArray text;
};

QByteArray memberText(const QString& key, const QByteArray& value) {
    return jsontext::quote(key) + ": " + value;
}

// The blanks a member line starts with in `bytes`, where the first member stands on a line of its
// own; else four spaces.
QByteArray indentOf(QByteArrayView bytes, const File& file) {
    if (file.members.empty()) return "    ";
    const qsizetype start = file.members.front().start;
    qsizetype at = start;
    while (at > 0 && (bytes[at - 1] == ' ' || bytes[at - 1] == '\t')) --at;
    if (at > 0 && bytes[at - 1] == '\n') return bytes.sliced(at, start - at).toByteArray();
    return "    ";
}

QByteArray wholeObject(const QList<QByteArray>& members) {
    if (members.isEmpty()) return "{\n}";
    return "{\n    " + members.join(",\n    ") + "\n}";
}

} // namespace

bool isUnreadableWhole(const Member& member) {
    if (member.repeated) return true;
    if (member.problem == Problem::none || member.problem == Problem::notUtf8) return false;
    // A list or dictionary reads without the element that holds the problem.
    return !member.text.startsWith('[') && !member.text.startsWith('{');
}

bool isAsideName(const QString& key) {
    static const QRegularExpression aside(QStringLiteral("\\.unreadable(-[0-9]+)?$"));
    return aside.match(key).hasMatch();
}

std::optional<File> read(QByteArrayView bytes) {
    File file;
    const QByteArrayView body = bytes.sliced(jsonscan::bomLength(bytes));
    if (body.trimmed().isEmpty()) return file;
    const std::optional<jsonscan::Container> scanned = jsonscan::scan(bytes);
    if (!scanned || scanned->open != '{') return std::nullopt;
    file.blank = false;
    file.openAt = scanned->openAt;
    file.closeAt = scanned->closeAt;
    QSet<QString> taken;
    for (const jsonscan::Item& item : scanned->items) {
        Member member;
        member.writtenKey = nameOf(item.name);
        member.key = member.writtenKey;
        member.keyText = item.name;
        member.text = bytes.sliced(item.valueStart, item.end - item.valueStart).toByteArray();
        member.problem = item.problem;
        member.repeated = item.repeated;
        member.start = item.start;
        member.valueStart = item.valueStart;
        member.end = item.end;
        taken.insert(member.key);
        file.members.push_back(std::move(member));
    }
    for (Member& member : file.members) {
        if (!isUnreadableWhole(member) || isAsideName(member.key)) continue;
        member.key = asideName(member.writtenKey, [&](const QString& name) { return taken.contains(name); });
        taken.insert(member.key);
    }
    return file;
}

std::optional<QByteArray> mergeValue(const QString& key, const std::optional<QByteArray>& base,
                                     const std::optional<QByteArray>& ours,
                                     const std::optional<QByteArray>& theirs,
                                     const std::optional<RecordRule>& rule, QList<Conflict>* conflicts) {
    if (theirs == base || theirs == ours) return ours;
    if (ours == base) return theirs;
    if (theirs && ours && same(*theirs, *ours)) return ours;
    // Removed outside and changed here: the program's value stands, with nothing to keep beside.
    if (!theirs) return ours;
    if (rule && ours) {
        const std::optional<Records> b = base ? recordsOf(*base, *rule) : recordsOf(*ours, *rule);
        const std::optional<Records> o = recordsOf(*ours, *rule);
        const std::optional<Records> t = recordsOf(*theirs, *rule);
        if (b && o && t) {
            Records start = *b;
            if (!base) start.items.clear(); // the value is new on both sides
            return mergeRecords(key, start, *o, *t, *rule, conflicts);
        }
    }
    conflicts->append({key, *theirs});
    return ours;
}

QString unreadableReason(QByteArrayView bytes) {
    if (read(bytes)) return {};
    qsizetype failedAt = 0;
    const std::optional<jsonscan::Container> scanned = jsonscan::scan(bytes, &failedAt);
    const QString notAnObject = QStringLiteral("not a JSON object");
    if (scanned) return notAnObject + QStringLiteral(" (a list)");
    return notAnObject + QStringLiteral(": a syntax error at ") + jsonscan::placeOf(bytes, failedAt);
}

std::optional<Merged> apply(QByteArrayView bytes, const QList<Change>& changes) {
    const std::optional<File> file = read(bytes);
    if (!file) return std::nullopt;
    Merged merged;
    QHash<QString, size_t> index;
    for (size_t i = 0; i < file->members.size(); ++i) index.insert(file->members[i].key, i);

    std::vector<std::optional<QByteArray>> values; // each member's value after; none: removed
    for (const Member& member : file->members) values.push_back(member.text);
    QList<std::pair<QString, QByteArray>> added;
    for (const Change& change : changes) {
        const auto it = index.constFind(change.key);
        const std::optional<QByteArray> theirs =
            it == index.constEnd() ? std::nullopt : std::optional(file->members[*it].text);
        const std::optional<QByteArray> value =
            mergeValue(change.key, change.base, change.ours, theirs, change.rule, &merged.conflicts);
        if (it != index.constEnd())
            values[*it] = value;
        else if (value)
            added.append({change.key, *value});
    }

    const bool anyLeft =
        std::any_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); });
    if (file->blank || !anyLeft) {
        // Nothing of the file's own stays: the object is written anew where it stood.
        QList<QByteArray> members;
        for (size_t i = 0; i < file->members.size(); ++i)
            if (values[i]) members << memberText(file->members[i].key, *values[i]);
        for (const auto& [key, value] : added) members << memberText(key, value);
        if (file->blank) {
            merged.bytes =
                bytes.first(jsonscan::bomLength(bytes)).toByteArray() + wholeObject(members) + '\n';
        } else {
            merged.bytes = bytes.first(file->openAt).toByteArray() + wholeObject(members) +
                           bytes.sliced(file->closeAt + 1).toByteArray();
        }
    } else {
        std::vector<Edit> edits;
        const auto& members = file->members;
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            if (!values[i]) continue;
            if (m.key != m.writtenKey) {
                merged.setAside.append({m.writtenKey, m.key});
                edits.push_back({m.start, m.start + m.keyText.size(), jsontext::quote(m.key)});
            }
            if (*values[i] != m.text) edits.push_back({m.valueStart, m.end, *values[i]});
        }
        // A run of removed members goes with the separator after it, or, at the end, before it.
        for (size_t i = 0; i < members.size();) {
            if (values[i]) {
                ++i;
                continue;
            }
            size_t last = i;
            while (last + 1 < members.size() && !values[last + 1]) ++last;
            if (last + 1 < members.size())
                edits.push_back({members[i].start, members[last + 1].start, {}});
            else
                edits.push_back({members[i - 1].end, members[last].end, {}});
            i = last + 1;
        }
        if (!added.isEmpty()) {
            size_t lastKept = members.size() - 1;
            while (!values[lastKept]) --lastKept;
            QByteArray text;
            const QByteArray indent = indentOf(bytes, *file);
            for (const auto& [key, value] : added) text += ",\n" + indent + memberText(key, value);
            edits.push_back({members[lastKept].end, members[lastKept].end, text});
        }
        std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
            return a.start != b.start ? a.start > b.start : a.end > b.end;
        });
        merged.bytes = bytes.toByteArray();
        for (const Edit& edit : edits) merged.bytes.replace(edit.start, edit.end - edit.start, edit.text);
    }
    const std::optional<File> after = read(merged.bytes);
    if (!after) return std::nullopt; // never written: a fault of ours, not a file to leave broken
    for (const Member& member : after->members) merged.members.insert(member.key, member.text);
    return merged;
}

} // namespace storemerge
