#include "editor/LoadingKeys.h"

#include "chrome/ModalKeys.h"
#include "platform/KeyMapping.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::InputMethod;
}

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

LoadingKeys::LoadingKeys(QWidget& text, std::function<bool(const QWidget* focus)> hasKeyboard,
                         QObject* parent)
    : QObject(parent), text_(text), hasKeyboard_(std::move(hasKeyboard)) {}

LoadingKeys::~LoadingKeys() {
    watch(false);
}

void LoadingKeys::watch(bool on) {
    if (on == watching_) return;
    watching_ = on;
    // At the application, ahead of the window's own key routing and its shortcuts.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void LoadingKeys::start() {
    state_ = State::loading;
    refused_.clear();
    watch(true);
}

void LoadingKeys::hold(const QEvent* event) {
    if (!isKept(event)) return;
    if (count() >= kMostKept) {
        refused_.add(event);
        return;
    }
    kept_.emplace_back(event->clone());
}

void LoadingKeys::release() {
    if (state_ == State::idle) return;
    if (!refused_.isEmpty() && onNotApplied) onNotApplied(false, refused_.text());
    refused_.clear();
    if (kept_.empty()) {
        state_ = State::idle;
        watch(false);
        return;
    }
    state_ = State::waitingForKeyboard;
    // After the load's end has run its course (its owner names the tab), still ahead of any key
    // typed after it: those are kept behind the others until then.
    deliverSoon();
}

int LoadingKeys::drop() {
    const int dropped = count();
    HeldKeyNames names;
    for (const std::unique_ptr<QEvent>& key : kept_) names.add(key.get());
    kept_.clear();
    state_ = State::idle;
    watch(false);
    names.append(refused_);
    refused_.clear();
    if (!names.isEmpty() && onNotApplied) onNotApplied(true, names.text());
    return dropped;
}

bool LoadingKeys::keep(const QEvent* event) {
    if (state_ == State::idle || delivering_) return false;
    hold(event);
    return true;
}

bool LoadingKeys::editorHasKeyboard() const {
    const QWidget* window = text_.window();
    if (!window || !text_.isVisible()) return false;
    const QWidget* focus = window->focusWidget();
    return focus == &text_ || (focus && hasKeyboard_ && hasKeyboard_(focus));
}

bool LoadingKeys::isForEditor(const QObject* watched) const {
    // A key sent to the text itself.
    if (watched == &text_) return true;
    QWidget* window = text_.window();
    if (!window) return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (watched != window->windowHandle() && (!widget || widget->window() != window)) return false;
    // A panel or question shown in the window has its keys (the loading panel hands them here).
    if (ModalKeys::keyboardHolder(window)) return false;
    return editorHasKeyboard();
}

void LoadingKeys::deliverSoon() {
    const QPointer<LoadingKeys> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->deliver();
    });
}

void LoadingKeys::deliver() {
    if (state_ != State::waitingForKeyboard || delivering_ || !editorHasKeyboard()) return;
    std::vector<std::unique_ptr<QEvent>> keys = std::exchange(kept_, {});
    const QPointer<LoadingKeys> self(this);
    delivering_ = true;
    std::size_t sent = 0;
    for (; sent < keys.size(); ++sent) {
        // A key may close the tab, take the keyboard to another or raise a question: the keys after
        // it wait for the editor to have the keyboard again, or go with the view.
        if (!self || !editorHasKeyboard()) break;
        QEvent* key = keys[sent].get();
        QWindow* window = text_.window()->windowHandle();
        if (key->type() == QEvent::KeyPress && window)
            QApplication::sendEvent(window, key);
        else
            QApplication::sendEvent(text_.window()->focusWidget(), key);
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
        watch(false);
        return;
    }
    deliverSoon();
}

bool LoadingKeys::eventFilter(QObject* watched, QEvent* event) {
    if (state_ == State::idle || delivering_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn) {
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (state_ == State::waitingForKeyboard && widget &&
            (widget == &text_ || (hasKeyboard_ && hasKeyboard_(widget))))
            deliverSoon();
        return false;
    }
    if (!isKeyEvent(type) || !isForEditor(watched)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken as a plain key, so that no shortcut of the window acts now: the press comes next,
        // and is kept with the others.
        event->accept();
        return true;
    }
    if (!isKept(event)) return false;
    hold(event);
    return true;
}
