#include "chrome/ElidedLabel.h"

#include "platform/PlainText.h"
#include "theme/WidgetInks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOption>
#include <cmath>

namespace chrome {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    theme::setTextInk(this, ink);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // The width as drawn, fractions included: QFontMetrics rounds it to the nearest pixel, which
    // can be less than the text needs, and the text then ends in "…" with room to spare.
    const qreal advance = QFontMetricsF(font(), this).horizontalAdvance(plaintext::visibleEscapes(text()));
    return {int(std::ceil(advance)) + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, fontMetrics().height()};
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(plaintext::visibleEscapes(text()), Qt::ElideRight,
                                    contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

} // namespace chrome
