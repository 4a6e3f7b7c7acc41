/*
 * Turns key chords into the text shown for them. modifierWords builds the modifier prefix, and
 * keyNames gives each key a cap label and a spelled-out word. The ...For functions look up the
 * action's first chord in the bindings table and give empty text when the action has none.
 */
#include "actions/ChordText.h"

#include "actions/KeyBindings.h"

#include <QKeySequence>

namespace chordtext {
namespace {

// Two names for each key: badge may be a single glyph, while words is spelled out for tooltips.
struct KeyNames {
    QString badge;
    QString words;
};

KeyNames keyNames(Qt::Key key) {
    switch (key) {
    case Qt::Key_Tab:
        return {QStringLiteral("Tab"), QStringLiteral("Tab")};
    case Qt::Key_Left:
        return {QStringLiteral("←"), QStringLiteral("Left")};
    case Qt::Key_Right:
        return {QStringLiteral("→"), QStringLiteral("Right")};
    case Qt::Key_Backspace:
        return {QStringLiteral("⌫"), QStringLiteral("Backspace")};
    default: {
        // Letters, digits and punctuation as the key cap shows them.
        const QString name = QKeySequence(key).toString(QKeySequence::PortableText);
        return {name, name};
    }
    }
}

// The modifiers as a PC keyboard labels them, each followed by "+".
QString modifierWords(Qt::KeyboardModifiers m) {
    // The order is fixed as Ctrl, Shift, Alt, Super whatever order the flags were set in, so
    // Control|Alt|Shift gives "Ctrl+Shift+Alt+".
    QString out;
    if (m.testFlag(Qt::ControlModifier)) out += QStringLiteral("Ctrl+");
    if (m.testFlag(Qt::ShiftModifier)) out += QStringLiteral("Shift+");
    if (m.testFlag(Qt::AltModifier)) out += QStringLiteral("Alt+");
    if (m.testFlag(Qt::MetaModifier)) out += QStringLiteral("Super+");
    return out;
}

} // namespace

Badge badge(QKeyCombination chord) {
    return {modifierWords(chord.keyboardModifiers()), keyNames(chord.key()).badge};
}

QString words(QKeyCombination chord) {
    // Ctrl+Shift+Left reads "Ctrl+Shift+Left" here, while its badge key is "←".
    return modifierWords(chord.keyboardModifiers()) + keyNames(chord.key()).words;
}

Badge badgeFor(Action action) {
    const QList<QKeyCombination> chords = bindings::chordsOf(action);
    // The first chord is the Control form, because buildTable adds it before the Super form.
    return chords.isEmpty() ? Badge{} : badge(chords.first());
}

QString wordsFor(Action action) {
    const QList<QKeyCombination> chords = bindings::chordsOf(action);
    return chords.isEmpty() ? QString() : words(chords.first());
}

QString tooltip(const QString& text, Action action) {
    const QString chord = wordsFor(action);
    return chord.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, chord);
}

} // namespace chordtext
