#include "terminalview/ChildEnvironment.h"

namespace childenvironment {

std::optional<QByteArray> value(const QList<QByteArray>& environment, const QByteArray& name) {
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
    environment.append(prefix + value);
}

void remove(QList<QByteArray>& environment, const QByteArray& name) {
    const QByteArray prefix = name + '=';
    environment.removeIf([&](const QByteArray& entry) { return entry.startsWith(prefix); });
}

} // namespace childenvironment
