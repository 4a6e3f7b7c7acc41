#include "editor/EditorTextView.h"

#include "editor/Graphemes.h"
#include "editor/LongLines.h"
#include "editor/PasteInParts.h"
#include "platform/KeyMapping.h"
#include "platform/PendingPaste.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace {

QTextEdit::ExtraSelection highlightOf(QTextDocument* document, const textsearch::Range& range,
                                      const QColor& color) {
    QTextEdit::ExtraSelection selection;
    selection.cursor = QTextCursor(document);
    selection.cursor.setPosition(range.location);
    selection.cursor.setPosition(range.location + range.length, QTextCursor::KeepAnchor);
    selection.format.setBackground(color);
    return selection;
}

bool isOpening(QChar c) {
    return c == u'{' || c == u'(' || c == u'[';
}

bool isClosing(QChar c) {
    return c == u'}' || c == u')' || c == u']';
}

// A key held with Alt that the text widget would type: Alt with a letter, a digit or a sign. On
// this desktop Alt types nothing in a text (a terminal makes it Meta); characters come from AltGr
// and dead keys, which come without Alt, so they still type.
bool typesWithAlt(const QKeyEvent* event) {
    const Qt::KeyboardModifiers m = event->modifiers();
    const QString text = event->text();
    return keymap::hasOption(m) && !keymap::hasAltGr(m) && !text.isEmpty() && text.front().isPrint();
}

} // namespace

EditorTextView::EditorTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setAcceptDrops(true);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &EditorTextView::updateBracketHighlight);
    // Scrolling and resizing change which find matches are on screen.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0 && !findHighlights().empty()) refreshSelections();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!findHighlights().empty()) refreshSelections();
    });
}

