#pragma once

#include <QClipboard>
#include <QString>

class QMimeData;

// The one door through which the program reads text that is pasted or dropped: from the clipboard,
// from the X11 selection (the middle button), and from what a drag brings.
//
// What the toolkit hands out for the clipboard is no copy: it is a view of another program's offer,
// and each question to it (its formats, its data) goes to that program at the moment it is asked.
// The owner may answer once and exit, answer late, answer with nothing or with something that is no
// text; the view then has no formats at all, and the object itself goes away when the offer changes
// hands (our own, when another program takes the clipboard) at the next turn of the event loop. Some
// of the toolkit's own paste code takes the first of those formats without looking. So no paste
// hands such an object on: the door asks it for text once, at once, and returns a value that
// outlives it, or says why there is none.
namespace clipboard {

// Why nothing came. A text that came only in part is never handed on: a paste cut short would put
// a part where the user meant it all, and look like the whole.
enum class Missing {
    none,          // text came
    nothing,       // no text: an empty clipboard, or an owner that went or answered with nothing
    notText,       // the owner offers something, but no text (an image, say)
    tooLarge,      // more than kMaxCharacters: refused whole rather than cut
    noAnswer,      // the owner held the clipboard and did not answer in time
    cancelled,     // the user (Escape) or a later paste took the read back: nothing to say
    ownerGone,     // the owner went away partway through a text it was sending in pieces
    stalled,       // the owner began to send its text and stopped sending partway through
    cutShort,      // the owner ended its text short of the size it had announced
    refused,       // the owner lists text among what it offers, and refused every form of it asked for
    notTextAnswer, // the owner answered a request for text with data of another kind
};

struct Read {
    QString text;
    Missing missing = Missing::nothing;
    // The program that holds the clipboard, where the desktop names it (for the cases that speak of
    // the owner); else empty.
    QString owner;
    // For a text that came in part: the bytes that had come, and the size the owner announced (0
    // when it announced none).
    qint64 received = 0;
    qint64 expected = 0;
    bool hasText() const { return missing == Missing::none; }
};

// The most characters a paste takes (128 MB in memory; the editor opens files up to 50 MB). A
// larger one is refused as a whole: a paste cut short would put a part where the user meant it all.
inline constexpr qsizetype kMaxCharacters = 64'000'000;

// The clipboard's (or the selection's) text, read now. Never waits longer than the toolkit's own
// limit for an owner that does not answer.
Read read(QClipboard::Mode mode = QClipboard::Clipboard);
// The text `data` carries, read now; `data` is not kept. For drops, and for the toolkit's insert
// hooks, which hand over what they fetched from the clipboard.
Read read(const QMimeData* data);

} // namespace clipboard
