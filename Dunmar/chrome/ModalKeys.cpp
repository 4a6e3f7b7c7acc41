#include "chrome/ModalKeys.h"

#include "chrome/AnswerKeys.h"
#include "chrome/KeyStops.h"
#include "chrome/MessageLayer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>
#include <vector>

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

bool isPlain(const QKeyEvent* key) {
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Every modal holding keys now, oldest first.
QList<ModalKeys*>& holders() {
    static QList<ModalKeys*> list;
    return list;
}

// Each window's keyboard door, by a widget inside it.
std::vector<std::pair<QPointer<QWidget>, std::function<void()>>>& doors() {
    static std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> list;
    return list;
}

// Whether `a` lies over `b` on the screen: inside it, or on a branch raised above b's where their
// ancestries meet (a widget's children are stacked in the order of its list, the last on top).
bool liesOver(const QWidget* a, const QWidget* b) {
    if (b->isAncestorOf(a)) return true;
    if (a->isAncestorOf(b)) return false;
    for (const QWidget* branchA = a; branchA->parentWidget(); branchA = branchA->parentWidget()) {
        const QWidget* meet = branchA->parentWidget();
        if (!meet->isAncestorOf(b)) continue;
        const QWidget* branchB = b;
        while (branchB->parentWidget() != meet) branchB = branchB->parentWidget();
        const QObjectList& stack = meet->children();
        return stack.indexOf(branchA) > stack.indexOf(branchB);
    }
    return false;
}

void openDoorOf(const QWidget* window) {
    std::erase_if(doors(), [](const auto& entry) { return !entry.first; });
    for (const auto& [inside, door] : doors())
        if (inside->window() == window && door) return door();
}

} // namespace

ModalKeys::ModalKeys(QWidget* modal, ModalAnnouncement announcement, QWidget* focus) : modal_(modal) {
    if (!modal) return;
    modalannouncement::announce(modal, std::move(announcement));
    // Keys held after an earlier answer were typed before this modal showed: they answer nothing.
    if (MessageLayer* layer = MessageLayer::of(modal)) layer->answerKeys().dropHeld();
    window_ = modal->window();
    focusBefore_ = window_->focusWidget();
    qApp->installEventFilter(this);
    holding_ = true;
    inSight_.start();
    holders().append(this);
    // Under a modal already shown over it, the focus stays with that one. An answer gets the focus
    // as the keys would give it, its ring shown: what Space and Return press is in sight.
    const ModalKeys* top = topOf(window_);
    if (!top || top == this || !liesOver(top->modal_, modal)) {
        if (focus && isInside(focus) && keystops::isStop(focus))
            keystops::focusShowingRing(focus);
        else
            (focus && isInside(focus) ? focus : modal)->setFocus(Qt::OtherFocusReason);
    }
}

ModalKeys::~ModalKeys() {
    release();
}

void ModalKeys::release() {
    if (!holding_) return;
    holding_ = false;
    holders().removeAll(this);
    qApp->removeEventFilter(this);
    if (!window_) return;
    QWidget* focus = window_->focusWidget();
    if (focus && !isInside(focus)) return; // the user put it elsewhere meanwhile
    // A modal that lay under this one has the keys now, and the focus with them.
    if (QWidget* under = keyboardHolder(window_)) {
        under->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (focusBefore_ && !isInside(focusBefore_) && focusBefore_->isVisibleTo(window_)) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A moment later: a modal let go as its window is being taken down hands nothing out, and a
    // focus chosen meanwhile (a click) stays where it was put.
    QTimer::singleShot(0, window_, [window = window_, focusThen = QPointer<QWidget>(focus)] {
        if (window && window->isVisible() && window->focusWidget() == focusThen) openDoorOf(window);
    });
}

void ModalKeys::setKeyboardDoor(QWidget* inside, std::function<void()> door) {
    std::erase_if(doors(), [inside](const auto& entry) { return !entry.first || entry.first == inside; });
    if (inside) doors().emplace_back(inside, std::move(door));
}

const ModalKeys* ModalKeys::topOf(const QWidget* window) {
    // Newest first: of two shown at the same place the newer one is on top. One made earlier may
    // still lie over a newer one: a question asked while the window was hidden lies over a page
    // whose own panel took the keys when the window first showed.
    const ModalKeys* top = nullptr;
    const QList<ModalKeys*>& list = holders();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        const ModalKeys* keys = *it;
        if (keys->window_ != window || !keys->isShown()) continue;
        if (!top || liesOver(keys->modal_, top->modal_)) top = keys;
    }
    return top;
}

