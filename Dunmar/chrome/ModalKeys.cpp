#include "chrome/ModalKeys.h"

#include "chrome/AnswerKeys.h"
#include "chrome/MessageLayer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

bool isPlain(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ModalKeys::ModalKeys(QWidget* modal, QWidget* focus) : modal_(modal) {
    if (!modal) return;
    // Keys held after an earlier answer were typed before this modal showed: they answer nothing.
    if (MessageLayer* layer = MessageLayer::of(modal)) layer->answerKeys().dropHeld();
    window_ = modal->window();
    focusBefore_ = window_->focusWidget();
    qApp->installEventFilter(this);
    holding_ = true;
    (focus ? focus : modal)->setFocus(Qt::OtherFocusReason);
}

ModalKeys::~ModalKeys() {
    release();
}

void ModalKeys::release() {
    if (!holding_) return;
    holding_ = false;
    qApp->removeEventFilter(this);
    if (!window_ || !focusBefore_) return;
    QWidget* focus = window_->focusWidget();
    if (!focus || isInside(focus)) focusBefore_->setFocus(Qt::OtherFocusReason);
}

// Shown as far as its window goes: a modal on a page that was put away (another tab shows) is not;
// the window itself may be hidden or not yet shown, and then no key comes anyway.
bool ModalKeys::isShown() const {
    return modal_ && window_ && modal_->isVisibleTo(window_);
}

bool ModalKeys::isInside(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return modal_ && widget && (widget == modal_ || modal_->isAncestorOf(widget));
}

bool ModalKeys::answer(const QKeyEvent* key) {
    if (!isPlain(key)) return false;
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (isReturn && onReturn) {
        onReturn();
        return true;
    }
    if (key->key() == Qt::Key_Escape && onEscape) {
        onEscape();
        return true;
    }
    return false;
}

bool ModalKeys::eventFilter(QObject* watched, QEvent* event) {
    if (!holding_ || !isKeyEvent(event->type()) || !isShown() || !window_) return false;
    const bool atWindow = watched == window_->windowHandle();
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!atWindow && (!widget || widget->window() != window_)) return false; // another window's key

    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as a plain key: no shortcut of the window acts behind the modal.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && answer(static_cast<QKeyEvent*>(event))) return true;
    const bool typed = event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod;
    if (typed && onKeyBehind && (atWindow || !isInside(watched)) && onKeyBehind(event)) return true;
    if (!atWindow) return !isInside(watched);
    // At the window, before its own key routing (an editor's vim keys, Escape for a bell preview):
    // a key goes straight to the modal's widget that has the focus, or nowhere.
    QWidget* focus = window_->focusWidget();
    if (event->type() != QEvent::InputMethod && focus && isInside(focus))
        QApplication::sendEvent(focus, event);
    return true;
}
