/*
 * Builds the widgets a toast is made of and keeps one toast fitted to its host. Plate paints a
 * rounded, antialiased fill with an optional border. makeBody, makeText and makeTextScroller
 * create the body, the wrapped message and its scroller, each a child of the toast. makeLabel and
 * badgeFill give the badge its text and pill colour. followHost attaches a child object to the
 * toast that reruns the caller's fit function whenever the host is resized, and it goes when the
 * toast goes.
 */
#include "app/ToastParts.h"

#include "app/ToastService.h"
#include "chrome/WrappedText.h"
#include "platform/PlainText.h"
#include "theme/Contrast.h"
#include "theme/ContrastLedger.h"
#include "theme/WidgetInks.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace toastparts {

Plate::Plate(QWidget* parent, const theme::Ink& fill, const theme::Ink& border, qreal borderWidth,
             qreal cornerRadius)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth), cornerRadius_(cornerRadius) {
    theme::declareSurface(this, fill_);
}

void Plate::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke straddles its path, so insetting by half the border width keeps it wholly inside
    // the widget: a 1-pixel border shrinks the rectangle by 0.5 on each side.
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
    // White stands for the badge label's ink, and the darkening aims at the contrast level set for
    // text.
    const ColorRGBA white{1, 1, 1, 1};
    return theme::Ink::fixed(
        theme::toQColor(contrast::darkenedFor(theme::toRgba(color), white, white, contrast::kText)));
}

Plate* makeBody(QWidget* toast) {
    auto* body = new Plate(toast, UiRole::sheet, UiRole::separator, 1);
    // This only covers the toast as it is at creation; the toast's fit sets the body's geometry
    // again after every layout, since the toast's size changes.
    body->setGeometry(toast->rect());
    return body;
}

chrome::WrappedText* makeText(QWidget* toast) {
    return new chrome::WrappedText(ToastService::font(), UiRole::text, Qt::AlignLeft | Qt::AlignTop,
                                   plaintext::Lines::escaped, toast);
}

// The layout takes kScrollBarRoom off a scrolling text's width, so it must equal the width of the
// bar the shared scroller draws, or the text would run under the bar.
static_assert(ToastService::kScrollBarRoom == chrome::kTextScrollBarWidth,
              "a toast's text leaves its bar's room");

QScrollArea* makeTextScroller(QWidget* toast, chrome::WrappedText* text) {
    QScrollArea* scroll = chrome::makeTextScroller(toast);
    scroll->setWidget(text);
    return scroll;
}

namespace {

// Watches the host's size for one toast, and goes with it.
class HostFollower : public QObject {
public:
    HostFollower(QWidget* toast, QWidget* host, std::function<void()> fit)
        : QObject(toast), host_(host), fit_(std::move(fit)) {
        if (host) host->installEventFilter(this);
    }
    ~HostFollower() override {
        // host_ is a QPointer, so a host deleted before the toast is skipped here.
        if (host_) host_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::Resize && fit_) fit_();
        // Returning false lets every event, the resize included, reach the host as usual.
        return false;
    }

private:
    QPointer<QWidget> host_;
    std::function<void()> fit_;
};

} // namespace

void followHost(QWidget* toast, QWidget* host, std::function<void()> fit) {
    // The toast owns the follower through its QObject parent, so the pointer is not kept.
    new HostFollower(toast, host, std::move(fit));
}

} // namespace toastparts
