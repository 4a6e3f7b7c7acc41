/*
 * Turns a Qt key event into the bytes a terminal program reads, in either the legacy xterm
 * encoding or the kitty keyboard protocol. functionalKeyOf first maps Qt key codes onto the
 * terminal's functional keys. xtermFunctionalKey builds CSI or SS3 sequences for those keys with
 * an xterm modifier parameter. kittyEncode tries functional keys, then the few control keys, then
 * plain characters, and builds CSI number;modifiers[:type][;text] final. firstScalar,
 * isPrintableText and unmodifiedCharacter read the event's text to decide when a key should go out
 * as plain text instead.
 */
#include "terminalview/KeyEncoding.h"

#include "platform/KeyMapping.h"

#include <QChar>

namespace keys {

namespace {

// Every sequence built here starts with this ESC [ prefix; the SS3 prefix ESC O is spelled out
// where it is used.
constexpr char kCsi[] = "\x1b[";

// A functional key in the kitty protocol: the number and the final byte. Keys with a letter final
// are sent as "CSI 1 ; m X", or "CSI X" with nothing to add.
struct KittyKey {
    // The key's number in the protocol: a code point for 'u' keys, the legacy tilde number, or 1
    // for letter-final keys.
    int number = 0;
    // The default 'u' marks a key numbered by its code point, sent as CSI number u.
    char final = 'u';
};

// Gives no value for none, which makes kittyEncode fall through to the control keys and then to
// characters.
std::optional<KittyKey> kittyFunctionalKey(FunctionalKey key) {
    switch (key) {
    case FunctionalKey::up:
        return KittyKey{1, 'A'};
    case FunctionalKey::down:
        return KittyKey{1, 'B'};
    case FunctionalKey::right:
        return KittyKey{1, 'C'};
    case FunctionalKey::left:
        return KittyKey{1, 'D'};
    case FunctionalKey::home:
        return KittyKey{1, 'H'};
    case FunctionalKey::end:
        return KittyKey{1, 'F'};
    case FunctionalKey::insert:
        return KittyKey{2, '~'};
    case FunctionalKey::forwardDelete:
        return KittyKey{3, '~'};
    case FunctionalKey::pageUp:
        return KittyKey{5, '~'};
    case FunctionalKey::pageDown:
        return KittyKey{6, '~'};
    case FunctionalKey::f1:
        return KittyKey{1, 'P'};
    case FunctionalKey::f2:
        return KittyKey{1, 'Q'};
    case FunctionalKey::f3:
        // Not "CSI 1 ; m R": unmodified that would read as a cursor position report.
        return KittyKey{13, '~'};
    case FunctionalKey::f4:
        return KittyKey{1, 'S'};
    case FunctionalKey::f5:
        return KittyKey{15, '~'};
    case FunctionalKey::f6:
        return KittyKey{17, '~'};
    case FunctionalKey::f7:
        return KittyKey{18, '~'};
    case FunctionalKey::f8:
        return KittyKey{19, '~'};
    case FunctionalKey::f9:
        return KittyKey{20, '~'};
    case FunctionalKey::f10:
        return KittyKey{21, '~'};
    case FunctionalKey::f11:
        return KittyKey{23, '~'};
    case FunctionalKey::f12:
        return KittyKey{24, '~'};
    case FunctionalKey::none:
        break;
    }
    return std::nullopt;
}

// The keys the protocol numbers by their legacy control code, and keypad Enter.
std::optional<KittyKey> kittyControlKey(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
        return KittyKey{13, 'u'};
    case Qt::Key_Enter:
        return KittyKey{57414, 'u'};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return KittyKey{9, 'u'};
    case Qt::Key_Backspace:
        return KittyKey{127, 'u'};
    case Qt::Key_Escape:
        return KittyKey{27, 'u'};
    default:
        return std::nullopt;
    }
}

// Any final other than 'u' and '~' is a letter, and an unmodified letter key leaves out its
// number: Up alone is CSI A, not CSI 1 A.
bool isLetterFinal(char final) {
    return final != 'u' && final != '~';
}

} // namespace

