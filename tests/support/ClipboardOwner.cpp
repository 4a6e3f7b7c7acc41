// Another program that owns the clipboard (or the primary selection) on the X server of $DISPLAY and
// answers requests for it in a chosen, often unkind, way: the owners a paste meets in the wild.
//
//   clipboard-owner clipboard|primary <behaviour> [argument]
//
//   text TEXT           answers every request with TEXT, for as long as it owns the selection
//   once TEXT           answers the first request (whatever it asks, the list of formats included)
//                       and exits, as `xclip -loops 1` does
//   formats-then-exit   refuses every request for text and answers the list of formats (text
//                       among them); it exits at the first request for the list from a requestor
//                       it has refused (a toolkit may ask for the list of a new owner on its own,
//                       at any moment: that is no paste refused)
//   exit-on-request     exits at the first request, answering nothing
//   late SECONDS TEXT   answers every request with TEXT, each SECONDS late
//   gated PATH TEXT     answers every request with TEXT once the file PATH exists (a test opens the
//                       gate when it is ready for the answer)
//   nothing             offers no format at all and refuses every request
//   empty-text          offers text, and answers with none (zero bytes)
//   huge BYTES          offers BYTES of text (lines of 'x'), sent in pieces when large
//   image               offers only a PNG image
//   silent              never answers, as a stopped or hung owner
//   incr-exit BYTES N   announces BYTES of text in pieces (64 KiB each), sends N pieces and exits
//   incr-stall BYTES N  the same, but stays and sends nothing more after the N pieces (prints
//                       "stalled")
//   incr-short BYTES SENT  announces BYTES in pieces and ends the transfer after SENT of them
//   compound-text       offers only COMPOUND_TEXT: "café あ中한€ 😀 Ω" as Xlib encodes it, with
//                       the sets of ISO 2022 it uses (JIS X 0208, KS C 5601, Latin-9, Greek and
//                       its UTF-8 segment)
//   text-plain TEXT     offers only text/plain, without a charset
//   lying-targets       lists every form of text, and refuses each when it is asked for
//   refuses-utf8 TEXT   lists UTF8_STRING and COMPOUND_TEXT, refuses the first and gives the
//                       second (TEXT in ASCII)
//   typed TYPE FORMAT   answers every request for text with "abcd" and the bytes 05 00 00 00, as a
//                       property of type TYPE (an atom's name: INTEGER, ATOM, ...) in FORMAT (8, 16
//                       or 32) bits
//
// Its window carries its process number (_NET_WM_PID), as a desktop program's windows do. It
// prints "ready" on standard output once the server names it the owner, "asked" at each request
// (then what was asked for, by which window) and "answered N" after each answer. It exits when another
// program takes the selection, and on SIGTERM.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* c = nullptr;
xcb_window_t window = 0;

xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The server's time now: a property change on our own window comes back with it.
xcb_timestamp_t serverTime() {
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e) std::exit(2);
        const bool found = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        const xcb_timestamp_t time = found ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
        std::free(e);
        if (found) return time;
    }
}

// A transfer in pieces (the INCR protocol) under way to one requestor.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    const std::string* data;
    std::size_t sent = 0;
    bool done = false;
};

// What an owner that sends in pieces does after its first few: exits, or stops sending.
enum class AfterPieces { goOn, exit, stall };

