// Keys: the chords of the bindings table (application commands and the editing shortcuts that
// become control bytes for the shell's line editor), the history-suggestion keys, and every other
// key encoded for the program in the terminal (the kitty keyboard protocol when the program asked
// for it, xterm's sequences otherwise).
#include "actions/KeyBindings.h"
#include "platform/KeyMapping.h"
#include "terminalview/KeyEncoding.h"
#include "terminalview/TerminalView.h"
#include "terminalview/TerminalViewHost.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace {

constexpr char kEsc = '\x1b';

bool isArrow(keys::FunctionalKey key) {
    using keys::FunctionalKey;
    return key == FunctionalKey::up || key == FunctionalKey::down || key == FunctionalKey::left ||
           key == FunctionalKey::right;
}

keys::KeyInput keyInputOf(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    keys::KeyInput in;
    in.key = event->key();
    in.shift = keymap::hasShift(mods) || event->key() == Qt::Key_Backtab;
    in.alt = keymap::hasOption(mods);
    in.control = keymap::hasControl(mods);
    in.super = keymap::hasCommand(mods);
    in.keypad = mods.testFlag(Qt::KeypadModifier);
    in.text = event->text();
    return in;
}

} // namespace

bool TerminalView::event(QEvent* event) {
    // Tab and Shift+Tab belong to the shell; they do not move the focus to another widget.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    // A modifier pressed alone sends nothing.
    if (keys::isModifierOnlyKey(event->key())) return;
    if (handleHistoryKey(event)) return;
    if (scroller_.offset() > 0) {
        // Typing returns to the live screen.
        scroller_.backToLive();
        markDirty();
        update();
    }
    blink_.noteKeystroke();

    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = keymap::hasShift(mods);
    const bool alt = keymap::hasOption(mods);
    const bool control = keymap::hasControl(mods);

    // The program's chords come before the shell: Control+Shift and Super chords, Control with a
    // digit, Alt+Tab. Plain Control and Alt chords are not in the table and reach the shell below.
    if (handleBoundKey(event)) return;
    // A Super chord the table does not have is the desktop's, never typed.
    if (keymap::hasCommand(mods)) {
        event->ignore();
        return;
    }
    // A chord the program binds elsewhere (an editor's Control+Shift+O, dictation's
    // Control+Shift+Space) means nothing here: it does nothing rather than reach the shell as a
    // control byte that runs or edits its line.
    if (bindings::isProgramChord(bindings::chordOf(event->key(), mods, event->nativeScanCode()))) return;
    if (alt && handleOptionKey(event)) return;

    const int flags = int(terminal_->kittyKbdFlags());
    if (flags != 0) {
        const auto type = event->isAutoRepeat() ? keys::KeyEventType::repeat : keys::KeyEventType::press;
        if (const std::optional<QByteArray> bytes = keys::kittyEncode(keyInputOf(event), type, flags)) {
            process_.write(QByteArrayView(*bytes));
            selection_.clear();
            update();
            return;
        }
    }
    const keys::FunctionalKey functional = keys::functionalKeyOf(event->key());
    if (flags == 0 && shift && !control && !alt && isArrow(functional)) {
        selection_.extendByArrow(functional);
        return;
    }
    if (control && handleControlKey(event, alt)) return;
    handleLegacyKey(event, shift, alt, control);
}

void TerminalView::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    // X11 sends a release before every automatic repeat; the repeat itself is the event.
    if (event->isAutoRepeat()) return;
    if (keymap::hasCommand(event->modifiers())) return;
    const int flags = int(terminal_->kittyKbdFlags());
    if (flags == 0) return;
    // The program's chords were never the shell's, so neither is their release.
    if (bindings::isProgramChord(
            bindings::chordOf(event->key(), event->modifiers(), event->nativeScanCode())))
        return;
    if (const std::optional<QByteArray> bytes =
            keys::kittyEncode(keyInputOf(event), keys::KeyEventType::release, flags))
        process_.write(QByteArrayView(*bytes));
}

bool TerminalView::handleBoundKey(const QKeyEvent* event) {
    const QKeyCombination chord =
        bindings::chordOf(event->key(), event->modifiers(), event->nativeScanCode());
    const std::optional<Action> action = bindings::actionFor(chord, bindings::Place::terminal);
    if (!action) return false;
    trigger(*action);
    return true;
}

void TerminalView::trigger(Action action) {
    if (!perform(action) && host_) host_->perform(action);
}

bool TerminalView::perform(Action action) {
    if (const std::optional<int> shell = actions::shellIndex(action)) {
        // The new shell ends whatever runs in this one: the owner decides, and asks first.
        if (host_) host_->switchShell(this, *shell);
        return true;
    }
    switch (action) {
    case Action::copy:
        copyText();
        return true;
    case Action::paste:
        paste();
        return true;
    case Action::selectAll:
        selectAll();
        return true;
    case Action::clearScrollback:
        clearScrollback();
        return true;
    case Action::lineStart:
        process_.write(QByteArrayView("\x01", 1));
        return true;
    case Action::lineEnd:
        process_.write(QByteArrayView("\x05", 1));
        return true;
    case Action::killLine:
        suggestions_.clear();
        process_.write(QByteArrayView("\x15", 1));
        return true;
    case Action::undo:
        process_.write(QByteArrayView("\x1f", 1)); // the line editor's undo
        return true;
    default:
        return false;
    }
}