// Any Qt key not listed maps to none, which both encoders treat as "no functional key". Help is
// sent as Insert.
FunctionalKey functionalKeyOf(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Up:
        return FunctionalKey::up;
    case Qt::Key_Down:
        return FunctionalKey::down;
    case Qt::Key_Right:
        return FunctionalKey::right;
    case Qt::Key_Left:
        return FunctionalKey::left;
    case Qt::Key_Home:
        return FunctionalKey::home;
    case Qt::Key_End:
        return FunctionalKey::end;
    case Qt::Key_PageUp:
        return FunctionalKey::pageUp;
    case Qt::Key_PageDown:
        return FunctionalKey::pageDown;
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return FunctionalKey::insert;
    case Qt::Key_Delete:
        return FunctionalKey::forwardDelete;
    case Qt::Key_F1:
        return FunctionalKey::f1;
    case Qt::Key_F2:
        return FunctionalKey::f2;
    case Qt::Key_F3:
        return FunctionalKey::f3;
    case Qt::Key_F4:
        return FunctionalKey::f4;
    case Qt::Key_F5:
        return FunctionalKey::f5;
    case Qt::Key_F6:
        return FunctionalKey::f6;
    case Qt::Key_F7:
        return FunctionalKey::f7;
    case Qt::Key_F8:
        return FunctionalKey::f8;
    case Qt::Key_F9:
        return FunctionalKey::f9;
    case Qt::Key_F10:
        return FunctionalKey::f10;
    case Qt::Key_F11:
        return FunctionalKey::f11;
    case Qt::Key_F12:
        return FunctionalKey::f12;
    default:
        return FunctionalKey::none;
    }
}

bool isModifierOnlyKey(int qtKey) {
    // A key Qt cannot name sends nothing either.
    return keymap::isModifierOnlyKey(qtKey) || qtKey == Qt::Key_unknown;
}

// A leading surrogate pair is joined into one scalar. Empty text, a lone high surrogate or a
// leading low surrogate gives no value. Only the first scalar is read.
std::optional<char32_t> firstScalar(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QChar first = text.at(0);
    if (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, text.at(1));
    if (first.isSurrogate()) return std::nullopt;
    return char32_t(first.unicode());
}

// Printable means a first scalar at or above space and not DEL, so produced control characters
// such as Tab or Escape do not count.
bool isPrintableText(const QString& text) {
    const std::optional<char32_t> c = firstScalar(text);
    return c && *c >= 0x20 && *c != 0x7F;
}

// Letter keys are upper case in Qt, so Key_Q gives 'a' + (Key_Q - Key_A) = 'a' + 16 = 'q'. Codes
// below Key_Escape are characters themselves, surrogates and values past 0x10FFFF excluded.
// Otherwise the typed text's first scalar is used, lowercased.
std::optional<char32_t> unmodifiedCharacter(int qtKey, const QString& text) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return char32_t('a' + (qtKey - Qt::Key_A));
    // Below the special keys a Qt key is the character itself, upper case for letters.
    if (qtKey >= 0x20 && qtKey < Qt::Key_Escape && qtKey <= 0x10FFFF && !(qtKey >= 0xD800 && qtKey < 0xE000))
        return char32_t(QChar::toLower(char32_t(qtKey)));
    // This is the fallback for keys whose Qt code is not itself a character.
    if (isPrintableText(text)) return char32_t(QChar::toLower(*firstScalar(text)));
    return std::nullopt;
}

// Base 1 plus the modifier bits, so Shift+Control gives 1 + 1 + 4 = 6. An unmodified key yields 1,
// which the encoders then leave out.
int xtermModifierParam(bool shift, bool alt, bool control) {
    return 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (control ? 4 : 0);
}

// `m` is the xterm modifier parameter, where 1 or less means no modifier. Any modified letter key
// takes CSI 1;m X in either cursor mode; Control+Up (m 5) is CSI 1;5A. `none` yields an empty
// array.
QByteArray xtermFunctionalKey(FunctionalKey key, int m, bool appCursorMode) {
    const auto letterKey = [&](char final, bool followsCursorMode) {
        if (m > 1) return kCsi + QByteArray("1;") + QByteArray::number(m) + final;
        // Unmodified, a key that follows the cursor mode becomes SS3 X in application cursor mode
        // and CSI X otherwise.
        return QByteArray(followsCursorMode && appCursorMode ? "\x1bO" : kCsi) + final;
    };
    // CSI n ~, with ;m inserted before the tilde when modified: Shift+PageUp (m 2) gives CSI 5;2~.
    const auto tildeKey = [&](int number) {
        QByteArray out = kCsi + QByteArray::number(number);
        if (m > 1) out += ';' + QByteArray::number(m);
        return out + '~';
    };
    // F1 to F4 use SS3 unmodified whatever the cursor mode; modified, they take the same CSI 1;m X
    // form as the letter keys.
    const auto pfKey = [&](char final) {
        if (m > 1) return kCsi + QByteArray("1;") + QByteArray::number(m) + final;
        return QByteArray("\x1bO") + final;
    };
    switch (key) {
    case FunctionalKey::up:
        return letterKey('A', true);
    case FunctionalKey::down:
        return letterKey('B', true);
    case FunctionalKey::right:
        return letterKey('C', true);
    case FunctionalKey::left:
        return letterKey('D', true);
    // The terminal description this terminal announces (xterm-256color) names Home and End in
    // their SS3 form, which programs expect while they have switched the cursor keys.
    case FunctionalKey::home:
        return letterKey('H', true);
    case FunctionalKey::end:
        return letterKey('F', true);
    case FunctionalKey::insert:
        return tildeKey(2);
    case FunctionalKey::forwardDelete:
        return tildeKey(3);
    case FunctionalKey::pageUp:
        return tildeKey(5);
    case FunctionalKey::pageDown:
        return tildeKey(6);
    case FunctionalKey::f1:
        return pfKey('P');
    case FunctionalKey::f2:
        return pfKey('Q');
    case FunctionalKey::f3:
        return pfKey('R');
    case FunctionalKey::f4:
        return pfKey('S');
    case FunctionalKey::f5:
        return tildeKey(15);
    case FunctionalKey::f6:
        return tildeKey(17);
    case FunctionalKey::f7:
        return tildeKey(18);
    case FunctionalKey::f8:
        return tildeKey(19);
    case FunctionalKey::f9:
        return tildeKey(20);
    case FunctionalKey::f10:
        return tildeKey(21);
    case FunctionalKey::f11:
        return tildeKey(23);
    case FunctionalKey::f12:
        return tildeKey(24);
    case FunctionalKey::none:
        break;
    }
    return {};
}