void notify(const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = request.time;
    n.requestor = request.requestor;
    n.selection = request.selection;
    n.target = request.target;
    n.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: clipboard-owner clipboard|primary <behaviour> [argument]\n");
        return 2;
    }
    const std::string which = argv[1];
    const std::string behaviour = argv[2];
    const std::string argument = argc > 3 ? argv[3] : "";
    const std::string second = argc > 4 ? argv[4] : "";
    std::signal(SIGTERM, [](int) { std::_Exit(0); });
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 2;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);

    const xcb_atom_t selection = which == "primary" ? xcb_atom_t(XCB_ATOM_PRIMARY) : atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t timestamp = atom("TIMESTAMP");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t textPlain = atom("text/plain");
    const xcb_atom_t textPlainUtf8 = atom("text/plain;charset=utf-8");
    const xcb_atom_t compoundText = atom("COMPOUND_TEXT");
    const xcb_atom_t textAtom = atom("TEXT");
    const xcb_atom_t png = atom("image/png");
    const xcb_atom_t incr = atom("INCR");

    // What is offered: one payload, under each of these targets.
    std::vector<xcb_atom_t> offers;
    // What TARGETS lists, when it is not what is offered.
    std::vector<xcb_atom_t> listed;
    std::string text = argument;
    int lateSeconds = 0;
    std::string gate;
    // Text in pieces: the size announced (0: the text's own), the pieces sent before `after`.
    std::size_t announced = 0;
    std::size_t piecesBefore = 0;
    AfterPieces after = AfterPieces::goOn;
    bool alwaysInPieces = false;
    // The type and format an answer carries (none: the target's own, in 8 bits).
    xcb_atom_t answerType = XCB_ATOM_NONE;
    std::uint8_t answerFormat = 8;
    const auto lines = [](std::size_t bytes) {
        std::string t(bytes, 'x');
        for (std::size_t i = 79; i < bytes; i += 80) t[i] = '\n';
        return t;
    };
    if (behaviour == "late") {
        lateSeconds = std::atoi(argument.c_str());
        text = second;
    }
    if (behaviour == "gated") {
        gate = argument;
        text = second;
    }
    if (behaviour == "huge") text = lines(std::strtoull(argument.c_str(), nullptr, 10));
    if (behaviour == "incr-exit" || behaviour == "incr-stall") {
        text = lines(std::strtoull(argument.c_str(), nullptr, 10));
        piecesBefore = std::strtoull(second.c_str(), nullptr, 10);
        after = behaviour == "incr-exit" ? AfterPieces::exit : AfterPieces::stall;
        alwaysInPieces = true;
    }
    if (behaviour == "incr-short") {
        announced = std::strtoull(argument.c_str(), nullptr, 10);
        text = lines(std::strtoull(second.c_str(), nullptr, 10));
        alwaysInPieces = true;
    }
    if (behaviour == "empty-text") text.clear();
    if (behaviour == "image") {
        static const unsigned char kPng[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
            0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
            0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        text.assign(reinterpret_cast<const char*>(kPng), sizeof kPng);
        offers = {png};
    } else if (behaviour == "compound-text") {
        // Xlib's Xutf8TextListToTextProperty(..., XCompoundTextStyle, ...) of the text above.
        static const unsigned char kCompound[] = {
            0x63, 0x61, 0x66, 0xe9, 0x20, 0x1b, 0x24, 0x28, 0x42, 0x24, 0x22, 0x43, 0x66, 0x1b,
            0x24, 0x28, 0x43, 0x47, 0x51, 0x1b, 0x2d, 0x62, 0xa4, 0x1b, 0x28, 0x42, 0x20, 0x1b,
            0x25, 0x47, 0xf0, 0x9f, 0x98, 0x80, 0x1b, 0x25, 0x40, 0x20, 0x1b, 0x2d, 0x46, 0xd9};
        text.assign(reinterpret_cast<const char*>(kCompound), sizeof kCompound);
        offers = {compoundText};
    } else if (behaviour == "text-plain") {
        offers = {textPlain};
    } else if (behaviour == "lying-targets") {
        listed = {utf8, textPlainUtf8, compoundText, XCB_ATOM_STRING, textAtom, textPlain};
    } else if (behaviour == "refuses-utf8") {
        listed = {utf8, compoundText};
        offers = {compoundText};
    } else if (behaviour == "typed") {
        text.assign("abcd\x05\0\0\0", 8);
        answerType = atom(argument.c_str());
        answerFormat = std::uint8_t(std::atoi(second.c_str()));
        offers = {utf8, textPlainUtf8, compoundText, XCB_ATOM_STRING, textAtom, textPlain};
    } else if (behaviour != "nothing") {
        offers = {utf8, textPlainUtf8, textPlain, XCB_ATOM_STRING};
    }
    if (listed.empty()) listed = offers;
    const auto offered = [&offers](xcb_atom_t target) {
        return std::find(offers.begin(), offers.end(), target) != offers.end();
    };

    const std::uint32_t pid = std::uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    const xcb_timestamp_t ownedSince = serverTime();
    xcb_set_selection_owner(c, window, selection, ownedSince);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns) return 3;
    std::printf("ready\n");

    // A property no larger than this goes in one piece; a larger one in pieces of this size. The
    // owners that always send in pieces send pieces of 64 KiB, as many programs do.
    const std::size_t maxPiece =
        alwaysInPieces
            ? std::size_t(64 * 1024)
            : std::min<std::size_t>(256 * 1024, std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64);
    std::vector<std::unique_ptr<Transfer>> transfers;
    int answered = 0;
    // The requestors refused so far: a toolkit's own look at the list (another requestor) is no
    // paste that was refused.
    std::vector<xcb_window_t> refused;
    std::size_t piecesSent = 0;
    for (;;) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e) return 0;
        const std::uint8_t type = e->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) return 0;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            for (auto& t : transfers) {
                if (t->done || t->requestor != p->window || t->property != p->atom ||
                    p->state != XCB_PROPERTY_DELETE)
                    continue;
                if (after == AfterPieces::stall && piecesSent == piecesBefore) continue;
                // The requestor took the last piece: the next one, and an empty one at the end.
                const std::size_t n = std::min(maxPiece, t->data->size() - t->sent);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, t->requestor, t->property, t->type, 8,
                                    std::uint32_t(n), t->data->data() + t->sent);
                t->sent += n;
                if (n == 0) t->done = true;
                xcb_flush(c);
                ++piecesSent;
                if (after == AfterPieces::exit && piecesSent == piecesBefore) {
                    // Once the server has the last piece: a client that hangs up may lose the
                    // requests the server had not read yet.
                    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
                    return 0;
                }
                if (after == AfterPieces::stall && piecesSent == piecesBefore) std::printf("stalled\n");
            }
        }
        if (type != XCB_SELECTION_REQUEST) {
            std::free(e);
            continue;
        }
        const xcb_selection_request_event_t request = *reinterpret_cast<xcb_selection_request_event_t*>(e);
        std::free(e);
        std::printf("asked\n");
        // Who asked for what, for a test's failure to show.
        if (xcb_get_atom_name_reply_t* name =
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, request.target), nullptr)) {
            std::printf("(%.*s for window %x)\n", xcb_get_atom_name_name_length(name),
                        xcb_get_atom_name_name(name), unsigned(request.requestor));
            std::free(name);
        }
        if (behaviour == "exit-on-request") return 0;
        if (behaviour == "silent") continue;
        if (lateSeconds > 0) std::this_thread::sleep_for(std::chrono::seconds(lateSeconds));
        for (struct stat info{}; !gate.empty() && ::stat(gate.c_str(), &info) != 0;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // An old requestor names no property: the target stands for it.
        const xcb_atom_t property = request.property != XCB_ATOM_NONE ? request.property : request.target;
        if (request.target == targets) {
            std::vector<xcb_atom_t> list{targets, timestamp};
            list.insert(list.end(), listed.begin(), listed.end());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                std::uint32_t(list.size()), list.data());
            notify(request, property);
        } else if (request.target == timestamp) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32,
                                1, &ownedSince);
            notify(request, property);
        } else if (offered(request.target) && behaviour != "formats-then-exit") {
            const std::string& data = text;
            const xcb_atom_t dataType = answerType != XCB_ATOM_NONE ? answerType
                                        : request.target == textPlainUtf8 || request.target == textPlain ||
                                                request.target == compoundText
                                            ? request.target
                                            : (request.target == png ? png : utf8);
            if (answerFormat != 8) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, dataType,
                                    answerFormat, std::uint32_t(data.size() * 8 / answerFormat), data.data());
            } else if (data.size() <= maxPiece && !alwaysInPieces) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, dataType, 8,
                                    std::uint32_t(data.size()), data.data());
            } else {
                const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, request.requestor, XCB_CW_EVENT_MASK, &mask);
                const std::size_t size = announced != 0 ? announced : data.size();
                const std::uint32_t size32 = std::uint32_t(std::min<std::size_t>(size, 0xffffffffu));
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, incr, 32, 1,
                                    &size32);
                transfers.push_back(
                    std::make_unique<Transfer>(Transfer{request.requestor, property, dataType, &data}));
            }
            notify(request, property);
        } else {
            notify(request, XCB_ATOM_NONE);
            refused.push_back(request.requestor);
        }
        std::printf("answered %d\n", ++answered);
        if (behaviour == "once" ||
            (behaviour == "formats-then-exit" && request.target == targets &&
             std::find(refused.begin(), refused.end(), request.requestor) != refused.end())) {
            // Once the server has the answer: a client that hangs up may lose the requests the
            // server had not read yet, and the requestor would see it leave without a word.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            return 0;
        }
    }
}
