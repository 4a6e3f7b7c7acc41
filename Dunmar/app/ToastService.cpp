#include "app/ToastService.h"

#include "app/ToastParts.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/ClickableToastView.h"
#include "localisation/LanguageNotifier.h"
#include "platform/Geometry.h"
#include "platform/PlainText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPillHeight = 25;
constexpr qreal kPillInset = 14; // from the toast's left edge, and the text's from the right
constexpr qreal kPillBottom = 9; // from the toast's bottom edge
constexpr qreal kTextGap = 11;   // between the pill and the text

// Takes a toast off the host at once, without animation.
void removeNow(QWidget* toast) {
    toast->hide();
    toast->setParent(nullptr);
    toast->deleteLater();
}

} // namespace

ToastService::ToastService(QWidget* host) : host_(host) {}

void ToastService::setHost(QWidget* host) {
    host_ = host;
}

QFont ToastService::font() {
    return chrome::monoFont(15, QFont::Medium);
}

ToastGeometry ToastService::layout(QSizeF hostSize, QSizeF badgeSize, QSizeF textSize) {
    using geometry::roundToPixel;
    const qreal pillW = std::ceil(badgeSize.width()) + 20;
    const qreal textW = std::ceil(textSize.width());
    const qreal toastW = kPillInset + pillW + kTextGap + textW + kPillInset;
    const qreal badgeH = std::ceil(badgeSize.height());
    const qreal textH = std::ceil(textSize.height());

    // Placed from the bottom left, as the layout was drawn, then turned into top-left pixels.
    ToastGeometry g;
    const QRectF toast(roundToPixel((hostSize.width() - toastW) / 2),
                       hostSize.height() - kToastHeight - kTopGap, toastW, kToastHeight);
    g.toast = geometry::flippedPixels(toast, hostSize.height());
    g.pill = geometry::flippedPixels(QRectF(kPillInset, kPillBottom, pillW, kPillHeight), kToastHeight);
    g.badge = geometry::flippedPixels(QRectF(0, roundToPixel((kPillHeight - badgeH) / 2), pillW, badgeH),
                                      kPillHeight);
    g.text = geometry::flippedPixels(
        QRectF(pillW + kPillInset + kTextGap, roundToPixel((kToastHeight - textH) / 2), textW, textH),
        kToastHeight);
    return g;
}

QWidget* ToastService::toast(const QString& identifier) const {
    if (!host_) return nullptr;
    return host_->findChild<QWidget*>(identifier, Qt::FindDirectChildrenOnly);
}

void ToastService::removeToasts(const QString& identifier) {
    if (!host_) return;
    for (QWidget* old : host_->findChildren<QWidget*>(identifier, Qt::FindDirectChildrenOnly)) removeNow(old);
}

QWidget* ToastService::showGenericToast(const LocText& badge, const LocText& text, const QColor& badgeColor,
                                        double dismissAfter, const QString& identifier,
                                        std::function<void()> onClick) {
    if (!host_) return nullptr;
    removeToasts(identifier);

    QWidget* toast = nullptr;
    if (onClick) {
        auto* clickable = new ClickableToastView(host_);
        clickable->onClick = std::move(onClick);
        toast = clickable;
    } else {
        // Without an action a click on the toast goes nowhere: the press travels up to the host,
        // not to the view that lies under the toast.
        toast = new QWidget(host_);
    }
    toast->setObjectName(identifier);

    theme::declareSurface(toast, UiRole::sheet);
    toastparts::Plate* body = toastparts::makeBody(toast);
    auto* pill = new toastparts::Plate(toast, toastparts::badgeFill(badgeColor));
    QLabel* badgeLabel = toastparts::makeLabel(pill, QString(), UiRole::onAccent, Qt::AlignCenter);
    QLabel* textLabel = toastparts::makeLabel(toast, QString(), UiRole::text, Qt::AlignLeft | Qt::AlignVCenter);
    // Laid out for its texts, and again for the texts of another language. A toast is one line.
    // Its text may name a file or pass on a server's words: it is measured and shown as the
    // characters it is, line breaks and direction marks as visible escapes.
    keepRelabelled(toast, [host = host_, toast, body, pill, badgeLabel, textLabel, badge, text] {
        if (!host) return;
        const QString badgeNow = plaintext::visibleEscapes(badge());
        const QString textNow = plaintext::visibleEscapes(text());
        const QFontMetricsF metrics(font());
        const ToastGeometry g =
            layout(host->size(), QSizeF(metrics.horizontalAdvance(badgeNow), metrics.height()),
                   QSizeF(metrics.horizontalAdvance(textNow), metrics.height()));
        toast->setGeometry(g.toast);
        body->setGeometry(toast->rect());
        pill->setGeometry(g.pill);
        plaintext::setLabelText(badgeLabel, badgeNow, plaintext::Lines::kept);
        badgeLabel->setGeometry(g.badge);
        plaintext::setLabelText(textLabel, textNow, plaintext::Lines::kept);
        textLabel->setGeometry(g.text);
    });

    chrome::setWidgetAlpha(toast, 0);
    toast->show();
    toast->raise(); // above every sibling
    chrome::fadeWidget(toast, 1.0, kFadeInMs, chrome::linearCurve());

    // One with no end stays until it is clicked away (a toast with an action goes on its click).
    if (!std::isfinite(dismissAfter)) return toast;
    const int dismissMs = static_cast<int>(std::clamp(dismissAfter, 0.0, 24.0 * 3600) * 1000);
    QPointer<QWidget> guard(toast);
    QTimer::singleShot(dismissMs, toast, [guard] {
        if (!guard) return;
        chrome::fadeWidget(guard, 0.0, kFadeOutMs, chrome::linearCurve(), [guard] {
            if (guard) removeNow(guard);
        });
    });
    return toast;
}
