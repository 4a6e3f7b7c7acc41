/*
 * Draws its text through its own QTextDocument instead of QLabel's painting, so that
 * WrapAtWordBoundaryOrAnywhere applies. heightForWidth and paintEvent share that document through
 * laidOut. laidOut refills the document only when the text or font changed, and sets its width on
 * every call.
 */
#include "git/WrapAnywhereLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QTextOption>
#include <cmath>

WrapAnywhereLabel::WrapAnywhereLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    document_.setDocumentMargin(0);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_.setDefaultTextOption(option);
    // Ignored horizontally, so a long unbroken word never widens the layout; the height follows
    // from heightForWidth.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QTextDocument& WrapAnywhereLabel::laidOut(int width) const {
    if (laidText_ != text() || laidFont_ != font()) {
        laidText_ = text();
        laidFont_ = font();
        document_.setDefaultFont(font());
        document_.setPlainText(text());
    }
    const QMargins m = contentsMargins();
    // Clamped to at least 1, so margins wider than the label still leave a positive text width.
    document_.setTextWidth(std::max(1, width - m.left() - m.right()));
    return document_;
}

int WrapAnywhereLabel::heightForWidth(int width) const {
    // An empty label takes no height, not even its margins.
    if (text().isEmpty()) return 0;
    const QMargins m = contentsMargins();
    return int(std::ceil(laidOut(width).size().height())) + m.top() + m.bottom();
}

QSize WrapAnywhereLabel::sizeHint() const {
    // Before the first layout width() is 0, so the height is measured at 200 pixels.
    const int w = width() > 0 ? width() : 200;
    return {w, heightForWidth(w)};
}

QSize WrapAnywhereLabel::minimumSizeHint() const {
    return {0, heightForWidth(width() > 0 ? width() : 200)};
}

void WrapAnywhereLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QTextDocument& document = laidOut(width());
    const QMargins m = contentsMargins();
    p.translate(m.left(), m.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document paints plain text in the Text colour, so it is given the label's WindowText
    // colour.
    context.palette.setColor(QPalette::Text, palette().color(QPalette::WindowText));
    document.documentLayout()->draw(&p, context);
}

void WrapAnywhereLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the height at every width, so the layout is told to ask again.
    if (event->type() == QEvent::FontChange) updateGeometry();
}
