#pragma once

#include "platform/JsonText.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Defaults;

// The side panels' order and heights in the store. The live layout wins for the panels it knows;
// what another version wrote there that this one does not read (an element that is no name, a
// height that is no number, a panel it does not know) keeps its place, as it was written.
namespace sidebarlayout {

// The order's elements as a save writes them, from the stored ones as written and the live order:
// the places of the stored names the live order holds take its names in its order, the names it
// has besides come after, and every other element stays where it stood. A name stored twice keeps
// its first place only.
QList<jsontext::Part> mergedOrder(const QList<jsontext::Part>& stored, const QStringList& live);

// The heights' members as a save writes them, in the stored order: a live height replaces a
// stored member of its name (kept as written where it holds that very number), live heights the
// store has not come after, and every other member stays as written.
QList<jsontext::Part> mergedHeights(const QList<jsontext::Part>& stored, const QMap<QString, double>& live);

// Writes the order and the heights under their keys, leaving each value as it stands where the
// save changes nothing in it. A stored value of another shape (no list, no dictionary) is set aside
// first (Defaults::setAside).
void write(Defaults& defaults, const QStringList& order, const QMap<QString, double>& heights);

} // namespace sidebarlayout
