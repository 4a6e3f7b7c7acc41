#include "platform/PendingPaste.h"

#include "platform/KeyMapping.h"
#include "platform/X11Session.h"
#include "platform/XcbSelectionReader.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace clipboard {
namespace {

int silenceLimitMs = 4000;

PendingPaste::Notice& notice() {
    static PendingPaste::Notice said;
    return said;
}

std::function<bool(std::uint32_t)>& pushToTalkKey() {
    static std::function<bool(std::uint32_t)> isKey;
    return isKey;
}

// The reader of the X11 selections, made at the first paste (none without X11, or when the
// server cannot be reached: the toolkit's read is used then).
XcbSelectionReader* reader() {
    static std::unique_ptr<XcbSelectionReader> made;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (x11::isX11Session()) made = XcbSelectionReader::open();
    }
    if (made) made->silenceLimitMs = silenceLimitMs;
    return made.get();
}

// The paste whose text is being read (one at a time: a new one takes the place of the last).
QPointer<PendingPaste>& currentRead() {
    static QPointer<PendingPaste> current;
    return current;
}

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

bool isPlainEscape(const QKeyEvent* key) {
    return key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

PendingPaste::PendingPaste(QWidget* target) : QObject(target), target_(target) {
    since_.start();
    keysWait_.setSingleShot(true);
    connect(&keysWait_, &QTimer::timeout, this, [this] { keysWaitedLongEnough(); });
}

PendingPaste::~PendingPaste() {
    // Its target is going: the read ends, and nothing is delivered to what is left of it.
    deliver_ = nullptr;
    dropHeld();
    const bool current = reading_ && currentRead() == this;
    reading_ = false;
    if (current) {
        currentRead() = nullptr;
        if (XcbSelectionReader* r = reader()) r->cancel();
    }
}

void PendingPaste::start(QWidget* target, QClipboard::Mode mode, bool asked, Deliver deliver,
                         Progress progress) {
    if (!target) return;
    auto* paste = new PendingPaste(target);
    paste->deliver_ = std::move(deliver);
    paste->asked_ = asked;
    qApp->installEventFilter(paste);
    const QPointer<PendingPaste> guard(paste);
    XcbSelectionReader* xcb = reader();
    const QClipboard* board = QGuiApplication::clipboard();
    const bool ours = mode == QClipboard::Selection ? board->ownsSelection() : board->ownsClipboard();
    if (!xcb || ours) {
        // Our own text is at hand, and without X11 the toolkit reads: no other program is waited on
        // by this program's own connection. The read under way, if any, gives its place.
        if (xcb) xcb->cancel();
        paste->delivered(read(mode));
        return;
    }
    currentRead() = paste;
    xcb->start(
        mode == QClipboard::Selection,
        [guard](Read read) {
            if (guard) guard->delivered(std::move(read));
        },
        [guard, progress](qint64 received, qint64 expected) {
            if (guard && progress) progress(received, expected);
        });
}

PendingPaste* PendingPaste::of(const QWidget* target) {
    return target ? target->findChild<PendingPaste*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void PendingPaste::setNotice(Notice said) {
    notice() = std::move(said);
}

void PendingPaste::setPushToTalkKey(std::function<bool(std::uint32_t keysym)> isPushToTalkKey) {
    pushToTalkKey() = std::move(isPushToTalkKey);
}

bool PendingPaste::typesOrActs(const QKeyEvent* key) {
    if (keymap::isModifierOnlyKey(key->key())) return false;
    const std::function<bool(std::uint32_t)>& isPushToTalk = pushToTalkKey();
    return !(isPushToTalk && key->nativeVirtualKey() != 0 && isPushToTalk(key->nativeVirtualKey()));
}

void PendingPaste::setSilenceLimitMs(int ms) {
    silenceLimitMs = ms;
    reader();
}

bool PendingPaste::reading() {
    XcbSelectionReader* r = reader();
    return r && r->busy();
}

void PendingPaste::delivered(Read read) {
    if (!reading_) return;
    reading_ = false;
    keysWait_.stop();
    if (currentRead() == this) currentRead() = nullptr;
    // Said here, for every target alike (a field of a panel as much as a pane): a target only puts
    // text in. Taken back by the user or by a later paste, it has nothing to say.
    if (asked_ && !read.hasText() && read.missing != Missing::cancelled && notice()) notice()(read);
    const QPointer<PendingPaste> self(this);
    if (Deliver deliver = std::exchange(deliver_, nullptr)) deliver(std::move(read), *this);
    if (self && !holdingOn_) release();
}

void PendingPaste::holdOn(std::function<void()> onEscape) {
    holdingOn_ = true;
    onEscape_ = std::move(onEscape);
}

void PendingPaste::release() {
    qApp->removeEventFilter(this);
    holdingOn_ = false;
    onEscape_ = nullptr;
    const QPointer<PendingPaste> self(this);
    // No longer the paste of its target: a paste key among the keys below starts the next one,
    // which is the one found there from now on.
    setParent(nullptr);
    target_ = nullptr;
    // In the order typed, each to the widget it was typed into. A paste key among them starts the
    // next paste, which then holds the keys after it in turn.
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& key : held) {
        if (key.step) {
            key.step(true);
            continue;
        }
        auto* window = qobject_cast<QWindow*>(key.receiver.data());
        if (window && key.widget && window->focusObject() != key.widget)
            QCoreApplication::sendEvent(key.widget, key.event.get());
        else if (key.receiver)
            QCoreApplication::sendEvent(key.receiver, key.event.get());
    }
    if (self) deleteLater();
}

void PendingPaste::abandon() {
    deliver_ = nullptr;
    onEscape_ = nullptr;
    holdingOn_ = false;
    dropHeld();
    qApp->removeEventFilter(this);
    const bool current = reading_ && currentRead() == this;
    reading_ = false;
    if (current) {
        currentRead() = nullptr;
        if (XcbSelectionReader* r = reader()) r->cancel();
    }
    // No longer the paste of its target: one asked next is found there instead.
    setParent(nullptr);
    target_ = nullptr;
    deleteLater();
}

void PendingPaste::keep(QObject* receiver, const QEvent* key) {
    if (receiver && key) held_.push_back(Held{receiver, std::unique_ptr<QEvent>(key->clone()), nullptr, {}});
}

void PendingPaste::after(std::function<void(bool inTurn)> step) {
    if (step) held_.push_back(Held{nullptr, nullptr, nullptr, std::move(step)});
}

// The keys go with the paste; what else waited is told that its turn will not come.
void PendingPaste::dropHeld() {
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& waiting : held)
        if (waiting.step) waiting.step(false);
}