QWidget* ModalKeys::keyboardHolder(const QWidget* window) {
    const ModalKeys* keys = window ? topOf(window) : nullptr;
    if (!keys) return nullptr;
    // The modal's own record of its last focused control outlives the focus leaving it.
    QWidget* last = keys->modal_->focusWidget();
    return last && keys->isInside(last) ? last : keys->modal_.data();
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

QWidget* ModalKeys::focusedStop() const {
    QWidget* focus = window_ ? window_->focusWidget() : nullptr;
    return focus && isInside(focus) && keystops::isStop(focus) ? focus : nullptr;
}

bool ModalKeys::moveFocus(int step, bool amongAnswers) {
    QList<QWidget*> stops = keystops::inReadingOrder(modal_);
    QWidget* from = focusedStop();
    // The arrows go from answer to answer of one row; Tab through every stop of the modal.
    if (amongAnswers)
        stops.removeIf([from](QWidget* w) {
            return !keystops::isButton(w) || w->parentWidget() != from->parentWidget();
        });
    if (stops.isEmpty()) return true;
    const qsizetype at = from ? stops.indexOf(from) : -1;
    qsizetype next = 0;
    if (at < 0)
        next = step > 0 ? 0 : stops.size() - 1;
    else
        next = (at + step + stops.size()) % stops.size();
    stops[next]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalKeys::takesAnswers() const {
    if (!onlyOnceSeen_) return true;
    bool set = false;
    int delay = qApp->property(kAnswerDelayProperty).toInt(&set);
    if (!set || delay < 0) delay = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return inSight_.isValid() && inSight_.elapsed() >= delay;
}

bool ModalKeys::answersNow(const QKeyEvent* key) const {
    return !(onlyOnceSeen_ && key->isAutoRepeat()) && takesAnswers();
}

bool ModalKeys::answer(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // A panel over a document that keeps the keys typed meanwhile (a file loading, a paste going
    // in) answers Return and Escape only: Tab, Space and the arrows were typed for the document,
    // and Tab putting the focus on the panel's Cancel would let the next Space cancel.
    const bool movesAmongAnswers = !onKeyBehind;
    // Shift+Tab comes as Backtab, with or without the Shift it was typed with.
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (movesAmongAnswers && tab && (mods == Qt::NoModifier || mods == Qt::ShiftModifier))
        return moveFocus(key->key() == Qt::Key_Tab && mods == Qt::NoModifier ? 1 : -1, false);
    if (!isPlain(key)) return false;
    const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // On the answer that has the focus, Space and Return press it, and the arrows go on to the
    // answers beside it; Escape stays the modal's cancel.
    if (QWidget* stop = focusedStop(); movesAmongAnswers && stop && keystops::isButton(stop)) {
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (answersNow(key)) keystops::press(stop);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Up:
            return moveFocus(-1, true);
        case Qt::Key_Right:
        case Qt::Key_Down:
            return moveFocus(1, true);
        default:
            break;
        }
    }
    if (isReturn && onReturn) {
        if (answersNow(key)) onReturn();
        return true;
    }
    if (key->key() == Qt::Key_Escape && onEscape) {
        onEscape();
        return true;
    }
    return false;
}

bool ModalKeys::eventFilter(QObject* watched, QEvent* event) {
    // Out of sight until now (a page behind another tab, a hidden or inactive window), the modal
    // is new to the user when it comes back.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && holding_ &&
        (watched == modal_ || watched == window_ ||
         (modal_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(modal_))))
        inSight_.start();
    if (!holding_ || !isKeyEvent(type) || !isShown() || !window_) return false;
    const bool atWindow = watched == window_->windowHandle();
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (!atWindow && (!widget || widget->window() != window_)) return false; // another window's key
    // A modal under another one has no keys: the one on top answers them.
    if (topOf(window_) != this) return false;

    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as a plain key: no shortcut of the window acts behind the modal.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && answer(static_cast<QKeyEvent*>(event))) return true;
    const bool typed = event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod;
    // Text an input method composed goes to the modal's focus, inside it: it was typed for what
    // lies behind as much as a key press was.
    if (typed && onKeyBehind && onKeyBehind(event)) return true;
    if (!atWindow) return !isInside(watched);
    // At the window, before its own key routing (an editor's vim keys, Escape for a bell preview):
    // a key goes straight to the modal's widget that has the focus, or nowhere.
    QWidget* focus = window_->focusWidget();
    if (event->type() != QEvent::InputMethod && focus && isInside(focus))
        QApplication::sendEvent(focus, event);
    return true;
}
