/*
 * Shows, updates and dismisses a toast with a percentage badge, a line of text and a progress bar,
 * and finds it again by its object name. `show` either updates an existing toast in place, or
 * builds one, lays it out with a `fit` closure that runs again on language and host changes, and
 * fades it in. `dismiss` renames the toast and fades it out before deleting it. The bar's current
 * fraction is kept in a property on the bar widget, which both update paths and `fit` read.
 */
#include "app/updater/DownloadProgressToast.h"

#include "app/ToastParts.h"
#include "app/ToastService.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/MessageLayer.h"
#include "chrome/ToastStack.h"
#include "chrome/WrappedText.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Geometry.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <cmath>

namespace downloadprogress {

namespace {

const QString kIdentifier = QStringLiteral("downloadProgressToast");
const QString kBarIdentifier = QStringLiteral("progressBar");
const QString kLabelIdentifier = QStringLiteral("progressPercent");
const char* const kFractionProperty = "fraction";
constexpr qreal kBarHeight = 4;

// Truncates rather than rounds: 0.999 gives "99%", so "100%" appears only once the fraction
// reaches 1.
QString percentText(double fraction) {
    return QString::number(static_cast<long long>(std::trunc(fraction * 100))) + u'%';
}

// The bar along the toast's bottom edge, 1 pixel inside it.
QRect barRect(double fraction, const QSize& toast) {
    // The width spans the toast less a 1-pixel margin on each side: a 300-pixel-wide toast at 0.5
    // gives a 149-pixel bar.
    return geometry::flippedPixels(QRectF(1, 1, fraction * (toast.width() - 2), kBarHeight), toast.height());
}

// The generic toast's layout lies 5 pixels lower in this one, over its 6 pixels of bar.
constexpr int kBelowGeneric = 5;

} // namespace

QWidget* toast(const ToastService& toasts) {
    return toasts.toast(kIdentifier);
}

void show(ToastService& toasts, double fraction) {
    QWidget* host = toasts.host();
    if (!host) return;
    // The generic update toast and the search toast are cleared first, so this toast does not
    // share the stack with them.
    toasts.removeToasts(ToastService::kDefaultIdentifier);
    toasts.removeToasts(QStringLiteral("searchToast"));

    // Updating in place changes only the label text and the bar's width, keeping its position and
    // height; the stored fraction lets a later `fit` size the bar the same way.
    if (QWidget* existing = toast(toasts)) {
        if (auto* label = existing->findChild<QLabel*>(kLabelIdentifier))
            label->setText(percentText(fraction));
        if (auto* bar = existing->findChild<QWidget*>(kBarIdentifier)) {
            bar->setProperty(kFractionProperty, fraction);
            const QRect r = barRect(fraction, existing->size());
            bar->setGeometry(bar->x(), bar->y(), r.width(), bar->height());
        }
        return;
    }

    const QFontMetricsF metrics(ToastService::font());
    const QString percent = percentText(fraction);
    // The badge is measured once, from the first percentage text; `fit` reuses these sizes on
    // every later layout.
    const qreal w1 = metrics.horizontalAdvance(percent), h1 = metrics.height();
    auto* view = new QWidget(host);
    view->setObjectName(kIdentifier);
    theme::declareSurface(view, UiRole::sheet);
    toastparts::Plate* body = toastparts::makeBody(view);
    auto* badge = new toastparts::Plate(view, UiRole::accentFill);
    QLabel* label = toastparts::makeLabel(badge, percent, UiRole::onAccent, Qt::AlignCenter);
    label->setObjectName(kLabelIdentifier);
    chrome::WrappedText* text = toastparts::makeText(view);
    auto* track = new toastparts::Plate(view, UiRole::separator, UiRole::clear, 0, 2);
    auto* bar = new toastparts::Plate(view, UiRole::accentFill, UiRole::clear, 0, 2);
    theme::declareInk(bar, UiRole::accentFill, theme::Need::graphic);
    bar->setObjectName(kBarIdentifier);
    bar->setProperty(kFractionProperty, fraction);
    // Sized for its text, and again for the text of another language or a host of another size,
    // keeping the bar's fraction; a window too narrow for the line wraps it.
    const auto fit = [host, view, body, badge, label, text, track, bar, w1, h1] {
        const QFontMetricsF metrics(ToastService::font());
        text->setText(qs(Loc::downloadingUpdate()));
        const ToastGeometry g = ToastService::layout(
            host->size(), QSizeF(w1, h1), QSizeF(text->naturalWidth(), metrics.height()),
            [text](qreal width) { return qreal(text->heightForWidth(static_cast<int>(width))); });
        const double shown = bar->property(kFractionProperty).toDouble();
        // The generic layout is stretched by the difference between this toast's height and the
        // generic height, which leaves room for the bar.
        view->setGeometry(g.toast.adjusted(0, 0, 0, kToastHeight - ToastService::kToastHeight));
        body->setGeometry(view->rect());
        badge->setGeometry(g.pill.translated(0, kBelowGeneric));
        label->setGeometry(g.badge);
        text->setGeometry(g.text.translated(0, kBelowGeneric));
        track->setGeometry(barRect(1, view->size()));
        bar->setGeometry(barRect(shown, view->size()));
        if (MessageLayer* layer = MessageLayer::of(view)) layer->toasts().laidOut(view);
    };
    keepRelabelled(view, fit);
    toastparts::followHost(view, host, fit);

    chrome::setWidgetAlpha(view, 0);
    view->show();
    view->raise();
    MessageLayer::of(host)->toasts().join(view);
    chrome::fadeWidget(view, 1.0, kFadeInMs, chrome::linearCurve());
}

void dismiss(ToastService& toasts) {
    QWidget* view = toast(toasts);
    if (!view) return;
    // Renamed at once, so that a new download's toast is built afresh rather than found fading.
    view->setObjectName(QString());
    // The guard keeps the completion from touching a toast that was deleted during the fade.
    QPointer<QWidget> guard(view);
    chrome::fadeWidget(view, 0.0, kFadeOutMs, chrome::linearCurve(), [guard] {
        if (guard) guard->deleteLater();
    });
}

} // namespace downloadprogress
