#pragma once

#include "editor/TextSearch.h"
#include "platform/ClipboardText.h"
#include "platform/PendingPaste.h"

#include <QClipboard>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The text view of an editor tab: plain text with auto-indent on Return, the highlight of the
// bracket that matches the one at the caret, a paste hook, and files dropped on it opened in a tab
// of their own. Highlights live outside the document (extra selections), so they never touch the
// text, its undo history or its modified flag.
class PasteInParts;

class EditorTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit EditorTextView(QWidget* parent = nullptr);

    // After every paste, with whether the document was empty before it and the text that went in.
    std::function<void(bool wasEmpty, const QString& pasted)> onPaste;
    // Where pasted text goes instead of the text, while something else is being typed (vim's
    // command line): true when it took the text. Drops still go where they are dropped.
    std::function<bool(const QString& text)> pasteElsewhere;
    // The toolkit's own paste (its insert hook) found no text to put in: why, for the owner to say.
    // A paste through pasteClipboard is said by the paste itself.
    std::function<void(const clipboard::Read& read)> onNothingPasted;
    // A paste or drop went in without the NUL characters it held: a file that holds one is no
    // text file, and this editor would not open it again.
    std::function<void()> onNulsLeftOut;
    // A paste or drop put line breaks in from line `firstLine` (from 0) on: whether each, in order,
    // was a lone carriage return, which the document holds as a line break like any other and
    // the file is to keep as it came.
    std::function<void(int firstLine, const std::vector<bool>& loneCarriageReturns)> onPastedBreaks;

    // Pastes the clipboard (or the selection) at the caret: the text is read from the main loop,
    // and keys typed here meanwhile follow it. `asked`: a paste of the user's (a key, a menu, the
    // palette) that says why when nothing came.
    void pasteClipboard(QClipboard::Mode mode = QClipboard::Clipboard, bool asked = true);
    // A large paste of `characters` going in: the share in, then none when it has ended (whole or
    // stopped).
    std::function<void(std::optional<double> fraction, qint64 characters)> onPasteProgress;
    // A key typed over the progress of a large paste: it follows the paste.
    void keepKeyBehindPaste(const QEvent* key);
    // Stops a large paste going in and takes out what went in.
    void stopPasteInParts();
    // Another document takes the view's place: a paste asked for the one before, still read or
    // going in, ends without its text, and the keys that waited behind it go with it.
    void abandonPaste();
    // A file dropped on the view (the first, when several are).
    std::function<void(const QString& path)> onFileDropped;
    // Where the indentation unit comes from; one tab when it says true, else two spaces. Read at
    // every Return.
    std::function<bool()> useTabs;

    // The numbers of the first and the last block on screen.
    std::pair<int, int> visibleBlockNumbers() const;
    // The first block on screen, and where a block lies in the viewport's coordinates (the gutter
    // numbers the lines with them).
    QTextBlock firstBlockOnScreen() const { return firstVisibleBlock(); }
    QRectF blockRectOnScreen(const QTextBlock& block) const {
        return blockBoundingGeometry(block).translated(contentOffset());
    }

    // Return with auto-indent.
    void insertNewline();
    // Replaces [from, from + length) as typed text would: an undoable edit, the caret after it.
    void replaceRange(int from, int length, const QString& text);
    void updateBracketHighlight();
    const std::vector<textsearch::Range>& bracketHighlightRanges() const { return bracketRanges_; }

    // Find highlights: every match, and the current one over it. Only the matches on screen are
    // drawn, so a one-letter search in a large file stays cheap to show. The list is shared with
    // the search that found it rather than copied (hundreds of thousands in a large log).
    void setFindHighlights(std::shared_ptr<const std::vector<textsearch::Range>> matches, int current);
    void clearHighlights();
    const std::vector<textsearch::Range>& findHighlights() const;
    // The extra selections drawn now (tests look at them).
    int drawnHighlightCount() const { return static_cast<int>(extraSelections().size()); }

    // A key that acts on the character beside the caret, and on which side.
    struct JoinKey {
        QKeySequence::StandardKey key;
        bool forward;
        bool deletes;
    };
    static const std::vector<JoinKey>& joinKeys();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Every paste and text drop ends here, with what the toolkit fetched: it is read once, as
    // plain text, and never handed on to the toolkit's own insert.
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refreshSelections();
    // Puts pasted or dropped text in place of `cursor`'s selection: the one way such text goes in.
    // `paste`: the request it came by, whose keys a large text keeps waiting until it is in.
    void putPasted(QTextCursor cursor, QString text, bool dropping, clipboard::PendingPaste* paste = nullptr);
    void stepOverJoin(QKeyEvent* event);
    // Backspace: the character before the caret as the reader sees one (see Graphemes.h). False
    // where the platform's Backspace is left to act (a selection, the start of a line, read-only).
    bool deleteCharacterBefore(const QKeyEvent* event);
    static QString firstLocalFile(const QMimeData* mime);
    static bool acceptFileDrag(QDropEvent* event);

    std::vector<textsearch::Range> bracketRanges_;
    std::shared_ptr<const std::vector<textsearch::Range>> findRanges_;
    int findCurrent_ = -1;
    bool dropping_ = false;
    QPointer<PasteInParts> parts_;
    QPointer<clipboard::PendingPaste> partsPaste_;
};
