#include "app/ToastParts.h"

#include "app/ToastService.h"
#include "platform/PlainText.h"
#include "theme/Contrast.h"
#include "theme/ContrastLedger.h"
#include "theme/WidgetInks.h"

#include <QLabel>
#include <QPainter>

namespace toastparts {

Plate::Plate(QWidget* parent, const theme::Ink& fill, const theme::Ink& border, qreal borderWidth,
             qreal cornerRadius)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth), cornerRadius_(cornerRadius) {
    theme::declareSurface(this, fill_);
}

void Plate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal inset = borderWidth_ / 2;
    const QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    p.setBrush(fill_.color());
    if (borderWidth_ > 0)
        p.setPen(QPen(border_.color(), borderWidth_));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, cornerRadius_, cornerRadius_);
}

QLabel* makeLabel(QWidget* parent, const QString& text, const theme::Ink& ink, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    // File names and error texts are shown as they are, never read as markup.
    plaintext::setLabelText(label, text, plaintext::Lines::kept);
    label->setFont(ToastService::font());
    label->setAlignment(alignment);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    theme::setTextInk(label, ink);
    label->setAutoFillBackground(false);
    return label;
}

theme::Ink badgeFill(const QColor& color) {
    const ColorRGBA white{1, 1, 1, 1};
    return theme::Ink::fixed(
        theme::toQColor(contrast::darkenedFor(theme::toRgba(color), white, white, contrast::kText)));
}

Plate* makeBody(QWidget* toast) {
    auto* body = new Plate(toast, UiRole::sheet, UiRole::separator, 1);
    body->setGeometry(toast->rect());
    return body;
}

} // namespace toastparts
