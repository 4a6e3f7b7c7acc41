#include "platform/XcbSelectionReader.h"

#include "platform/CompoundText.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace clipboard {
namespace {

// Replies are freed with free(), as xcb allocates them.
template <typename T> struct Freed {
    T* p;
    explicit Freed(T* reply) : p(reply) {}
    ~Freed() { std::free(p); }
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A property is read whole in one reply; the server caps a reply at its request size anyway.
constexpr std::uint32_t kWholeProperty = 0x3fffffff;
// A name the desktop gives a window is shown in a toast: a short plain word at most.
constexpr qsizetype kMaxOwnerName = 64;
// The windows looked at for the owner's name: the tree of a crowded desktop is bounded.
constexpr std::size_t kMaxWindowsSearched = 4096;

QString shownName(QString name) {
    name.removeIf([](QChar c) { return !c.isPrint(); });
    return name.trimmed().left(kMaxOwnerName);
}

} // namespace

std::unique_ptr<XcbSelectionReader> XcbSelectionReader::open() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<XcbSelectionReader>(new XcbSelectionReader(c));
}

XcbSelectionReader::XcbSelectionReader(xcb_connection_t* connection) : c_(connection) {
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    root_ = screen->root;
    idMask_ = setup->resource_id_mask;
    window_ = xcb_generate_id(c_);
    // Answers in pieces come as changes of a property on this window.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const char* names[] = {"CLIPBOARD",      "TARGETS",       "UTF8_STRING",    "text/plain;charset=utf-8",
                           "TEXT",           "INCR",          "_NET_WM_PID",    "WM_CLASS",
                           "COMPOUND_TEXT",  "text/plain",    "DUNMAR_PASTE_0", "DUNMAR_PASTE_1",
                           "DUNMAR_PASTE_2", "DUNMAR_PASTE_3"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    std::uint32_t got[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Freed reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
        got[i] = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    }
    atoms_ = {got[0],
              got[1],
              got[2],
              got[3],
              got[4],
              got[5],
              got[6],
              got[7],
              got[8],
              got[9],
              {got[10], got[11], got[12], got[13]}};
    xcb_flush(c_);

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, [this] { giveUp(); });
}

XcbSelectionReader::~XcbSelectionReader() {
    done_ = nullptr;
    delete notifier_;
    xcb_disconnect(c_);
}

void XcbSelectionReader::start(bool primary, Done done, Progress progress) {
    cancel();
    if (xcb_connection_has_error(c_)) {
        done(Read{});
        return;
    }
    selection_ = primary ? std::uint32_t(XCB_ATOM_PRIMARY) : atoms_.clipboard;
    Freed owner(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    // Replies may have brought events along: they are read from the main loop.
    QTimer::singleShot(0, this, [this] { drain(); });
    if (!owner || owner->owner == XCB_NONE) {
        done(Read{});
        return;
    }
    owner_ = owner->owner;
    done_ = std::move(done);
    progress_ = std::move(progress);
    // Each read answers into a property of its own, so that a late answer to an earlier read is
    // never taken for this one's.
    property_ = atoms_.properties[nextProperty_++ % std::size(atoms_.properties)];
    xcb_delete_property(c_, window_, property_);
    // An owner that exits without answering takes its window with it: that ends the wait at once.
    // Only what the server did after this request is this owner's: an earlier owner's window may
    // have had the same number (the server gives a client's numbers again to the next one), and
    // its end may still be on its way.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    watchedFrom_ = xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &mask).sequence;
    // Every form of text, in the order they keep the most: UTF-8 by either name, Compound Text
    // (every set X knows), Latin-1, whatever the owner calls its text, and text in the locale's
    // encoding. A form the owner refuses (whatever it listed) is followed by the next.
    targetsLeft_ = {atoms_.utf8,     atoms_.textPlainUtf8, atoms_.compoundText,
                    XCB_ATOM_STRING, atoms_.text,          atoms_.textPlain};
    askNextTarget();
}

void XcbSelectionReader::cancel() {
    if (busy()) finish(Read{QString(), Missing::cancelled, QString()});
}

void XcbSelectionReader::giveUp() {
    if (!busy()) return;
    // An owner that began to send and went quiet did answer: it stopped.
    if (answering()) {
        finishShort(Missing::stalled);
        return;
    }
    const QString name = ownerName();
    finish(Read{QString(), Missing::noAnswer, name});
}

void XcbSelectionReader::askNextTarget() {
    if (targetsLeft_.empty()) {
        // No text in any form: the list of what it offers tells "refused", "something else" and
        // "nothing" apart.
        if (asked_ == atoms_.targets) {
            if (answeredNotText_)
                finish(Read{QString(), Missing::notTextAnswer, sender_});
            else
                finish(Read{});
            return;
        }
        // Named while it is there: an owner may leave once it has given its list.
        sender_ = ownerName();
        ask(atoms_.targets);
        return;
    }
    const std::uint32_t target = targetsLeft_.front();
    targetsLeft_.erase(targetsLeft_.begin());
    ask(target);
}

void XcbSelectionReader::ask(std::uint32_t target) {
    asked_ = target;
    form_.reset();
    text_.clear();
    compound_.clear();
    received_ = 0;
    expected_ = 0;
    incr_ = false;
    xcb_convert_selection(c_, window_, selection_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    silence_.start(silenceLimitMs);
}

void XcbSelectionReader::drain() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        handle(event);
        std::free(event);
    }
    if (xcb_connection_has_error(c_)) failConnection();
}

