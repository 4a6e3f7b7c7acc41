#include "editor/LineGutterView.h"

#include "chrome/ChromeStyle.h"
#include "editor/EditorTextView.h"
#include "editor/LongLines.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

LineGutterView::LineGutterView(QWidget* parent) : QWidget(parent) {
    setFont(chrome::monoFont(10));
}

void LineGutterView::setTextView(EditorTextView* textView) {
    textView_ = textView;
    if (!textView) return;
    connect(textView, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    connect(textView->document(), &QTextDocument::contentsChanged, this, [this] {
        updateWantedWidth();
        update();
    });
    updateWantedWidth();
}

void LineGutterView::updateWantedWidth() {
    if (!textView_) return;
    const int lastLine = longlines::lineNumber(textView_->document()->lastBlock());
    const int digits = static_cast<int>(QString::number(lastLine).size());
    // The numbers' digits all have one width in a fixed-pitch font; 4 px keep the widest clear
    // of the column's left edge as the 8 px do of its right.
    const int needed = 4 + fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 8;
    const int wanted = std::max(kMinimumWidth, needed);
    if (wanted == wantedWidth_) return;
    wantedWidth_ = wanted;
    emit wantedWidthChanged();
}

void LineGutterView::applyColors(bool isDark) {
    // The numbers are text: grey enough to stay behind the code, strong enough to read (4.5 : 1).
    const float bg = isDark ? 0.06f : 0.88f;
    const float number = isDark ? 0.55f : 0.36f;
    bgColor_ = QColor::fromRgbF(bg, bg, bg);
    numColor_ = QColor::fromRgbF(number, number, number);
    theme::forgetInks(this);
    theme::declareInk(this, theme::Ink::fixed(numColor_), theme::Need::text, theme::Ink::fixed(bgColor_));
    update();
}

QList<LineGutterView::Label> LineGutterView::visibleLabels() const {
    QList<Label> labels;
    if (!textView_) return labels;
    const EditorTextView* view = textView_.data();
    const int offset = view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).y() - y();
    const int bottom = height();
    QTextBlock block = view->firstBlockOnScreen();
    int line = block.isValid() ? longlines::lineNumber(block) : 0;
    bool first = true;
    while (block.isValid()) {
        const QRectF box = view->blockRectOnScreen(block);
        const int top = static_cast<int>(box.top()) + offset;
        if (top > bottom) break;
        if (!first && !longlines::isJoined(block)) ++line;
        // The pieces of a long line after its first are no lines of their own: only the line's
        // first row carries its number, or its first row on screen.
        if (block.isVisible() && (first || !longlines::isJoined(block))) {
            int lineTop = top;
            // A long line scrolled so that only its continuation shows carries its number there.
            if (first && top < offset && block.layout()) {
                const QTextLayout* layout = block.layout();
                for (int i = 0; i < layout->lineCount(); ++i) {
                    const int y = top + static_cast<int>(layout->lineAt(i).y());
                    if (y >= offset - 1) {
                        lineTop = y;
                        break;
                    }
                }
            }
            labels.append({line, lineTop});
        }
        first = false;
        block = block.next();
    }
    return labels;
}

void LineGutterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), bgColor_);
    if (!textView_) return;
    painter.setPen(numColor_);
    const QFontMetrics metrics = fontMetrics();
    const QTextBlock firstBlock = textView_->document()->firstBlock();
    const qreal lineHeight = firstBlock.layout() && firstBlock.layout()->lineCount() > 0
                                 ? firstBlock.layout()->lineAt(0).height()
                                 : QFontMetricsF(textView_->font()).height();
    for (const Label& label : visibleLabels()) {
        const QString text = QString::number(label.number);
        const int x = width() - metrics.horizontalAdvance(text) - 8;
        const qreal y = label.y + (lineHeight - metrics.height()) * 0.5 + metrics.ascent();
        painter.drawText(QPointF(x, y), text);
    }
}
