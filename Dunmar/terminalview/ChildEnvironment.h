#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// A child's environment as "NAME=value" entries, the form execve takes.
namespace childenvironment {

// The value of the first entry of that name; nothing when there is none.
std::optional<QByteArray> value(const QList<QByteArray>& environment, const QByteArray& name);
// Replaces the first entry of that name, or appends one.
void set(QList<QByteArray>& environment, const QByteArray& name, const QByteArray& value);
// Removes every entry of that name.
void remove(QList<QByteArray>& environment, const QByteArray& name);
// Keeps only the first entry of each name, the one this program itself reads (getenv). A child
// given two would take whichever its own rule picks (bash the last, zsh the first), so a value
// set for it, or handed over, could lose to the other.
QList<QByteArray> withoutDuplicates(const QList<QByteArray>& environment);

} // namespace childenvironment
