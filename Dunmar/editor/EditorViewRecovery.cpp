// The text of an earlier run that ended with it unsaved, put back into a tab.
#include "editor/EditorView.h"
#include "editor/LongLines.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

void EditorView::putRecoveredText(const ReplaceConsent& consent, const QString& recovered,
                                  const std::optional<QString>& path,
                                  const std::optional<diskstamp::Stamp>& base) {
    if (!consent.isFor(*this)) return;
    putRecoveredIntoView(recovered, path, base);
}

void EditorView::putRecoveredIntoView(const QString& recovered, const std::optional<QString>& path,
                                      const std::optional<diskstamp::Stamp>& base) {
    if (isLoading()) {
        pendingRecovered_ = Recovered{recovered, path, base};
        return;
    }
    // Nothing to put back: the file holds the text.
    if (recovered == text()) return;
    // The text was made over the file as it looked then, not as it was just read: a version
    // another program wrote meanwhile (a pull, a checkout) must not be overwritten unasked. A
    // version that is not known counts as another one (an empty digest never matches).
    if (path && diskStamp_ && diskPath_ == QFileInfo(*path).absoluteFilePath()) {
        diskStamp_ = base.value_or(diskstamp::Stamp{});
        acknowledged_.reset();
    }
    // The text the user sees is another one now, though Undo can take it back to the file's.
    beginDocument();
    QTextCursor cursor(textView_->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    longlines::insert(cursor, recovered);
    cursor.endEditBlock();
    cursor.setPosition(0);
    textView_->setTextCursor(cursor);
}

std::optional<diskstamp::Stamp> EditorView::diskStampOf(const QString& path) const {
    if (!diskStamp_ || diskPath_ != QFileInfo(path).absoluteFilePath()) return std::nullopt;
    return diskStamp_;
}

namespace {
// A log of more characters than this is given up (4 M, 8 MB): the whole text is kept instead.
constexpr qsizetype kEditLogLimit = 4 * 1024 * 1024;
} // namespace

namespace {
// The length of the text (without the joins of a long line's pieces).
int textLength(const QTextDocument* document) {
    return longlines::textOffset(document, document->characterCount() - 1);
}
} // namespace

void EditorView::logEdit(int position, int removed, int added) {
    QTextDocument* document = textView_->document();
    const int length = document->characterCount() - 1;
    const int before = std::exchange(loggedLength_, length);
    const int textLengthNow = textLength(document);
    const int textBefore = std::exchange(loggedTextLength_, textLengthNow);
    // A load brings a whole text: it is a new start, not a change to log.
    if (!editLogValid_ || isLoading()) {
        editLogValid_ = false;
        edits_.clear();
        editLogChars_ = 0;
        return;
    }
    // The document may count its closing paragraph end among the changed characters; the text
    // has none.
    removed = std::clamp(removed, 0, std::max(0, before - position));
    added = std::clamp(added, 0, std::max(0, length - position));
    if (position < 0 || position > before || before - removed + added != length ||
        editLogChars_ + added > kEditLogLimit) {
        editLogValid_ = false;
        edits_.clear();
        editLogChars_ = 0;
        return;
    }
    // The log counts in the text: the joins before the change are the same before and after it,
    // and what it removed of the text is what the text lost beside what it gained.
    QString inserted = added > 0 ? longlines::textIn(document, position, position + added) : QString();
    const int textPosition = longlines::textOffset(document, position);
    const int textRemoved = textBefore - textLengthNow + static_cast<int>(inserted.size());
    editLogChars_ += inserted.size() + 1;
    edits_.push_back({textPosition, textRemoved, std::move(inserted)});
}

std::optional<std::vector<recovery::Edit>> EditorView::takeEdits() {
    std::optional<std::vector<recovery::Edit>> taken;
    if (editLogValid_ && !isLoading()) taken = std::exchange(edits_, {});
    edits_.clear();
    editLogChars_ = 0;
    editLogValid_ = true;
    loggedLength_ = textView_->document()->characterCount() - 1;
    loggedTextLength_ = textLength(textView_->document());
    return taken;
}