void EditorTextView::keyPressEvent(QKeyEvent* event) {
    // Taken, so that it goes nowhere else either.
    if (typesWithAlt(event)) {
        event->accept();
        return;
    }
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Return would put a line separator inside the line; it breaks the line as Return does.
    if (returnKey && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) && !isReadOnly()) {
        insertNewline();
        ensureCursorVisible();
        return;
    }
    // The platform's paste keys (Control+V, Shift+Insert; Control+Shift+Insert the selection)
    // read through the program's own door, which never waits on the clipboard's owner.
    if (event->matches(QKeySequence::Paste)) {
        const bool selection =
            event->key() == Qt::Key_Insert &&
            (event->modifiers() & ~Qt::KeypadModifier) == (Qt::ControlModifier | Qt::ShiftModifier);
        event->accept();
        if (!isReadOnly() || pasteElsewhere)
            pasteClipboard(selection ? QClipboard::Selection : QClipboard::Clipboard, true);
        return;
    }
    stepOverJoin(event);
    if (deleteCharacterBefore(event)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool EditorTextView::deleteCharacterBefore(const QKeyEvent* event) {
    // Backspace with Shift deletes as Backspace does, but is no key sequence of its own.
    const bool backspace = event->matches(QKeySequence::Backspace) ||
                           (event->key() == Qt::Key_Backspace &&
                            !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)));
    QTextCursor cursor = textCursor();
    if (!backspace || isReadOnly() || cursor.hasSelection() || cursor.atBlockStart()) return false;
    // The platform's Backspace takes one code point: after an emoji of a family it leaves the
    // rest of it and a joiner, after a letter with a mark the letter.
    const int start =
        cursor.position() - graphemes::lengthBackspaceTakes(cursor.block().text(), cursor.positionInBlock());
    // One code point at a time, each as the platform's Backspace takes it, so that a run of
    // Backspaces stays one step of Undo.
    while (cursor.position() > start) {
        const int before = cursor.position();
        cursor.deletePreviousChar();
        if (cursor.position() >= before) break;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

// The keys that step over or delete the character (or word) beside the caret. A join between the
// pieces of a long line stands for no character: pressed beside one, they would step over or
// delete only the join, and the key would seem to do nothing.
const std::vector<EditorTextView::JoinKey>& EditorTextView::joinKeys() {
    static const std::vector<JoinKey> keys{
        {QKeySequence::MoveToNextChar, true, false}, {QKeySequence::MoveToPreviousChar, false, false},
        {QKeySequence::SelectNextChar, true, false}, {QKeySequence::SelectPreviousChar, false, false},
        {QKeySequence::MoveToNextWord, true, false}, {QKeySequence::MoveToPreviousWord, false, false},
        {QKeySequence::SelectNextWord, true, false}, {QKeySequence::SelectPreviousWord, false, false},
        {QKeySequence::Delete, true, true},          {QKeySequence::Backspace, false, true},
        {QKeySequence::DeleteEndOfWord, true, true}, {QKeySequence::DeleteStartOfWord, false, true},
    };
    return keys;
}

// Beside a join, the caret first goes over it (and over any empty piece), so that the key acts on
// the text beyond it as it does within the line.
void EditorTextView::stepOverJoin(QKeyEvent* event) {
    // Backspace with Shift deletes as Backspace does, but is no key sequence of its own.
    const bool backspace = event->key() == Qt::Key_Backspace &&
                           !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const auto key = std::find_if(joinKeys().begin(), joinKeys().end(), [&](const JoinKey& k) {
        return event->matches(k.key) || (backspace && k.key == QKeySequence::Backspace);
    });
    if (key == joinKeys().end() || !longlines::mayHaveJoins(document())) return;
    QTextCursor cursor = textCursor();
    const bool selecting =
        key->key == QKeySequence::SelectNextChar || key->key == QKeySequence::SelectPreviousChar ||
        key->key == QKeySequence::SelectNextWord || key->key == QKeySequence::SelectPreviousWord;
    // A selection is deleted whole, and a move without Shift only ends it.
    if (cursor.hasSelection() && !selecting) return;
    if (key->deletes && isReadOnly()) return;
    const QTextCursor::MoveMode mode = selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    bool moved = false;
    if (key->forward) {
        while (cursor.atBlockEnd() && cursor.block().next().isValid() &&
               longlines::isJoined(cursor.block().next()))
            moved = cursor.movePosition(QTextCursor::NextBlock, mode) || moved;
    } else {
        while (cursor.atBlockStart() && longlines::isJoined(cursor.block()))
            moved = (cursor.movePosition(QTextCursor::PreviousBlock, mode) &&
                     cursor.movePosition(QTextCursor::EndOfBlock, mode)) ||
                    moved;
    }
    if (moved) setTextCursor(cursor);
}

// A third click selects the line under the pointer, which for a long line is all of its pieces.
void EditorTextView::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    QTextCursor cursor = textCursor();
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !cursor.hasSelection() ||
        !longlines::mayHaveJoins(document()))
        return;
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    const int blockEnd = block.position() + block.length();
    const bool wholeBlock = cursor.selectionStart() == block.position() &&
                            (cursor.selectionEnd() == blockEnd || cursor.selectionEnd() == blockEnd - 1);
    const QTextBlock first = longlines::firstPiece(block);
    const QTextBlock last = longlines::lastPiece(block);
    if (!wholeBlock || (first == block && last == block)) return;
    cursor.setPosition(first.position());
    // With the line's break, as a third click takes it on a short line.
    cursor.setPosition(std::min(last.position() + last.length(), document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void EditorTextView::replaceRange(int from, int length, const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    if (longlines::hasLongLine(text)) {
        // A long line put back (vim's p, nano's ^U) goes in as pieces, as one pasted does.
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        longlines::insert(cursor, text);
        cursor.endEditBlock();
    } else {
        cursor.insertText(text);
    }
    setTextCursor(cursor);
}

void EditorTextView::insertNewline() {
    QTextCursor cursor = textCursor();
    // A long line held in pieces: its indent is at the start of the first, its end in the last.
    const QString text = longlines::firstPiece(cursor.block()).text();
    qsizetype n = 0;
    while (n < text.size() && (text[n] == u' ' || text[n] == u'\t')) ++n;
    const QString indent = text.left(n);
    const QString trimmed = longlines::lastPiece(cursor.block()).text().trimmed();
    const QChar atCaret = document()->characterAt(cursor.position());
    const bool closes = cursor.position() < document()->characterCount() - 1 && isClosing(atCaret);
    // The whole line counts, also what stands after the caret ("if (x) {" with the caret inside
    // the parentheses opens a block). A caret right between an opener and a closer ("{|}") opens
    // one too, although the line then ends with the closer.
    QString beforeCaret = cursor.block().text().left(cursor.positionInBlock()).trimmed();
    for (QTextBlock piece = cursor.block(); beforeCaret.isEmpty() && longlines::isJoined(piece);) {
        piece = piece.previous();
        beforeCaret = piece.text().trimmed();
    }
    const bool opens = (!trimmed.isEmpty() && isOpening(trimmed.back())) ||
                       (closes && !beforeCaret.isEmpty() && isOpening(beforeCaret.back()));
    const QString unit = useTabs && useTabs() ? QStringLiteral("\t") : QStringLiteral("  ");
    const QString inner = opens ? indent + unit : indent;

    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral("\n") + inner);
    if (opens && closes) {
        const int middle = cursor.position();
        cursor.insertText(QStringLiteral("\n") + indent);
        cursor.setPosition(middle);
    }
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void EditorTextView::updateBracketHighlight() {
    bracketRanges_.clear();
    QTextDocument* doc = document();
    const int length = doc->characterCount() - 1; // without the closing separator
    const int caret = textCursor().position();
    if (!longlines::mayHaveJoins(doc)) {
        const auto match =
            textsearch::matchBracket([doc](int i) { return doc->characterAt(i); }, length, caret);
        if (match) bracketRanges_ = {{match->first, 1}, {match->second, 1}};
    } else {
        // The scan counts the characters of the text: the positions around the caret but the joins
        // between the pieces of a long line (a few more positions, for the joins among them).
        constexpr int kRoom = textsearch::kBracketScanLimit + 16;
        std::vector<int> positions;
        for (int p = std::max(0, caret - kRoom); p < std::min(length, caret + kRoom); ++p)
            if (doc->characterAt(p) != QChar::ParagraphSeparator ||
                !longlines::isJoined(doc->findBlock(p + 1)))
                positions.push_back(p);
        const int at =
            static_cast<int>(std::lower_bound(positions.begin(), positions.end(), caret) - positions.begin());
        const auto match = textsearch::matchBracket(
            [&](int i) { return doc->characterAt(positions[static_cast<size_t>(i)]); },
            static_cast<int>(positions.size()), at);
        if (match)
            bracketRanges_ = {{positions[static_cast<size_t>(match->first)], 1},
                              {positions[static_cast<size_t>(match->second)], 1}};
    }
    refreshSelections();
}

void EditorTextView::setFindHighlights(std::shared_ptr<const std::vector<textsearch::Range>> matches,
                                       int current) {
    findRanges_ = std::move(matches);
    findCurrent_ = current;
    refreshSelections();
}

void EditorTextView::clearHighlights() {
    findRanges_.reset();
    findCurrent_ = -1;
    bracketRanges_.clear();
    refreshSelections();
}

const std::vector<textsearch::Range>& EditorTextView::findHighlights() const {
    static const std::vector<textsearch::Range> none;
    return findRanges_ ? *findRanges_ : none;
}

std::pair<int, int> EditorTextView::visibleBlockNumbers() const {
    const QTextBlock first = firstVisibleBlock();
    const QTextBlock last = cursorForPosition(viewport()->rect().bottomRight()).block();
    return {first.isValid() ? first.blockNumber() : 0, last.blockNumber()};
}

void EditorTextView::refreshSelections() {
    QList<QTextEdit::ExtraSelection> selections;
    QTextDocument* doc = document();
    // Ranges found before an edit that shortened the text may reach past its end: those are left out.
    const int length = doc->characterCount() - 1;
    const auto add = [&](const textsearch::Range& r, const QColor& color) {
        if (r.location >= 0 && r.location + r.length <= length) selections.append(highlightOf(doc, r, color));
    };
    if (const std::vector<textsearch::Range>& found = findHighlights(); !found.empty()) {
        // Only what lies between the first and the last block on screen.
        const QTextBlock first = firstVisibleBlock();
        const int from = first.isValid() ? first.position() : 0;
        const QTextCursor endCursor = cursorForPosition(viewport()->rect().bottomRight());
        const int to = endCursor.block().position() + endCursor.block().length();
        const QColor yellow = QColor::fromRgbF(1.0f, 0.8f, 0.0f, 0.35f);
        auto it = std::lower_bound(found.begin(), found.end(), from, [](const textsearch::Range& r, int pos) {
            return r.location + r.length < pos;
        });
        for (; it != found.end() && it->location <= to; ++it) add(*it, yellow);
        if (findCurrent_ >= 0 && findCurrent_ < static_cast<int>(found.size()))
            add(found[static_cast<size_t>(findCurrent_)], QColor::fromRgbF(1.0f, 0.58f, 0.0f, 0.7f));
    }
    QColor bracket = palette().color(QPalette::Highlight);
    bracket.setAlphaF(0.45f);
    for (const textsearch::Range& r : bracketRanges_) add(r, bracket);
    setExtraSelections(selections);
}

void EditorTextView::insertFromMimeData(const QMimeData* source) {
    const clipboard::Read pasted = clipboard::read(source);
    if (!pasted.hasText()) {
        if (!dropping_ && onNothingPasted) onNothingPasted(pasted);
        return;
    }
    putPasted(textCursor(), pasted.text, dropping_);
}

void EditorTextView::pasteClipboard(QClipboard::Mode mode, bool asked) {
    // Where the paste was asked for is where it goes, whatever moves the caret meanwhile.
    QTextCursor at = textCursor();
    const QPointer<EditorTextView> self(this);
    const QTextDocument* askedIn = document();
    clipboard::PendingPaste::start(
        this, mode,
        [self, at, asked, askedIn](const clipboard::Read& pasted, clipboard::PendingPaste& paste) {
            if (!self || self->document() != askedIn) return;
            if (!pasted.hasText()) {
                if (asked && self->onNothingPasted) self->onNothingPasted(pasted);
                return;
            }
            self->putPasted(at, pasted.text, false, &paste);
        });
}

namespace {

// For each line break of `text`, in order: whether it is a carriage return on its own.
std::vector<bool> loneCarriageReturns(const QString& text) {
    std::vector<bool> breaks;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            breaks.push_back(false);
        } else if (text[i] == u'\r') {
            const bool pair = i + 1 < text.size() && text[i + 1] == u'\n';
            breaks.push_back(!pair);
            if (pair) ++i;
        }
    }
    return breaks;
}

} // namespace