void XcbSelectionReader::failConnection() {
    if (notifier_) notifier_->setEnabled(false);
    if (busy()) finish(Read{});
}

void XcbSelectionReader::handle(const void* generic) {
    const auto* event = static_cast<const xcb_generic_event_t*>(generic);
    if (!busy()) return;
    // Numbered by the last of our requests the server had done: before the watch on this owner, it
    // tells of another (an earlier owner's window under the same number).
    const bool beforeThisOwner = std::int32_t(event->full_sequence - watchedFrom_) < 0;
    switch (event->response_type & 0x7f) {
    case 0: {
        if (beforeThisOwner) return;
        // The owner's window was gone before we could watch it: the owner has gone.
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        if (error->error_code != XCB_WINDOW || error->resource_id != owner_) return;
        if (incr_)
            finishShort(Missing::ownerGone);
        else
            finish(Read{});
        return;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (n->requestor != window_ || n->selection != selection_ || n->target != asked_ || incr_) return;
        // An answer into another property is a late one to an earlier read.
        if (n->property != XCB_NONE && n->property != property_) return;
        if (n->property == XCB_NONE) {
            askNextTarget();
            return;
        }
        readAnswer();
        return;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (incr_ && p->window == window_ && p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE)
            readPiece();
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        // Gone before it answered: it had nothing to give. Gone while it sent its text in pieces:
        // what came is a part, and no text.
        const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (d->window != owner_ || beforeThisOwner) return;
        if (incr_)
            finishShort(Missing::ownerGone);
        else
            finish(Read{});
        return;
    }
    default:
        return;
    }
}

void XcbSelectionReader::readAnswer() {
    Freed reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, kWholeProperty),
        nullptr));
    if (!reply) {
        askNextTarget();
        return;
    }
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.p));
    const int length = xcb_get_property_value_length(reply.p);
    if (asked_ == atoms_.targets) {
        const bool atoms = reply->format == 32 && reply->type == XCB_ATOM_ATOM;
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        if (atoms) {
            std::vector<std::uint32_t> list(std::size_t(length) / 4);
            std::memcpy(list.data(), value, list.size() * 4);
            classifyTargets(list.data(), list.size());
        } else {
            askNextTarget();
        }
        return;
    }
    if (reply->type == atoms_.incr) {
        // A large text comes in pieces: each time the property is deleted, the owner puts the next
        // one there; an empty piece ends it. The first value is the least size it will send.
        incr_ = true;
        if (reply->format == 32 && length >= 4) {
            std::uint32_t size = 0;
            std::memcpy(&size, value, 4);
            expected_ = size;
            text_.reserve(qsizetype(std::min<qint64>(expected_, kMaxCharacters)));
        }
        // Named now: an owner that goes partway through takes its name with it.
        sender_ = ownerName();
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        silence_.start(silenceLimitMs);
        if (progress_) progress_(received_, expected_);
        return;
    }
    const std::optional<Form> form = formOf(reply->type, reply->format);
    if (form) {
        begin(*form);
        take(value, std::size_t(length));
    }
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    if (!busy()) return;
    if (!form) {
        unreadable();
        return;
    }
    endOfText();
}

