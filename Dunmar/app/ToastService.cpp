#include "app/ToastService.h"

#include "app/ToastParts.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/ClickableToastView.h"
#include "chrome/MessageLayer.h"
#include "chrome/ToastStack.h"
#include "chrome/WrappedText.h"
#include "localisation/LanguageNotifier.h"
#include "platform/Geometry.h"
#include "platform/PlainText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kPillHeight = 25;
constexpr qreal kPillInset = 14; // from the toast's left edge, and the text's from the right
constexpr qreal kPillBottom = 9; // from the toast's bottom edge
constexpr qreal kTextGap = 11;   // between the pill and the text
constexpr qreal kFairLine = 240; // a wrapped text's lines are at least this long beside the pill
// The sizes a toast's text takes, the toasts' own first; the smaller ones only where the window is
// too small for the whole text at the larger.
constexpr qreal kTextSizes[] = {15, 13, 12, 11, 10};

// Takes a toast off the host at once, without animation; the toasts under it move up.
void removeNow(QWidget* toast) {
    MessageLayer* layer = MessageLayer::of(toast);
    toast->hide();
    toast->setParent(nullptr);
    toast->deleteLater();
    if (layer) layer->toasts().restack();
}

} // namespace

ToastService::ToastService(QWidget* host) {
    setHost(host);
}

void ToastService::setHost(QWidget* host) {
    host_ = host;
    // The window's messages lie over its content: its sheets as well as these toasts.
    if (host_) MessageLayer::install(host_);
}

double ToastService::readingSeconds(const QString& text) {
    // Time to find the notice, then an unhurried reader's pace (a notice may be in a language the
    // user reads slowly), up to a bound for a text that only scrolling shows whole.
    constexpr double kFindSeconds = 1.0;
    constexpr double kCharactersPerSecond = 10.0;
    constexpr double kLongestSeconds = 60.0;
    return std::min(kLongestSeconds, kFindSeconds + double(text.size()) / kCharactersPerSecond);
}

QFont ToastService::font() {
    return chrome::monoFont(15, QFont::Medium);
}

