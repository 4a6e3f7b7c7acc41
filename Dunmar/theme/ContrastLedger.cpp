/*
 * Keeps a per-widget record of declared surface and inks in a process-wide hash keyed by widget
 * address. The declare functions create entries lazily through entryFor, and each entry is removed
 * when its widget is destroyed. The query functions read without creating, returning nothing or an
 * empty list for an unknown widget. forgetInks clears only the inks, leaving any declared surface
 * in place.
 */
#include "theme/ContrastLedger.h"

#include <QHash>
#include <QObject>
#include <QWidget>

namespace theme {
namespace {

struct Entry {
    std::optional<Ink> surface;
    QList<InkUse> inks;
};

QHash<const QWidget*, Entry>& ledger() {
    static QHash<const QWidget*, Entry> entries;
    return entries;
}

Entry& entryFor(QWidget* widget) {
    auto& entries = ledger();
    auto it = entries.find(widget);
    if (it == entries.end()) {
        // Gone with the widget, so that a new widget at the same address starts empty.
        QObject::connect(widget, &QObject::destroyed, [widget] { ledger().remove(widget); });
        it = entries.insert(widget, Entry{});
    }
    return *it;
}

} // namespace

void declareSurface(QWidget* widget, const Ink& fill) {
    if (widget) entryFor(widget).surface = fill;
}

void declareInk(QWidget* widget, const Ink& ink, Need need, const Ink& under) {
    if (!widget) return;
    Entry& entry = entryFor(widget);
    const InkUse use{ink, need, under};
    // The check is a linear search using InkUse's defaulted equality, so only an identical ink,
    // need and under pair counts as a repeat.
    if (!entry.inks.contains(use)) entry.inks << use;
}

void forgetInks(QWidget* widget) {
    auto it = ledger().find(widget);
    // No entry is created here, so forgetting the inks of an undeclared widget does nothing.
    if (it != ledger().end()) it->inks.clear();
}

std::optional<Ink> declaredSurface(const QWidget* widget) {
    auto it = ledger().constFind(widget);
    // A widget that declared only inks has an entry whose surface is empty, so this can return
    // nullopt even when an entry exists.
    return it == ledger().constEnd() ? std::nullopt : it->surface;
}

QList<InkUse> declaredInks(const QWidget* widget) {
    auto it = ledger().constFind(widget);
    return it == ledger().constEnd() ? QList<InkUse>{} : it->inks;
}

} // namespace theme