void XcbSelectionReader::readPiece() {
    Freed reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, kWholeProperty),
        nullptr));
    if (!reply) return;
    const int length = xcb_get_property_value_length(reply.p);
    xcb_flush(c_);
    if (length == 0) {
        // The end. Fewer bytes than the owner said it would send at least: a text cut short.
        if (received_ < expected_)
            finishShort(Missing::cutShort);
        else
            endOfText();
        return;
    }
    // Every piece is text of the form of the first.
    const std::optional<Form> form = formOf(reply->type, reply->format);
    if (!form || (form_ && *form != *form_)) {
        finish(Read{QString(), Missing::notTextAnswer, sender_});
        return;
    }
    if (!form_) begin(*form);
    take(static_cast<const char*>(xcb_get_property_value(reply.p)), std::size_t(length));
    if (!busy()) return;
    silence_.start(silenceLimitMs);
    if (progress_) progress_(received_, expected_);
}

// The types of answer that are text, each read its own way; anything else (a number, a list of
// atoms, an image) is no text, whatever was asked for. Text comes in bytes: 8 bits each.
std::optional<XcbSelectionReader::Form> XcbSelectionReader::formOf(std::uint32_t type,
                                                                   std::uint8_t format) const {
    if (format != 8) return std::nullopt;
    if (type == atoms_.utf8 || type == atoms_.textPlainUtf8) return Form::utf8;
    if (type == XCB_ATOM_STRING) return Form::latin1;
    if (type == atoms_.compoundText) return Form::compound;
    if (type == atoms_.textPlain || type == atoms_.text) return Form::locale;
    return std::nullopt;
}

void XcbSelectionReader::begin(Form form) {
    form_ = form;
    switch (form) {
    case Form::utf8:
        decoder_ = QStringDecoder(QStringDecoder::Utf8);
        break;
    case Form::latin1:
        decoder_ = QStringDecoder(QStringDecoder::Latin1);
        break;
    case Form::locale:
        decoder_ = QStringDecoder(QStringDecoder::System);
        break;
    case Form::compound:
        break;
    }
}

void XcbSelectionReader::take(const char* bytes, std::size_t length) {
    received_ += qint64(length);
    if (form_ == Form::compound) {
        compound_.append(bytes, qsizetype(length));
        // No character takes less than a byte.
        if (compound_.size() > kMaxCharacters) finishShort(Missing::tooLarge);
        return;
    }
    const QString piece = decoder_.decode(QByteArrayView(bytes, qsizetype(length)));
    // Grown by doubling: the owner's announced size is only a least size, and a text grown piece by
    // piece to just what it holds is copied whole at every piece.
    if (text_.capacity() < text_.size() + piece.size())
        text_.reserve(std::max(2 * text_.capacity(), text_.size() + piece.size()));
    text_ += piece;
    // Refused whole rather than cut: the rest is not waited for.
    if (text_.size() > kMaxCharacters) finishShort(Missing::tooLarge);
}

void XcbSelectionReader::endOfText() {
    if (form_ == Form::compound) {
        const std::optional<QString> text = compoundtext::decode(compound_);
        if (!text) {
            unreadable();
            return;
        }
        text_ = *text;
        if (text_.size() > kMaxCharacters) {
            finishShort(Missing::tooLarge);
            return;
        }
    }
    // An owner that answers with no text has none to give.
    if (text_.isEmpty()) {
        finish(Read{});
        return;
    }
    finish(Read{std::move(text_), Missing::none, QString()});
}

// An answer that is no text in the form asked for: another form may still be. A text in pieces
// that turns out so is refused whole.
void XcbSelectionReader::unreadable() {
    if (incr_) {
        finish(Read{QString(), Missing::notTextAnswer, sender_});
        return;
    }
    answeredNotText_ = true;
    askNextTarget();
}

void XcbSelectionReader::classifyTargets(const std::uint32_t* atoms, std::size_t count) {
    count = std::min<std::size_t>(count, 256);
    // A form of text it lists but refused (or answered with something else) when asked.
    const std::uint32_t textForms[] = {atoms_.utf8,     atoms_.textPlainUtf8, atoms_.compoundText,
                                       XCB_ATOM_STRING, atoms_.text,          atoms_.textPlain};
    const bool listsText = std::any_of(atoms, atoms + count, [&textForms](std::uint32_t atom) {
        return std::find(std::begin(textForms), std::end(textForms), atom) != std::end(textForms);
    });
    if (answeredNotText_ || listsText) {
        finish(Read{QString(), answeredNotText_ ? Missing::notTextAnswer : Missing::refused, sender_});
        return;
    }
    count = std::min<std::size_t>(count, 64);
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    for (std::size_t i = 0; i < count; ++i) cookies.push_back(xcb_get_atom_name(c_, atoms[i]));
    bool other = false;
    for (const xcb_get_atom_name_cookie_t& cookie : cookies) {
        Freed reply(xcb_get_atom_name_reply(c_, cookie, nullptr));
        if (!reply) continue;
        const QString name =
            QString::fromLatin1(xcb_get_atom_name_name(reply.p), xcb_get_atom_name_name_length(reply.p));
        if (name.contains(u'/') && !name.startsWith(QLatin1String("text/"))) other = true;
    }
    finish(Read{QString(), other ? Missing::notText : Missing::nothing, QString()});
}