bool PendingPaste::eventFilter(QObject* watched, QEvent* event) {
    if (!isKeyEvent(event->type()) || !target_ || (!reading_ && !holdingOn_)) return false;
    // A key comes to the window first (where the program's keys are routed), then to the widget with
    // the keyboard: it is taken at the first place it comes to.
    auto* window = qobject_cast<QWindow*>(watched);
    QObject* receiver = window ? window->focusObject() : watched;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget || (widget != target_ && !target_->isAncestorOf(widget))) return false;
    if (event->type() != QEvent::InputMethod) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Escape as the first key after the paste gives it up; after other keys it is one of them
        // (vim's "i", a word, Escape typed on the heels of a paste are meant to follow it), unless
        // the paste is on show as under way, with Escape named as the way to stop it.
        if (isPlainEscape(key) && event->type() == QEvent::KeyPress &&
            (heldPresses_ == 0 || shownAsUnderWay_)) {
            // The press gives the paste up; its release goes with it.
            escapeTaken_ = true;
            if (reading_) {
                if (XcbSelectionReader* r = reader()) r->cancel();
            } else if (onEscape_) {
                onEscape_();
            }
            return true;
        }
        if (isPlainEscape(key) && event->type() == QEvent::KeyRelease && escapeTaken_) {
            escapeTaken_ = false;
            return true;
        }
    }
    // Held where it came: a key taken at the window goes through the window again (the program's
    // routing of keys there), unless the keyboard has moved on, when it goes to its widget itself.
    held_.push_back(Held{watched, std::unique_ptr<QEvent>(event->clone()), widget, {}});
    // A modifier or the push-to-talk key held types nothing: it waits with the others, and neither
    // counts as the key typed after the paste nor tires of the owner.
    const bool typed =
        event->type() == QEvent::InputMethod ||
        (event->type() == QEvent::KeyPress && typesOrActs(static_cast<const QKeyEvent*>(event)));
    if (!typed) return true;
    ++heldPresses_;
    if (reading_ && !keysWait_.isActive())
        keysWait_.start(std::max<int>(0, kKeysWaitMs - int(since_.elapsed())));
    return true;
}

void PendingPaste::keysWaitedLongEnough() {
    XcbSelectionReader* r = reader();
    if (!reading_ || !r || !r->busy() || currentRead() != this) return;
    // An owner that is sending its text is answering: the keys wait for the rest of it.
    if (r->answering()) return;
    r->giveUp();
}

} // namespace clipboard
