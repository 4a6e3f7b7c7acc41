#include "chrome/WrappedText.h"

#include "theme/WidgetInks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace chrome {

QScrollArea* makeTextScroller(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(false);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // The program's style sheets give scrollers a ground of their own: this one has none.
    // Its bar is as wide as kTextScrollBarWidth says, so that a text can be laid out beside it.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
                       "QScrollBar:vertical { width: %1px; }")
            .arg(kTextScrollBarWidth));
    return scroll;
}

WrappedText::WrappedText(const QFont& font, const theme::Ink& ink, Qt::Alignment alignment,
                         plaintext::Lines lines, QWidget* parent)
    : QLabel(parent), lines_(lines) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setAlignment(alignment);
    QLabel::setFont(font);
    theme::setTextInk(this, ink);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    const QString shown = plaintext::visibleEscapes(text, lines_);
    if (shown == QLabel::text()) return;
    QLabel::setText(shown);
    setAccessibleName(shown);
    updateGeometry();
}

const QTextLayout& WrappedText::laidOut(int width, Laid* measured) const {
    width = std::max(width, 1);
    if (!layout_ || laidWidth_ != width || laidText_ != text() || laidFont_ != font()) {
        laidText_ = text();
        laidFont_ = font();
        laidWidth_ = width;
        // A line break in the text is a line separator to the layout.
        QString laidText = laidText_;
        laidText.replace(u'\n', QChar::LineSeparator);
        layout_ = std::make_unique<QTextLayout>(laidText, laidFont_);
        QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        Laid laid;
        qreal y = 0;
        layout_->beginLayout();
        for (QTextLine line = layout_->createLine(); line.isValid(); line = layout_->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            laid.widest = std::max(laid.widest, line.naturalTextWidth());
        }
        layout_->endLayout();
        // An empty text still takes one line: a message never collapses to nothing.
        laid.height = std::max(y, QFontMetricsF(laidFont_).height());
        laid_ = laid;
    }
    if (measured) *measured = laid_;
    return *layout_;
}

int WrappedText::heightForWidth(int width) const {
    Laid laid;
    laidOut(width, &laid);
    return static_cast<int>(std::ceil(laid.height));
}

int WrappedText::naturalWidth() const {
    // Measured as it is drawn (a character from a fallback font included): laid out on lines as
    // long as the text's own line breaks make them.
    const int unbounded = 1 << 20;
    Laid laid;
    laidOut(unbounded, &laid);
    return static_cast<int>(std::ceil(laid.widest));
}

QSize WrappedText::sizeHint() const {
    const int w = width() > 0 ? width() : naturalWidth();
    return {w, heightForWidth(w)};
}

QSize WrappedText::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

bool WrappedText::isWhole() const {
    Laid laid;
    laidOut(width(), &laid);
    return laid.height <= height() + 0.5 && laid.widest <= width() + 0.5;
}

void WrappedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    Laid laid;
    const QTextLayout& layout = laidOut(width(), &laid);
    // Placed vertically as the alignment asks when the widget is taller than the text.
    qreal top = 0;
    if (alignment() & Qt::AlignVCenter) top = (height() - laid.height) / 2;
    if (alignment() & Qt::AlignBottom) top = height() - laid.height;
    layout.draw(&p, QPointF(0, std::max<qreal>(0, top)));
}

} // namespace chrome