void XcbSelectionReader::finishShort(Missing why) {
    Read read{QString(), why, incr_ ? sender_ : ownerName()};
    read.received = received_;
    read.expected = expected_;
    finish(std::move(read));
}

void XcbSelectionReader::finish(Read result) {
    silence_.stop();
    const Done done = std::exchange(done_, nullptr);
    progress_ = nullptr;
    if (owner_ != XCB_NONE) {
        const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &none);
    }
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    owner_ = XCB_NONE;
    asked_ = XCB_NONE;
    incr_ = false;
    form_.reset();
    text_ = QString();
    compound_ = QByteArray();
    answeredNotText_ = false;
    sender_.clear();
    received_ = 0;
    expected_ = 0;
    targetsLeft_.clear();
    if (done) done(std::move(result));
}

// The name the desktop knows the owner by: its process's name, from the process number its window
// carries, or its window's class. Many owners hold the clipboard with a hidden window of no name;
// the program's other windows (those the server made for the same client) are asked then.
QString XcbSelectionReader::ownerName() {
    const std::uint32_t owner = owner_;
    if (owner == XCB_NONE) return {};
    const QByteArray display = qgetenv("DISPLAY");
    // A process number names a process of this machine only when the server is local.
    const bool local = display.startsWith(':') || display.startsWith("unix:");
    const auto nameOf = [this, local](std::uint32_t window) -> QString {
        const xcb_get_property_cookie_t pid =
            xcb_get_property(c_, 0, window, atoms_.netWmPid, XCB_ATOM_CARDINAL, 0, 1);
        const xcb_get_property_cookie_t cls =
            xcb_get_property(c_, 0, window, atoms_.wmClass, XCB_ATOM_STRING, 0, 64);
        Freed pidReply(xcb_get_property_reply(c_, pid, nullptr));
        Freed classReply(xcb_get_property_reply(c_, cls, nullptr));
        if (local && pidReply && xcb_get_property_value_length(pidReply.p) == 4) {
            std::uint32_t number = 0;
            std::memcpy(&number, xcb_get_property_value(pidReply.p), 4);
            QFile comm(QStringLiteral("/proc/%1/comm").arg(number));
            if (comm.open(QIODevice::ReadOnly)) {
                const QString name = shownName(QString::fromUtf8(comm.read(256)));
                if (!name.isEmpty()) return name;
            }
        }
        if (classReply && xcb_get_property_value_length(classReply.p) > 0) {
            // Instance and class, each ended by a zero byte: the class names the program.
            const QByteArray both(static_cast<const char*>(xcb_get_property_value(classReply.p)),
                                  xcb_get_property_value_length(classReply.p));
            const QList<QByteArray> parts = both.split('\0');
            const QByteArray cls = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : parts[0];
            return shownName(QString::fromUtf8(cls));
        }
        return {};
    };
    if (QString name = nameOf(owner); !name.isEmpty()) return name;
    // Top-level windows and the windows a window manager's frames hold.
    std::vector<std::uint32_t> windows;
    const auto childrenOf = [this](const std::vector<std::uint32_t>& parents,
                                   std::vector<std::uint32_t>& out) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (std::uint32_t parent : parents) cookies.push_back(xcb_query_tree(c_, parent));
        for (const xcb_query_tree_cookie_t& cookie : cookies) {
            Freed tree(xcb_query_tree_reply(c_, cookie, nullptr));
            if (!tree) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            const int count = xcb_query_tree_children_length(tree.p);
            for (int i = 0; i < count && out.size() < kMaxWindowsSearched; ++i) out.push_back(children[i]);
        }
    };
    childrenOf({root_}, windows);
    std::vector<std::uint32_t> inner;
    childrenOf(windows, inner);
    windows.insert(windows.end(), inner.begin(), inner.end());
    const std::uint32_t client = owner & ~idMask_;
    int asked = 0;
    for (std::uint32_t window : windows) {
        if ((window & ~idMask_) != client || window == owner) continue;
        if (QString name = nameOf(window); !name.isEmpty()) return name;
        if (++asked == 16) break;
    }
    return {};
}

} // namespace clipboard
