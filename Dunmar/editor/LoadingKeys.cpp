#include "editor/LoadingKeys.h"

#include "editor/EditorTextView.h"
#include "platform/KeyMapping.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace {

// What is worth keeping: keys that do something alone, and text an input method composed. A
// modifier pressed alone does nothing in the text (and two Control presses in a row, sent again
// in a burst, would open the command palette).
bool isKept(const QEvent* event) {
    if (event->type() == QEvent::KeyPress)
        return !keymap::isModifierOnlyKey(static_cast<const QKeyEvent*>(event)->key());
    if (event->type() == QEvent::InputMethod)
        return !static_cast<const QInputMethodEvent*>(event)->commitString().isEmpty();
    return false;
}

} // namespace

LoadingKeys::LoadingKeys(EditorTextView& text, QObject* parent) : QObject(parent), text_(text) {
    text_.installEventFilter(this);
}

void LoadingKeys::start() {
    state_ = State::loading;
    overflowed_ = false;
}

void LoadingKeys::hold(const QEvent* event) {
    if (!isKept(event)) return;
    if (count() >= kMostKept) {
        if (!std::exchange(overflowed_, true) && onOverflow) onOverflow();
        return;
    }
    kept_.emplace_back(event->clone());
}

void LoadingKeys::release() {
    if (state_ == State::idle) return;
    state_ = State::waitingForKeyboard;
    // After the load's end has run its course (its owner names the tab), still ahead of any key
    // typed after it: those are kept behind the others until then.
    deliverSoon();
}

int LoadingKeys::drop() {
    const int dropped = count();
    kept_.clear();
    state_ = State::idle;
    return dropped;
}

bool LoadingKeys::keep(const QEvent* event) {
    if (state_ == State::idle || delivering_) return false;
    hold(event);
    return true;
}

std::function<bool(const QEvent* key)> LoadingKeys::typedUnderPanel() {
    return [self = QPointer<LoadingKeys>(this)](const QEvent* key) {
        if (!self) return false;
        constexpr Qt::KeyboardModifiers kChord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        if (key->type() == QEvent::KeyPress && (static_cast<const QKeyEvent*>(key)->modifiers() & kChord))
            return false;
        return self->keep(key);
    };
}

bool LoadingKeys::textHasKeyboard() const {
    const QWidget* window = text_.window();
    return window && window->focusWidget() == &text_ && text_.isVisible();
}

void LoadingKeys::deliverSoon() {
    const QPointer<LoadingKeys> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->deliver();
    });
}

void LoadingKeys::deliver() {
    if (state_ != State::waitingForKeyboard || delivering_ || !textHasKeyboard()) return;
    std::vector<std::unique_ptr<QEvent>> keys = std::exchange(kept_, {});
    const QPointer<LoadingKeys> self(this);
    delivering_ = true;
    std::size_t sent = 0;
    for (; sent < keys.size(); ++sent) {
        // A key may close the tab or take the keyboard to another (a tab switch typed ahead): the
        // keys after it wait for the text to have the keyboard again, or go with the view.
        if (!self || !textHasKeyboard()) break;
        QEvent* key = keys[sent].get();
        QWindow* window = text_.window()->windowHandle();
        if (key->type() == QEvent::KeyPress && window)
            QApplication::sendEvent(window, key);
        else
            QApplication::sendEvent(&text_, key);
    }
    if (!self) return;
    delivering_ = false;
    if (sent < keys.size()) {
        std::vector<std::unique_ptr<QEvent>> rest;
        for (std::size_t i = sent; i < keys.size(); ++i) rest.push_back(std::move(keys[i]));
        for (std::unique_ptr<QEvent>& later : kept_) rest.push_back(std::move(later));
        kept_ = std::move(rest);
        return;
    }
    if (kept_.empty()) {
        state_ = State::idle;
        return;
    }
    deliverSoon();
}

bool LoadingKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &text_ || state_ == State::idle || delivering_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (state_ == State::waitingForKeyboard) deliverSoon();
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        if (isKept(event)) {
            hold(event);
            return true;
        }
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
}
