/*
 * Looks up, replaces, removes and de-duplicates NAME=value entries, each time matching an entry by
 * the prefix NAME followed by '='.
 */
#include "terminalview/ChildEnvironment.h"

#include <QSet>

namespace childenvironment {

std::optional<QByteArray> value(const QList<QByteArray>& environment, const QByteArray& name) {
    // Adding the '=' stops a name from matching a longer one: HOME= does not match HOMEDIR=x.
    const QByteArray prefix = name + '=';
    for (const QByteArray& entry : environment)
        if (entry.startsWith(prefix)) return entry.mid(prefix.size());
    return std::nullopt;
}

void set(QList<QByteArray>& environment, const QByteArray& name, const QByteArray& value) {
    const QByteArray prefix = name + '=';
    for (QByteArray& entry : environment) {
        if (entry.startsWith(prefix)) {
            entry = prefix + value;
            return;
        }
    }
    // With no entry of that name, the new one goes at the end.
    environment.append(prefix + value);
}

void remove(QList<QByteArray>& environment, const QByteArray& name) {
    const QByteArray prefix = name + '=';
    environment.removeIf([&](const QByteArray& entry) { return entry.startsWith(prefix); });
}

QList<QByteArray> withoutDuplicates(const QList<QByteArray>& environment) {
    QList<QByteArray> kept;
    kept.reserve(environment.size());
    QSet<QByteArray> names;
    for (const QByteArray& entry : environment) {
        // Example: A=1, B, A=2 keeps A=1 and B; the name is recorded only after the check, so the
        // first entry of each name survives.
        const qsizetype equals = entry.indexOf('=');
        // An entry without "=" names no variable: it is passed on as it came.
        if (equals < 0 || !names.contains(entry.first(equals))) kept.append(entry);
        if (equals >= 0) names.insert(entry.first(equals));
    }
    return kept;
}

} // namespace childenvironment
