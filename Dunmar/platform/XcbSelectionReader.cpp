#include "platform/XcbSelectionReader.h"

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
    const char* names[] = {"CLIPBOARD",      "TARGETS",        "UTF8_STRING",    "text/plain;charset=utf-8",
                           "TEXT",           "INCR",           "_NET_WM_PID",    "WM_CLASS",
                           "DUNMAR_PASTE_0", "DUNMAR_PASTE_1", "DUNMAR_PASTE_2", "DUNMAR_PASTE_3"};
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i)
        cookies[i] = xcb_intern_atom(c_, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    std::uint32_t got[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        Freed reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
        got[i] = reply ? reply->atom : std::uint32_t(XCB_ATOM_NONE);
    }
    atoms_ = {
        got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], {got[8], got[9], got[10], got[11]}};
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
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &mask);
    targetsLeft_ = {atoms_.utf8, atoms_.textPlainUtf8, XCB_ATOM_STRING, atoms_.text};
    text_.clear();
    received_ = 0;
    expected_ = 0;
    incr_ = false;
    askNextTarget();
}

void XcbSelectionReader::cancel() {
    if (busy()) finish(Read{QString(), Missing::cancelled, QString()});
}

void XcbSelectionReader::giveUp() {
    if (!busy()) return;
    const QString name = ownerName();
    finish(Read{QString(), Missing::noAnswer, name});
}

void XcbSelectionReader::askNextTarget() {
    if (targetsLeft_.empty()) {
        // No text in any form: the list of what it offers tells "something else" from "nothing".
        if (asked_ == atoms_.targets) {
            finish(Read{});
            return;
        }
        ask(atoms_.targets);
        return;
    }
    const std::uint32_t target = targetsLeft_.front();
    targetsLeft_.erase(targetsLeft_.begin());
    ask(target);
}

void XcbSelectionReader::ask(std::uint32_t target) {
    asked_ = target;
    decoder_ = QStringDecoder(target == XCB_ATOM_STRING ? QStringDecoder::Latin1 : QStringDecoder::Utf8);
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
    switch (event->response_type & 0x7f) {
    case 0: {
        // The owner's window was gone before we could watch it: the owner has gone.
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
        if (error->error_code == XCB_WINDOW && error->resource_id == owner_) finish(Read{});
        return;
    }
    case XCB_SELECTION_NOTIFY: {
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (n->requestor != window_ || n->selection != selection_ || n->target != asked_ || incr_) return;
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
        const auto* d = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (d->window == owner_) finish(text_.isEmpty() ? Read{} : Read{text_, Missing::none, QString()});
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
    if (reply->type == atoms_.incr) {
        // A large text comes in pieces: each time the property is deleted, the owner puts the next
        // one there; an empty piece ends it. The first value is the least size it will send.
        incr_ = true;
        if (length >= 4) {
            std::uint32_t size = 0;
            std::memcpy(&size, value, 4);
            expected_ = size;
            text_.reserve(qsizetype(std::min<qint64>(expected_, kMaxCharacters)));
        }
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        silence_.start(silenceLimitMs);
        if (progress_) progress_(received_, expected_);
        return;
    }
    if (asked_ == atoms_.targets) {
        const bool atoms = reply->format == 32 && reply->type == XCB_ATOM_ATOM;
        xcb_delete_property(c_, window_, property_);
        xcb_flush(c_);
        if (atoms) {
            std::vector<std::uint32_t> list(std::size_t(length) / 4);
            std::memcpy(list.data(), value, list.size() * 4);
            classifyTargets(list.data(), list.size());
        } else {
            finish(Read{});
        }
        return;
    }
    take(value, std::size_t(length), reply->type);
    xcb_delete_property(c_, window_, property_);
    xcb_flush(c_);
    if (!busy()) return;
    if (text_.isEmpty()) {
        // An owner that answers with no text has none to give.
        finish(Read{});
        return;
    }
    finish(Read{std::move(text_), Missing::none, QString()});
}

void XcbSelectionReader::readPiece() {
    Freed reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, kWholeProperty),
        nullptr));
    if (!reply) return;
    const int length = xcb_get_property_value_length(reply.p);
    xcb_flush(c_);
    if (length == 0) {
        finish(text_.isEmpty() ? Read{} : Read{std::move(text_), Missing::none, QString()});
        return;
    }
    take(static_cast<const char*>(xcb_get_property_value(reply.p)), std::size_t(length), reply->type);
    if (!busy()) return;
    silence_.start(silenceLimitMs);
    if (progress_) progress_(received_, expected_);
}

void XcbSelectionReader::take(const char* bytes, std::size_t length, std::uint32_t type) {
    if (type == XCB_ATOM_STRING && asked_ != XCB_ATOM_STRING)
        decoder_ = QStringDecoder(QStringDecoder::Latin1);
    received_ += qint64(length);
    const QString piece = decoder_.decode(QByteArrayView(bytes, qsizetype(length)));
    // Grown by doubling: the owner's announced size is only a least size, and a text grown piece by
    // piece to just what it holds is copied whole at every piece.
    if (text_.capacity() < text_.size() + piece.size())
        text_.reserve(std::max(2 * text_.capacity(), text_.size() + piece.size()));
    text_ += piece;
    // Refused whole rather than cut: the rest is not waited for.
    if (text_.size() > kMaxCharacters) finish(Read{QString(), Missing::tooLarge, QString()});
}

void XcbSelectionReader::classifyTargets(const std::uint32_t* atoms, std::size_t count) {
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
    text_ = QString();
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