void EditorTextView::putPasted(QTextCursor cursor, QString text, bool dropping,
                               clipboard::PendingPaste* paste) {
    // A NUL makes a text file a binary one that no text editor shows: it is left out, and said.
    const bool nuls = text.contains(QChar(u'\0'));
    if (nuls) {
        text.remove(QChar(u'\0'));
        if (onNulsLeftOut) onNulsLeftOut();
    }
    if (text.isEmpty()) return;
    if (!dropping && pasteElsewhere && pasteElsewhere(text)) return;
    if (isReadOnly()) return;
    const bool wasEmpty = document()->isEmpty();
    const bool carriageReturns = text.contains(u'\r');
    const int firstLine =
        carriageReturns ? longlines::lineNumber(document()->findBlock(cursor.selectionStart())) - 1 : 0;
    const std::vector<bool> breaks = carriageReturns ? loneCarriageReturns(text) : std::vector<bool>();
    const QPointer<EditorTextView> self(this);
    const auto finish = [self, firstLine, breaks, carriageReturns, dropping, wasEmpty,
                         text](const QTextCursor& end) {
        if (!self) return;
        self->setTextCursor(end);
        self->ensureCursorVisible();
        if (carriageReturns && self->onPastedBreaks) self->onPastedBreaks(firstLine, breaks);
        if (!dropping && self->onPaste) self->onPaste(wasEmpty, text);
    };
    if (paste && text.size() > PasteInParts::kAtOnce) {
        // A large text goes in over several turns, the keys typed meanwhile waiting behind it;
        // Escape (or the panel's Cancel) takes out what went in.
        auto* parts = new PasteInParts(cursor, text, this);
        parts_ = parts;
        partsPaste_ = paste;
        paste->holdOn([parts = QPointer<PasteInParts>(parts)] {
            if (parts) parts->stop();
        });
        parts->onProgress = [self, characters = qint64(text.size())](double fraction) {
            if (self && self->onPasteProgress) self->onPasteProgress(fraction, characters);
        };
        parts->onDone = [self, finish, parts, guard = QPointer<clipboard::PendingPaste>(paste)](
                            bool whole, const QTextCursor& end) {
            if (whole) finish(end);
            if (self && self->onPasteProgress) self->onPasteProgress(std::nullopt, 0);
            if (guard) guard->release();
            parts->deleteLater();
        };
        parts->start();
        return;
    }
    if (longlines::hasLongLine(text)) {
        // A long line pasted goes in as pieces, as one from a file does.
        longlines::insert(cursor, text);
    } else {
        cursor.insertText(text);
    }
    finish(cursor);
}