// Alt (Option) held without Command: the line editor's word keys. A character
// that AltGr composed is typed as it is; otherwise the key goes on with Alt as a modifier.
bool TerminalView::handleOptionKey(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace:
        process_.write(QByteArrayView("\x1b\x7f", 2));
        return true;
    case Qt::Key_Left:
        process_.write(QByteArrayView("\x1b"
                                      "b",
                                      2));
        return true;
    case Qt::Key_Right:
        process_.write(QByteArrayView("\x1b"
                                      "f",
                                      2));
        return true;
    default:
        break;
    }
    const QString text = event->text();
    if (!keys::isPrintableText(text)) return false;
    // Alt does not change the character a key makes here; a different one (other than by Shift)
    // comes from AltGr or a composing layout.
    const std::optional<char32_t> unmodified = keys::unmodifiedCharacter(event->key(), QString());
    const char32_t typed = char32_t(QChar::toLower(*keys::firstScalar(text)));
    if (!keymap::hasAltGr(event->modifiers()) && unmodified && typed == *unmodified) return false;
    writeTypedText(text, false);
    selection_.clear();
    update();
    return true;
}

// Control plus a character: the control byte the line editors know, after ESC with Alt held.
bool TerminalView::handleControlKey(const QKeyEvent* event, bool alt) {
    const std::optional<char32_t> c = keys::unmodifiedCharacter(event->key(), event->text());
    if (!c) return false;
    const std::optional<char> byte = keys::controlByte(*c);
    if (!byte) return false;
    // Control+U kills the line and Control+C abandons it.
    if (*c == U'u' || *c == U'c') suggestions_.clear();
    QByteArray out;
    if (alt) out.append(kEsc);
    out.append(*byte);
    process_.write(QByteArrayView(out));
    return true;
}

void TerminalView::handleLegacyKey(const QKeyEvent* event, bool shift, bool alt, bool control) {
    selection_.clear();
    const int m = keys::xtermModifierParam(shift, alt, control);
    const bool plain = m == 1;
    const keys::FunctionalKey functional = keys::functionalKeyOf(event->key());
    const QByteArray metaPrefix = alt ? QByteArray(1, kEsc) : QByteArray();
    if (functional != keys::FunctionalKey::none) {
        using keys::FunctionalKey;
        if (plain && functional == FunctionalKey::up && suggestions_.cycleUp()) return;
        if (plain && functional == FunctionalKey::down && suggestions_.cycleDown()) return;
        if (plain && functional == FunctionalKey::right && suggestions_.accept()) return;
        process_.write(
            QByteArrayView(keys::xtermFunctionalKey(functional, m, terminal_->mode(Mode::appCursor))));
        update();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        suggestions_.clear();
        const bool keypadEnter = event->key() == Qt::Key_Enter && terminal_->mode(Mode::appKeypad);
        process_.write(QByteArrayView(metaPrefix + (keypadEnter ? QByteArray("\x1bOM") : QByteArray("\r"))));
        break;
    }
    case Qt::Key_Escape:
        suggestions_.clear();
        process_.write(QByteArrayView(metaPrefix + QByteArray(1, kEsc)));
        break;
    case Qt::Key_Backspace:
        suggestions_.eraseLastTypedCharacter();
        process_.write(QByteArrayView("\x7f", 1));
        break;
    case Qt::Key_Backtab:
        process_.write(QByteArrayView("\x1b[Z", 3));
        break;
    case Qt::Key_Tab:
        if (shift) {
            process_.write(QByteArrayView("\x1b[Z", 3));
        } else if (!suggestions_.accept()) {
            process_.write(QByteArrayView("\t", 1));
        }
        break;
    default:
        if (!event->text().isEmpty()) writeTypedText(event->text(), alt);
        break;
    }
    update();
}

void TerminalView::writeTypedText(const QString& text, bool alt) {
    if (alt) {
        // Alt is the line editors' Meta key: ESC, then the key.
        process_.write(QString(QChar(kEsc)) + text);
        return;
    }
    process_.write(text);
    if (suggestions_.active() && keys::isPrintableText(text)) {
        suggestions_.typed(text);
    }
}

// Text from an input method (a composed character, a word from a CJK input method) is typed.
void TerminalView::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    if (event->commitString().isEmpty()) return;
    blink_.noteKeystroke();
    writeTypedText(event->commitString(), false);
    selection_.clear();
    update();
}

QVariant TerminalView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(paddingX + qreal(terminal_->cursorX()) * cellW(),
                      paddingY + qreal(terminal_->cursorY()) * cellH(), cellW(), cellH())
            .toRect();
    default:
        return QWidget::inputMethodQuery(query);
    }
}