std::optional<char> controlByte(char32_t c) {
    if (c >= U'a' && c <= U'z') return char(c - 0x60);
    if (c == U'@' || c == U' ') return char(0);
    if (c == U'[' || c == U'\\' || c == U']' || c == U'^' || c == U'_') return char(c - 0x40);
    return std::nullopt;
}

// Flags below 1 mean the protocol is off. No value comes back wherever this encoder sends nothing
// of its own: a dropped release, an unmodified legacy key, plain text, or a key with no character.
std::optional<QByteArray> kittyEncode(const KeyInput& in, KeyEventType type, int flags) {
    if (flags < 1) return std::nullopt;
    const bool reportTypes = (flags & kKittyReportEventTypes) != 0;
    if (type == KeyEventType::release && !reportTypes) return std::nullopt;

    // Kitty's modifier bits are Shift 1, Alt 2, Control 4 and Super 8; the parameter sent is 1
    // plus their sum.
    const int bits = (in.shift ? 1 : 0) + (in.alt ? 2 : 0) + (in.control ? 4 : 0) + (in.super ? 8 : 0);
    KittyKey key;
    bool textKey = false;
    // The order matters: functional keys are matched first, then the control keys, then
    // characters.
    if (const auto functional = kittyFunctionalKey(functionalKeyOf(in.key))) {
        key = *functional;
    } else if (const auto control = kittyControlKey(in.key)) {
        // Enter, Tab and Backspace stay what they always were unless a modifier is held, press and
        // release alike.
        const bool legacy = in.key == Qt::Key_Return || in.key == Qt::Key_Tab || in.key == Qt::Key_Backspace;
        // Escape and keypad Enter are not in the legacy list, so they are encoded even with no
        // modifier; Escape alone becomes CSI 27u.
        if (legacy && bits == 0) return std::nullopt;
        key = *control;
    } else {
        const std::optional<char32_t> c = unmodifiedCharacter(in.key, in.text);
        // A key that yields no character at all is not encoded.
        if (!c) return std::nullopt;
        // Text typed without modifiers other than Shift is sent as text; only its release, when
        // asked for, is an event of its own.
        if (type != KeyEventType::release && !in.alt && !in.control && !in.super && isPrintableText(in.text))
            return std::nullopt;
        // The number is the unshifted lower-case character, so Control+Shift+A becomes CSI 97;6u
        // (bits 1 + 4, plus 1).
        key = KittyKey{int(*c), 'u'};
        textKey = true;
    }

    const int param = 1 + bits;
    QByteArray textField;
    // With alternates asked for, the produced text's first scalar becomes a third field when it
    // differs from the key number and is not a C0 control. A key numbered 97 whose text is 'A'
    // adds ;65.
    if (textKey && (flags & kKittyReportAlternates) != 0) {
        const std::optional<char32_t> produced = firstScalar(in.text);
        if (produced && int(*produced) != key.number && *produced > 31)
            textField = ';' + QByteArray::number(quint32(*produced));
    }
    // The parameter is left out only with no modifier, no event types and no text field. Then
    // letter finals become CSI X and the others CSI number final.
    const bool needsParam = param > 1 || reportTypes || !textField.isEmpty();
    QByteArray out(kCsi);
    if (!needsParam) {
        if (!isLetterFinal(key.final)) out += QByteArray::number(key.number);
        return out + key.final;
    }
    out += QByteArray::number(key.number) + ';' + QByteArray::number(param);
    // The event type follows the modifiers after a colon, written as the enum's integer value.
    if (reportTypes) out += ':' + QByteArray::number(int(type));
    return out + textField + key.final;
}

} // namespace keys
