// The text of an earlier run that ended with it unsaved, put back into a tab.
#include "editor/EditorView.h"

#include <QTextCursor>
#include <QTextDocument>

void EditorView::putRecoveredText(const QString& recovered) {
    if (isLoading()) {
        pendingRecovered_ = recovered;
        return;
    }
    if (recovered == text()) return;
    QTextCursor cursor(textView_->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(recovered);
    cursor.endEditBlock();
    cursor.setPosition(0);
    textView_->setTextCursor(cursor);
}
