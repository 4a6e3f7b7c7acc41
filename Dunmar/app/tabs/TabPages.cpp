/*
 * Shows, stacks and fades the tab pages that it reads from a TabList, through the chrome fade
 * helpers. Each page is stacked directly below the header, so the last one put on top covers the
 * others. Fades end after a delay, so their completion callbacks hold QPointers and do nothing if
 * the page or this object is gone by then.
 */
#include "app/tabs/TabPages.h"

#include "app/tabs/TabList.h"
#include "chrome/ChromeAnimation.h"

void TabPages::place(const QRect& frame) {
    for (const TabState& tab : tabs_.tabs())
        if (QWidget* page = tab.page()) page->setGeometry(frame);
}

QWidget* TabPages::parent() const {
    const TabState* tab = tabs_.active();
    QWidget* page = tab ? tab->page() : nullptr;
    return page ? page->parentWidget() : nullptr;
}

void TabPages::fadeIn(QWidget* page, const QRect& frame, QWidget* focusWidget) {
    page->setGeometry(frame);
    // The alpha is set to 0 before the show, so the page does not flash at full opacity.
    chrome::setWidgetAlpha(page, 0);
    page->show();
    putOnTop(page);
    focus(focusWidget);
    chrome::fadeWidget(page, 1.0, kNewPageFadeMs, chrome::easeOutCurve());
}

void TabPages::showActiveAfterClose() {
    // Every other page is hidden, so only the active page is visible while it fades in.
    hideAllBut(tabs_.activeTab());
    if (QWidget* page = tabs_.active() ? tabs_.active()->page() : nullptr) {
        page->show();
        chrome::setWidgetAlpha(page, 0);
        chrome::fadeWidget(page, 1.0, kNewPageFadeMs, chrome::easeOutCurve());
    }
}

void TabPages::fadeOutAndDelete(QWidget* closedPage) {
    // A page that is already deleted stops here, and the callback below checks the same guard.
    const QPointer<QWidget> closed(closedPage);
    if (!closed) return;
    // During the fade, clicks pass through to the page below, which is the one now active.
    closed->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The closing page is lifted above the active one, so its fade-out is what the user sees.
    putOnTop(closed);
    chrome::fadeWidget(closed, 0.0, kClosePageFadeMs, chrome::easeInCurve(), [closed] {
        if (closed) closed->deleteLater();
    });
}

void TabPages::crossFade(QWidget* from, QWidget* to) {
    if (to) {
        to->show();
        putOnTop(to);
        chrome::setWidgetAlpha(to, 0);
        chrome::fadeWidget(to, 1.0, kSwitchFadeMs, chrome::easeInOutCurve());
    }
    // When from is the same page as to, fading it out would hide the page that was just shown.
    if (!from || from == to) return;
    // This object may be destroyed before the fade ends.
    const QPointer<TabPages> self(this);
    chrome::fadeWidget(from, 0.0, kSwitchFadeMs, chrome::easeInOutCurve(),
                       [self, page = QPointer<QWidget>(from)] {
                           if (!self || !page) return;
                           // Switching back within the fade made this page the active one again: it stays
                           // shown.
                           const TabState* active = self->tabs_.active();
                           if (active && active->page() == page) return;
                           page->hide();
                           // The alpha is restored so that a later plain show of this page does
                           // not leave it invisible.
                           chrome::setWidgetAlpha(page, 1.0);
                       });
}

void TabPages::hideAllBut(int index) {
    for (int i = 0; i < tabs_.count(); ++i)
        if (QWidget* page = tabs_.at(i).page(); page && i != index) page->hide();
}

void TabPages::putOnTop(QWidget* page) {
    // The pages lie below everything else of the window: the header was made before any of them,
    // and the version label, the toasts, the bell preview and the alerts lie above the header.
    if (header_) page->stackUnder(header_);
}

void TabPages::focus(QWidget* widget) {
    if (widget) widget->setFocus(Qt::OtherFocusReason);
}
