#pragma once

#include "actions/Action.h"

#include <QKeyCombination>
#include <QString>

// How a chord is shown: on the footer's key caps as the modifiers ("Ctrl+Shift+") and the key ("T"),
// in tooltips as one text ("Ctrl+Shift+T"). The modifiers are named as PC keyboards label them;
// only keys whose caps carry an arrow are drawn as one ("←", "⌫"). Both show the first chord the
// bindings table gives the action.
namespace chordtext {

struct Badge {
    QString modifiers; // "Ctrl+Shift+", "Alt+"; empty without modifiers
    QString key;       // "T", "Tab", "1", "`"
    QString text() const { return modifiers + key; }
};

Badge badge(QKeyCombination chord);
QString words(QKeyCombination chord);

// The same for the action's shown chord; empty when no key is bound to it.
Badge badgeFor(Action action);
QString wordsFor(Action action);

// A tooltip naming the chord: `text` followed by the chord in words in parentheses ("Save
// (Ctrl+Shift+S)"); `text` alone when no key is bound to the action.
QString tooltip(const QString& text, Action action);

} // namespace chordtext