void EditorTextView::keepKeyBehindPaste(const QEvent* key) {
    if (partsPaste_) partsPaste_->keep(this, key);
}

void EditorTextView::stopPasteInParts() {
    if (parts_) parts_->stop();
}

void EditorTextView::abandonPaste() {
    // The keys first: a stopped paste lets the keys behind it go, and these were typed for the text
    // that goes.
    while (clipboard::PendingPaste* paste = clipboard::PendingPaste::of(this)) paste->abandon();
    stopPasteInParts();
}

// Asked on every move of a drag over the view: the offer's formats are enough, its text is read
// once, at the drop.
bool EditorTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

// The middle button pastes the selection where it is clicked, which is no paste the user asked a
// word about.
void EditorTextView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        !isReadOnly()) {
        setTextCursor(cursorForPosition(event->position().toPoint()));
        event->accept();
        pasteClipboard(QClipboard::Selection, false);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

// A copy, a cut or a drag of the selection carries its text as the file has it.
QMimeData* EditorTextView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* mime = new QMimeData;
    mime->setText(longlines::textIn(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return mime;
}

QString EditorTextView::firstLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// Files are taken as a copy (to open them); anything else is the text view's own drop.
bool EditorTextView::acceptFileDrag(QDropEvent* event) {
    if (firstLocalFile(event->mimeData()).isEmpty()) return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void EditorTextView::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptFileDrag(event)) QPlainTextEdit::dragEnterEvent(event);
}

void EditorTextView::dragMoveEvent(QDragMoveEvent* event) {
    if (!acceptFileDrag(event)) QPlainTextEdit::dragMoveEvent(event);
}

void EditorTextView::dropEvent(QDropEvent* event) {
    const QString path = firstLocalFile(event->mimeData());
    if (!path.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (onFileDropped) onFileDropped(path);
        return;
    }
    dropping_ = true;
    QPlainTextEdit::dropEvent(event);
    dropping_ = false;
}