ToastGeometry ToastService::layout(QSizeF hostSize, QSizeF badgeSize, QSizeF textSize,
                                   const std::function<qreal(qreal)>& textHeightAt) {
    using geometry::roundToPixel;
    const qreal pillW = std::ceil(badgeSize.width()) + 20;
    const qreal naturalW = std::ceil(textSize.width());
    const qreal badgeH = std::ceil(badgeSize.height());
    const qreal lineH = std::ceil(textSize.height());
    // One line's place: the text centred in the 42-pixel toast, the pill 8 from its top.
    const qreal textTop = kToastHeight - roundToPixel((kToastHeight - lineH) / 2) - lineH;
    const qreal pillTop = kToastHeight - kPillBottom - kPillHeight;

    const qreal room = std::max<qreal>(0, hostSize.width() - 2 * kSideMargin);
    const qreal besideRoom = room - (kPillInset + pillW + kTextGap + kPillInset);
    const qreal underRoom = std::max<qreal>(1, room - 2 * kPillInset);
    // Beside the pill where the text fits there or has a fair line there; else under it, across the
    // whole toast.
    const bool beside = naturalW <= besideRoom || besideRoom >= kFairLine;
    const qreal textW = std::min(naturalW, std::max<qreal>(1, beside ? besideRoom : underRoom));
    const auto heightAt = [&](qreal width) {
        return textHeightAt ? std::max(lineH, std::ceil(textHeightAt(width))) : lineH;
    };
    qreal textH = heightAt(textW);
    const qreal textX = beside ? kPillInset + pillW + kTextGap : kPillInset;
    const qreal textY = beside ? textTop : pillTop + kPillHeight + 6;
    const qreal toastW =
        beside ? textX + textW + kPillInset : std::max(kPillInset + pillW, textW) + 2 * kPillInset;
    const qreal below = kToastHeight - textTop - lineH;
    // As tall as the room between the window's bars; a text taller than that scrolls, beside its
    // scroll bar, and the tabs and the footer stay within reach however long the text.
    const qreal tallest = std::max<qreal>(kToastHeight, hostSize.height() - 2 * kTopGap);
    qreal shownH = textH;
    if (textY + textH + below > tallest) {
        shownH = std::max(lineH, tallest - textY - below);
        textH = heightAt(std::max<qreal>(1, textW - kScrollBarRoom));
    }
    const qreal toastH = std::max<qreal>(kToastHeight, textY + shownH + below);

    // 48 under the host's top, moved up only as far as a tall toast needs to stay inside.
    const qreal top = std::max<qreal>(std::min<qreal>(kTopGap, hostSize.height() - kSideMargin - toastH),
                                      std::min<qreal>(kSideMargin, kTopGap));
    ToastGeometry g;
    g.toast = QRect(roundToPixel((hostSize.width() - toastW) / 2), static_cast<int>(top),
                    static_cast<int>(toastW), static_cast<int>(toastH));
    g.pill = QRect(static_cast<int>(kPillInset), static_cast<int>(pillTop), static_cast<int>(pillW),
                   static_cast<int>(kPillHeight));
    g.badge = geometry::flippedPixels(QRectF(0, roundToPixel((kPillHeight - badgeH) / 2), pillW, badgeH),
                                      kPillHeight);
    g.text = QRect(static_cast<int>(textX), static_cast<int>(textY), static_cast<int>(textW),
                   static_cast<int>(shownH));
    g.textHeight = static_cast<int>(textH);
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
    chrome::WrappedText* textLabel = toastparts::makeText(toast);
    QScrollArea* textScroll = toastparts::makeTextScroller(toast, textLabel);
    // Laid out for its texts, and again for the texts of another language or a host of another
    // size. Its text may name a file or pass on a server's words: it is measured and shown as the
    // characters it is, line breaks and direction marks as visible escapes, wrapped to the
    // window's width rather than cut.
    const auto fit = [host = host_, toast, body, pill, badgeLabel, textLabel, textScroll, badge, text] {
        if (!host) return;
        const QString badgeNow = plaintext::visibleEscapes(badge());
        textLabel->setText(text());
        const QFontMetricsF metrics(font());
        // In a window too small for the text at the toasts' size, the text steps down a size or
        // two rather than scroll: a notice that fades away is read whole, never scrolled.
        ToastGeometry g;
        for (const qreal size : kTextSizes) {
            textLabel->setFont(chrome::monoFont(size, QFont::Medium));
            g = layout(host->size(), QSizeF(metrics.horizontalAdvance(badgeNow), metrics.height()),
                       QSizeF(textLabel->naturalWidth(), QFontMetricsF(textLabel->font()).height()),
                       [textLabel](qreal width) {
                           return qreal(textLabel->heightForWidth(static_cast<int>(width)));
                       });
            if (!g.textScrolls()) break;
        }
        toast->setGeometry(g.toast);
        body->setGeometry(toast->rect());
        pill->setGeometry(g.pill);
        plaintext::setLabelText(badgeLabel, badgeNow, plaintext::Lines::kept);
        badgeLabel->setGeometry(g.badge);
        textScroll->setGeometry(g.text);
        textLabel->setGeometry(0, 0, g.text.width() - (g.textScrolls() ? kScrollBarRoom : 0), g.textHeight);
        if (MessageLayer* layer = MessageLayer::of(toast)) layer->toasts().laidOut(toast);
    };
    keepRelabelled(toast, fit);
    toastparts::followHost(toast, host_, fit);

    chrome::setWidgetAlpha(toast, 0);
    toast->show();
    toast->raise(); // above every sibling
    ToastStack& stack = MessageLayer::of(host_)->toasts();
    stack.join(toast);
    chrome::fadeWidget(toast, 1.0, kFadeInMs, chrome::linearCurve());

    // One with no end stays until it is clicked away (a toast with an action goes on its click).
    if (!std::isfinite(dismissAfter)) return toast;
    // A long notice stays as long as it takes to read it.
    const double seconds = std::max(dismissAfter, readingSeconds(text()));
    const int dismissMs = static_cast<int>(std::clamp(seconds, 0.0, 24.0 * 3600) * 1000);
    QPointer<QWidget> guard(toast);
    // Its time runs while it is seen: a notice raised before the window shows, or while a sheet is
    // up, is still read.
    stack.afterSeenFor(toast, dismissMs, [guard] {
        if (!guard) return;
        chrome::fadeWidget(guard, 0.0, kFadeOutMs, chrome::linearCurve(), [guard] {
            if (guard) removeNow(guard);
        });
    });
    return toast;
}
