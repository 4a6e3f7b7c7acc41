#include "chrome/HeldKeyNames.h"

#include "actions/ChordText.h"
#include "platform/KeyMapping.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

// Composed text is the user's own, but it may hold controls or be long: shown as far as it prints,
// and only so much of it.
QString shownText(const QString& text) {
    constexpr qsizetype kLongest = 16;
    QString shown;
    for (const QChar c : text) {
        if (shown.size() >= kLongest) return shown + QChar(0x2026);
        shown += c.isPrint() ? c : QChar(0xFFFD);
    }
    return shown;
}

bool printsItself(const QString& text) {
    if (text.isEmpty() || text == QLatin1String(" ")) return false;
    for (const QChar c : text)
        if (!c.isPrint() && !c.isSurrogate()) return false;
    return true;
}

} // namespace

QString HeldKeyNames::nameOf(const QEvent* event) {
    if (event->type() == QEvent::InputMethod)
        return shownText(static_cast<const QInputMethodEvent*>(event)->commitString());
    if (event->type() != QEvent::KeyPress) return QString();
    const auto* key = static_cast<const QKeyEvent*>(event);
    // A modifier pressed alone does nothing by itself: it is named within the chords it was part of.
    if (keymap::isModifierOnlyKey(key->key())) return QString();
    constexpr Qt::KeyboardModifiers kChord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // A key that types its character is named by it ("Q", "é"); Shift is in the character.
    if (!(key->modifiers() & kChord) && printsItself(key->text())) return shownText(key->text());
    const Qt::KeyboardModifiers held = key->modifiers() & (kChord | Qt::ShiftModifier);
    return chordtext::words(QKeyCombination(held, Qt::Key(key->key())));
}

void HeldKeyNames::add(const QEvent* key) {
    const QString name = nameOf(key);
    if (name.isEmpty()) return;
    addRun(name, 1);
}

void HeldKeyNames::addRun(const QString& name, int times) {
    if (more_) return;
    if (!runs_.empty() && runs_.back().first == name) {
        runs_.back().second += times;
        return;
    }
    if (int(runs_.size()) >= kMostNamed) {
        more_ = true;
        return;
    }
    runs_.emplace_back(name, times);
}

void HeldKeyNames::append(const HeldKeyNames& later) {
    for (const auto& [name, times] : later.runs_) addRun(name, times);
    if (later.more_) more_ = true;
}

void HeldKeyNames::clear() {
    runs_.clear();
    more_ = false;
}

QString HeldKeyNames::text() const {
    QStringList names;
    for (const auto& [name, times] : runs_)
        names << (times > 1 ? QStringLiteral("%1 \u00d7%2").arg(name).arg(times) : name);
    if (more_) names << QString(QChar(0x2026));
    return names.join(QStringLiteral(", "));
}
