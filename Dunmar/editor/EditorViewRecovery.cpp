// The text of an earlier run that ended with it unsaved, put back into a tab.
#include "editor/EditorView.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

void EditorView::putRecoveredText(const QString& recovered, const std::optional<QString>& path,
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
    QTextCursor cursor(textView_->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(recovered);
    cursor.endEditBlock();
    cursor.setPosition(0);
    textView_->setTextCursor(cursor);
}

std::optional<diskstamp::Stamp> EditorView::diskStampOf(const QString& path) const {
    if (!diskStamp_ || diskPath_ != QFileInfo(path).absoluteFilePath()) return std::nullopt;
    return diskStamp_;
}
